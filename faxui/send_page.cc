/*
 * Runs the fax sheet's sending page between three places: the shared sheet context, the dialog's
 * controls and the files or DEVMODE written on apply. Opening copies the context into the
 * controls; edits mark the page as pending, and OnApply reads the controls back before it commits.
 * The recipients live in the context and the list box shows them line by line, so additions and
 * removals have to keep both in the same order. The schedule is held twice, as display text in the
 * edit and as machine text in schedule_time_. Combo selections are translated through the
 * context's value tables, which FillCombos has to create first.
 */
#include "faxui/send_page.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "faxui/address_book.h"
#include "faxui/direct_dial_dialog.h"
#include "faxui/job_monitor.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/schedule_text.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/wnd.h"
#include "platform/win32/text.h"

namespace mfd::faxui {
namespace {

constexpr char kWhenBoxLibrary[] = "whenbox.dll";
// whenbox's picker and clock as it documents them: the display text
// (128 units) and the "YYYYMMDD HHMM" text (14 units), terminators included.
using WhenBoxPickFn = int (*)(WCHAR* display, WCHAR* machine);
constexpr std::size_t kDisplayUnits = 128;
constexpr std::size_t kMachineUnits = 14;
// These three results leave the schedule as it was; OnPickSchedule takes other results as a picked
// time.
constexpr int kPickerCancelled = 2;
constexpr int kPickerClosed = 3;
constexpr int kPickerUnavailable = -1;
constexpr WORD kScheduledSendTime = 1;  // value of row 1002

constexpr std::size_t kLineLabelLimit = 41;
constexpr std::size_t kDeptCodeLength = 5;
constexpr std::size_t kScheduleTextLimit = 255;
constexpr UINT kSubAddressText = 1532;
constexpr UINT kSenderIdText = 1533;

// One static text or button caption: the control and the string resource that SetTexts puts into
// it.
struct TextRow {
  int control;
  UINT text;
};
constexpr TextRow kTexts[] = {
    {res::kRecipientsLabel, 1050}, {res::kResolutionLabel, 1051},   {res::kDeptCodeLabel, 1052},
    {res::kPaperLabel, 1053},      {res::kOrientationLabel, 1054},  {res::kSendTimeLabel, 1055},
    {res::kScheduleLabel, 1057},   {res::kAddressBookButton, 1049}, {res::kDirectDialButton, 1047},
    {res::kRemoveButton, 1048},    {res::kScheduleButton, 1046},    {res::kFaxFileCheck, 1056},
    {res::kFileFormatLabel, 1058}};

// Ties a combo box to the value table that gives its rows, so that FillCombos can treat the five
// alike.
struct ComboRow {
  int control;
  ValueTableKind table;
};
constexpr ComboRow kCombos[] = {{res::kResolutionCombo, ValueTableKind::kResolution},
                                {res::kPaperCombo, ValueTableKind::kPaper},
                                {res::kOrientationCombo, ValueTableKind::kOrientation},
                                {res::kSendTimeCombo, ValueTableKind::kSendTime},
                                {res::kFileFormatCombo, ValueTableKind::kFileFormat}};

// Dereferences the slot without a test, so it may be called only after FillCombos has put a table
// there.
const ValueTable& TableOf(const FAXUICONTEXT& context, ValueTableKind kind) {
  return *context.valueTables[static_cast<std::size_t>(kind)];
}

// Counts UTF-16 units, not characters; a text within the limit comes back unchanged.
std::u16string Cut(std::u16string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

// Formats by kind: a mail recipient gets the name in quotes and the number field in angle
// brackets, with labels and opening_line ignored. For a fax recipient "Lab" with number 123,
// sub-address 45 and label "Sub:", the line is "Lab (123) (Sub:45) ". The parts for the number and
// the sub-address bring their own trailing blank, so opening_line matters only when there is a
// sender identification.
std::u16string RecipientLine(const Recipient& recipient, std::u16string_view sub_address_label,
                             std::u16string_view sender_id_label, bool opening_line) {
  std::u16string line;
  if (recipient.kind == RecipientKind::kMail) {
    if (!recipient.display_name.empty()) line += u"\"" + recipient.display_name + u"\" ";
    return line + u"<" + recipient.number + u">";
  }
  if (!recipient.display_name.empty()) line += recipient.display_name + u" ";
  line += u"(" + recipient.number + u") ";
  if (!recipient.sub_address.empty()) {
    line += u"(" + std::u16string(sub_address_label) + recipient.sub_address + u") ";
  }
  if (!recipient.sender_id.empty()) {
    line += u"(" + std::u16string(sender_id_label) + recipient.sender_id + u")";
    if (opening_line) line += u" ";
  }
  return line;
}

LineLabels LoadLineLabels(const FAXUICONTEXT& context) {
  return {Cut(LoadContextString(&context, kSubAddressText), kLineLabelLimit),
          Cut(LoadContextString(&context, kSenderIdText), kLineLabelLimit)};
}

// Measures each line anew, so the extent can shrink as well as grow; an empty list gets 0.
void FitExtentToWidestLine(CListBox* list) {
  HDC dc = GetDC(list->m_hWnd);
  if (dc == nullptr) return;
  // Text extents depend on the font selected into the device context, so the list's own font has
  // to be in place before measuring.
  HGDIOBJ old_font = SelectObject(dc, ui::GetWindowFont(list->m_hWnd));
  int widest = 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    const std::u16string line = win32::Utf8ToUtf16(list->GetText(i));
    SIZE size{};
    if (GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size)) {
      widest = std::max(widest, static_cast<int>(size.cx));
    }
  }
  // The old font goes back before the release, so the list's font is not left selected in a
  // context that is given up.
  if (old_font != nullptr) SelectObject(dc, old_font);
  ReleaseDC(list->m_hWnd, dc);
  list->SetHorizontalExtent(widest);
}

// Leading zeros count as digits: "00123" passes, while "1234" and "12a45" do not. The empty code
// passes because a department code is optional.
bool IsAcceptableDeptCode(std::u16string_view code) {
  if (code.empty()) return true;
  return code.size() == kDeptCodeLength && code != u"00000" &&
         std::all_of(code.begin(), code.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

CWnd* CFaxSendPage::page() const { return CWnd::FromHandle(page_window()); }

// The order matters here: the combos and the check box must hold their stored values before the
// two change handlers run, because the handlers read the controls and not the settings. FALSE is
// returned before a control is touched if the context or the window is missing.
BOOL CFaxSendPage::OnInitDialog() {
  FAXUICONTEXT* sheet = context();
  if (sheet == nullptr || page() == nullptr) return FALSE;
  SetTexts();
  file_format_.SubclassDlgItem(res::kFileFormatCombo, page());
  FillCombos();
  FillRecipientList();
  SettleListButtons();
  page()->SetDlgItemText(res::kDeptCodeEdit, win32::Utf16ToUtf8(sheet->settings->deptCode));
  page()->CheckDlgButton(res::kFaxFileCheck, sheet->settings->faxFile != 0 ? BST_CHECKED : 0);
  // Both handlers mark the page changed, so the Send page always applies.
  OnSendTimeChanged();
  OnFaxFileClicked();
  // Follows OnSendTimeChanged, which may have put in the current time; a kept schedule has the
  // last word.
  PutOpeningTime();
  if (auto* code = dynamic_cast<CEdit*>(page()->GetDlgItem(res::kDeptCodeEdit))) {
    // Limits typing to five characters; OnApply still cuts the text to that length when it reads
    // it back.
    code->LimitText(static_cast<int>(kDeptCodeLength));
  }
  return TRUE;
}

void CFaxSendPage::SetTexts() {
  const HMODULE resources = context()->resources.get();
  for (const TextRow& row : kTexts)
    SetDlgItemString(resources, page_window(), row.text, row.control);
}

// Fills the rows first and selects afterwards, since an index can only be chosen once its row
// exists. Resolution, send time and file format start from the sheet's settings, paper and
// orientation from the standard DEVMODE.
void CFaxSendPage::FillCombos() {
  FAXUICONTEXT* sheet = context();
  for (const ComboRow& row : kCombos) {
    std::unique_ptr<ValueTable>& table = sheet->valueTables[static_cast<std::size_t>(row.table)];
    // A table is copied once per context and then kept. OnSendTimeChanged and OnApply translate
    // indices through the same table, so it must stay in step with the rows shown.
    if (table == nullptr) table = std::make_unique<ValueTable>(CopyValueTable(row.table));
    FillComboFromTable(page_window(), sheet->resources.get(), row.control, table.get(),
                       kAlwaysShown);
  }
  const SHEETSETTINGS& settings = *sheet->settings;
  const struct {
    int control;
    ValueTableKind table;
    int value;
  } current[] = {
      {res::kResolutionCombo, ValueTableKind::kResolution, settings.resolution},
      {res::kSendTimeCombo, ValueTableKind::kSendTime, settings.sendTime},
      {res::kFileFormatCombo, ValueTableKind::kFileFormat, settings.fileFormat},
      {res::kPaperCombo, ValueTableKind::kPaper, sheet->standard->dmPaperSize},
      {res::kOrientationCombo, ValueTableKind::kOrientation, sheet->standard->dmOrientation}};
  for (const auto& row : current) {
    if (auto* combo = dynamic_cast<CComboBox*>(page()->GetDlgItem(row.control))) {
      // The stored value is not the row number, so it is looked up in the combo's own table.
      combo->SetCurSel(ComboIndexFromValue(row.value, TableOf(*sheet, row.table)));
    }
  }
}

// Empties the list before adding from index 0, so that line n stands for recipient n; OnRemove
// depends on that match.
void CFaxSendPage::FillRecipientList() {
  if (auto* list = dynamic_cast<CListBox*>(page()->GetDlgItem(res::kRecipientList)))
    list->ResetContent();
  AppendLines(0, true);
}

// Lines for the recipients from `first` on.
void CFaxSendPage::AppendLines(std::size_t first, bool opening_lines) {
  FAXUICONTEXT* sheet = context();
  auto* list = dynamic_cast<CListBox*>(page()->GetDlgItem(res::kRecipientList));
  if (list == nullptr) return;
  const LineLabels labels = LoadLineLabels(*sheet);
  // With `first` at 3 and five recipients now, the lines for indices 3 and 4 are added; `first`
  // equal to the size adds none.
  for (std::size_t i = first; i < sheet->recipients.size(); ++i) {
    list->AddString(win32::Utf16ToUtf8(
        RecipientLine(sheet->recipients[i], labels.sub_address, labels.sender_id, opening_lines)));
  }
  FitExtentToWidestLine(list);
}

// The address book and direct dial only below the limit; removal only
// with a selection.
void CFaxSendPage::SettleListButtons() {
  // Works from the list box itself, so it has to be called after the lines are up to date. The
  // handlers that add or remove recipients end their list work with it.
  auto* list = dynamic_cast<CListBox*>(page()->GetDlgItem(res::kRecipientList));
  if (list == nullptr) return;
  const BOOL room = static_cast<std::size_t>(list->GetCount()) < kRecipientLimit;
  for (int id : {res::kDirectDialButton, res::kAddressBookButton}) {
    if (CWnd* button = page()->GetDlgItem(id)) button->EnableWindow(room);
  }
  if (CWnd* remove = page()->GetDlgItem(res::kRemoveButton))
    remove->EnableWindow(list->GetSelCount() > 0);
}

// Sets the pending flag that holds back CommitPageSettings until this page's own OnApply clears
// it, then has the sheet told. Handlers call this after they have changed a control or the
// recipients.
void CFaxSendPage::MarkChanged() {
  context()->applyPending[kSendSlot] = 1;
  CWnd* sheet = page()->GetParent();
  NotifySheetChanged(sheet != nullptr ? sheet->m_hWnd : nullptr, page_window());
}

// The current time from whenbox; without it 17070 is left empty and the
// schedule time as it was.
void CFaxSendPage::PutCurrentTime() {
  const win32::Library whenbox = LoadDriverLibrary(kWhenBoxLibrary);
  const auto now = whenbox.Get<WhenBoxPickFn>("_GetCurrTime@8");
  if (now == nullptr) {
    page()->SetDlgItemText(res::kScheduleEdit, "");
    return;
  }
  WCHAR display[kDisplayUnits] = {};
  WCHAR machine[kMachineUnits] = {};
  now(display, machine);
  // The last unit is set to NUL whatever the library wrote, so reading the buffers as strings ends
  // inside them.
  display[kDisplayUnits - 1] = u'\0';
  machine[kMachineUnits - 1] = u'\0';
  page()->SetDlgItemText(res::kScheduleEdit, win32::Utf16ToUtf8(display));
  // The machine form is stored together with the edit's text, as OnApply saves the two side by
  // side and does not derive one from the other.
  schedule_time_ = machine;
}

// A sheet opened again on "at a set time" shows the time it kept; else
// the current time.
void CFaxSendPage::PutOpeningTime() {
  const SHEETSETTINGS& settings = *context()->settings;
  const std::optional<std::string> kept = ScheduleDisplayText(settings.scheduleTime);
  // Both conditions are needed: a stored time without scheduled sending is not shown, and neither
  // is one that names no real date, such as "20230230 0900".
  if (settings.sendTime != kScheduledSendTime || !kept) {
    PutCurrentTime();
    return;
  }
  page()->SetDlgItemText(res::kScheduleEdit, *kept);
  // Taking over the stored machine text means that an apply with no new pick, and no switch to
  // immediate sending, writes the same time back.
  schedule_time_ = settings.scheduleTime;
}

// Dispatches control notices by control and then by code. Listed controls return TRUE even for
// codes without a handler here; other controls return FALSE.
BOOL CFaxSendPage::OnCommand(WPARAM wparam, LPARAM lparam) {
  // A control's notice carries its window handle in lparam; zero means a menu or accelerator,
  // which has no handler here.
  if (lparam == 0 || context() == nullptr) return FALSE;
  const UINT code = HIWORD(wparam);
  switch (LOWORD(wparam)) {
    case res::kDeptCodeEdit:
      if (code == EN_UPDATE) OnDeptCodeUpdate();
      break;
    case res::kSendTimeCombo:
      if (code == CBN_SELCHANGE) OnSendTimeChanged();
      break;
    case res::kScheduleButton:
      if (code == BN_CLICKED) OnPickSchedule();
      break;
    case res::kDirectDialButton:
      if (code == BN_CLICKED) OnDirectDial();
      break;
    case res::kRecipientList:
      // A changed selection does not alter the settings, so the buttons are settled and the page
      // is not marked.
      if (code == LBN_SELCHANGE) SettleListButtons();
      if (code == LBN_KILLFOCUS) page()->InvalidateRect(nullptr, TRUE);
      break;
    case res::kRemoveButton:
      if (code == BN_CLICKED) OnRemove();
      break;
    case res::kFaxFileCheck:
      if (code == BN_CLICKED) OnFaxFileClicked();
      break;
    case res::kResolutionCombo:
    case res::kPaperCombo:
    case res::kOrientationCombo:
    case res::kFileFormatCombo:
      // Nothing else on the page depends on these four choices, so marking is enough; OnApply
      // reads their values later.
      if (code == CBN_SELCHANGE) MarkChanged();
      break;
    case res::kAddressBookButton:
      if (code == BN_CLICKED) OnAddressBook();
      break;
    default:
      return FALSE;
  }
  return TRUE;
}

// Each update makes the page pending, but the sheet is told only if the edit's modify flag is set.
// Text put in by SetDlgItemText raises the same notice, and Windows clears the flag for it.
void CFaxSendPage::OnDeptCodeUpdate() {
  context()->applyPending[kSendSlot] = 1;
  auto* edit = dynamic_cast<CEdit*>(page()->GetDlgItem(res::kDeptCodeEdit));
  if (edit != nullptr && edit->GetModify()) MarkChanged();
}

// Table value 0 stands for sending without a schedule: the picker button goes off and the current
// time is put in. With another value the button goes on and the time stays as it is. A missing
// combo counts as value 0.
void CFaxSendPage::OnSendTimeChanged() {
  auto* combo = dynamic_cast<CComboBox*>(page()->GetDlgItem(res::kSendTimeCombo));
  const bool now =
      combo == nullptr ||
      ValueFromComboIndex(combo->GetCurSel(), TableOf(*context(), ValueTableKind::kSendTime)) == 0;
  if (CWnd* button = page()->GetDlgItem(res::kScheduleButton)) button->EnableWindow(!now);
  // This replaces the displayed time, a picked one included, and switching the combo back does not
  // restore it.
  if (now) PutCurrentTime();
  MarkChanged();
}

void CFaxSendPage::OnPickSchedule() {
  const win32::Library whenbox = LoadDriverLibrary(kWhenBoxLibrary);
  const auto pick = whenbox.Get<WhenBoxPickFn>("_whenboxFax@8");
  if (pick == nullptr) return;  // as a cancelled picker
  WCHAR display[kDisplayUnits] = {};
  WCHAR machine[kMachineUnits] = {};
  const int result = pick(display, machine);
  // Returns before the edit or schedule_time_ is touched, so a picker that was closed leaves the
  // earlier schedule whole.
  if (result == kPickerCancelled || result == kPickerClosed || result == kPickerUnavailable) return;
  display[kDisplayUnits - 1] = u'\0';
  machine[kMachineUnits - 1] = u'\0';
  page()->SetDlgItemText(res::kScheduleEdit, win32::Utf16ToUtf8(display));
  schedule_time_ = machine;
  // Marked only after both forms of the time are in place, and only for an accepted pick.
  MarkChanged();
}

// The direct-dial dialog appends its recipient and the line itself.
void CFaxSendPage::OnDirectDial() {
  FAXUICONTEXT* sheet = context();
  // The dialog works on the shared recipient list, so comparing the size before and after shows
  // whether one was added.
  const std::size_t before = sheet->recipients.size();
  OpenDirectDialDialog(sheet, page_window());
  // Set even if the dialog added nobody; the sheet itself is told only when the list grew.
  sheet->applyPending[kSendSlot] = 1;
  if (sheet->recipients.size() > before) MarkChanged();
  SettleListButtons();
}

void CFaxSendPage::OnRemove() {
  FAXUICONTEXT* sheet = context();
  auto* list = dynamic_cast<CListBox*>(page()->GetDlgItem(res::kRecipientList));
  if (list == nullptr) return;
  std::vector<int> selected = list->GetSelItems();
  std::sort(selected.begin(), selected.end(), std::greater<>());
  for (int line : selected) {
    list->DeleteString(static_cast<UINT>(line));
    // The list box and the vector are separate, and erasing past the vector's end is undefined, so
    // the index is tested before it is used.
    if (static_cast<std::size_t>(line) < sheet->recipients.size()) {
      sheet->recipients.erase(sheet->recipients.begin() + line);
    }
  }
  SettleListButtons();
  // The Remove button just clicked may now be disabled, which would leave the keyboard without a
  // target, so the focus moves to the list.
  list->SetFocus();
  MarkChanged();
}

// Brings the format combo and its label in line with the check box. OnInitDialog also calls it,
// for the stored state.
void CFaxSendPage::OnFaxFileClicked() {
  const BOOL checked = page()->IsDlgButtonChecked(res::kFaxFileCheck) == BST_CHECKED;
  for (int id : {res::kFileFormatCombo, res::kFileFormatLabel}) {
    if (CWnd* control = page()->GetDlgItem(id)) control->EnableWindow(checked);
  }
  MarkChanged();
}

void CFaxSendPage::OnAddressBook() {
  FAXUICONTEXT* sheet = context();
  // Taken before the merge, as it is both the first new index for AppendLines and the measure of
  // whether the list grew.
  const std::size_t before = sheet->recipients.size();
  std::optional<AddressBookResult> result = OpenAddressBook(sheet, page_window());
  // No result leaves the recipients, the lines and the pending flag as they were.
  if (!result) return;
  MergeAddressBookResult(std::move(*result), FreePlaces(sheet->recipients), &sheet->recipients);
  // Adds only the lines from the old size on, which is right only while the merge leaves earlier
  // recipients in their places.
  AppendLines(before, false);
  SettleListButtons();
  if (sheet->recipients.size() > before) MarkChanged();
}

// Checks the text now in the edit, not settings.deptCode, which is not updated until OnApply. It
// has to run before the apply if a bad code is to be kept out of the settings.
int CFaxSendPage::ValidateDeptCode() {
  FAXUICONTEXT* sheet = context();
  const std::u16string code = win32::Utf8ToUtf16(page()->GetDlgItemText(res::kDeptCodeEdit));
  if (IsAcceptableDeptCode(code)) {
    sheet->deptCodeState = -1;
    return 1;
  }
  sheet->deptCodeState = 0;
  const std::string text = win32::Utf16ToUtf8(LoadContextString(sheet, res::kBadDeptCode));
  const std::string caption = win32::Utf16ToUtf8(LoadContextString(sheet, res::kInputErrorCaption));
  MessageBox(page_window(), text, caption.c_str(), MB_OK | MB_ICONWARNING);
  return 0;
}

// Gathers the page into the context and writes the recipient list to its file, then commits. The
// commit comes last because it may copy the settings into the private DEVMODE at once; a value
// stored after it would miss that copy.
void CFaxSendPage::OnApply() {
  FAXUICONTEXT* sheet = context();
  if (sheet == nullptr) return;
  // The applied list is a copy, so later edits to the recipients leave it alone until the next
  // apply.
  sheet->applyList = sheet->recipients;
  SHEETSETTINGS& settings = *sheet->settings;
  settings.totalRecipients = static_cast<DWORD>(sheet->applyList.size());
  if (sheet->fromPrinterFolder != 0) {
    WriteSenderInfo(sheet->applyList);
  } else {
    WriteSenderInfoAppl(sheet->applyList);
  }
  // A missing combo is passed on as index -1, the same as a combo without a selection.
  const auto value_of = [&](int control, ValueTableKind kind) {
    auto* combo = dynamic_cast<CComboBox*>(page()->GetDlgItem(control));
    return ValueFromComboIndex(combo != nullptr ? combo->GetCurSel() : -1, TableOf(*sheet, kind));
  };
  settings.resolution =
      static_cast<WORD>(value_of(res::kResolutionCombo, ValueTableKind::kResolution));
  settings.deptCode =
      Cut(win32::Utf8ToUtf16(page()->GetDlgItemText(res::kDeptCodeEdit)), kDeptCodeLength);
  const short paper = static_cast<short>(value_of(res::kPaperCombo, ValueTableKind::kPaper));
  sheet->standard->dmPaperSize = paper;
  // Both dimensions start from the present DEVMODE values, so one that GetPaperDimensions leaves
  // alone is written back unchanged.
  short width = sheet->devmodeBuffer->dmPaperWidth;
  short length = sheet->devmodeBuffer->dmPaperLength;
  GetPaperDimensions(paper, &width, &length);
  sheet->devmodeBuffer->dmPaperWidth = width;
  sheet->devmodeBuffer->dmPaperLength = length;
  sheet->standard->dmOrientation =
      static_cast<short>(value_of(res::kOrientationCombo, ValueTableKind::kOrientation));
  settings.faxFile = page()->IsDlgButtonChecked(res::kFaxFileCheck) == BST_CHECKED ? 1 : 0;
  settings.sendTime = static_cast<WORD>(value_of(res::kSendTimeCombo, ValueTableKind::kSendTime));
  settings.fileFormat =
      static_cast<WORD>(value_of(res::kFileFormatCombo, ValueTableKind::kFileFormat));
  settings.scheduleDisplay =
      Cut(win32::Utf8ToUtf16(page()->GetDlgItemText(res::kScheduleEdit)), kScheduleTextLimit);
  // The text has at most 13 characters: whenbox's buffer holds 14 units with the terminator, and a
  // stored time was accepted only at exactly 13.
  settings.scheduleTime = Cut(schedule_time_, kScheduleTextLimit);
  CommitPageSettings(sheet, kSendSlot);
}

}  // namespace mfd::faxui
