// CAddressViewerDlg: the viewer's one main window (template 3000), run
// modally by the entry functions: the tree of books and devices, the list of
// the chosen node's entries, the splitter between them, tool bar, status bar,
// menu and accelerators 3006.
//
// The window routes its message map to parts that own their state: the
// tree of books (ViewerTree), the list of entries (ViewerList), the bars and
// splitter (WindowBars), the device submenu (DeviceMenu), drag and drop
// (ViewerDragDrop), the pick commands with the selection files (PickPass)
// and the internal clipboard (ViewerClipboard). Each part reaches only the
// controls and parts it uses and a small interface of the window (TreeHost,
// PickHost, EditCommands). The window keeps the commands, which span the
// parts, in files one per concern: the shell (construction, message map,
// Enter and Esc, activation, help), start-up, and the command files; and
// the state they share: the destination kinds decided at start-up, the
// start notices, the accelerators and the menu bar.
#pragma once

#include <memory>
#include <string>

#include "common/bookapi/contactdb_binding.h"
#include "addressbook/viewer/contactlist/command_rules.h"
#include "addressbook/viewer/device_menu.h"
#include "addressbook/viewer/pick_pass.h"
#include "addressbook/viewer/viewer_clipboard.h"
#include "addressbook/viewer/viewer_drag_drop.h"
#include "addressbook/viewer/viewer_list.h"
#include "addressbook/viewer/viewer_tree.h"
#include "addressbook/viewer/window_bars.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/dialog.h"
#include "platform/win32/module.h"

class CMenu;

namespace mfd::bookview {

struct DeleteOutcome;

class CAddressViewerDlg : public CDialog, private EditCommands, private PickHost, private TreeHost {
 public:
  explicit CAddressViewerDlg(CWnd* parent = nullptr);
  ~CAddressViewerDlg() override;

  // The printer's device address (up to 259 characters) from g_szPrinterName;
  // false when none can be derived.
  bool ResolvePrinterAddress(char* address);

  // Frees the rows, stores the sort state and ends the window with 0.
  void SaveSortOrder();

  // Command availability (viewer_commands.cc). Each value: 1 enabled, 0
  // greyed, any other value leaves the command as it is.
  void EnableEditCommands(int new_contact, int new_group, int properties, int remove, int copy, int paste) override;
  // Menu and tool bar states for the list's selection.
  void UpdateMenuState() override;
  // The list's context menu's items set and the menu shown at the cursor.
  void TrackListContextMenu(CMenu& popup, const ContextItems& items);

  // The notices the first paint shows in picker mode.
  void ShowStartNotices();

  // The end of a deletion on the window's thread (delete_command.cc).
  void EndDeletion(const DeleteOutcome& outcome);

  // The window's own state, in the order its other files rely on.
  bool m_bIsNT = true;
  HACCEL m_hAccel = nullptr;
  bool m_bFaxEnabled = true;
  bool m_bMailEnabled = true;
  bool m_bSelectionEnabled = true;
  bool m_bVCardAvailable = true;
  bool m_bStartNoticesPending = false;
  bool m_bBooksHaveContacts = true;
  bool m_bSelectAllRunning = false;

  // The picks and their counters.
  const PickPass& picks() const { return picks_; }

  // The work folder (the profile's "bookview"), set by start-up.
  const std::string& work_folder() const { return work_folder_; }

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

  // Shell.
  LRESULT OnMenuSelect(WPARAM wparam, LPARAM lparam);
  LRESULT OnActivate(WPARAM wparam, LPARAM lparam);
  void OnPaint();
  void OnClose();
  void OnAbout();
  void OnHelpContents();

  // Tree.
  void OnTreeSelChanged(NMHDR* header, LRESULT* result) { tree_.OnTreeSelChanged(header, result); }
  void OnTreeRClick(NMHDR* header, LRESULT* result) { tree_.OnTreeRClick(header, result); }
  void OnTreeKillFocus(NMHDR* header, LRESULT* result) { tree_.OnTreeKillFocus(header, result); }
  void OnTreeClick(NMHDR* header, LRESULT* result) { tree_.OnTreeClick(header, result); }
  // List.
  void OnListGetDispInfo(NMHDR* header, LRESULT* result) { list_.OnListGetDispInfo(header, result); }
  void OnListDblClk(NMHDR* header, LRESULT* result) { list_.OnListDblClk(header, result); }
  void OnListRClick(NMHDR* header, LRESULT* result);
  void OnListClick(NMHDR* header, LRESULT* result);
  void OnListKillFocus(NMHDR* header, LRESULT* result);
  void OnListItemChanged(NMHDR* header, LRESULT* result);
  // Contacts and groups.
  void OnNewContact();
  void OnNewGroup();
  void OnProperties();
  void OnDelete();
  void OnExit();
  void OnCopy() { clipboard_.OnCopy(); }
  void OnPaste() { clipboard_.OnPaste(); }
  void OnSelectAll();
  // The pick pass's view of the window.
  bool ContextFromTree() const override { return tree_.ContextFromTree(); }
  void ForgetTreeContext() override { tree_.ForgetTreeContext(); }
  void SelectAllRows() override { OnSelectAll(); }
  void EndWithDestinations() override;
  void RefillList(HTREEITEM item) override { tree_.RefillList(item); }
  void OnRefresh();
  // Files.
  void OnImportCsv();
  void OnImportVCard();
  void OnExportCsv();
  void OnExportVCard();
  // View.
  void OnListView(UINT command) { list_.OnListView(command); }
  void OnSortName() { list_.OnSortName(); }
  void OnSortFurigana() { list_.OnSortFurigana(); }
  void OnSortFax() { list_.OnSortFax(); }
  void OnSortEmail() { list_.OnSortEmail(); }
  void OnSortAscending() { list_.OnSortAscending(); }
  void OnSortDescending() { list_.OnSortDescending(); }
  void OnUpdateSortCommand(CCmdUI* ui) { list_.OnUpdateSortCommand(ui); }
  // The bars' commands and tips.
  void OnViewToolBar() { bars_.OnViewToolBar(); }
  void OnViewStatusBar() { bars_.OnViewStatusBar(); }
  void OnUpdateBarCommand(CCmdUI* ui) { bars_.OnUpdateBarCommand(ui); }
  void OnToolTipNeedText(NMHDR* header, LRESULT* result) { bars_.OnToolTipNeedText(header, result); }
  void OnUpdateListView(CCmdUI* ui) { list_.OnUpdateListView(ui); }
  // Tools.
  void OnFind();
  void OnLdapSetting();
  void OnDeviceSetting();
  void OnProtocolSetting();
  void OnConverting();
  // Destinations.
  void OnSelectFax() { picks_.OnSelectFax(); }
  void OnSelectMail() { picks_.OnSelectMail(); }
  void OnSelection() { picks_.OnSelection(); }
  // The device submenu's items.
  void OnUpload(UINT command) { devices_.OnUpload(command); }
  // Drag and drop.
  void OnListBeginDrag(NMHDR* header, LRESULT* result) { drag_drop_.OnListBeginDrag(header, result); }
  void OnTreeBeginDrag(NMHDR* header, LRESULT* result) { drag_drop_.OnTreeBeginDrag(header, result); }
  LRESULT OnLButtonUp(WPARAM wparam, LPARAM lparam);
  LRESULT OnMouseMove(WPARAM wparam, LPARAM lparam);

 private:
  // Start-up steps (viewer_startup.cc); false when the window must end.
  bool LocaliseMenu(HMODULE language);
  bool CreateImageLists();
  bool ResetSelectionFiles();
  void DecideDestinationKinds();
  void ReadSortOrder();
  void ProbeVCard();
  // Shows error `text_id`, frees what start-up made and ends with 0.
  void FailStartup(int text_id);
  void FreeImageLists();
  // Book copies (book_copies.cc). Deletes the local copy of `book` (its
  // files in the work folder); false after box 344.
  bool DiscardBookCopy(const BookFiles& book);
  // The copy, the tree's device group nodes and the device book's picks;
  // false (nothing else done) after box 344.
  bool ForgetDeviceBook();
  // Refresh (refresh_command.cc): the device book's re-reach and the other
  // books' re-reading.
  void ReachDevice();
  void RereadGroupBook(HTREEITEM book, const std::string& group_file);
  void DropImportedCopy(const BookFiles& book, HTREEITEM node);

  // New Contact and Properties before the menu is brought up to date.
  void AddContact();
  void ShowProperties();
  // The properties of the selected row's contact, or of the selected group.
  void ShowContactProperties(const win32::Library& manager);
  void ShowGroupProperties(const win32::Library& manager);
  // Delete's two kinds (delete_command.cc).
  void DeleteSelectedGroup(const contactdb::ContactDbBinding& db);
  void DeleteSelectedContacts(const contactdb::ContactDbBinding& db);
  // Whether every selected contact row still shows the contact its id names
  // in `contact_file`; when one does not (another window deleted or changed
  // it, or gave its id to another contact), says so, shows the node again
  // and answers false (stale_rows.cc).
  bool SelectedRowsAreCurrent(const std::string& contact_file);

  // The tree's view of the window (viewer_commands.cc).
  void ShowNodeTools(const ViewerNode& node) override;
  void ShowNodeCommands(const ViewerNode& node) override;
  void TrackTreeContextMenu(CMenu& popup, HMODULE language, const ViewerNode& node) override;
  void ApplyEditValues(const EditValues& values);
  void SetContextMenuTexts(CMenu& popup, HMODULE language);
  void ApplyContextItems(CMenu& popup, const ContextItems& items);

  // The menu bar, loaded from the template's menu on first use.
  CMenu& MainMenu();

  std::string work_folder_;
  std::unique_ptr<CMenu> menu_;

  // The window's parts, each with its own state. A part may name a part
  // declared later: it reaches it only once the window runs. The tree and
  // the list own the controls and books the others point at, so they are
  // declared first and go last.
  // The tree of books and the current device.
  ViewerTree tree_{*this, work_folder_, list_, devices_, *this};
  // The list of the selected node's entries.
  ViewerList list_{*this, tree_.m_wndTree, tree_.m_books, bars_, picks_, [this] { OnProperties(); }};
  // The bars and the splitter around the tree and the list.
  WindowBars bars_{*this, tree_.m_wndTree, list_.m_wndList};
  // The File menu's device submenu and the current device.
  DeviceMenu devices_{*this, [this] { return ForgetDeviceBook(); }};
  // Drags of rows and group nodes onto the tree.
  ViewerDragDrop drag_drop_{*this, tree_.m_wndTree, list_.m_wndList, clipboard_};
  // The picks and the selection files' bookkeeping.
  PickPass picks_{*this, tree_.m_wndTree, list_.m_wndList, tree_.m_books, *this};
  // The internal clipboard of contacts and groups.
  ViewerClipboard clipboard_{*this, tree_, list_, bars_, *this};
};

}  // namespace mfd::bookview
