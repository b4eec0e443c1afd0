// BoxTree: the tree side of the browser. It owns the tree's pictures and
// device root, the device's box list, the records behind the tree's folder
// and document items, the marks of where the navigation has been, and what
// the tree's notifications do: a selected box asks its password and shows
// its top level, a folder or document its contents; expanding and
// collapsing change the pictures. The list side shows each level; the tree
// reaches it through its host.
//
// All of it runs on the browser's thread.
#pragma once

#include <memory>
#include <span>

#include "boxclient/backend_data.h"
#include "boxclient/boxlib.h"
#include "boxclient/browser/browser_context.h"
#include "boxclient/browser/browser_feedback.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/list_selection.h"
#include "boxclient/browser/loader_session.h"
#include "boxclient/browser/tree_navigation.h"
#include "boxclient/browser/tree_records.h"
#include "boxclient/shlib_exception.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/wnd.h"

// What the tree asks of the browser's list side and window.
class BoxTreeHost {
 public:
  // The list's rows and their placeholder files removed.
  virtual void ClearListLevel() = 0;
  // The device's boxes in the list, sorted as the user last chose.
  virtual void ShowBoxList() = 0;
  // The levels a tree item shows in the list (see
  // CSHLIBSharedLibrary::LoadBoxContents): 1, or 0 with an empty list.
  virtual int LoadBoxContents(bool reuse) = 0;
  virtual int LoadFolderContents(SHLIB_TREE_ITEM* folder, bool reuse) = 0;
  virtual int LoadDocumentPages(SHLIB_TREE_ITEM* document, bool reuse, bool refresh) = 0;
  // Pane 1 for the selection (CSHLIBSharedLibrary::UpdateSelectionStatus).
  virtual void UpdateSelectionStatus(int index, int kind) = 0;
  // One row selectable at a time, or many (a document's pages).
  virtual void SetListSingleSelection(bool single) = 0;
  // The list drawn now, before a slow step.
  virtual void PaintList() = 0;
  // Whether the shown document is ready on the device.
  virtual void NoteDocumentReady(bool ready) = 0;
  // A click on the tree: the commands and status of its selected item,
  // then no list row selected.
  virtual void ShowTreeSelection() = 0;
  virtual void DeselectListRows() = 0;
  // The status bar's panes drawn again at once.
  virtual void RefreshStatusPanes() = 0;
  // A message box of the browser is up: the focus its close gives the
  // tree is no click.
  virtual bool MessageBoxUp() const = 0;

 protected:
  ~BoxTreeHost() = default;
};

class BoxTree {
 public:
  // `window`: the browser, owner of the menu and of message boxes;
  // `tree`: its tree control; `loader` holds the collections the items are
  // read from; `marks`: the list's selection marks the navigation reads
  // and sets.
  BoxTree(CWnd& window, CTreeCtrl& tree, const BrowserContext& context, BoxTreeHost& host,
          LoaderSession& loader, ListSelectionMarks& marks);
  BoxTree(const BoxTree&) = delete;
  BoxTree& operator=(const BoxTree&) = delete;

  // --- The tree's root, pictures and selection (box_tree.cc).
  // The tree's image list and the device root (item data: the root),
  // selected; NULL when a step failed.
  HTREEITEM CreateRoot();
  // Lets go of the pictures; the tree shows none.
  void FreeImageList();
  // The item data of the tree's selected item (0 when none).
  ItemData SelectedData() const;
  // The child of the selected item standing for `wanted` (by its document,
  // and when `by_folder` also by folder) selected, the selected item
  // opened first; `retry_password` marks the next box open to ask again.
  // Nothing when no item matches.
  void SelectChildRecord(const SHLIB_TREE_ITEM& wanted, bool by_folder, bool retry_password);
  // The item of box `box` (item data) under the device root selected, the
  // root opened first when it was collapsed.
  void SelectBoxUnderRoot(ItemData box);

  // --- The device's box list (box_tree.cc).
  // Reads it from the back end: 1, or 0 with `error` filled and no box
  // list.
  int LoadBoxList(CSHLIBException* error);
  int box_count() const { return box_count_; }
  // The box list's record `index`; NULL outside the list.
  const BOX_RECORD* box_record(int index) const {
    return boxes_ != nullptr && index >= 0 && index < box_count_ ? &boxes_[index] : nullptr;
  }
  std::span<const BOX_RECORD> BoxList() const;
  // Every item of the tree deleted with its records, as a rebuild.
  void DeleteAllItems();
  // The box list and the navigation's marks of the device shown.
  void ForgetBoxes();
  // Whether `record`'s document may be shown again: its box under `item`
  // still takes the selection's password (a folder, an open box or none
  // need none). Reports the refusal.
  bool BoxStillOpens(HTREEITEM item, const SHLIB_TREE_ITEM* record);

  // --- Items and records (tree_items.cc).
  // A record for a tree item's data, kept until the item is deleted (NULL
  // when memory ran out).
  SHLIB_TREE_ITEM* NewTreeRecord(const SHLIB_TREE_ITEM& value) { return records_.Add(value); }
  // The record of `entry` of `box`, listed in folder `parent_folder` (0:
  // the box's top level): a folder stands for its own contents, a document
  // for itself in that folder. NULL when memory ran out.
  SHLIB_TREE_ITEM* NewEntryRecord(int box, int parent_folder, BOX_COLLECTION_ENTRY* entry);
  // Inserts `record` last under `parent` with its entry's name and images,
  // a folder with an expand button when it holds anything; the record is
  // freed when the tree refuses the item.
  void InsertEntryItem(SHLIB_TREE_ITEM* record, HTREEITEM parent);
  // Adds the documents and folders of `folder`'s cached collection under
  // `parent`, each with a record of its own; the folder borrows the
  // collection. False when the collection is not cached.
  bool AddDocumentsToTree(SHLIB_TREE_ITEM* folder, HTREEITEM parent);
  // Shows or removes `item`'s expand button before its children are read.
  void AnnounceChildren(HTREEITEM item, bool some);
  // Deletes every descendant of `item`, freeing their records and the
  // documents' page lists; the tree's selection changes meanwhile are the
  // rebuild's, not the user's.
  void DeleteTreeChildren(HTREEITEM item);
  // Deletes `item` with its descendants as a rebuild, then selects `next`
  // as a person's click does, so the list shows what the commands act on.
  void DeleteItemAndShow(HTREEITEM item, HTREEITEM next);
  bool rebuilding() const { return rebuilding_; }
  // The selected image of a folder or box item as it is expanded (`state`
  // 0x62) or collapsed after its first expansion (0x42).
  void UpdateFolderImage(UINT state, ItemData data, HTREEITEM item);
  // A document's tree image by its colour mode.
  static int GetTreeImageIndex(const BOX_COLLECTION_ENTRY* entry);

  // --- Navigation (tree_navigation.cc).
  // The device's boxes under `root`, each with its expand button before its
  // contents are read: 1, or 0 after reporting the failure.
  int LoadBoxesIntoTree(HTREEITEM root, CSHLIBException& error);
  // After a connection: the device's boxes under `root` and in the list,
  // the root open. False after the box list reported its failure.
  bool ShowDeviceBoxes(HTREEITEM root, CSHLIBException& error);
  // The selection's box's cached top level under `box_item`: 1, or 0 when
  // an item's record could not be made.
  int AddCollectionToTree(HTREEITEM box_item);
  // The box of `item`: its own data for the root or a box, else its
  // nearest box ancestor's (0: none).
  ItemData BoxOfTreeItem(HTREEITEM item) const;
  // The box's subtree read again from the device and its top level shown.
  void OpenBoxItem(HTREEITEM item, UINT new_state);
  // Shows the folder or document of the tree's selected item.
  void ShowTreeItemContents();
  // The next selection opens its box: no box item expanded last.
  void ForgetLastBoxItem() { marks_.last_box_item = nullptr; }

  // The tree's notifications.
  void OnSelchanged(const NMTREEVIEW& change);
  // The answer to TVN_ITEMEXPANDING: 4 refuses the expansion.
  LRESULT OnItemexpanding(const NMTREEVIEW& change);
  void OnItemexpanded(const NMTREEVIEW& change);
  void OnClick();
  void OnSetfocus();

 private:
  void ForgetBoxList();
  bool AddTreeImages(UINT bitmap_id, int first_image);
  void DeleteTreeItem(HTREEITEM item);
  void ShowNewTreeSelection(const NMTREEVIEW& change);
  void SelectBoxItem(const NMTREEVIEW& change);
  void UndoRefusedPassword(const NMTREEVIEW& change, ItemData last_item);
  void ShowDeviceRoot(HTREEITEM root);
  void ShowFolderItem(HTREEITEM item, SHLIB_TREE_ITEM* folder);
  bool ShowDocumentItem(HTREEITEM item, SHLIB_TREE_ITEM* document);
  std::string Text(UINT id) const { return context_.feedback.Text(id); }

  CWnd& window_;
  CTreeCtrl& tree_;
  const BrowserContext context_;
  BoxTreeHost& host_;
  LoaderSession& loader_;
  ListSelectionMarks& selection_marks_;

  std::unique_ptr<CImageList> images_;  // the device's, the boxes' and the items' pictures
  BoxBlock<BOX_RECORD> box_block_;  // owns boxes_
  BOX_RECORD* boxes_ = nullptr;
  int box_count_ = 0;
  TreeRecords records_;  // the tree items' records; outlives the tree's items
  tree_navigation::TreeMarks marks_;
  bool rebuilding_ = false;  // selection changes are the rebuild's
};
