// CSHLIBSharedLibrary, the modal browser of a device's document boxes
// (template 4000, menu 4085, tool bar 4058, accelerators 4351): a tree of
// the device, its boxes, folders and documents (4004), a list of what the
// tree item holds (4005), the two-row settings list (4046), the transfer,
// delete and close buttons, a tool bar and two status bars, the hidden one
// carrying the progress control.
//
// It runs in one of two modes fixed when it is built, stand-alone (0) or
// TWAIN (1), kept class-wide: one browser exists per process. DoModal
// answers 0 when the user closed it, IDCANCEL when its set-up failed, and
// in TWAIN mode the transfer question's answer.
//
// Errors of device traffic are reported in one pattern (ReportError). All
// handlers run on the dialog's thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/boxlib.h"
#include "boxclient/browser/auto_download_handling.h"
#include "boxclient/browser/box_tree.h"
#include "boxclient/browser/browser_context.h"
#include "boxclient/browser/device_connection.h"
#include "boxclient/browser/download_session.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/list_controller.h"
#include "boxclient/browser/list_selection.h"
#include "boxclient/browser/loader_session.h"
#include "boxclient/custom_status_bar.h"
#include "boxclient/shlib_exception.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/win32/sync.h"

class CSHLIBCleanup;

class CSHLIBSharedLibrary : public CDialog,
                            private BrowserFeedback,
                            private DownloadHost,
                            private AutoDownloadHost,
                            private ListHost,
                            private BoxTreeHost {
 public:
  // `mode`: 0 stand-alone, 1 TWAIN.
  CSHLIBSharedLibrary(int mode, CWnd* parent);
  // Stops the temporary-folder keeper's sweep, removes the browser's
  // temporary folder (or records it for a later sweep) and deletes the
  // keeper.
  ~CSHLIBSharedLibrary() override;
  CSHLIBSharedLibrary(const CSHLIBSharedLibrary&) = delete;
  CSHLIBSharedLibrary& operator=(const CSHLIBSharedLibrary&) = delete;

  // The mode of the browser built last.
  static int mode() { return s_mode; }

  // The close operation (File Close, button 4020, WM_CLOSE): closes the
  // connection, whatever it answers, and ends the dialog with 0.
  virtual void CloseBrowser();

  // Refills list 4046: "Shrink To Half" and, in stand-alone mode, the
  // automatic download, each with "On" or "Off".
  void ShowAutoDownloadSettings() override;
  // Shows status icon `bitmap_id` (276 connected, 277 error) in pane 0.
  void SetStatusMessage(UINT bitmap_id) override;
  // Writes pane 1 for the selection: kind 0 the box's top-level item
  // count, kind 1 a folder's document count and kind 2 a document's page
  // count (the list's row `index` when the list has the selection, else
  // the tree's item), kind 3 `index` selected pages of the list's rows.
  void UpdateSelectionStatus(int index, int kind) override;
  // Reports a failed operation: "%s\n%s\n" of text `operation_text` and the
  // error's text, with text 356 appended for a fatal error other than
  // 1460, 4351, 12008 and 12012; the status icon becomes 277 for a fatal
  // error and 276 for a non-fatal one.
  void ReportError(UINT operation_text, CSHLIBException* error) override;
  // The message ReportError shows for `error` (its status icon set).
  std::string ErrorMessage(UINT operation_text, CSHLIBException* error);

  // --- The window's parts, for what only they carry out.
  BoxTree& box_tree() { return box_tree_; }
  ListController& list_controller() { return list_; }
  LoaderSession& loader() { return loader_; }
  DownloadSession& downloads() { return downloads_; }

  // --- The tree side, carried out by its part (box_tree.h).
  const BOX_RECORD* box_record(int index) const { return box_tree_.box_record(index); }
  bool ShowDeviceBoxes(HTREEITEM root, CSHLIBException& error) {
    return box_tree_.ShowDeviceBoxes(root, error);
  }
  int AddCollectionToTree(HTREEITEM box_item) { return box_tree_.AddCollectionToTree(box_item); }
  bool AddDocumentsToTree(SHLIB_TREE_ITEM* folder, HTREEITEM parent) {
    return box_tree_.AddDocumentsToTree(folder, parent);
  }
  void DeleteTreeChildren(HTREEITEM item) { box_tree_.DeleteTreeChildren(item); }
  HTREEITEM CreateTreeImageList() { return box_tree_.CreateRoot(); }

  // --- Views (browser_views.cc; list 4005's are the list controller's).
  // The device's boxes as list 4005's rows (ListController).
  void FillBoxList() { list_.FillBoxList(); }
  // A message box of the browser, during which the focus its close gives
  // back to the tree is no click on it.
  int BrowserMessageBox(const std::string& text, UINT caption_text, UINT type) override;
  // The pages level's selected rows from row `first` - 1 on (0: none) in
  // the document's page order (whatever the list's sort), each as a node with a copy of its page record appended
  // after `tail`, or heading the selection's page list when `tail` is NULL;
  // the format class and flags follow the pages. False when the tree's
  // selected item is missing or has no collection entry, or memory ran out
  // (the nodes made so far stay in the selection's list).
  bool BuildSelectedPageList(int first, SHLIB_PAGE_NODE* tail) override {
    return list_.BuildSelectedPageList(first, tail, downloads_.page_choice());
  }
  // The date, a space and the time in the system locale; empty when the
  // date cannot be formatted.
  static std::string FormatSystemTime(const SYSTEMTIME& time) {
    return ListController::FormatSystemTime(time);
  }
  // Places the bars, views and buttons in a client area of `width` x
  // `height` pixels.
  void LayoutControls(int width, int height);
  // The item data of the tree's selected item (0 when none).
  ItemData SelectedTreeData() const override { return box_tree_.SelectedData(); }

  // --- Collection cache and thumbnail loader (thumbnail_loader.cc).
  // Fetches (box, parent) with the selection's password, or the password
  // cached for the key, and caches it; the fetched collection becomes the
  // browser's. False with `error` filled when the fetch failed.
  bool LoadCollection(int box, int parent, CSHLIBException* error) {
    return loader_.LoadCollection(box, parent, error);
  }
  int GetCollectionCount(int box, int parent) const { return loader_.CollectionCount(box, parent); }
  // A box's top level, a folder or a document's pages shown and the
  // loader started (ListController).
  int LoadBoxContents(bool reuse) override { return list_.LoadBoxContents(reuse); }
  int LoadFolderContents(SHLIB_TREE_ITEM* folder, bool reuse) override {
    return list_.LoadFolderContents(folder, reuse);
  }
  int LoadDocumentPages(SHLIB_TREE_ITEM* document, bool reuse, bool refresh) override {
    return list_.LoadDocumentPages(document, reuse, refresh);
  }
  bool document_ready() const { return document_ready_; }
  // What Escape does during a load: the loader stops before its next item
  // and still sends its end message.
  void CancelLoad() { loader_.Cancel(); }
  // Deletes the placeholder file of every row of list 4005 (and, unless
  // `keep_lists`, the rows' page lists).
  void DeleteDummyBitmaps(bool keep_lists) { list_.DeleteDummyBitmaps(keep_lists); }

  // --- Sorting, by the list controller.
  // Sorts list 4005 again after a load or a view change (ListController).
  void SortAgain(bool in_collection_order) { list_.SortAgain(in_collection_order); }

  HMODULE language() const { return m_hLangModule; }
  CTreeCtrl& tree() { return m_wndTree; }
  CListCtrl& content_list() { return m_wndList; }
  CListCtrl& settings_list() { return m_wndSettingsList; }
  CCustomStatusBar& status_bar() { return m_wndStatusBar; }
  CCustomStatusBar& progress_bar() { return m_wndProgressBar; }
  CToolBar& tool_bar() { return m_wndToolBar; }
  UINT status_bitmap_id() const { return status_bitmap_id_; }

  // --- Menus and status texts (menu_state.cc, status_texts.cc).
  // Rewrites the menu item, tool-bar button and dialog button of each bit
  // of `mask` (menu_state.h), enabled or greyed: 1, or 0 at the first bit
  // whose menu bar or pop-up is missing (the bits before it stay applied).
  int UpdateMenus(bool enable, unsigned mask, bool date_caption) override;
  // Puts `text` into pane `pane` of the status bar, unless minimized.
  void SetStatusPaneText(const std::string& text, int pane) override;
  // --- List selection, by the list controller.
  // Opens the first selected row: a box (asking its password), a folder or
  // document (its tree item), a single page (its property sheet).
  void ShowPageProperties() { list_.ShowPageProperties(); }
  // The marks the list's selection and the tree's navigation share.
  const ListSelectionMarks& selection_marks() const { return selection_marks_; }
  ListSelectionMarks& selection_marks() { return selection_marks_; }
  // The property sheets of a box, a folder, a page and a document, run
  // modally (list_host.cc).
  INT_PTR RunPropertySheet(BrowserSheet sheet) override;
  // --- Delete command (delete_selection.cc): the selected pages or
  // documents, or the tree's document; asked first unless
  // `after_transfer`, which uses the lock the transfer holds.
  void DeleteSelection(bool after_transfer);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override;
  BOOL OnInitDialog() override;
  // The set-up's device steps (browser_setup.cc), which a test's browser
  // given its device by member calls replaces: the current device (false:
  // none) and the first connection with the box list (FALSE: failed).
  virtual bool ChooseCurrentDevice();
  virtual BOOL ConnectFirst();
  // Enter reaches the hidden default button and opens the selected row;
  // Escape never closes the browser here.
  void OnOK() override { list_.OnEnter(); }
  void OnCancel() override {}
  const MessageMap* GetMessageMap() const override;

  // Shows "Loading QXLang.dll is failed" and answers false when the
  // language library is missing.
  bool HasLanguage() const override;
  std::string Text(UINT id) const override;

  // The automatic download: the engine's notifications (1030), the poll
  // and minute timers, and the commands.
  LRESULT OnAutoDownloadNotify(WPARAM code, LPARAM value) {
    return auto_download_.OnNotify(code, value);
  }
  LRESULT OnTimer(WPARAM id, LPARAM) { return auto_download_.OnTimer(id); }
  void OnAutoDownloadStart() { auto_download_.OnStart(); }
  void OnAutoDownloadStop() { auto_download_.OnStop(); }
  void OnAutoDownloadSummary() { auto_download_.OnSummary(); }

  // The loader's messages (1031 sent, 1032 posted), to the list.
  LRESULT OnViewNotify(WPARAM wparam, LPARAM lparam) { return list_.OnViewNotify(wparam, lparam); }
  LRESULT OnStatusNotify(WPARAM wparam, LPARAM lparam) {
    return list_.OnStatusNotify(wparam, lparam);
  }
  // Tree 4004's notifications, to the tree part.
  void OnSelchangedTree(NMHDR* header, LRESULT* result) {
    *result = 0;
    box_tree_.OnSelchanged(*reinterpret_cast<const NMTREEVIEW*>(header));
  }
  void OnItemexpandingTree(NMHDR* header, LRESULT* result) {
    *result = box_tree_.OnItemexpanding(*reinterpret_cast<const NMTREEVIEW*>(header));
  }
  void OnItemexpandedTree(NMHDR* header, LRESULT* result) {
    *result = 0;
    box_tree_.OnItemexpanded(*reinterpret_cast<const NMTREEVIEW*>(header));
  }
  void OnClickTree(NMHDR*, LRESULT* result) {
    *result = 0;
    box_tree_.OnClick();
  }
  void OnSetfocusTree(NMHDR*, LRESULT* result) {
    *result = 0;
    box_tree_.OnSetfocus();
  }

 private:
  bool CreateBars();
  // The set-up (browser_setup.cc).
  static std::filesystem::path LibraryFolder();
  bool SetMenuTexts();
  void SetPopupTexts(CMenu* bar);
  void ApplyRememberedView();
  BOOL ReportFirstConnectionError(CSHLIBException* error);
  BOOL LeaveUnconnected(const CSHLIBException& error);
  void OnShrinkToHalf();
  void SetFixedTexts();
  void OnClose();
  void OnFileClose();
  void OnCloseButton();
  void OnHelp();
  void OnAbout();
  void OnDestroy();
  LRESULT OnInstanceProbe(WPARAM wparam, LPARAM lparam);
  void FreeImageLists();
  const SHLIB_TREE_ITEM* SelectionStatusItem(int index) const;
  LRESULT OnSize(WPARAM type, LPARAM size);
  // The window's first client size, and the least size it allows: 100
  // pixels narrower, as high.
  LRESULT OnCreate(WPARAM, LPARAM);
  LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);
  void OnCustomdrawSettings(NMHDR* header, LRESULT* result);
  // The view and thumbnail-size commands, to the list.
  void OnViewList() { list_.OnViewList(); }
  void OnViewDetails() { list_.OnViewDetails(); }
  void OnViewThumbnails() { list_.OnViewThumbnails(); }
  void OnThumbnailSize(UINT command) { list_.OnThumbnailSize(command); }
  // Menus, status texts and keys (status_texts.cc, browser_keys.cc).
  LRESULT OnMenuSelect(WPARAM item, LPARAM menu);
  void OnToolTipText(NMHDR* header, LRESULT* result);
  void OnPaint();
  LRESULT OnHelpInfo(WPARAM, LPARAM);
  void OnBoxProperties();
  void OnFolderProperties() { list_.OnFolderProperties(); }
  // List 4005's notifications and commands, and the openings the tree's
  // and the device's commands ask of it, to the list.
  void OnInsertitemList(NMHDR* header, LRESULT* result) { list_.OnInsertitemList(header, result); }
  void OnItemchangedList(NMHDR* header, LRESULT* result) {
    list_.OnItemchangedList(header, result);
  }
  void ShowTreeSelection() override { list_.ShowTreeSelection(); }
  void OnSelectAll() { list_.OnSelectAll(); }
  bool PageSheetAllowed(int row) { return list_.PageSheetAllowed(row); }
  void OpenTreeChild(int row, bool match_folder) { list_.OpenTreeChild(row, match_folder); }
  void OpenBoxRow(int row) { list_.OpenBoxRow(row); }
  void OnDblclkList(NMHDR* header, LRESULT* result) { list_.OnDblclkList(header, result); }
  void OnRclickList(NMHDR* header, LRESULT* result) { list_.OnRclickList(header, result); }
  // Delete command (delete_selection.cc).
  struct DeleteTarget;
  void OnDelete() { DeleteSelection(false); }
  LRESULT OnDeleteAfterTransfer(WPARAM, LPARAM);
  void DeleteSelectedPages(const DeleteTarget& target);
  void DeleteSelectedDocuments(const DeleteTarget& target);
  void ReloadAfterDocumentDelete(const DeleteTarget& target);
  void DeleteTreeDocument(const DeleteTarget& target);
  void ShowDeleteFailure(UINT operation_text, CSHLIBException* error);
  // Transfer command (transfer_command.cc).
  void OnTransfer();
  int ReloadShownLevel() override;
  // The loader's rows, to the list.
  LRESULT OnInsertLoadedRow(WPARAM index, LPARAM row) {
    return list_.OnInsertLoadedRow(index, row);
  }
  // Stops the loader and waits for it, answering what it sends meanwhile.
  void StopLoader() { loader_.Stop(); }
  // Sorting, by the list controller.
  void OnSortCommand(UINT command) { list_.OnSortCommand(command); }
  void OnHeaderItemClick(NMHDR* header, LRESULT* result) {
    list_.OnHeaderItemClick(header, result);
  }
  // Device commands and the connect sequence (device_connection.cc).
  void OnDiscoverDevices();
  void RunDiscoveryAndFollow();
  void OnSelectDevice();
  void OnRefresh() override;
  bool OpenDeviceConnection(CSHLIBException* error);
  void ShowConnectionFailure(CSHLIBException* error, bool refresh);
  void ForgetShownDevice() override;
  bool ShowDeviceFromRoot();
  ConnectResult ConnectToCurrentDevice();
  void RememberCurrentDevice();
  void RebuildFromRoot();
  void RefreshDeviceRoot();
  void RefreshBox(HTREEITEM box_item);
  void RefreshRecord(HTREEITEM item, SHLIB_TREE_ITEM* record);
  // The properties command (properties_command.cc).
  void OnProperties();
  void ShowTreeItemProperties(HTREEITEM item);
  void ShowRowProperties(int row);
  void ShowRecordProperties(const SHLIB_TREE_ITEM& record, const std::string& folder_name);

  // The automatic download's view of the browser.
  void ForgetLastBoxItem() override { box_tree_.ForgetLastBoxItem(); }
  void EnableBrowsing(bool enable) override;
  void RedrawViews() override;
  void RefreshStatusPanes() override { m_wndStatusBar.RefreshPanes(TRUE, TRUE); }
  std::span<const BOX_RECORD> BoxList() const override { return box_tree_.BoxList(); }
  std::string HelpFolder() const override { return LibraryFolder().string(); }
  // The list's view of the browser.
  const std::string& FolderPicture() const override { return m_strFolderBitmapPath; }
  void NoteDocumentReady(bool ready) override { document_ready_ = ready; }
  void ShowRowInTree(const SHLIB_TREE_ITEM& wanted, bool by_folder, bool retry_password) override {
    box_tree_.SelectChildRecord(wanted, by_folder, retry_password);
  }
  void ShowBoxRowInTree(ItemData box) override { box_tree_.SelectBoxUnderRoot(box); }
  // The tree's view of the list and the window.
  // The loader goes first: it still reads the rows' page lists and
  // writes their placeholder files.
  void ClearListLevel() override {
    StopLoader();
    DeleteDummyBitmaps(false);
    m_wndList.DeleteAllItems();
  }
  void ShowBoxList() override {
    FillBoxList();
    SortAgain(false);
  }
  void SetListSingleSelection(bool single) override { list_.SetSingleSelection(single); }
  void PaintList() override { m_wndList.UpdateWindow(); }
  void DeselectListRows() override { m_wndList.SetItemState(-1, 0, LVIS_SELECTED); }
  bool MessageBoxUp() const override { return m_bMessageBoxUp; }

  static int s_mode;

  mfd::win32::Library language_library_;  // owns m_hLangModule
  HMODULE m_hLangModule = nullptr;
  std::string m_strFolderBitmapPath;  // boxlib's folder + "/folder.bmp"
  CListCtrl m_wndList;
  CListCtrl m_wndSettingsList;
  CButton m_wndTransferButton;
  CButton m_wndDeleteButton;
  CTreeCtrl m_wndTree;
  CToolBar m_wndToolBar;
  CCustomStatusBar m_wndProgressBar;
  CCustomStatusBar m_wndStatusBar;
  std::unique_ptr<CBitmap> m_pStatusBitmap;
  UINT status_bitmap_id_ = 0;
  std::unique_ptr<CMenu> menu_;
  HACCEL m_hAccel = nullptr;
  std::shared_ptr<CSHLIBCleanup> m_pCleanup;
  SIZE m_sizeFirstClient{};  // the client size at WM_CREATE
  bool document_ready_ = false;  // the shown document is ready on the device
  ListSelectionMarks selection_marks_;
  bool m_bMessageBoxUp = false;  // a message box of the browser is on screen

  // What every part works with, handed to each.
  const BrowserContext context_;
  // The window's parts, each with its own state; declared after the
  // controls and state they point at, they go first.
  // The thumbnail loader with the list's row array.
  LoaderSession loader_;
  // The transfer and the stand-alone download's progress window.
  DownloadSession downloads_;
  // The automatic download's commands, notifications, timers and run.
  AutoDownloadHandling auto_download_;
  // List 4005's side: its views, levels, order and selection.
  ListController list_;
  // The box list and the tree's items, records and navigation.
  BoxTree box_tree_;
};
