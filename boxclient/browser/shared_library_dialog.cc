// The browser's class, its bars and fixed texts, help, About, the close
// operation and its error pattern.

#include "boxclient/browser/shared_library_dialog.h"

#include <cstddef>
#include <filesystem>
#include <string>

#include "boxclient/about_box.h"
#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/auto_download.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/cleanup/shlib_cleanup.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/help_file.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "platform/ui/controls/header_ctrl.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/win32/module.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

namespace {

// Sets up the browser window, routes its messages and takes it down again. The constructor hands
// the still unbound controls and one shared context to the loader, download, list and tree parts;
// the set-up then binds the controls, loads the language library that the texts come from, and
// connects last. After that the message map sends commands and notifications to handlers that
// mostly pass them on to a part. Closing runs in the opposite direction: the loader stops, the
// connection closes, the window's rows and records go, then the language library, and the
// destructor removes the temporary folder.
constexpr UINT kStandAloneTitle = 6;
constexpr UINT kTwainTitle = 35;
constexpr UINT kSaveText = 18;
constexpr UINT kTransferText = 37;
constexpr UINT kDeleteText = 19;
constexpr UINT kCloseText = 100;
constexpr UINT kShrinkToHalfText = 141;
constexpr UINT kAutoDownloadText = 258;
constexpr UINT kSeparatorText = 408;
constexpr UINT kOnText = 142;
constexpr UINT kOffText = 143;
constexpr UINT kNoTempFolderText = 371;

// CreateBars places the bars with these sizes, in pixels, before the window gets its start size.
constexpr int kToolBarHeight = 26;
constexpr int kStatusBarHeight = 20;
constexpr int kStatusBarLeft = 10;
// The window's size after the set-up, in pixels.
constexpr int kStartWidth = 810;
constexpr int kStartHeight = 490;

// A RECT's right edge is exclusive, so no 1 is added: left 10 and right 810 give 800.
int Width(const RECT& r) { return static_cast<int>(r.right - r.left); }

}  // namespace

// Class-wide, so it keeps the last browser's mode after that browser is gone; 0 until the first
// one is built.
int CSHLIBSharedLibrary::s_mode = 0;

// Members are built in the order of their declaration, not of this list. The context comes before
// the parts that take it, and the loader before the list and the tree, which are handed it. The
// controls passed here have no windows yet, so a part's constructor must not use them as windows.
CSHLIBSharedLibrary::CSHLIBSharedLibrary(int mode, CWnd* parent)
    : CDialog(kBrowserTemplate, parent),
      context_{m_hLangModule, mode, *this, TheBackEnd(), TheBrowserState(), TheSelection()},
      loader_(context_),
      downloads_(*this, m_wndTree, context_, *this),
      auto_download_(*this, context_, *this, ADSettings(), &GetAutoDownload),
      list_(ListControls{*this, m_wndList, m_wndTree, m_wndStatusBar, m_wndProgressBar}, context_,
            *this, loader_, selection_marks_),
      box_tree_(*this, m_wndTree, context_, *this, loader_, selection_marks_) {
  // Set only in the body, after the parts are built: a part that needs the mode while it is
  // constructed must take it from the context.
  s_mode = mode;
}

CSHLIBSharedLibrary::~CSHLIBSharedLibrary() {
  // A download still running ends before the state it reads goes.
  downloads_.EndProgress();
  // Needed here too, since the window may have gone without CloseBrowser. After a normal close
  // this is a repeated call, so stopping a stopped loader has to stay harmless.
  StopLoader();
  // Null when the set-up ended before it fetched the keeper. The sweep is stopped before the
  // folder is removed, so the two do not work on folders at the same time.
  if (m_pCleanup != nullptr) {
    m_pCleanup->StopSweep();
    m_pCleanup->RemoveTempFolder();
    m_pCleanup.reset();
  }
}

// Button, menu and pop-up ids of one command lead to the same handler, so a new way to start a
// command needs only another entry here. Messages without an entry go on to CDialog's map.
const MessageMap* CSHLIBSharedLibrary::GetMessageMap() const {
  using Self = CSHLIBSharedLibrary;
  // Built once, on the first call, and shared by later browsers; it may therefore hold member
  // pointers but nothing that belongs to one object.
  static const MessageMap map =
      MessageMapBuilder<Self>(CDialog::GetMessageMap())
          .OnMessage(WM_GETMINMAXINFO, &Self::OnGetMinMaxInfo)
          .OnMessage(WM_CLOSE, &Self::OnClose)
          .OnCommand(kCmdClose, &Self::OnFileClose)
          .OnCommand(kCmdHelp, &Self::OnHelp)
          .OnCommand(kCmdAbout, &Self::OnAbout)
          .OnMessage(WM_CREATE, &Self::OnCreate)
          .OnCommand(kIdCloseButton, &Self::OnCloseButton)
          .OnMessage(WM_DESTROY, &Self::OnDestroy)
          .OnMessage(WM_SIZE, &Self::OnSize)
          .OnCommand(kCmdListView, &Self::OnViewList)
          .OnCommand(kCmdDetailsView, &Self::OnViewDetails)
          .OnCommand(kCmdThumbnailsView, &Self::OnViewThumbnails)
          .OnCommandRange(kCmdThumbnailSize1, kCmdThumbnailSize3, &Self::OnThumbnailSize)
          .OnNotify(NM_CUSTOMDRAW, kIdSettingsList, &Self::OnCustomdrawSettings)
          .OnCommandRange(kCmdSortByName, kCmdSortByDate, &Self::OnSortCommand)
          .OnNotifyAny(HDN_ITEMCLICKA, &Self::OnHeaderItemClick)
          .OnNotifyAny(HDN_ITEMCLICKW, &Self::OnHeaderItemClick)
          .OnMessage(WM_SHLIB_INSTANCE_PROBE, &Self::OnInstanceProbe)
          .OnMessage(WM_SHLIB_VIEW_NOTIFY, &Self::OnViewNotify)
          .OnMessage(WM_SHLIB_STATUS_NOTIFY, &Self::OnStatusNotify)
          .OnMessage(kMsgInsertLoadedRow, &Self::OnInsertLoadedRow)
          .OnMessage(WM_MENUSELECT, &Self::OnMenuSelect)
          .OnNotifyAny(TTN_NEEDTEXT, &Self::OnToolTipText)
          .OnMessage(WM_PAINT, &Self::OnPaint)
          .OnMessage(WM_HELP, &Self::OnHelpInfo)
          .OnCommand(kCmdBoxProperties, &Self::OnBoxProperties)
          .OnCommand(kCmdFolderProperties, &Self::OnFolderProperties)
          .OnNotify(LVN_INSERTITEM, kIdContentList, &Self::OnInsertitemList)
          .OnNotify(LVN_ITEMCHANGED, kIdContentList, &Self::OnItemchangedList)
          .OnCommand(kCmdSelectAll, &Self::OnSelectAll)
          .OnCommand(kCmdSelectAllPages, &Self::OnSelectAll)
          .OnNotify(NM_DBLCLK, kIdContentList, &Self::OnDblclkList)
          .OnNotify(NM_RCLICK, kIdContentList, &Self::OnRclickList)
          .OnCommand(kCmdPageProperties, &Self::ShowPageProperties)
          .OnCommand(kCmdShrinkToHalf, &Self::OnShrinkToHalf)
          .OnNotify(TVN_SELCHANGED, kIdTree, &Self::OnSelchangedTree)
          .OnNotify(TVN_ITEMEXPANDING, kIdTree, &Self::OnItemexpandingTree)
          .OnNotify(TVN_ITEMEXPANDED, kIdTree, &Self::OnItemexpandedTree)
          .OnNotify(NM_CLICK, kIdTree, &Self::OnClickTree)
          .OnNotify(NM_SETFOCUS, kIdTree, &Self::OnSetfocusTree)
          .OnCommand(kIdDeleteButton, &Self::OnDelete)
          .OnCommand(kCmdDelete, &Self::OnDelete)
          .OnCommand(kCmdDeletePages, &Self::OnDelete)
          .OnCommand(kCmdDeleteDocuments, &Self::OnDelete)
          .OnMessage(kMsgDeleteAfterDownload, &Self::OnDeleteAfterTransfer)
          .OnCommand(kIdTransferButton, &Self::OnTransfer)
          .OnCommand(kCmdTransfer, &Self::OnTransfer)
          .OnCommand(kCmdTransferDocuments, &Self::OnTransfer)
          .OnCommand(kCmdDeviceDiscovery, &Self::OnDiscoverDevices)
          .OnCommand(kCmdDeviceSelection, &Self::OnSelectDevice)
          .OnCommand(kCmdRefresh, &Self::OnRefresh)
          .OnCommand(kCmdProperties, &Self::OnProperties)
          .OnCommand(kCmdDocumentProperties, &Self::OnProperties)
          .OnMessage(WM_AUTODOWNLOAD_NOTIFY, &Self::OnAutoDownloadNotify)
          .OnMessage(WM_TIMER, &Self::OnTimer)
          .OnCommand(kCmdAutoDownloadStart, &Self::OnAutoDownloadStart)
          .OnCommand(kCmdAutoDownloadStop, &Self::OnAutoDownloadStop)
          .OnCommand(kCmdAutoDownloadSummary, &Self::OnAutoDownloadSummary);
  return &map;
}

void CSHLIBSharedLibrary::DoDataExchange(CDataExchange* dx) {
  // The base class exchanges first; each call below ties a control of the template to its member,
  // which the parts already refer to.
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kIdContentList, m_wndList);
  DDX_Control(dx, kIdSettingsList, m_wndSettingsList);
  DDX_Control(dx, kIdTransferButton, m_wndTransferButton);
  DDX_Control(dx, kIdDeleteButton, m_wndDeleteButton);
  DDX_Control(dx, kIdTree, m_wndTree);
}

// The set-up: the device first, then the layout, the remembered view and
// the temporary folder, then the first connection. A failure before the
// connection ends the browser with IDCANCEL; a failed connection leaves it
// open without boxes.
BOOL CSHLIBSharedLibrary::OnInitDialog() {
  CDialog::OnInitDialog();
  CWaitCursor wait;
  SetIcon(LoadIcon(nullptr, kBrowserIcon), TRUE);
  m_strFolderBitmapPath = (LibraryFolder() / "folder.bmp").string();
  language_library_ = mfd::win32::Library(kLangLibraryName);
  // The member only borrows the handle that language_library_ owns; it is null when the library
  // could not be loaded.
  m_hLangModule = language_library_.get();
  if (m_hLangModule == nullptr) {
    ReportMissingLangLibrary();
    return TRUE;
  }
  // The answer is acted on only after the layout. The choice itself must come this early because
  // SetFixedTexts writes the device's address into the status bar.
  const bool has_device = ChooseCurrentDevice();
  m_hAccel = LoadAccelerators(nullptr, kBrowserAccelerators);
  // Held by a member because the window goes on using the menu after this method returns.
  menu_ = std::make_unique<CMenu>();
  // The order matters: the bars are not created when the menu fails to load, and SetMenuTexts
  // below runs only with both in place.
  if (!menu_->LoadMenu(kBrowserMenu) || !CreateBars()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  SetMenu(menu_.get());
  if (!SetMenuTexts()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  SetFixedTexts();
  list_.CreateListColumns();
  ApplyRememberedView();
  list_.CreateSortImages();
  m_pCleanup = GetCleanup();
  if (m_pCleanup == nullptr) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Only the answer 1 counts as success; any other value shows the error and ends the set-up.
  if (m_pCleanup->GetTempFolder(TheBrowserState().temp_folder_shown) != 1) {
    MessageBox(m_hWnd, Text(kNoTempFolderText), Text(kErrorCaption).c_str(), MB_ICONERROR);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Published in the browser state, so that code without access to the keeper can find the folder.
  TheBrowserState().temp_folder_path = m_pCleanup->held_path();
  // Position 0, 0 is provisional: this call fixes the size, and CenterWindow then moves the window
  // by that size.
  MoveWindow(0, 0, kStartWidth, kStartHeight);
  CenterWindow();
  if (!has_device) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Last, because a connection fills the tree and the list and reports through the status bar, all
  // of which must exist by now.
  return ConnectFirst();
}

// The tool bar across the top, the status bar along the bottom and the
// hidden bar whose only pane carries the progress control.
bool CSHLIBSharedLibrary::CreateBars() {
  RECT client{};
  GetClientRect(&client);
  const RECT tool_rect{7, 0, client.right, kToolBarHeight};
  if (!m_wndToolBar.Create("ToolbarWindow32", "", WS_CHILD | WS_VISIBLE, tool_rect, this,
                           kIdToolBar) ||
      !m_wndToolBar.LoadToolBar(kBrowserToolBar)) {
    return false;
  }
  const RECT status_rect{kStatusBarLeft, client.bottom - kStatusBarHeight, client.right,
                         client.bottom};
  // The progress bar has the status bar's rectangle but no WS_VISIBLE, so it starts hidden and can
  // later be shown in the same place.
  if (!m_wndStatusBar.Create("msctls_statusbar32", "", WS_CHILD | WS_VISIBLE, status_rect, this,
                             kIdStatusBar) ||
      !m_wndProgressBar.Create("msctls_statusbar32", "", WS_CHILD, status_rect, this,
                               kIdProgressBar)) {
    return false;
  }
  // Pane 0 takes what the caps and num indicators leave.
  const int width = Width(status_rect);
  // These are right edges, not widths, and -1 runs to the bar's end. With a client 810 wide the
  // bar is 800 wide and the edges are 720 and 760, which leaves 40 pixels for each of the last two
  // panes.
  const int edges[] = {width - 80, width - 40, -1};
  m_wndStatusBar.SetParts(3, edges);
  const int progress_edges[] = {-1};
  m_wndProgressBar.SetParts(1, progress_edges);
  return true;
}

// Needs the language library, the bars and the current device, so OnInitDialog calls it after all
// three steps.
void CSHLIBSharedLibrary::SetFixedTexts() {
  SetWindowText(Text(s_mode == 1 ? kTwainTitle : kStandAloneTitle));
  SetDlgItemText(kIdTransferButton, Text(s_mode == 1 ? kTransferText : kSaveText));
  SetDlgItemText(kIdDeleteButton, Text(kDeleteText));
  SetDlgItemText(kIdCloseButton, Text(kCloseText));
  m_wndStatusBar.SetText(Text(kReadyText), 0);
  m_wndStatusBar.SetText(TheBrowserState().device.device_address, 1);
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
  RECT client{};
  m_wndSettingsList.GetClientRect(&client);
  const int w = Width(client);
  m_wndSettingsList.InsertColumn(0, "", LVCFMT_LEFT, 3 * w / 4 - 15);
  m_wndSettingsList.InsertColumn(1, "", LVCFMT_LEFT, w / 3 + 5);
}

void CSHLIBSharedLibrary::PostNcDestroy() {
  // The borrowed handle is cleared before its owner unloads the library, so no stale handle
  // remains; HasLanguage answers false from here on.
  m_hLangModule = nullptr;
  language_library_.reset();
}

// More than a query: each failed call also shows the message, so a handler calls it once and
// simply returns on false.
bool CSHLIBSharedLibrary::HasLanguage() const {
  if (m_hLangModule != nullptr) return true;
  ReportMissingLangLibrary();
  return false;
}

std::string CSHLIBSharedLibrary::Text(UINT id) const { return LoadLangText(id, m_hLangModule); }

void CSHLIBSharedLibrary::ShowAutoDownloadSettings() {
  if (!HasLanguage()) return;
  const SHLIBBrowserState& state = TheBrowserState();
  const std::string on = Text(kSeparatorText) + Text(kOnText);
  const std::string off = Text(kSeparatorText) + Text(kOffText);
  // Emptied first, so the method can be called after every change without doubling the rows.
  m_wndSettingsList.DeleteAllItems();
  m_wndSettingsList.InsertItem(0, Text(kShrinkToHalfText));
  // Only the value 1 reads as on; any other value shows off.
  m_wndSettingsList.SetItemText(0, 1, state.device.shrink_to_half == 1 ? on : off);
  // TWAIN mode stops here with one row; the automatic download's row exists only in stand-alone
  // mode.
  if (s_mode == 1) return;
  m_wndSettingsList.InsertItem(1, Text(kAutoDownloadText));
  m_wndSettingsList.SetItemText(1, 1, state.auto_download_active ? on : off);
}

void CSHLIBSharedLibrary::SetStatusMessage(UINT bitmap_id) {
  m_pStatusBitmap.reset();
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->LoadBitmap(bitmap_id)) {
    MessageBox(m_hWnd, Text(kOutOfMemoryText), Text(kErrorCaption).c_str(), MB_ICONERROR);
    return;
  }
  StatusPaneInfo pane;
  // The pane's present settings are read first and only the bitmap is replaced, so the write below
  // leaves the others as they were.
  m_wndStatusBar.GetPaneInfoEx(0, &pane);
  pane.bitmap = *bitmap;
  m_wndStatusBar.SetPaneInfoEx(0, pane);
  // The member keeps the bitmap alive while the pane shows it; a local would delete it on return.
  m_pStatusBitmap = std::move(bitmap);
  status_bitmap_id_ = bitmap_id;
}

// Building the text also changes the status icon, so call it only for an error that is really
// being reported.
std::string CSHLIBSharedLibrary::ErrorMessage(UINT operation_text, CSHLIBException* error) {
  // The error's text first: reading it settles whether the error is fatal.
  const std::string error_text = error->GetErrorText();
  // Both parts end with a line break, so the advice added for some fatal errors starts on a line
  // of its own.
  std::string message = Text(operation_text) + "\n" + error_text + "\n";
  if (error->IsNonFatal()) {
    SetStatusMessage(kStatusConnectedBitmap);
    return message;
  }
  SetStatusMessage(kStatusErrorBitmap);
  if (!WithoutAdvice(error->GetCode())) message += Text(kCheckDeviceText);
  return message;
}

void CSHLIBSharedLibrary::ReportError(UINT operation_text, CSHLIBException* error) {
  // Composed before the box opens, so the icon already shows the new state while the user reads
  // the message.
  const std::string message = ErrorMessage(operation_text, error);
  BrowserMessageBox(message, kErrorCaption, MB_ICONERROR);
}

// The tree asks for the mark through MessageBoxUp. With a nested box the inner call saves true and
// puts true back; only the outer call, which saved false, clears it.
int CSHLIBSharedLibrary::BrowserMessageBox(const std::string& text, UINT caption_text, UINT type) {
  // A box shown while another is up keeps the outer one's mark.
  const bool outer = m_bMessageBoxUp;
  m_bMessageBoxUp = true;
  const int answer = MessageBox(m_hWnd, text, Text(caption_text).c_str(), type);
  m_bMessageBoxUp = outer;
  return answer;
}

void CSHLIBSharedLibrary::CloseBrowser() {
  CWaitCursor wait;
  // The user can still refuse while an automatic download runs; nothing has been stopped or closed
  // at this point.
  if (!auto_download_.ConfirmCloseDuringRun()) return;
  // A thumbnail fetch cut off by the closed connection would report an
  // error the user never caused: the loader ends first.
  StopLoader();
  // Filled by the call but not looked at: a connection that fails to close must not keep the
  // window open.
  CSHLIBException error;
  TheBackEnd().CloseConnection(&error);
  EndDialog(0);
}

// Handled here because the default for WM_CLOSE goes to OnCancel, which this class leaves empty;
// without this entry the caption's close button would do nothing.
void CSHLIBSharedLibrary::OnClose() { CloseBrowser(); }

// Covers the two views and the tool bar only; menu items and dialog buttons are switched by
// UpdateMenus.
void CSHLIBSharedLibrary::EnableBrowsing(bool enable) {
  m_wndTree.EnableWindow(enable ? TRUE : FALSE);
  m_wndList.EnableWindow(enable ? TRUE : FALSE);
  m_wndToolBar.EnableWindow(enable ? TRUE : FALSE);
}

// Only marks both views for repainting; the drawing follows when the message loop gets to
// WM_PAINT.
void CSHLIBSharedLibrary::RedrawViews() {
  m_wndTree.Invalidate();
  m_wndList.Invalidate();
}

void CSHLIBSharedLibrary::OnFileClose() { CloseBrowser(); }
void CSHLIBSharedLibrary::OnCloseButton() { CloseBrowser(); }

// The help file lies in boxlib's own folder in both modes, so the browser
// never depends on the process's current folder.
void CSHLIBSharedLibrary::OnHelp() {
  // The help file's name is itself a language text, so without the library there is no file to
  // open.
  if (!HasLanguage()) return;
  const std::string file = (LibraryFolder() / Text(kHelpFileText)).string();
  // The help page follows the state at the moment of the call: a running automatic download has a
  // page of its own.
  const DWORD context =
      TheBrowserState().auto_download_active ? kAutoDownloadHelpContext : kBrowserHelpContext;
  ShowHelpOf(m_hWnd, file, context);
}

void CSHLIBSharedLibrary::OnAbout() {
  if (!HasLanguage()) return;
  CSHLIBAboutBox about(s_mode, this);
  about.DoModal();
}

LRESULT CSHLIBSharedLibrary::OnInstanceProbe(WPARAM wparam, LPARAM lparam) {
  // The leading :: picks the free function; without it the member would call itself without end.
  return ::OnInstanceProbe(wparam, lparam);
}

void CSHLIBSharedLibrary::FreeImageLists() {
  box_tree_.FreeImageList();
  list_.FreeImageLists();
  m_pStatusBitmap.reset();
  // Reset with the bitmap, so status_bitmap_id() does not name an icon that is gone.
  status_bitmap_id_ = 0;
}

// The loader stops first: it reads the row array and the cache that go
// after it.
void CSHLIBSharedLibrary::OnDestroy() {
  CWaitCursor wait;
  // Called here as well because a set-up that fails ends the dialog without passing through
  // CloseBrowser.
  StopLoader();
  // There is no root item when the set-up ended before the tree was filled.
  if (HTREEITEM root = m_wndTree.GetRootItem()) box_tree_.DeleteTreeChildren(root);
  // Must run while the rows still exist, since it finds the placeholder files and page lists
  // through them; ClearRows comes later for that reason.
  DeleteDummyBitmaps(false);
  FreeImageLists();
  loader_.ClearRows();
  loader_.ClearCollections();
  box_tree_.ForgetBoxes();
  // The device list is shared beyond this object, so a browser opened afterwards cannot count on
  // the entries found by this one.
  FreeDeviceList(&TheDeviceList());
}
