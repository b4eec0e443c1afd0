// The main window's shell: construction, the command table, accelerators,
// Enter and Esc, activation, paint, help, About and the splitter's notice.

#include "addressbook/viewer/address_viewer_dlg.h"

#include <filesystem>

#include "addressbook/viewer/about_dlg.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/help.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_output.h"
#include "platform/win32/folders.h"

namespace mfd::bookview {

// The window is built from its template before any control exists; what needs the controls is left
// to OnInitDialog and later messages.
CAddressViewerDlg::CAddressViewerDlg(CWnd* parent) : CDialog(kMainTemplate, parent) {
  // A load that fails leaves the handle null, and PreTranslateMessage tests for that before using
  // it, so the window then runs without shortcut keys.
  m_hAccel = LoadAccelerators(nullptr, kAccelerators);
}

// After SaveSortOrder the image lists have already been freed once, so the free methods of the
// tree and the list must bear a second call.
CAddressViewerDlg::~CAddressViewerDlg() { FreeImageLists(); }

// The first call loads the menu and attaches it to the window; later calls hand back the same
// object. menu_ keeps ownership, so callers may hold the reference only as long as the window
// lives.
CMenu& CAddressViewerDlg::MainMenu() {
  if (menu_ == nullptr) {
    menu_ = std::make_unique<CMenu>();
    menu_->LoadMenu(kMainMenu);
    SetMenu(menu_.get());
  }
  return *menu_;
}

BOOL CAddressViewerDlg::PreTranslateMessage(MSG* msg) {
  // Accelerators come before the dialog's own key handling. TranslateAccelerator has already sent
  // the command when it returns nonzero, so TRUE marks the key as used up and keeps the dialog
  // from acting on it too.
  if (m_hAccel != nullptr && TranslateAccelerator(m_hWnd, m_hAccel, msg) != 0) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CAddressViewerDlg::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // For WM_NOTIFY, wparam is the sender's control id and lparam points to a structure that begins
  // with the notice header. The id is tested before the cast and the code before delta is read,
  // because only a kSplitterMoved notice is taken to carry a delta. The message still goes on to
  // the base class afterwards.
  if (message == WM_NOTIFY && wparam == static_cast<WPARAM>(kIdSplitter) && lparam != 0) {
    const auto* notice = reinterpret_cast<const SplitterMovedNotice*>(lparam);
    if (notice->header.code == kSplitterMoved) bars_.ResizePanes(notice->delta);
  }
  return CDialog::DefWindowProc(message, wparam, lparam);
}

// Enter never closes the window.
void CAddressViewerDlg::OnOK() {}

// Esc: in picker mode what Exit does; in browse mode nothing.
void CAddressViewerDlg::OnCancel() {
  if (IsPickerMode()) OnExit();
}

// The close box takes Exit's path in both modes, whereas Esc does so only in picker mode.
void CAddressViewerDlg::OnClose() { OnExit(); }

// Ends the modal run with IDOK, which the caller can tell from the 0 that SaveSortOrder gives.
// UpdateData(TRUE) copies the controls into the members and so has to run while the dialog is
// still up.
void CAddressViewerDlg::EndWithDestinations() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

LRESULT CAddressViewerDlg::OnMenuSelect(WPARAM wparam, LPARAM) {
  UINT item = LOWORD(wparam);
  UINT flags = HIWORD(wparam);
  // For an item that opens a submenu the low word is a position, not a command id, so 0 is passed
  // in its place. A closing menu sends flags 0xFFFF with item 0: the MF_POPUP bit is set, so the
  // help gets 0 and the test below skips NoteMenuCommand.
  bars_.ShowMenuHelp((flags & MF_POPUP) != 0 ? 0 : item, devices_.DeviceSubmenu(), m_bVCardAvailable);
  if ((flags & MF_POPUP) == 0 && (flags & MF_SEPARATOR) == 0 && item != 0) {
    devices_.NoteMenuCommand(item);
  }
  return 0;
}

LRESULT CAddressViewerDlg::OnActivate(WPARAM wparam, LPARAM) {
  UINT state = LOWORD(wparam);
  // WM_ACTIVATE can arrive before the list control exists, hence the handle test. Activation by a
  // mouse click is WA_CLICKACTIVE, not WA_ACTIVE, and leaves the focus alone.
  if (state == WA_ACTIVE && list_.m_wndList.GetSafeHwnd() != nullptr && list_.m_wndList.GetSelectedCount() > 0) {
    list_.m_wndList.SetFocus();
    UpdateMenuState();
  }
  // FALSE asks for the window's own copy of the system menu, which may be changed. While
  // minimised, Restore is enabled and Minimise and Move are greyed; otherwise the reverse. In
  // picker mode OnPaint deletes two of these items, and enabling an item that is gone does
  // nothing.
  if (CMenu* system = GetSystemMenu(FALSE)) {
    bool minimised = IsIconic() != FALSE;
    system->EnableMenuItem(SC_RESTORE, MF_BYCOMMAND | (minimised ? MF_ENABLED : MF_GRAYED));
    system->EnableMenuItem(SC_MINIMIZE, MF_BYCOMMAND | (minimised ? MF_GRAYED : MF_ENABLED));
    system->EnableMenuItem(SC_MOVE, MF_BYCOMMAND | (minimised ? MF_GRAYED : MF_ENABLED));
  }
  return 0;
}

void CAddressViewerDlg::OnPaint() {
  PAINTSTRUCT paint;
  // Nothing is drawn here, but the pair must run before the early return below: it validates the
  // update region, without which WM_PAINT would keep coming.
  if (BeginPaint(m_hWnd, &paint) != nullptr) EndPaint(m_hWnd, &paint);
  // A modal box disables its owner, so a paint that arrives under one stops here and the pending
  // notices wait for a later paint.
  if (!IsPickerMode() || !IsWindowEnabled()) return;
  if (CMenu* system = GetSystemMenu(FALSE)) {
    system->DeleteMenu(SC_MINIMIZE, MF_BYCOMMAND);
    system->DeleteMenu(SC_RESTORE, MF_BYCOMMAND);
  }
  ModifyStyle(WS_MINIMIZEBOX, 0);
  if (m_bStartNoticesPending) {
    // Cleared before the notices are shown, so that a paint handled while they are up cannot start
    // them again.
    m_bStartNoticesPending = false;
    ShowStartNotices();
  }
}

void CAddressViewerDlg::OnAbout() {
  CViewerAboutDlg about(this);
  about.DoModal();
}

// The help file is looked up in the system folder by its full path; the
// process's current folder, shared by every thread, stays as it is.
void CAddressViewerDlg::OnHelpContents() {
  // The help command's box keeps its own caption.
  kvlang::LanguageLibrary language(m_hWnd, {kHelpLanguageMissing, "VANDRIX Address Book", MB_OK | MB_ICONERROR});
  if (!language) return;
  // The name is held in a string of its own, so the library can be released before the help or the
  // error box opens.
  std::string name = LanguageText(language.get(), kTextHelpFile);
  language.reset();
  std::filesystem::path file = std::filesystem::path(win32::SystemFolder()) / name;
  std::error_code error;
  // With the error_code overload a missing or unreachable file answers false instead of throwing,
  // and so leads to the same box as an empty name.
  if (name.empty() || !std::filesystem::is_regular_file(file, error)) {
    ShowLanguageError(this, kTextHelpMissing);
    return;
  }
  HtmlHelp(m_hWnd, file.string(), HH_DISPLAY_INDEX, 0);
}

void CAddressViewerDlg::FreeImageLists() {
  tree_.FreeImageList();
  list_.FreeImageLists();
}

void CAddressViewerDlg::SaveSortOrder() {
  list_.SaveSortOrder();
  // The tree keeps no pointer to the image list that goes now.
  tree_.m_wndTree.SetImageList(nullptr, TVSIL_NORMAL);
  FreeImageLists();
  EndDialog(0);
}

// The drag's part handles the mouse; the window's default handling follows.
LRESULT CAddressViewerDlg::OnMouseMove(WPARAM, LPARAM) {
  drag_drop_.OnMouseMove();
  return Default();
}

LRESULT CAddressViewerDlg::OnLButtonUp(WPARAM, LPARAM) {
  drag_drop_.OnLButtonUp();
  return Default();
}

const MessageMap* CAddressViewerDlg::GetMessageMap() const {
  using Self = CAddressViewerDlg;
  // Built once, on the first call, and shared by every instance, so it may hold member pointers
  // but no window's state. Both command ranges pass the id to their handler; the ids of the four
  // list views must stay between kCmdLargeIcons and kCmdDetails, with no other command among them.
  static const MessageMap map =
      MessageMapBuilder<Self>(CDialog::GetMessageMap())
          .OnMessage(WM_MENUSELECT, &Self::OnMenuSelect)
          .OnNotify(TVN_SELCHANGED, kIdTree, &Self::OnTreeSelChanged)
          .OnNotify(NM_RCLICK, kIdTree, &Self::OnTreeRClick)
          .OnCommand(kCmdNewContact, &Self::OnNewContact)
          .OnCommand(kCmdNewGroup, &Self::OnNewGroup)
          .OnCommand(kCmdProperties, &Self::OnProperties)
          .OnCommand(kCmdDelete, &Self::OnDelete)
          .OnCommand(kCmdRefresh, &Self::OnRefresh)
          .OnCommand(kCmdImportCsv, &Self::OnImportCsv)
          .OnCommand(kCmdImportVCard, &Self::OnImportVCard)
          .OnCommand(kCmdExportCsv, &Self::OnExportCsv)
          .OnCommand(kCmdExportVCard, &Self::OnExportVCard)
          .OnCommand(kCmdExit, &Self::OnExit)
          .OnCommand(kCmdCopy, &Self::OnCopy)
          .OnCommand(kCmdPaste, &Self::OnPaste)
          .OnCommand(kCmdSelectAll, &Self::OnSelectAll)
          .OnCommand(kCmdFind, &Self::OnFind)
          .OnCommand(kCmdViewToolBar, &Self::OnViewToolBar)
          .OnCommand(kCmdViewStatusBar, &Self::OnViewStatusBar)
          .OnCommandRange(kCmdLargeIcons, kCmdDetails, &Self::OnListView)
          .OnCommand(kCmdSortName, &Self::OnSortName)
          .OnCommand(kCmdSortFurigana, &Self::OnSortFurigana)
          .OnCommand(kCmdSortFax, &Self::OnSortFax)
          .OnCommand(kCmdSortEmail, &Self::OnSortEmail)
          .OnCommand(kCmdSortAscending, &Self::OnSortAscending)
          .OnCommand(kCmdSortDescending, &Self::OnSortDescending)
          .OnUpdateCommandUI(kCmdSortAscending, &Self::OnUpdateSortCommand)
          .OnUpdateCommandUI(kCmdSortDescending, &Self::OnUpdateSortCommand)
          .OnUpdateCommandUI(kCmdSortName, &Self::OnUpdateSortCommand)
          .OnUpdateCommandUI(kCmdSortFurigana, &Self::OnUpdateSortCommand)
          .OnUpdateCommandUI(kCmdSortFax, &Self::OnUpdateSortCommand)
          .OnUpdateCommandUI(kCmdSortEmail, &Self::OnUpdateSortCommand)
          .OnUpdateCommandUI(kCmdViewToolBar, &Self::OnUpdateBarCommand)
          .OnUpdateCommandUI(kCmdViewStatusBar, &Self::OnUpdateBarCommand)
          .OnUpdateCommandUI(kCmdLargeIcons, &Self::OnUpdateListView)
          .OnUpdateCommandUI(kCmdSmallIcons, &Self::OnUpdateListView)
          .OnUpdateCommandUI(kCmdListStyle, &Self::OnUpdateListView)
          .OnUpdateCommandUI(kCmdDetails, &Self::OnUpdateListView)
          .OnCommand(kCmdLdapSetting, &Self::OnLdapSetting)
          .OnCommand(kCmdDeviceSetting, &Self::OnDeviceSetting)
          .OnCommand(kCmdProtocolSetting, &Self::OnProtocolSetting)
          .OnCommand(kCmdConverting, &Self::OnConverting)
          .OnNotify(LVN_GETDISPINFO, kIdList, &Self::OnListGetDispInfo)
          .OnNotify(NM_DBLCLK, kIdList, &Self::OnListDblClk)
          .OnNotify(NM_RCLICK, kIdList, &Self::OnListRClick)
          .OnNotify(NM_CLICK, kIdList, &Self::OnListClick)
          .OnNotify(NM_KILLFOCUS, kIdList, &Self::OnListKillFocus)
          .OnNotify(LVN_ITEMCHANGED, kIdList, &Self::OnListItemChanged)
          .OnNotify(LVN_BEGINDRAG, kIdList, &Self::OnListBeginDrag)
          .OnMessage(WM_CLOSE, &Self::OnClose)
          .OnCommand(kCmdAbout, &Self::OnAbout)
          .OnNotify(NM_KILLFOCUS, kIdTree, &Self::OnTreeKillFocus)
          .OnNotify(NM_CLICK, kIdTree, &Self::OnTreeClick)
          .OnNotify(TVN_BEGINDRAG, kIdTree, &Self::OnTreeBeginDrag)
          .OnCommand(kCmdSelectFax, &Self::OnSelectFax)
          .OnCommand(kCmdSelectMail, &Self::OnSelectMail)
          .OnCommand(kCmdSelection, &Self::OnSelection)
          .OnMessage(WM_LBUTTONUP, &Self::OnLButtonUp)
          .OnMessage(WM_MOUSEMOVE, &Self::OnMouseMove)
          .OnCommandRange(kCmdFirstDevice, kCmdLastDevice, &Self::OnUpload)
          .OnNotifyAny(TTN_NEEDTEXT, &Self::OnToolTipNeedText)
          .OnMessage(WM_PAINT, &Self::OnPaint)
          .OnMessage(WM_ACTIVATE, &Self::OnActivate)
          .OnCommand(kCmdHelpContents, &Self::OnHelpContents);
  return &map;
}

}  // namespace mfd::bookview
