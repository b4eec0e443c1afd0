// ViewerTree: the main window's tree of books and the current device: the
// tree control and its image list, the fixed nodes and the group nodes, the
// books' names and files read when the tree is built, and what selecting a
// node does: the list shows the node's entries (the device book and the
// desktop books fetched through the manager first when no copy exists) and
// the window's commands follow the node.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "addressbook/viewer/contactlist/command_rules.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "common/bookapi/contactdb_binding.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/message_map.h"
#include "platform/win32/module.h"

class CMenu;

namespace mfd::bookview {

class DeviceMenu;
class ViewerList;

// What selecting or right-clicking a node asks of the window.
class TreeHost {
 public:
  // A node was chosen: the vCard export greyed until a row is, and the pick
  // buttons for `node`.
  virtual void ShowNodeTools(const ViewerNode& node) = 0;
  // The edit commands and the File menu's export for `node` alone.
  virtual void ShowNodeCommands(const ViewerNode& node) = 0;
  // Menu and tool bar states for the list's selection.
  virtual void UpdateMenuState() = 0;
  // `popup`, the tree's context menu for `node`, with its texts of
  // `language`, shown at the pointer.
  virtual void TrackTreeContextMenu(CMenu& popup, HMODULE language, const ViewerNode& node) = 0;

 protected:
  ~TreeHost() = default;
};

class ViewerTree {
 public:
  // `window` owns the boxes and the menu; a node's entries are shown in
  // `list`, fetched copies land in `work_folder`, the device book is the
  // current device of `devices`.
  ViewerTree(CWnd& window, const std::string& work_folder, ViewerList& list, const DeviceMenu& devices, TreeHost& host);
  ViewerTree(const ViewerTree&) = delete;
  ViewerTree& operator=(const ViewerTree&) = delete;

  // Start-up: the nodes' pictures (false when they cannot be made); the
  // tree itself, BuildTree's work being InitTree (fixed nodes, group nodes,
  // the private book selected).
  bool CreateImageList();
  void BuildTree();
  void InitTree();
  // Frees the pictures; the tree has let go of them, or is gone.
  void FreeImageList();

  // Group nodes of `group_file` under the first child (the groups folder)
  // of `book`.
  void AddGroupNodes(const std::string& group_file, HTREEITEM book);
  // Appends a node with `text` (UTF-8), `image` and item data `data`.
  HTREEITEM InsertTreeItem(HTREEITEM parent, DWORD_PTR data, const std::string& text, int image);
  // Groups-folder redirection (groups_redirection.cc): while a groups
  // folder is selected, `command` runs on the group of the first selected
  // row (selected, with the tree focused); false when there is none.
  enum class AfterRedirect { kStayOnGroup, kReselectRow, kRefreshFolder };
  bool RedirectToGroup(const std::function<void()>& command, AfterRedirect after);
  // The private groups folder (1008).
  HTREEITEM PrivateGroupsFolder() const;
  // Selects the root and then `node`, which refills the list.
  void RefreshNode(HTREEITEM node);
  // Selects the root, then `item` again, so that the list is filled anew.
  void RefillList(HTREEITEM item);

  void OnTreeSelChanged(NMHDR* header, LRESULT* result);
  void OnTreeRClick(NMHDR* header, LRESULT* result);
  void OnTreeKillFocus(NMHDR* header, LRESULT* result);
  void OnTreeClick(NMHDR* header, LRESULT* result);

  // Whether the last context menu or click came from the tree, and its end.
  bool ContextFromTree() const { return m_bContextFromTree; }
  void ForgetTreeContext() { m_bContextFromTree = false; }

  CTreeCtrl m_wndTree;
  // The fixed nodes, made by InitTree.
  HTREEITEM m_hRootItem = nullptr;
  HTREEITEM m_hPrivateBookItem = nullptr;
  HTREEITEM m_hDeviceItem = nullptr;
  HTREEITEM m_hMapiItem = nullptr;
  HTREEITEM m_hWabItem = nullptr;
  HTREEITEM m_hSearchBookItem = nullptr;
  HTREEITEM m_hImportBookItem = nullptr;
  // The books' names and files (language texts), read when the tree is built.
  ViewerBooks m_books;

 private:
  bool ShowNode(const ViewerNode& node, HMODULE language, const win32::Library& manager,
                const contactdb::ContactDbBinding& db);
  bool ShowDeviceNode(const ViewerNode& node, HMODULE language, const win32::Library& manager);
  void ShowDeviceContents(const ViewerNode& node);
  bool ShowImportedBook(const BookFiles& book, HMODULE language, const win32::Library& manager);

  CWnd& window_;
  const std::string& work_folder_;
  ViewerList& list_;
  const DeviceMenu& devices_;
  TreeHost& host_;

  std::unique_ptr<CImageList> m_pTreeImages;
  bool m_bContextFromTree = false;
};

}  // namespace mfd::bookview
