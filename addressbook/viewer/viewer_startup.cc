// The main window's start-up: single instance, work folder, localised menu,
// device submenu, bars, images and columns, the SNMP log, the selection
// files and the destination kinds, sort order, splitter, tree.

#include <filesystem>
#include <optional>

#include "common/bookapi/contactdb.h"
#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/capability_query.h"
#include "addressbook/viewer/printer_address.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_app.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_registry.h"
#include "common/abfiles/book_folder.h"
#include "common/abfiles/fax_snmp_log.h"
#include "common/abfiles/selection_files.h"
#include "platform/registry/registry.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/menu.h"
#include "platform/win32/folders.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

// Only on this code page does the viewer offer sorting by furigana: LocaliseMenu deletes the menu
// item elsewhere, and ReadSortOrder rejects a stored furigana field there.
constexpr UINT kJapaneseCodePage = 932;
// These positions count from 0 and must match the menu template, because a popup has no command id
// to be found by. An item inserted ahead of one of them shifts the texts onto the wrong popups.
// Import and Sort By are both 8 without clashing, since they lie in different popups.
constexpr int kEditPosition = 1;
constexpr int kViewPosition = 2;
constexpr int kToolsPosition = 3;
constexpr int kHelpPosition = 4;
constexpr int kImportPosition = 8;
constexpr int kExportPosition = 9;
constexpr int kSortByPosition = 8;

// Command items and their texts.
struct ItemText {
  UINT command;
  UINT text;
};
// The second number is a text id in the language library. LocaliseMenu passes over a command that
// the menu does not hold, so an entry without a menu item does no harm.
constexpr ItemText kItemTexts[] = {
    {kCmdNewContact, 245},  {kCmdNewGroup, 246},      {kCmdProperties, 247},
    {kCmdDelete, 248},      {kCmdImportCsv, 377},     {kCmdImportVCard, 378},
    {kCmdExportCsv, 379},   {kCmdExportVCard, 380},   {kCmdExit, 174},
    {kCmdCopy, 250},        {kCmdPaste, 251},         {kCmdSelectAll, 178},
    {kCmdFind, 252},        {kCmdViewToolBar, 180},   {kCmdViewStatusBar, 181},
    {kCmdLargeIcons, 182},  {kCmdSmallIcons, 183},    {kCmdListStyle, 184},
    {kCmdDetails, 185},     {kCmdSortName, 253},      {kCmdSortFurigana, 363},
    {kCmdSortFax, 254},     {kCmdSortEmail, 188},     {kCmdSortAscending, 189},
    {kCmdSortDescending, 190}, {kCmdLdapSetting, 192}, {kCmdDeviceSetting, 193},
    {kCmdConverting, 416},  {kCmdHelpContents, 195},  {kCmdAbout, 196},
};

// Popup captions: the bar's (depth 0) and the File and View submenus'.
struct PopupText {
  int top;       // position in the bar
  int position;  // position in that popup; -1: the bar's item itself
  UINT text;
};
constexpr PopupText kPopupTexts[] = {
    {kFilePosition, -1, 169},  {kEditPosition, -1, 175},  {kViewPosition, -1, 179},
    {kToolsPosition, -1, 191}, {kHelpPosition, -1, 194},  {kFilePosition, kDeviceMenuPosition, 249},
    {kFilePosition, kImportPosition, 172}, {kFilePosition, kExportPosition, 173},
    {kViewPosition, kSortByPosition, 186},
};

// A negative position renames the bar's own item at top; any other renames an item inside that
// popup. With {kViewPosition, kSortByPosition, 186} the View popup is fetched first and its item 8
// gets text 186. When the bar has no popup at that place, nothing changes.
void SetPopupText(CMenu& bar, const PopupText& popup, const std::string& text) {
  if (popup.position < 0) {
    bar.ModifyMenu(popup.top, MF_BYPOSITION | MF_POPUP, 0, text);
    return;
  }
  if (CMenu* sub = bar.GetSubMenu(popup.top)) {
    sub->ModifyMenu(popup.position, MF_BYPOSITION | MF_POPUP, 0, text);
  }
}

// A local book holds contacts when its file exists in the work folder and
// the contact database counts neither 0 nor -7 in it.
enum class BookState { kEmpty, kHoldsContacts, kUnreadable, kNoDatabase };

BookState CheckBook(const win32::Library& database, const std::filesystem::path& folder,
                    const std::string& file) {
  std::error_code error;
  // The error_code form of exists keeps a failed look-up from throwing; it then counts as a
  // missing file, and so as an empty book.
  if (file.empty() || !std::filesystem::exists(folder / file, error)) return BookState::kEmpty;
  if (!database) return BookState::kNoDatabase;
  auto open = database.Get<ContactDbOpenFn>("Open");
  auto close = database.Get<ContactDbCloseFn>("Close");
  auto count = database.Get<GetContactCountFn>("GetContactCount");
  if (open == nullptr || close == nullptr || count == nullptr) return BookState::kNoDatabase;
  // Only a return of 1 counts as opened. After a first failure the database is closed and the open
  // tried once more; a second failure makes the book unreadable.
  if (open(file.c_str(), 'r') != 1) {
    close();
    if (open(file.c_str(), 'r') != 1) return BookState::kUnreadable;
  }
  int contacts = count();
  close();
  return contacts == 0 || contacts == -7 ? BookState::kEmpty : BookState::kHoldsContacts;
}

}  // namespace

// Shows the message while the window can still own the box, then frees the images and ends the
// dialog with 0. EndDialog does not leave the running handler, so OnInitDialog has to return
// straight after this call.
void CAddressViewerDlg::FailStartup(int text_id) {
  ShowLanguageError(this, text_id);
  FreeImageLists();
  EndDialog(0);
}

BOOL CAddressViewerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(LoadIcon(nullptr, kBookIcon), TRUE);
  // The members take over controls that the dialog template has already made. Later work on
  // m_wndTree and m_wndList, such as columns, images and nodes, depends on these two calls.
  tree_.m_wndTree.SubclassDlgItem(kIdTree, this);
  list_.m_wndList.SubclassDlgItem(kIdList, this);
  bars_.AttachTopLine();
  MainMenu();

  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) {
    EndDialog(0);
    return TRUE;
  }
  HMODULE texts = language.get();
  std::string title = LanguageText(texts, kTextWindowTitle);
  // A running viewer is recognised by its localised window title alone. This window takes that
  // title only after the search, and the comparison with m_hWnd rules out a match with itself.
  // When another is found, this one ends and brings the other to the front.
  if (HWND other = FindWindow(nullptr, title.c_str()); other != nullptr && other != m_hWnd) {
    language.reset();
    EndDialog(0);
    ::SetForegroundWindow(other);
    return TRUE;
  }
  SetWindowText(title);
  NoteRunningWindow(m_hWnd);
  m_bIsNT = true;

  // Two look-ups, so that a missing profile and a failure to get the viewer's own folder bring
  // different messages. Only the second result is kept as the work folder.
  std::optional<std::filesystem::path> profile_folder = abfiles::BookFolderPath();
  if (!profile_folder) {
    FailStartup(kTextNoProfile);
    return TRUE;
  }
  std::optional<std::filesystem::path> folder = abfiles::OwnBookFolder();
  if (!folder) {
    FailStartup(kTextNoMemory);
    return TRUE;
  }
  work_folder_ = folder->string();

  // Must come before FillDeviceMenu: LocaliseMenu writes the greyed "no device" text into the
  // first device item and would overwrite a device already listed there.
  LocaliseMenu(texts);
  devices_.FillDeviceMenu();
  SetWindowText(title);
  // The bars have to exist before the picker branch below, which enables or disables their
  // buttons.
  if (!bars_.CreateBars() || !CreateImageLists()) {
    FailStartup(kTextNoMemory);
    return TRUE;
  }
  list_.AddListColumns(texts);
  (void)abfiles::FaxSnmpLog::Empty();

  if (IsPickerMode()) {
    // On false, ResetSelectionFiles has already shown its message and ended the dialog, so nothing
    // more is reported here.
    if (!ResetSelectionFiles()) return TRUE;
    DecideDestinationKinds();
  } else {
    // Outside picker mode there is no caller to hand a selection to, so the three flags are
    // cleared and their buttons disabled together.
    m_bFaxEnabled = m_bMailEnabled = m_bSelectionEnabled = false;
    for (int button : {kButtonSelectFax, kButtonSelectMail, kButtonSelection}) {
      bars_.EnableToolButton(button, false);
    }
  }
  ReadSortOrder();
  if (!bars_.CreateSplitter()) {
    FailStartup(kTextNoMemory);
    return TRUE;
  }
  if (CMenu* system = GetSystemMenu(FALSE)) {
    system->DeleteMenu(SC_MAXIMIZE, MF_BYCOMMAND);
    system->DeleteMenu(SC_SIZE, MF_BYCOMMAND);
  }
  // Built this late because InitTree ends by selecting the private book, and the selection handler
  // fills the list. The work folder, the images and the list's columns are in place by now.
  tree_.BuildTree();
  // Written on each start that gets this far, so a 0 stored here does not last. If the key cannot
  // be made, start-up goes on without it.
  if (registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, kViewerKey)) {
    key.SetDword("EnableLog", 1);
  }
  ProbeVCard();
  language.reset();
  m_bStartNoticesPending = true;
  return TRUE;
}

bool CAddressViewerDlg::LocaliseMenu(HMODULE language) {
  CMenu& bar = MainMenu();
  for (const PopupText& popup : kPopupTexts) SetPopupText(bar, popup, LanguageText(language, popup.text));
  for (const ItemText& item : kItemTexts) {
    if (item.command == kCmdSortFurigana && win32::AnsiCodePage() != kJapaneseCodePage) continue;
    // ModifyMenu replaces an item's flags along with its text, so the greyed, disabled and checked
    // bits are read first and passed back in. An item that was greyed in the template stays greyed
    // under its new text.
    UINT state = bar.GetMenuState(item.command, MF_BYCOMMAND);
    if (state == kMenuStateInvalid) continue;
    bar.ModifyMenu(item.command, MF_BYCOMMAND | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                   item.command, LanguageText(language, item.text));
  }
  // A placeholder for an empty device list, greyed so that it cannot be chosen.
  bar.ModifyMenu(kCmdFirstDevice, MF_BYCOMMAND | MF_GRAYED, kCmdFirstDevice,
                 LanguageText(language, kTextNoDevice));
  bar.EnableMenuItem(kCmdExportVCard, MF_BYCOMMAND | MF_GRAYED);
  if (win32::AnsiCodePage() != kJapaneseCodePage) bar.DeleteMenu(kCmdSortFurigana, MF_BYCOMMAND);
  bar.CheckMenuItem(kCmdViewToolBar, MF_BYCOMMAND | MF_CHECKED);
  bar.CheckMenuItem(kCmdViewStatusBar, MF_BYCOMMAND | MF_CHECKED);
  bar.CheckMenuItem(kCmdDetails, MF_BYCOMMAND | MF_CHECKED);
  return true;
}

// If the tree's images fail, the list's are not tried; OnInitDialog then calls FailStartup, which
// frees what was made.
bool CAddressViewerDlg::CreateImageLists() { return tree_.CreateImageList() && list_.CreateImageLists(); }

// Picker mode: both selection files empty, and whether any local book
// holds contacts. False (the window ended) when the files cannot be made.
bool CAddressViewerDlg::ResetSelectionFiles() {
  // Checked ahead of creating the files, so that a missing profile gets its own message instead of
  // the general one about the selection files.
  if (win32::ProfileFolder().empty()) {
    FailStartup(kTextNoProfile);
    return false;
  }
  if (!abfiles::CreateEmptySelectionFiles().ok()) {
    FailStartup(kTextSelectionFile);
    return false;
  }
  kvlang::LanguageLibrary language;
  win32::Library database("contactdb.dll");
  m_bBooksHaveContacts = false;
  for (UINT text : {148u, 150u, 152u, 154u, 156u, 157u}) {
    std::string file = win32::ToAnsi(language ? LanguageText(language.get(), static_cast<int>(text)) : "");
    BookState state = CheckBook(database, work_folder_, file);
    if (state == BookState::kEmpty) continue;
    if (state == BookState::kUnreadable) ShowLanguageError(this, kTextSelectionFile);
    if (state == BookState::kNoDatabase) ShowLanguageError(this, kTextNoContactDb);
    m_bBooksHaveContacts = true;
    break;
  }
  return true;
}

// Decides which kinds of destination can be picked. For a new entry the caller's flags decide:
// with fax allowed and mail not, fax and selection are enabled and mail is disabled. Otherwise the
// printer's capabilities are queried.
void CAddressViewerDlg::DecideDestinationKinds() {
  DestinationKinds kinds;
  if (g_bNewEntry) {
    kinds.fax = g_bFaxAllowed;
    kinds.mail = g_bMailAllowed;
    kinds.selection = g_bFaxAllowed || g_bMailAllowed;
  } else {
    char address[kPathCapacity] = "";
    // Stays empty when no printer address can be resolved; the query is made all the same and has
    // to answer for that case.
    std::optional<std::string> found;
    if (ResolvePrinterAddress(address)) found = address;
    CapabilityAnswer answer = QueryDestinationKinds(found);
    // The message does not end the decision: the kinds that came with the answer are still used.
    if (answer.snmp_unavailable) ShowLanguageError(this, kTextSnmpUnavailable);
    kinds = answer.kinds;
  }
  m_bFaxEnabled = kinds.fax;
  m_bMailEnabled = kinds.mail;
  m_bSelectionEnabled = kinds.selection;
  bars_.EnableToolButton(kButtonSelectFax, kinds.fax);
  bars_.EnableToolButton(kButtonSelectMail, kinds.mail);
  bars_.EnableToolButton(kButtonSelection, kinds.selection);
}

void CAddressViewerDlg::ReadSortOrder() {
  CAddressViewerApp& app = TheViewerApp();
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kSortOrderKey);
  std::optional<DWORD> field = key ? key.GetDword("SortingField") : std::nullopt;
  std::optional<DWORD> order = key ? key.GetDword("SortingOrder") : std::nullopt;
  // Both values must be present, or the application's current settings stand. If either is out of
  // range, both are reset: a valid field with an order of 2 gives name, ascending. An order of 0
  // means descending.
  if (field && order) {
    DWORD last_field = win32::AnsiCodePage() == kJapaneseCodePage ? kSortByFurigana : kSortByEmail;
    if (*field > last_field || *order > 1) {
      app.m_nSortField = kSortByName;
      app.m_bSortAscending = true;
    } else {
      app.m_nSortField = static_cast<int>(*field);
      app.m_bSortAscending = *order == 1;
    }
  }
  CMenu& bar = MainMenu();
  bar.CheckMenuItem(kCmdSortAscending, MF_BYCOMMAND | (app.m_bSortAscending ? MF_CHECKED : MF_UNCHECKED));
  bar.CheckMenuItem(kCmdSortDescending, MF_BYCOMMAND | (app.m_bSortAscending ? MF_UNCHECKED : MF_CHECKED));
  // The index in this array is the sort field's number, so its order must agree with the kSortBy
  // values. Where LocaliseMenu deleted the furigana item, CheckMenuItem finds nothing to mark.
  const UINT keys[] = {kCmdSortName, kCmdSortFax, kCmdSortEmail, kCmdSortFurigana};
  for (int index = 0; index < 4; ++index) {
    bar.CheckMenuItem(keys[index], MF_BYCOMMAND | (index == app.m_nSortField ? MF_CHECKED : MF_UNCHECKED));
  }
}

// The vCard codec is this system's own, so it is always there.
void CAddressViewerDlg::ProbeVCard() { m_bVCardAvailable = true; }

}  // namespace mfd::bookview
