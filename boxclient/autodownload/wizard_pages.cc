/*
 * Runs the auto-download wizard: a box and its password, an optional choice of folders, a target
 * folder, the download options and a summary. RunAutoDownloadWizard shows one modal page at a
 * time; the pages here hand a result code to EndDialog, and StepAfter turns it into the next step.
 * Each step builds its page anew, so what must outlast a page lives in the WizardContext,
 * ADSettings(), TheBackEnd() or the registry. The box page comes first because it fills the back
 * end's selection and, through Advanced, loads the collection that the folder page lists.
 * Cancelling a page also releases the collection.
 */
#include "boxclient/autodownload/wizard_pages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/folder_refusals.h"
#include "boxclient/autodownload/summary_dialog.h"
#include "boxclient/autodownload/summary_resources.h"
#include "boxclient/autodownload/wizard_resources.h"
#include "boxclient/backend_data.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/help_file.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/shlib_exception.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_map.h"
#include "platform/ui/messages.h"
#include "platform/win32/folders.h"

using mfd::boxlib::kBoxSmallBitmap;
using mfd::boxlib::kCmdShrinkToHalf;
using mfd::boxlib::kImageMask;
using mfd::boxlib::kItemSmallBitmap;

namespace {

// Sent to the browser window with WM_SHLIB_VIEW_NOTIFY when a back-end call fails with an error
// that IsNonFatal() does not cover.
constexpr WPARAM kConnectionErrorNotice = 3;
constexpr UINT kErrorCaption = 355, kTitleText = 6;
constexpr UINT kPageCancelText = 3, kNextText = 384, kPageBackText = 383;
constexpr UINT kWrongPasswordText = 52, kCreateFolderText = 376;
constexpr UINT kZeroPollingText = 255, kEngineFailedText = 516;
// Both codes change how a failure is handled: the first is answered as a refused password without
// telling the browser, the second lets the options page carry on with its delete box disabled.
constexpr DWORD kPasswordRefused = 1216, kNoEngineInformation = 1630;
constexpr int kPageWidth = 651, kPageHeight = 440;
constexpr int kPasswordLength = 10;
constexpr int kPollingDigits = 4;  // 1 to 9999 minutes
constexpr int kFolderImage = 6;  // of the browser's row images

// What the folder field refuses (the password field takes every character).
constexpr std::string_view kRefusedFolderCharacters = "*?\"<>|\\";

// Strips blanks and tabs at both ends and keeps inner ones: in "  a b" the first kept index is 2
// and the last is 4, so 3 characters are copied. Text of nothing but blanks gives an empty string.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A box's or folder's row and label: "%.3d %s" of its number and name.
template <std::size_t N>
std::string NumberedName(DWORD number, const char (&name)[N]) {
  // Number 7 becomes "007 " and 1234 stays "1234 ". The longest int takes 11 characters, which
  // with the blank and the terminator is 13 of the 16 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%.3d ", static_cast<int>(number));
  return text + CSHLIBBackEndData::ShownText(name);
}

std::string BoxLabel(const BOX_RECORD& box) { return NumberedName(box.number, box.name); }

// A control that the page does not have is skipped, so callers need not test for it.
void Enable(CWnd* page, int control, bool enable) {
  if (CWnd* item = page->GetDlgItem(control)) item->EnableWindow(enable ? TRUE : FALSE);
}

// GetWindowRect answers in screen coordinates; the result is turned into the page's client
// coordinates, which the layout code works in. A missing control gives an all-zero rectangle, and
// so a width and height of 0.
RECT ItemRect(CWnd* page, int control) {
  RECT rect{};
  if (CWnd* item = page->GetDlgItem(control)) {
    item->GetWindowRect(&rect);
    page->ScreenToClient(&rect);
  }
  return rect;
}

int ItemWidth(CWnd* page, int control) {
  const RECT rect = ItemRect(page, control);
  return static_cast<int>(rect.right - rect.left);
}

int ItemHeight(CWnd* page, int control) {
  const RECT rect = ItemRect(page, control);
  return static_cast<int>(rect.bottom - rect.top);
}

// Controls inside a group box start this far below its top and end this
// far above its bottom; groups stand this far apart.
constexpr int kGroupTitle = 18, kGroupFoot = 10, kGroupGap = 6;

// Deletes the value an older version stored in the clear.
void DeleteStoredPassword() {
  HKEY key = nullptr;
  // When the key does not exist or cannot be opened there is nothing to delete, and the caller is
  // not told.
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kAutoDownloadKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return;
  }
  // The result is ignored on purpose of the flow: a value that is already gone is the normal case
  // after the first run.
  RegDeleteValue(key, kBoxPasswordValue);
  RegCloseKey(key);
}

// The value `name` of the wizard's key, when it is there.
bool ReadValue(const char* name, RegValueEntry* entry) {
  // A failed read is not reported; callers fall back to a default. They must also check
  // entry->kind, since a value of another kind can be stored under the name.
  entry->name = name;
  CSHLIBException error;
  return CSHLIBBackEndData::ReadRegValues(kAutoDownloadKey, entry, &error) == 1;
}

// The polling interval of the field's text (at most kPollingDigits): its
// leading digits as minutes, 0 when there are none.
int PollingMinutes(const std::string& text) {
  // "90" gives 9, then 9 * 10 + 0 = 90; "12x" stops at the x and gives 12. With at most four
  // digits the result stays within 9999, so the int cannot overflow.
  int minutes = 0;
  for (const char c : text.substr(0, kPollingDigits)) {
    if (c < '0' || c > '9') break;
    minutes = minutes * 10 + (c - '0');
  }
  return minutes;
}

// A stored combo row, or `fallback` when it is missing or no row of `rows`.
int StoredRow(const char* name, int rows, int fallback) {
  RegValueEntry value;
  if (!ReadValue(name, &value) || value.kind != RegValueEntry::kDword) return fallback;
  // Compared as unsigned before the cast, so a huge stored value cannot turn into a negative row.
  // With 4 rows, 3 is accepted and 4 gives the fallback.
  return value.dword < static_cast<DWORD>(rows) ? static_cast<int>(value.dword) : fallback;
}

RegValueEntry DwordValue(const char* name, DWORD value) {
  RegValueEntry entry;
  entry.name = name;
  entry.dword = value;
  entry.kind = RegValueEntry::kDword;
  return entry;
}

RegValueEntry TextValue(const char* name, const std::string& text) {
  RegValueEntry entry;
  entry.name = name;
  entry.text = text;
  entry.kind = RegValueEntry::kText;
  return entry;
}

}  // namespace

// ---- Common frame ----------------------------------------------------------

CADWizardPage::CADWizardPage(UINT template_id, HMODULE langModule, WizardContext* context)
    : CDialog(template_id, nullptr), language_(langModule), context_(context) {}

// The page owns both bitmaps loaded by SetUpFrame; the picture controls only display them. A load
// that failed leaves a null handle, which is skipped.
CADWizardPage::~CADWizardPage() {
  for (HBITMAP* bitmap : {&banner_, &emblem_}) {
    if (*bitmap != nullptr) DeleteObject(*bitmap);
  }
}

std::string CADWizardPage::Text(UINT id) const { return LoadLangText(id, language_); }

// The map is built on the first call and then shared by all objects of the class. The pages chain
// their own maps to this one, which is how WM_HELP reaches OnHelpInfo from them.
const MessageMap* CADWizardPage::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CADWizardPage>(CDialog::GetMessageMap())
                                    .OnMessage(WM_HELP, &CADWizardPage::OnHelpInfo);
  return &map;
}

// Gives a page its common look and returns the banner's height, from which the page places its own
// controls. A page that wants Next disabled at first must do so in its own code, as this function
// leaves that button's state alone.
int CADWizardPage::SetUpFrame(UINT caption, std::initializer_list<UINT> banner_rows,
                              int separator, int banner_text, bool back_enabled) {
  SetWindowText(Text(caption));
  SetDlgItemText(IDCANCEL, Text(kPageCancelText));
  SetDlgItemText(kIdWizardNext, Text(kNextText));
  SetDlgItemText(kIdWizardBack, Text(kPageBackText));
  Enable(this, kIdWizardBack, back_enabled);
  // Enter in a field means Next, never the dialog's plain OK.
  SetDefID(kIdWizardNext);
  // The banner text is a list box, with one row for each text id passed in.
  if (auto* rows = static_cast<CListBox*>(GetDlgItem(banner_text))) {
    for (const UINT row : banner_rows) rows->AddString(Text(row));
  }
  banner_ = LoadBitmap(nullptr, kSummaryBannerBitmap);
  emblem_ = LoadBitmap(nullptr, kSummaryEmblemBitmap);
  if (auto* picture = static_cast<CStatic*>(GetDlgItem(kIdWizardBanner))) picture->SetBitmap(banner_);
  if (auto* picture = static_cast<CStatic*>(GetDlgItem(kIdWizardEmblem))) picture->SetBitmap(emblem_);

  // The window gets its size before anything is placed, because the positions below are taken from
  // the client area, which is what remains of 651 by 440 inside the window's frame.
  SetWindowPos(nullptr, 0, 0, kPageWidth, kPageHeight, SWP_NOZORDER | SWP_NOMOVE);
  RECT client{};
  GetClientRect(&client);
  const int width = static_cast<int>(client.right), height = static_cast<int>(client.bottom);
  CSHLIBBackEndData::MoveDlgItem(this, kIdWizardBanner, 0, 0, width, -1);
  RECT banner{};
  // Measured after the move above, so that the height is the one the banner really has at its new
  // width.
  GetDlgItem(kIdWizardBanner)->GetClientRect(&banner);
  const int banner_height = static_cast<int>(banner.bottom);
  // Centres a height of 40 in the banner: a banner 60 high puts the emblem's top at 10.
  CSHLIBBackEndData::MoveDlgItem(this, kIdWizardEmblem, width - 56, (banner_height - 40) / 2, -1, -1);
  CSHLIBBackEndData::MoveDlgItem(this, banner_text, 10, 8, width - 90, banner_height - 16);
  CSHLIBBackEndData::MoveDlgItem(this, separator, 1, height - 43, width - 2, 2);
  // The three buttons start 105 apart, counted from the right edge. In a client area 645 wide,
  // Back starts at 330, Next at 435 and Cancel at 540.
  CSHLIBBackEndData::MoveDlgItem(this, kIdWizardBack, width - 315, height - 35, kButtonWidth,
                                 kButtonHeight);
  CSHLIBBackEndData::MoveDlgItem(this, kIdWizardNext, width - 210, height - 35, kButtonWidth,
                                 kButtonHeight);
  CSHLIBBackEndData::MoveDlgItem(this, IDCANCEL, width - 105, height - 35, kButtonWidth,
                                 kButtonHeight);
  return banner_height;
}

// Returns the button pressed, so it also serves for questions: the target page asks whether to
// create a folder through it.
int CADWizardPage::ShowError(const std::string& text, UINT caption_text, UINT type) {
  const std::string caption = Text(caption_text);
  return MessageBox(m_hWnd, text, caption.c_str(), type);
}

// The window that gets the wizard's notices and commands: the one named in the context, else the
// page's owner, else null.
HWND CADWizardPage::Browser() {
  if (context_->browser != nullptr) return context_->browser;
  CWnd* owner = GetOwner();
  return owner != nullptr ? owner->m_hWnd : nullptr;
}

// Writes the values that the caller has put into reg_values() beforehand. A failure is shown here,
// so a caller has only to return and leave its page open.
bool CADWizardPage::WriteQueued(const char* key) {
  CSHLIBException error;
  if (TheBackEnd().WriteRegValues(key, &error) == 1) return true;
  ShowError(error.GetErrorText());
  return false;
}

// Drops what the wizard holds when it is left. The box page passes false: going back from the
// folder or target page has already released the folder selection by then.
void CADWizardPage::ReleaseChoices(bool folders) {
  TheBackEnd().ReleaseCurrentCollection();
  if (folders) ReleaseFolderSelection(ADSettings());
}

void CADWizardPage::OnHelpRequest() {
  ShowHelpOf(m_hWnd, context_->help_folder + "/" + Text(kHelpFileText),
             mfd::boxlib::kAutoDownloadHelpContext);
}

LRESULT CADWizardPage::OnHelpInfo(WPARAM, LPARAM) {
  // F1 arrives as WM_HELP and takes the same path as a help request; TRUE marks the message as
  // handled.
  OnHelpRequest();
  return TRUE;
}

// ---- Page 102: box and password --------------------------------------------

CADWizardDlgStep1::CADWizardDlgStep1(HMODULE langModule, WizardContext* context)
    : CADWizardPage(kWizardBoxTemplate, langModule, context) {
  // Coming back to this page drops a collection loaded for an earlier choice. OnAdvanced loads a
  // new one for the box and password chosen now.
  TheBackEnd().ReleaseCurrentCollection();
}

void CADWizardDlgStep1::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kIdBoxList, list_);
  DDX_Control(dx, kIdPassword, password_);
}

const MessageMap* CADWizardDlgStep1::GetMessageMap() const {
  using Self = CADWizardDlgStep1;
  static const MessageMap map = MessageMapBuilder<Self>(CADWizardPage::GetMessageMap())
                                    .OnCommand(kIdWizardNext, &Self::OnNext)
                                    .OnCommand(kIdAdvanced, &Self::OnAdvanced)
                                    .OnNotify(LVN_ITEMCHANGED, kIdBoxList, &Self::OnItemchangedBoxList)
                                    .OnControl(EN_CHANGE, kIdPassword, &Self::OnChangePassword)
                                    .OnMessage(WM_DESTROY, &Self::OnDestroy);
  return &map;
}

BOOL CADWizardDlgStep1::OnInitDialog() {
  // Runs before the rest because list_ and password_ are used from here on and must be attached to
  // their controls by DoDataExchange.
  CDialog::OnInitDialog();
  if (images_.Create(16, 16, ILC_COLOR24 | ILC_MASK, 12, 1)) {
    CBitmap strip;
    if (strip.LoadBitmap(kBoxSmallBitmap)) images_.Add(&strip, kImageMask);
    list_.SetImageList(&images_, LVSIL_SMALL);
  }
  // Rows go in the order of context_->boxes, so a row number is also an index into that vector.
  // ChosenBox relies on this; sorting the list would make it answer the wrong box.
  for (std::size_t row = 0; row < context_->boxes.size(); ++row) {
    const BOX_RECORD& box = context_->boxes[row];
    const int index = list_.InsertItem(static_cast<int>(row), BoxLabel(box),
                                       box.protection == 1 ? 0 : 1);
    list_.SetItemData(index, row);
  }
  password_.SetLimitText(kPasswordLength);
  // Must come before the stored row is selected: that selection raises LVN_ITEMCHANGED, whose
  // handler then enables what suits the box.
  EnableChoices(false, false);
  RegValueEntry last;
  if (ReadValue(kLastSelectedBoxIdValue, &last) && last.kind == RegValueEntry::kDword) {
    // Despite its name the value holds a row, not a box number: StoreChoice writes
    // current_box_index into it.
    list_.SetItemState(static_cast<int>(last.dword), LVIS_SELECTED | LVIS_FOCUSED,
                       LVIS_SELECTED | LVIS_FOCUSED);
  }
  SetDlgItemText(kIdDeviceGroup, Text(74));
  SetDlgItemText(kIdDeviceName, context_->device != nullptr ? context_->device->device_name : "");
  SetDlgItemText(kIdBoxListLabel, Text(392) + Text(408));
  SetDlgItemText(kIdPasswordGroup, Text(221));
  SetDlgItemText(kIdBoxPasswordLabel, Text(387));
  SetDlgItemText(kIdAdvancedNote, Text(514));
  SetDlgItemText(kIdAdvanced, Text(513));
  const int banner = SetUpFrame(403, {474, 481}, kIdBoxSeparator, kIdWizardBannerText, false);
  RECT client{};
  GetClientRect(&client);
  const int width = static_cast<int>(client.right), height = static_cast<int>(client.bottom);
  CSHLIBBackEndData::MoveDlgItem(this, kIdDeviceGroup, 10, banner + 8, width - 20, -1);
  CSHLIBBackEndData::MoveDlgItem(this, kIdDeviceName, 20, banner + 23, width - 40, -1);
  // From here y is the top of the next control. Each move returns the height the control takes, to
  // which the gap below it is added.
  int y = static_cast<int>(ItemRect(this, kIdDeviceGroup).bottom) + 6;
  y += CSHLIBBackEndData::MoveDlgItem(this, kIdBoxListLabel, 10, y, width - 20, -1) + 4;
  y += CSHLIBBackEndData::MoveDlgItem(this, kIdBoxList, 10, y, width - 20, -1) + 6;
  CSHLIBBackEndData::MoveDlgItem(this, kIdPasswordGroup, 10, y, width - 20, -1);
  CSHLIBBackEndData::MoveDlgItem(this, kIdBoxPasswordLabel, 20, y + 15, -1, -1);
  const RECT edit = ItemRect(this, kIdPassword);
  // Keeps the field's own width and puts its right edge 30 from the page's: a field 120 wide in a
  // width of 640 starts at 490.
  CSHLIBBackEndData::MoveDlgItem(this, kIdPassword,
                                 width - 30 - static_cast<int>(edit.right - edit.left), y + 15,
                                 -1, -1);
  // Both end above the separator line at height - 43.
  CSHLIBBackEndData::MoveDlgItem(this, kIdAdvancedNote, 10, height - 67, width - 220, 24);
  CSHLIBBackEndData::MoveDlgItem(this, kIdAdvanced, width - 105, height - 72, kButtonWidth,
                                 kButtonHeight);
  CenterWindow();
  return TRUE;
}

void CADWizardDlgStep1::EnableChoices(bool password, bool next) {
  password_.EnableWindow(password ? TRUE : FALSE);
  Enable(this, kIdWizardNext, next);
  Enable(this, kIdAdvanced, next);
}

// Null when the shared index names no row of the vector, for example -1. The button handlers test
// for it before they use the box.
const BOX_RECORD* CADWizardDlgStep1::ChosenBox() const {
  const int row = *context_->current_box_index;
  return row >= 0 && static_cast<std::size_t>(row) < context_->boxes.size()
             ? &context_->boxes[row]
             : nullptr;
}

void CADWizardDlgStep1::OnItemchangedBoxList(NMHDR* header, LRESULT* result) {
  *result = 0;
  // The notice comes for a row that loses the selection as well as for one that gains it, so iItem
  // may be the row just left.
  const int row = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
  // Clearing the field raises EN_CHANGE, and OnChangePassword then disables Next and Advanced.
  // EnableChoices must therefore run after this line, or an unprotected box would be left without
  // its buttons.
  password_.SetWindowText("");
  *context_->current_box_index = row;
  const BOX_RECORD* box = ChosenBox();
  // A protected box opens the password field and waits for text; any other box needs no password
  // and may go on at once.
  EnableChoices(box != nullptr && box->protection == 1, box != nullptr && box->protection != 1);
  // With no row selected any more, everything is disabled again, whatever the row in the notice
  // would allow.
  if (list_.GetSelectedCount() == 0) EnableChoices(false, false);
  // The back end takes the box from its selection: OnAdvanced calls GetCollection without passing
  // a box number.
  if (box != nullptr) TheBackEnd().selection().box = box->number;
  // A protected box chosen: what comes next is its password.
  const bool chosen = (reinterpret_cast<NMLISTVIEW*>(header)->uNewState & LVIS_SELECTED) != 0;
  if (chosen && box != nullptr && box->protection == 1) password_.SetFocus();
}

// Requires only that the field is not empty; whether the password is right is found out by OnNext
// or OnAdvanced.
void CADWizardDlgStep1::OnChangePassword() {
  const std::string text = password_.GetWindowText();
  Enable(this, kIdWizardNext, !text.empty());
  Enable(this, kIdAdvanced, !text.empty());
}

// Puts the page back to waiting for a password. Both buttons stay disabled until the field has
// text or a box is chosen again.
void CADWizardDlgStep1::RefusePassword() {
  password_.SetWindowText("");
  password_.SetFocus();
  Enable(this, kIdWizardNext, false);
  Enable(this, kIdAdvanced, false);
}

// Saves the chosen row and copies the box's label and number into the shared settings. The caller
// must have checked that ChosenBox() is not null. When the registry write fails it returns false
// with the reason in error, and the settings are unchanged.
bool CADWizardDlgStep1::StoreChoice(CSHLIBException* error) {
  RegValueEntry row =
      DwordValue(kLastSelectedBoxIdValue, static_cast<DWORD>(*context_->current_box_index));
  // Inserting only queues the value; the WriteRegValues call below stores it.
  TheBackEnd().reg_values().Insert(&row);
  if (TheBackEnd().WriteRegValues(kAutoDownloadKey, error) != 1) return false;
  DeleteStoredPassword();
  const BOX_RECORD* box = ChosenBox();
  ADSettings().boxLabel = BoxLabel(*box);
  ADSettings().boxNumber = box->number;
  return true;
}

void CADWizardDlgStep1::OnNext() {
  CWaitCursor wait;
  const BOX_RECORD* box = ChosenBox();
  if (box == nullptr) return;
  // The typed text is converted to the library's form first, and the same converted text is both
  // checked and kept.
  const std::string password = CSHLIBBackEndData::LibraryText(password_.GetWindowText());
  CSHLIBException error;
  // Only a protected box is checked with the device; for others the test ends at the first
  // condition and no call is made.
  if (box->protection == 1 &&
      TheBackEnd().GetBoxProperty(box->number, password.c_str(), &error) != 1) {
    ShowError(error.IsCode(kPasswordRefused) ? Text(kWrongPasswordText) : error.GetErrorText());
    RefusePassword();
    return;
  }
  // Kept only once the check has passed, so a refused password does not replace the one in the
  // selection.
  TheBackEnd().selection().password = password;
  if (!StoreChoice(&error)) {
    ShowError(error.GetErrorText());
    RefusePassword();
    return;
  }
  EndDialog(static_cast<int>(kWizardNext));
}

void CADWizardDlgStep1::OnAdvanced() {
  CWaitCursor wait;
  const BOX_RECORD* box = ChosenBox();
  if (box == nullptr) return;
  // Set before GetCollection, which gets neither box nor password as an argument. Unlike OnNext
  // there is no separate password check: a wrong one shows up as the error of that call.
  TheBackEnd().selection().password = CSHLIBBackEndData::LibraryText(password_.GetWindowText());
  CSHLIBException error;
  DWORD count = 0;
  TheBackEnd().GetCollection(0, &count, &error);
  // StoreChoice runs only after the collection was read without error, and reports in the same
  // error object, so the code below handles both failures.
  if (error.GetCode() == 0 && StoreChoice(&error)) {
    // Remembered for later pages: the target page then allows for the folder names in its check,
    // and its Back leads to the folder page.
    ADSettings().useFolderSelection = 1;
    EndDialog(static_cast<int>(kWizardAdvanced));
    return;
  }
  const std::string text = error.GetErrorText();
  // A refused password is the user's to correct and says nothing about the connection, so the
  // browser is not notified of it.
  if (!error.IsNonFatal() && !error.IsCode(kPasswordRefused)) {
    ::SendMessage(Browser(), WM_SHLIB_VIEW_NOTIFY, kConnectionErrorNotice, 0);
  }
  ShowError(text);
  RefusePassword();
}

void CADWizardDlgStep1::OnCancel() {
  CDialog::OnCancel();
  ReleaseChoices(false);
}

void CADWizardDlgStep1::OnDestroy() {
  // The list lets go of the image list before it is destroyed, so that it never draws from a
  // deleted one.
  list_.SetImageList(nullptr, LVSIL_SMALL);
  images_.DeleteImageList();
  Default();
}

// ---- Page 4363: folders ----------------------------------------------------

CADWizardDlgStep1_New::CADWizardDlgStep1_New(HMODULE langModule, WizardContext* context)
    : CADWizardPage(kWizardFoldersTemplate, langModule, context) {}

void CADWizardDlgStep1_New::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kIdFolderList, list_);
}

const MessageMap* CADWizardDlgStep1_New::GetMessageMap() const {
  using Self = CADWizardDlgStep1_New;
  static const MessageMap map = MessageMapBuilder<Self>(CADWizardPage::GetMessageMap())
                                    .OnCommand(kIdWizardNext, &Self::OnNext)
                                    .OnCommand(kIdWizardBack, &Self::OnBack);
  return &map;
}

BOOL CADWizardDlgStep1_New::OnInitDialog() {
  CDialog::OnInitDialog();
  CWaitCursor wait;
  if (images_.Create(16, 16, ILC_COLOR24 | ILC_MASK, 12, 1)) {
    CBitmap strip;
    if (strip.LoadBitmap(kItemSmallBitmap)) images_.Add(&strip, kImageMask);
    // Given to the list before rows are inserted, since the rows name an image of it by index.
    list_.SetImageList(&images_, LVSIL_SMALL);
  }
  list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  list_.InsertColumn(0, "");
  // Rows in collection order, each carrying its entry's index: a device
  // may list documents before folders.
  BOX_COLLECTION_ENTRY* entries = TheBackEnd().current_collection();
  const DWORD count = TheBackEnd().collection_count();
  for (DWORD i = 0; i < count; ++i) {
    const BOX_COLLECTION_ENTRY* entry = CSHLIBBackEndData::GetCollectionItem(entries, count, i);
    // Entries of a kind other than 0 get no row, so a row number may differ from the entry's
    // index.
    if (entry == nullptr || entry->kind != 0) continue;
    const int row = list_.InsertItem(list_.GetItemCount(),
                                     NumberedName(entry->number, entry->name), kFolderImage);
    // OnNext finds the entry again by this index. If entry 0 is a document and 1 and 2 are
    // folders, rows 0 and 1 carry 1 and 2.
    list_.SetItemData(row, i);
    // All folders start checked, so Next without a change takes every one listed.
    list_.SetCheck(row, TRUE);
  }
  SetDlgItemText(kIdDeviceName, ADSettings().boxLabel);
  SetDlgItemText(kIdFoldersLabel, Text(507) + Text(408));
  SetDlgItemText(kIdFoldersGroup, Text(506));
  const int banner = SetUpFrame(508, {505, 509}, kIdWizardSeparator, kIdWizardBannerText, true);
  RECT client{};
  GetClientRect(&client);
  const int width = static_cast<int>(client.right), height = static_cast<int>(client.bottom);
  CSHLIBBackEndData::MoveDlgItem(this, kIdFoldersGroup, 10, banner + 8, width - 20, -1);
  CSHLIBBackEndData::MoveDlgItem(this, kIdDeviceName, 20, banner + 23, width - 40, -1);
  int y = static_cast<int>(ItemRect(this, kIdFoldersGroup).bottom) + 6;
  y += CSHLIBBackEndData::MoveDlgItem(this, kIdFoldersLabel, 10, y, width - 20, -1) + 4;
  CSHLIBBackEndData::MoveDlgItem(this, kIdFolderList, 10, y, width - 20, height - 195);
  // Comes after the list has its final width: for the last column this setting fills the width
  // that remains.
  list_.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
  CenterWindow();
  return TRUE;
}

// Copies the checked folders into the shared settings as arrays that run in parallel: position i
// of numbers, kinds and names is the same folder. The collection must still be loaded, as the rows
// hold only indexes into it.
void CADWizardDlgStep1_New::OnNext() {
  CWaitCursor wait;
  BOX_COLLECTION_ENTRY* entries = TheBackEnd().current_collection();
  const DWORD count = TheBackEnd().collection_count();
  std::vector<int> numbers, kinds;
  std::vector<std::string> names;
  std::string longest;
  for (int row = 0; row < list_.GetItemCount(); ++row) {
    if (!list_.GetCheck(row)) continue;
    const BOX_COLLECTION_ENTRY* entry = CSHLIBBackEndData::GetCollectionItem(
        entries, count, static_cast<DWORD>(list_.GetItemData(row)));
    if (entry == nullptr) continue;
    numbers.push_back(static_cast<int>(entry->number));
    kinds.push_back(static_cast<int>(entry->kind));
    names.push_back(NumberedName(entry->number, entry->name));
    // The length is taken from the name alone, without the number in front. The target page passes
    // it to CheckFolderForm; of equally long names the first is kept.
    const std::string name = CSHLIBBackEndData::FieldText(entry->name);
    if (name.size() > longest.size()) longest = name;
  }
  ADSettingsRecord& settings = ADSettings();
  // Lets go of the selection of an earlier pass before its handles are overwritten below.
  ReleaseFolderSelection(settings);
  // With nothing checked no blocks are allocated, and the page still ends with a count of 0.
  if (!numbers.empty()) {
    const std::size_t bytes = numbers.size() * sizeof(int);
    // GMEM_FIXED makes the returned handle a plain pointer, which is why memcpy can write to it
    // without a lock. Three folders need 12 bytes per block where an int has 4.
    settings.folderNumbers = GlobalAlloc(GMEM_FIXED, bytes);
    settings.folderKinds = GlobalAlloc(GMEM_FIXED, bytes);
    // If only one block could be had, the pair is given up together and the page stays open.
    if (settings.folderNumbers == nullptr || settings.folderKinds == nullptr) {
      ReleaseFolderSelection(settings);
      return;
    }
    std::memcpy(settings.folderNumbers, numbers.data(), bytes);
    std::memcpy(settings.folderKinds, kinds.data(), bytes);
  }
  settings.folderCount = static_cast<int>(numbers.size());
  settings.folderNames = std::move(names);
  context_->longest_folder_name = longest;
  EndDialog(static_cast<int>(kWizardNext));
}

void CADWizardDlgStep1_New::OnBack() {
  // The box page starts from scratch, so both the collection and the folder selection go.
  ReleaseChoices(true);
  EndDialog(static_cast<int>(kWizardBack));
}

void CADWizardDlgStep1_New::OnCancel() {
  CDialog::OnCancel();
  ReleaseChoices(true);
}

// ---- Page 134: target folder -----------------------------------------------

const MessageMap* CFolderPath::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CFolderPath>(CEdit::GetMessageMap()).OnMessage(WM_CHAR, &CFolderPath::OnChar);
  return &map;
}

LRESULT CFolderPath::OnChar(WPARAM ch, LPARAM) {
  // Returning without Default() keeps the character out of the field. Codes from 0x80 up pass, as
  // do control codes such as Backspace; the limit also makes the cast to char exact.
  if (ch < 0x80 && kRefusedFolderCharacters.find(static_cast<char>(ch)) != std::string_view::npos) {
    return 0;
  }
  return Default();
}

// Turns an absolute path into the form the wizard stores: single slashes and one at the end, so
// "/a//b" becomes "/a/b/" and "/" stays "/". Anything that does not begin with a slash gives an
// empty string, so leading blanks must be removed first.
std::string NormalizeTargetFolder(const std::string& text) {
  if (text.empty() || text.front() != '/') return {};
  std::string folder;
  for (const char c : text) {
    if (c == '/' && !folder.empty() && folder.back() == '/') continue;
    folder += c;
  }
  // The string cannot be empty here, because the leading slash was copied.
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool CreateFolderTree(const std::string& folder) {
  // Tries the last level first and climbs only when a parent is missing. With just "/a" present,
  // "/a/b/c/" fails with ENOENT, the call for "/a/b" creates that, and the second mkdir makes "c".
  // On failure errno usually tells the caller why.
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The root cannot be created. This path sets no errno, which is why OnNext clears it before the
  // call.
  if (path.empty() || path == "/") return false;
  // EEXIST also comes for a plain file of that name, so stat decides whether a folder is really
  // there.
  if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  // Only a missing parent can be mended by creating it; any other error ends the attempt.
  if (errno != ENOENT) return false;
  const std::size_t slash = path.rfind('/');
  // A slash at 0 means the parent is the root, where there is nothing left to create.
  if (slash == std::string::npos || slash == 0 || !CreateFolderTree(path.substr(0, slash))) {
    return false;
  }
  return ::mkdir(path.c_str(), 0777) == 0;
}

CADWizardDlgStep2::CADWizardDlgStep2(HMODULE langModule, WizardContext* context)
    : CADWizardPage(kWizardTargetTemplate, langModule, context) {}

void CADWizardDlgStep2::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kIdTargetFolder, folder_);
}

const MessageMap* CADWizardDlgStep2::GetMessageMap() const {
  using Self = CADWizardDlgStep2;
  static const MessageMap map = MessageMapBuilder<Self>(CADWizardPage::GetMessageMap())
                                    .OnCommand(kIdWizardNext, &Self::OnNext)
                                    .OnCommand(kIdWizardBack, &Self::OnBack)
                                    .OnCommand(kIdBrowse, &Self::OnBrowse)
                                    .OnControl(EN_CHANGE, kIdTargetFolder, &Self::OnChangeFolder);
  return &map;
}

BOOL CADWizardDlgStep2::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(kIdTargetGroup, Text(95));
  SetDlgItemText(kIdBrowse, Text(388));
  const int banner = SetUpFrame(405, {475}, kIdWizardSeparator, kIdWizardBannerText, true);
  // Must follow SetUpFrame and precede the setting of the field: filling it raises EN_CHANGE, and
  // OnChangeFolder then enables Next.
  Enable(this, kIdWizardNext, false);
  RegValueEntry stored;
  std::string folder;
  // A stored folder wins over the documents folder; a missing value or one that is not text falls
  // through to the latter.
  if (ReadValue(kTargetFolderValue, &stored) && stored.kind == RegValueEntry::kText) {
    folder = stored.text;
    if (folder.empty() || folder.back() != '/') folder += '/';
  } else {
    folder = mfd::win32::DocumentsFolder();
  }
  // A folder that cannot be made (other than one not ours) leaves the field
  // empty; Next checks the typed one again.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST && errno != EACCES) return TRUE;
  start_folder_ = folder;
  folder_.SetWindowText(folder);
  RECT client{};
  GetClientRect(&client);
  const int width = static_cast<int>(client.right);
  CSHLIBBackEndData::MoveDlgItem(this, kIdTargetGroup, 10, banner + 8, width - 20, -1);
  CSHLIBBackEndData::MoveDlgItem(this, kIdBrowse, width - 125, banner + 23, 95, 27);
  CSHLIBBackEndData::MoveDlgItem(this, kIdTargetFolder, 20, banner + 23, width - 155, 27);
  CenterWindow();
  return TRUE;
}

void CADWizardDlgStep2::OnChangeFolder() {
  // Blanks alone do not count as a folder. The form of the path is checked later, in OnNext.
  Enable(this, kIdWizardNext, !Trimmed(folder_.GetWindowText()).empty());
}

void CADWizardDlgStep2::OnBrowse() {
  // Browsing starts from the folder found when the page opened, not from what has been typed
  // since. A cancelled dialog leaves the field as it is.
  std::string folder = start_folder_;
  if (!BrowseForFolder(m_hWnd, Text(375), &folder)) return;
  if (folder.empty() || folder.back() != '/') folder += '/';
  folder_.SetWindowText(folder);
}

// Shows the reason, then empties the field, which through OnChangeFolder also disables Next until
// something is typed. The error is an errno value, or 0 when the form of the path was refused.
void CADWizardDlgStep2::RefuseFolder(FolderRefusal refusal, const std::string& folder, int error) {
  ShowError(FolderRefusalText(refusal, folder, error, language_));
  folder_.SetWindowText("");
  folder_.SetFocus();
}

void CADWizardDlgStep2::OnNext() {
  CWaitCursor wait;
  std::string text = folder_.GetWindowText();
  // Only leading blanks go, as a folder name may end in one. For text of blanks alone the search
  // gives npos and the whole string is erased.
  text.erase(0, text.find_first_not_of(" \t"));
  const std::string folder = NormalizeTargetFolder(text);
  const bool with_folders = ADSettings().useFolderSelection == 1;
  // The longest chosen folder name is passed along so that the check can allow for it when folders
  // were selected.
  if (auto refusal = CheckFolderForm(folder, with_folders, context_->longest_folder_name.size())) {
    // A path that could not be normalized is empty, so the message then shows what was typed
    // instead.
    return RefuseFolder(*refusal, folder.empty() ? text : folder, 0);
  }
  struct stat info {};
  // Becomes 0 for an existing folder, the errno of stat when that fails, and ENOTDIR for something
  // that is there but is no folder.
  const int missing = ::stat(folder.c_str(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (missing != 0) {
    // Errors such as EACCES would not be cured by creating the folder, so they are refused without
    // asking.
    if (missing != ENOENT && missing != ENOTDIR) {
      return RefuseFolder(FolderRefusal::kCannotUse, folder, missing);
    }
    const int answer = ShowError(Text(kCreateFolderText), kErrorCaption,
                                 MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel ends the whole wizard, No goes back to the field with its text selected, and Yes goes
    // on to create the folder.
    if (answer == IDCANCEL) return OnCancel();
    if (answer == IDNO) {
      folder_.SetSel(0, -1);
      folder_.SetFocus();
      return;
    }
    // Cleared so that a value left by an earlier call is not taken for the reason of this failure.
    errno = 0;
    if (!CreateFolderTree(folder)) {
      // A file of that name where a folder was to be: EEXIST says too little.
      const int why = errno != 0 && errno != EEXIST ? errno : ENOTDIR;
      return RefuseFolder(FolderRefusal::kNotCreated, folder, why);
    }
  }
  RegValueEntry value = TextValue(kTargetFolderValue, folder);
  TheBackEnd().reg_values().Insert(&value);
  // On failure the page stays open and the shared settings keep their former target folder.
  if (!WriteQueued(kAutoDownloadKey)) return;
  ADSettings().targetFolder = folder;
  EndDialog(static_cast<int>(kWizardNext));
}

void CADWizardDlgStep2::OnBack() {
  // The collection is kept here, because the folder page fills its list from it again. If Back
  // leads to the box page instead, that page's constructor releases it.
  ReleaseFolderSelection(ADSettings());
  EndDialog(static_cast<int>(kWizardBack));
}

void CADWizardDlgStep2::OnCancel() {
  CDialog::OnCancel();
  ReleaseChoices(true);
}

// ---- Page 132: options -----------------------------------------------------

CADWizardDlgStep3::CADWizardDlgStep3(HMODULE langModule, WizardContext* context)
    : CADWizardPage(kWizardOptionsTemplate, langModule, context) {}

void CADWizardDlgStep3::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kIdFormat, format_);
  DDX_Control(dx, kIdCompression, compression_);
  DDX_Control(dx, kIdPolling, polling_);
}

const MessageMap* CADWizardDlgStep3::GetMessageMap() const {
  using Self = CADWizardDlgStep3;
  static const MessageMap map = MessageMapBuilder<Self>(CADWizardPage::GetMessageMap())
                                    .OnCommand(kIdWizardNext, &Self::OnNext)
                                    .OnCommand(kIdWizardBack, &Self::OnBack)
                                    .OnCommand(kIdShrink, &Self::OnShrinkToHalf)
                                    .OnControl(EN_CHANGE, kIdPolling, &Self::OnChangePolling)
                                    .OnControl(CBN_SELCHANGE, kIdFormat, &Self::UpdateFormatNote);
  return &map;
}

BOOL CADWizardDlgStep3::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const UINT text : {226u, 225u, 224u, 306u}) format_.AddString(Text(text));
  // Row 2, the third of the four formats, is the default when no usable row is stored.
  format_.SetCurSel(StoredRow(kFileFormatValue, 4, 2));
  // Setting the selection in code raises no CBN_SELCHANGE, so the first note has to be set by
  // hand.
  UpdateFormatNote();
  for (const UINT text : {332u, 331u, 333u}) compression_.AddString(Text(text));
  compression_.SetCurSel(StoredRow(kCompressionValue, 3, 0));
  RegValueEntry value;
  // Limits typing only; text set by code may be longer, and PollingMinutes still reads just the
  // first four characters.
  polling_.SetLimitText(kPollingDigits);
  polling_.SetWindowText(ReadValue(kPollingIntervalValue, &value) && value.kind == RegValueEntry::kText
                             ? value.text
                             : "5");
  CheckDlgButton(kIdShrink,
                 context_->device != nullptr && context_->device->shrink_to_half != 0 ? BST_CHECKED
                                                                                      : BST_UNCHECKED);
  // Only a stored 0 leaves the box unchecked. A missing value, or one of another kind, means
  // checked.
  const bool keep = ReadValue(kDeleteAfterDownloadValue, &value) &&
                    value.kind == RegValueEntry::kDword && value.dword == 0;
  CheckDlgButton(kIdDelete, keep ? BST_UNCHECKED : BST_CHECKED);
  const struct {
    int control;
    UINT text;
  } texts[] = {{kIdFormatGroup, 393}, {kIdCompressionGroup, 406}, {kIdShrink, 141},
               {kIdPollingGroup, 395}, {kIdMinutesLabel, 118}, {kIdFormatNotes[0], 470},
               {kIdFormatNotes[1], 471}, {kIdFormatNotes[2], 472}, {kIdFormatNotes[3], 473},
               {kIdDelete, 511},      {kIdDeleteGroup, 510}, {kIdDeleteNote, 512}};
  for (const auto& text : texts) SetDlgItemText(text.control, Text(text.text));
  PlaceControls(SetUpFrame(404, {476, 480}, kIdOptionsSeparator, kIdOptionsBannerText, true));
  // Asked after the stored state is shown, since the answer may override the delete box. On
  // failure the dialog has already been ended, so there is nothing left to centre.
  if (!AskEngine()) return TRUE;
  CenterWindow();
  return TRUE;
}

// Finds out whether the engine answers, and sets DeviceTimeAvailable, which OnNext reads. Returns
// false when the page cannot be used and has been closed.
bool CADWizardDlgStep3::AskEngine() {
  CSHLIBException error;
  if (TheBackEnd().GetEngineInfo(&error, 0) == 1) {
    ADValues().DeviceTimeAvailable = 1;
    return true;
  }
  // Without this information the page still works, but deletion is no longer the user's choice:
  // the box is checked and disabled, and OnNext stores 1.
  if (error.IsCode(kNoEngineInformation)) {
    for (const int control : {kIdDelete, kIdDeleteGroup, kIdDeleteNote}) Enable(this, control, false);
    CheckDlgButton(kIdDelete, BST_CHECKED);
    ADValues().DeviceTimeAvailable = 0;
    return true;
  }
  if (!error.IsNonFatal()) ::SendMessage(Browser(), WM_SHLIB_VIEW_NOTIFY, kConnectionErrorNotice, 0);
  char text[2048];
  // snprintf cuts a text that is too long at the size of the buffer and still terminates it.
  std::snprintf(text, sizeof text, "%s\n%s\n", Text(kEngineFailedText).c_str(),
                error.GetErrorText());
  ShowError(text);
  // The options page closes as if Back had been pressed, so the wizard returns to the target page.
  EndDialog(static_cast<int>(kWizardBack));
  return false;
}

// Stacks four group boxes from the banner down. Each one's height follows from its content, and
// the next starts below it, so a change in one group moves those under it.
void CADWizardDlgStep3::PlaceControls(int banner_height) {
  RECT client{};
  GetClientRect(&client);
  const int width = static_cast<int>(client.right);
  const int column_width = ItemWidth(this, kIdFormat);
  // Puts the right-hand column's edge 30 from the page's. At a width of 640 and a combo box of 200
  // it starts at 410; the notes are then 380 wide and end at 400, which is 10 short of it.
  const int column = width - 30 - column_width;
  const int note_width = column - 30;
  // A combo box's rectangle also holds its open list.
  const int combo_height = format_.GetClosedHeight();
  const int line = ItemHeight(this, kIdFormatNote);
  const auto move = [this](int control, int x, int y, int w, int h) {
    return CSHLIBBackEndData::MoveDlgItem(this, control, x, y, w, h);
  };
  // Places group `group` at `top` around `content` pixels; answers the
  // next group's top.
  const auto group = [&](int group_id, int top, int content) {
    // At top 68 with 50 pixels of content the height is 18 + 50 + 10 = 78, and the next group
    // starts at 68 + 78 + 6 = 152.
    const int height = kGroupTitle + content + kGroupFoot;
    move(group_id, 10, top, width - 20, height);
    return top + height + kGroupGap;
  };
  int top = banner_height + 8;
  int inner = top + kGroupTitle;
  move(kIdFormat, column, inner, column_width, -1);
  // The note goes under the list, across the group: the longest is wider
  // than the room beside the list.
  move(kIdFormatNote, 20, inner + combo_height + kGroupGap, width - 40, line);
  top = group(kIdFormatGroup, top, combo_height + kGroupGap + line);

  inner = top + kGroupTitle;
  move(kIdCompression, column, inner, column_width, -1);
  // The height returned by the move goes into the group's content below, so a taller check box
  // makes the group grow.
  const int shrink = move(kIdShrink, column, inner + combo_height + kGroupGap, column_width, -1);
  top = group(kIdCompressionGroup, top, combo_height + kGroupGap + shrink);

  inner = top + kGroupTitle;
  int lines = 0;
  // Counts the notes while it stacks them: with a line of 16 they sit at 0, 16, 32 and so on below
  // the inner top, and line * lines is their height together.
  for (const int note : kIdFormatNotes) move(note, 20, inner + line * lines++, note_width, line);
  const int edit = move(kIdPolling, column, inner, -1, -1);
  const int after_edit = column + ItemWidth(this, kIdPolling) + 10;
  // The label takes what is left of the row up to 20 from the right edge. With the column at 410
  // and a field 40 wide it starts at 460 and is 160 wide at a page width of 640.
  move(kIdMinutesLabel, after_edit, inner + 2, width - 20 - after_edit, line);
  // Notes and field stand side by side, so the taller of the two decides the height.
  top = group(kIdPollingGroup, top, std::max(line * lines, edit));

  inner = top + kGroupTitle;
  const int check = move(kIdDelete, column, inner, column_width, -1);
  move(kIdDeleteNote, 20, inner, note_width, line);
  group(kIdDeleteGroup, top, std::max(check, line));
}

void CADWizardDlgStep3::UpdateFormatNote() {
  const int row = format_.GetCurSel();
  // With no row chosen the former note stays.
  if (row < 0) return;
  // The second and fourth formats have notes of their own; the others share one.
  SetDlgItemText(kIdFormatNote, Text(row == 1 ? 496 : row == 3 ? 497 : 284));
}

void CADWizardDlgStep3::OnChangePolling() {
  const std::string text = Trimmed(polling_.GetWindowText());
  if (text.empty()) {
    Enable(this, kIdWizardNext, false);
  } else if (text.find_first_not_of("0123456789") == std::string::npos) {
    Enable(this, kIdWizardNext, true);
  } else {
    polling_.SetSel(0, -1);
    // One character that is no digit empties the whole field. Doing so raises EN_CHANGE again, and
    // that nested call takes the empty branch.
    polling_.SetWindowText("");
    polling_.SetFocus();
    Enable(this, kIdWizardNext, false);
  }
}

// OnNext does not read this box: the command sent here is all that carries the change.
void CADWizardDlgStep3::OnShrinkToHalf() {
  // The browser's command flips its own setting and menu mark; the box
  // shows the state it started from, so both stay in step.
  ::SendMessage(Browser(), WM_COMMAND, kCmdShrinkToHalf, 0);
}

void CADWizardDlgStep3::OnNext() {
  const std::string text = Trimmed(polling_.GetWindowText());
  const int minutes = PollingMinutes(text);
  // The handler for changes lets "0" or "000" through, so the interval is tested here before
  // anything is stored.
  if (minutes == 0) {
    ShowError(Text(kZeroPollingText), kTitleText);
    polling_.SetWindowText("");
    polling_.SetFocus();
    return;
  }
  ADSettingsRecord& settings = ADSettings();
  settings.pollMinutes = minutes;
  // The shared settings count formats from 1 while the combo box counts from 0. The registry gets
  // the row, so the 1 is taken off again below, as StoredRow expects.
  settings.fileFormat = format_.GetCurSel() + 1;
  settings.compression = compression_.GetCurSel();
  // The check box counts only if the engine gave its information; otherwise deletion is on
  // whatever the box shows.
  settings.deleteAfterDownload =
      ADValues().DeviceTimeAvailable == 1 ? (IsDlgButtonChecked(kIdDelete) == BST_CHECKED ? 1 : 0)
                                          : 1;
  RegValueEntry values[] = {
      DwordValue(kFileFormatValue, static_cast<DWORD>(settings.fileFormat - 1)),
      DwordValue(kCompressionValue, static_cast<DWORD>(settings.compression)),
      TextValue(kPollingIntervalValue, text),
      DwordValue(kDeleteAfterDownloadValue, static_cast<DWORD>(settings.deleteAfterDownload)),
  };
  // All four values are queued and then written by one call. The array stays alive until that call
  // has returned.
  for (RegValueEntry& value : values) TheBackEnd().reg_values().Insert(&value);
  if (!WriteQueued(kAutoDownloadKey)) return;
  EndDialog(static_cast<int>(kWizardNext));
}

// Nothing is stored or released: the target page still needs the folder selection for its own
// check.
void CADWizardDlgStep3::OnBack() { EndDialog(static_cast<int>(kWizardBack)); }

void CADWizardDlgStep3::OnCancel() {
  // The dialog is ended first, then the collection and the folder selection are released, as
  // nothing will follow this page.
  CDialog::OnCancel();
  ReleaseChoices(true);
}

// ---- The page sequence -----------------------------------------------------

namespace {

enum class WizardStep { kBox, kFolders, kTarget, kOptions, kSummary, kEnd };

// Shows a fresh page for `step`: going back reads the registry and the
// shared state again.
INT_PTR ShowStep(WizardStep step, HMODULE language, WizardContext* context) {
  switch (step) {
    case WizardStep::kBox: {
      // Starting at the box page cancels an earlier choice of folders; only its Advanced button
      // sets the flag again.
      ADSettings().useFolderSelection = 0;
      CADWizardDlgStep1 page(language, context);
      return page.DoModal();
    }
    case WizardStep::kFolders: {
      CADWizardDlgStep1_New page(language, context);
      return page.DoModal();
    }
    case WizardStep::kTarget: {
      CADWizardDlgStep2 page(language, context);
      return page.DoModal();
    }
    case WizardStep::kOptions: {
      CADWizardDlgStep3 page(language, context);
      return page.DoModal();
    }
    case WizardStep::kSummary: {
      // Takes the device alone; the wizard's context is not passed to it.
      CADWizardDlgSmry page(language, context->device);
      return page.DoModal();
    }
    // RunAutoDownloadWizard stops before it would show this step; the case completes the switch.
    case WizardStep::kEnd:
      break;
  }
  return IDCANCEL;
}

// Where `result` of the page of `step` leads; kEnd ends the pass.
WizardStep StepAfter(WizardStep step, INT_PTR result) {
  using enum WizardStep;
  // Advanced has a meaning on the box page only and is the one way forward to the folder page.
  if (result == kWizardAdvanced) return step == kBox ? kFolders : kEnd;
  if (result == kWizardNext) {
    switch (step) {
      case kBox:
      case kFolders: return kTarget;
      case kTarget: return kOptions;
      case kOptions: return kSummary;
      // Next on the summary has no page after it, so the wizard ends there.
      default: return kEnd;
    }
  }
  if (result == kWizardBack) {
    switch (step) {
      case kFolders: return kBox;
      // Returns the way the user came: with a folder selection by way of the folder page, else
      // straight to the box page.
      case kTarget: return ADSettings().useFolderSelection == 1 ? kFolders : kBox;
      case kOptions: return kTarget;
      case kSummary: return kOptions;
      default: return kEnd;
    }
  }
  // Cancel and any result not handled above end the wizard.
  return kEnd;
}

}  // namespace

// Loops until StepAfter answers kEnd, and returns the last page's result unchanged. A run with
// folders goes kBox, kFolders, kTarget, kOptions, kSummary. The context is shared by the pages and
// must stay valid for the whole run.
INT_PTR RunAutoDownloadWizard(HMODULE langModule, WizardContext* context) {
  WizardStep step = WizardStep::kBox;
  for (;;) {
    const INT_PTR result = ShowStep(step, langModule, context);
    // Evaluated after the page has closed, so it sees the settings that the page's handlers have
    // just changed.
    step = StepAfter(step, result);
    if (step == WizardStep::kEnd) return result;
  }
}
