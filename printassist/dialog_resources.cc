// The library's dialog templates: 4001, 4003 and 4047 (codes), 4000
// (schedule), 4004 (device login), 4038, 4045 and 4040 (tabs).

#include <array>

#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/template_kit.h"
#include "printassist/code_dialogs.h"
#include "printassist/login_dialog.h"
#include "printassist/schedule_dialog.h"
#include "printassist/tab_dialogs_ids.h"

namespace mfd::printassist {
namespace {

using namespace ui::template_kit;

// ES_PASSWORD masks the digits. ES_NUMBER filters typed keys only, so pasted text can still bring
// in other characters.
constexpr DWORD kCodeEdit = kEdit | ES_NUMBER | ES_PASSWORD;

// The controls carry no text here because the dialog's texts come from the string table. OK starts
// disabled, since a code that is still empty does not have the five characters that enable it.
const ControlResource kDeptCode[] = {
    {.id = kIdDeptCodeMessage, .class_name = "Static", .x = 7, .y = 7, .cx = 226, .cy = 40, .style = kLabel},
    {.id = kIdDeptCodeLabel, .class_name = "Static", .x = 7, .y = 56, .cx = 90, .cy = 8, .style = kLabel},
    {.id = kIdDeptCode, .class_name = "Edit", .x = 100, .y = 54, .cx = 60, .cy = 13, .style = kCodeEdit},
    {.id = IDOK, .class_name = "Button", .x = 60, .y = 78, .cx = 60, .cy = 14, .style = kDefaultPushButton | WS_DISABLED},
    {.id = IDCANCEL, .class_name = "Button", .x = 126, .y = 78, .cx = 60, .cy = 14, .style = kPushButton},
};

// OK starts enabled, unlike in the department code dialog, because an empty password is an
// accepted entry here.
const ControlResource kBoxPassword[] = {
    {.id = kIdBoxPasswordMessage, .class_name = "Static", .x = 7, .y = 7, .cx = 186, .cy = 16, .style = kLabel},
    {.id = kIdBoxPasswordLabel, .class_name = "Static", .x = 7, .y = 32, .cx = 40, .cy = 8, .style = kLabel},
    {.id = kIdBoxPassword, .class_name = "Edit", .x = 50, .y = 30, .cx = 60, .cy = 13, .style = kCodeEdit},
    {.id = IDOK, .class_name = "Button", .x = 40, .y = 55, .cx = 55, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .x = 102, .y = 55, .cx = 55, .cy = 14, .style = kPushButton},
};

// The edit has neither ES_NUMBER nor ES_PASSWORD: the digits stay readable, and the dialog itself
// cuts the text at the first non-digit. The message quotes the captions 'Continue' and 'Abort', so
// a change to either button has to be made in both places. The "&DIN" label must stay directly
// before the edit, because its access key moves the focus to the next control in the array.
const ControlResource kInvalidDin[] = {
    {.id = -1, .class_name = "Static",
     .text = "You have not entered a valid 5 digit Document Identification Number (DIN). Please do "
             "so now. \nPress 'Continue' to print or 'Abort' to cancel your private job.",
     .x = 7, .y = 7, .cx = 216, .cy = 40, .style = kLabel},
    {.id = -1, .class_name = "Static", .text = "&DIN", .x = 7, .y = 56, .cx = 30, .cy = 8, .style = kLabel},
    {.id = kIdDin, .class_name = "Edit", .x = 40, .y = 54, .cx = 60, .cy = 13,
     .style = kEdit},
    {.id = IDOK, .class_name = "Button", .text = "&Continue", .x = 50, .y = 78, .cx = 60, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "&Abort", .x = 116, .y = 78, .cx = 60, .cy = 14, .style = kPushButton},
};

// The OK button the user sees has its own id, kIdLoginButton, and is not the default button. Enter
// pressed in one of the edits therefore goes to the IDOK button, which is not shown because its
// style leaves out WS_VISIBLE. The last edit is hidden in the same way; it shares space with the
// "Password" label (y 38 against a label from 32 to 40), so it could not simply be made visible
// where it stands.
const ControlResource kDeviceLogin[] = {
    {.id = -1, .class_name = "Static", .text = "Username", .x = 10, .y = 12, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdLoginUser, .class_name = "Edit", .x = 64, .y = 10, .cx = 120, .cy = 13, .style = kEdit},
    {.id = -1, .class_name = "Static", .text = "Password", .x = 10, .y = 32, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdLoginPassword, .class_name = "Edit", .x = 64, .y = 30, .cx = 120, .cy = 13, .style = kEdit | ES_PASSWORD},
    {.id = kIdLoginButton, .class_name = "Button", .text = "OK", .x = 64, .y = 54, .cx = 55, .cy = 14, .style = kPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 129, .y = 54, .cx = 55, .cy = 14, .style = kPushButton},
    // Enter lands here and does nothing.
    {.id = IDOK, .class_name = "Button", .text = "DummyOK", .x = 10, .y = 54, .cx = 40, .cy = 14, .style = WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.id = kIdLoginHidden, .class_name = "Edit", .x = 10, .y = 38, .cx = 40, .cy = 13, .style = WS_CHILD | WS_BORDER},
};

// Date and time are two pickers of the same class, told apart by style: the first shows a short
// date, the second a time with up-down arrows instead of a drop-down calendar. Each label stands
// right before its picker so that its access key leads there.
const ControlResource kSchedule[] = {
    {.id = -1, .class_name = "Static", .text = "&Date", .x = 10, .y = 12, .cx = 30, .cy = 8, .style = kLabel},
    {.id = kIdScheduleDate, .class_name = "SysDateTimePick32", .x = 44, .y = 10, .cx = 100, .cy = 14, .style = kVisible | WS_TABSTOP | DTS_SHORTDATEFORMAT},
    {.id = -1, .class_name = "Static", .text = "&Time", .x = 10, .y = 32, .cx = 30, .cy = 8, .style = kLabel},
    {.id = kIdScheduleTime, .class_name = "SysDateTimePick32", .x = 44, .y = 30, .cx = 100, .cy = 14, .style = kVisible | WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 34, .y = 56, .cx = 50, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 94, .y = 56, .cx = 50, .cy = 14, .style = kPushButton},
};

constexpr short kRowTop = 60;
// Edits are 13 units high, so a step of 16 leaves a gap of 3 between rows. The scroll bar's height
// is worked out from this step too.
constexpr short kRowStep = 16;

// Builds one control of tab row j, where kind picks the column from left to right. Ids are a base
// plus j, so the bases must lie at least kVisibleTabRows apart or two controls would share an id.
// Row(1, 2), for example, is the edit kIdPageEdit + 2 at x 82, y 60 + 2 * 16 = 92.
constexpr ControlResource Row(int kind, int j) {
  const short y = static_cast<short>(kRowTop + j * kRowStep);
  switch (kind) {
    case 0:
      // The height of a drop-down combo box includes its opened list, so 60 does not conflict with
      // the 16-unit row step.
      return {.id = kIdModeCombo + j, .class_name = "ComboBox", .x = 7, .y = y, .cx = 70, .cy = 60, .style = kDropList};
    case 1:
      return {.id = kIdPageEdit + j, .class_name = "Edit", .x = 82, .y = y, .cx = 30, .cy = 13, .style = kEdit | ES_NUMBER};
    case 2:
      // Two units down puts the 8-unit text near the middle of the 13-unit edit beside it: in row
      // 0 the edit spans 60 to 73 and the label 62 to 70.
      return {.id = kIdTabLabel + j, .class_name = "Static", .text = "Tab", .x = 118, .y = static_cast<short>(y + 2), .cx = 40, .cy = 8, .style = kLabel};
    case 3:
      return {.id = kIdBankBitmap + j, .class_name = "Static", .x = 162, .y = y, .cx = 12, .cy = 12, .style = kVisible | SS_ETCHEDFRAME};
    default:
      return {.id = kIdBankLabel + j, .class_name = "Static", .text = "Bank", .x = 178, .y = static_cast<short>(y + 2), .cx = 40, .cy = 8, .style = kLabel};
  }
}

// The array holds five controls for each row plus 16 single ones, one for each controls[n++] line
// outside the loop. Adding such a line means raising the 16 in both places: too small a size stops
// the compile-time evaluation, and too large a size leaves a blank entry that the template would
// still count.
constexpr std::array<ControlResource, 5 * kVisibleTabRows + 16> TabPrintingControls() {
  std::array<ControlResource, 5 * kVisibleTabRows + 16> controls{};
  std::size_t n = 0;
  controls[n++] = {.id = -1, .class_name = "Static",
                   .text = "Enter the page number and the document location for each tab. "
                           "\"Insert Before\" inserts a blank tab sheet before the page. "
                           "Enter page numbers in increasing order.",
                   .x = 7, .y = 7, .cx = 286, .cy = 24, .style = kLabel};
  controls[n++] = {.id = -1, .class_name = "Static", .text = "Tab Manufacturer", .x = 7, .y = 38, .cx = 80, .cy = 8, .style = kLabel};
  // CBS_AUTOHSCROLL lets text typed into the box run past its visible width.
  controls[n++] = {.id = kIdStockCombo, .class_name = "ComboBox", .x = 90, .y = 36, .cx = 200, .cy = 80, .style = kDropCombo | CBS_AUTOHSCROLL};
  for (int j = 0; j < kVisibleTabRows; ++j) {
    // Array order is tab order, so filling row by row makes the Tab key move from a row's combo
    // box to its page edit and then on to the next row.
    for (int kind = 0; kind < 5; ++kind) controls[n++] = Row(kind, j);
  }
  // The - 3 drops the gap below the last row, so the bar ends level with the last edit. With three
  // rows it would be 45 high and reach from 60 to 105, where an edit at 92 with height 13 also
  // ends.
  controls[n++] = {.id = kIdRowScroll, .class_name = "ScrollBar", .x = 224, .y = kRowTop, .cx = 10, .cy = kRowStep * kVisibleTabRows - 3, .style = kVisible | SBS_VERT};
  // From here down the positions are fixed and do not follow kVisibleTabRows. Eight rows end at 60
  // + 8 * 16 - 3 = 185, above these controls; a ninth would end at 201 and run into them, so more
  // rows mean moving this block and enlarging the dialog.
  controls[n++] = {.id = -1, .class_name = "Static", .text = "Paper Cassette:", .x = 7, .y = 196, .cx = 80, .cy = 8, .style = kLabel};
  controls[n++] = {.id = kIdPaperCombo, .class_name = "ComboBox", .x = 90, .y = 194, .cx = 120, .cy = 60, .style = kDropList};
  controls[n++] = {.id = -1, .class_name = "Static", .text = "Tabs per Bank:", .x = 7, .y = 214, .cx = 80, .cy = 8, .style = kLabel};
  controls[n++] = {.id = kIdTabsPerBank, .class_name = "Edit", .x = 90, .y = 212, .cx = 30, .cy = 13, .style = kEdit | ES_NUMBER};
  controls[n++] = {.id = -1, .class_name = "Static", .text = "Tab Image Shift:", .x = 7, .y = 232, .cx = 80, .cy = 8, .style = kLabel};
  // Without ES_NUMBER, because a shift may have a fraction and that style would refuse the decimal
  // separator; the whole-number edit above keeps it.
  controls[n++] = {.id = kIdTabShift, .class_name = "Edit", .x = 90, .y = 230, .cx = 50, .cy = 13, .style = kEdit};
  controls[n++] = {.id = kIdTabShiftUnit, .class_name = "ComboBox", .x = 145, .y = 230, .cx = 50, .cy = 40, .style = kDropList};
  controls[n++] = {.id = kIdTabShiftRange, .class_name = "Static", .x = 200, .y = 232, .cx = 93, .cy = 8, .style = kLabel};
  controls[n++] = {.id = IDOK, .class_name = "Button", .text = "OK", .x = 178, .y = 252, .cx = 55, .cy = 14, .style = kDefaultPushButton};
  controls[n++] = {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 238, .y = 252, .cx = 55, .cy = 14, .style = kPushButton};
  // The two headings sit above the rows at y 50 although they come last: array order sets the tab
  // order, not the place on screen, and static text takes no focus. Their x values match the page
  // edits and the mode combo boxes.
  controls[n++] = {.id = -1, .class_name = "Static", .text = "Page", .x = 82, .y = 50, .cx = 30, .cy = 8, .style = kLabel};
  controls[n++] = {.id = -1, .class_name = "Static", .text = "Location", .x = 7, .y = 50, .cx = 60, .cy = 8, .style = kLabel};
  return controls;
}

// Kept at namespace scope because kDialogs stores a pointer into this array, which has to outlive
// every use of the template.
constexpr auto kTabPrinting = TabPrintingControls();

// The stock and paper combo boxes reuse the ids of the Tab Printing dialog, which works because
// ids need to be unique only within one dialog; the shift controls have ids of their own. The
// stock box is a drop-down list here, so a stock can be picked but not typed.
const ControlResource kPrimaryTab[] = {
    {.id = -1, .class_name = "Static", .text = "Select a tab manufacturer and paper source for your tab print job.", .x = 7, .y = 7, .cx = 246, .cy = 16, .style = kLabel},
    {.id = -1, .class_name = "Static", .text = "Tab Manufacturer:", .x = 7, .y = 30, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdStockCombo, .class_name = "ComboBox", .x = 90, .y = 28, .cx = 163, .cy = 80, .style = kDropList},
    {.id = -1, .class_name = "Static", .text = "Paper Cassette:", .x = 7, .y = 48, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdPaperCombo, .class_name = "ComboBox", .x = 90, .y = 46, .cx = 120, .cy = 60, .style = kDropList},
    {.id = -1, .class_name = "Static", .text = "Tab paper sheets can be used from Lower Drawer or Bypass Feeder only", .x = 7, .y = 64, .cx = 246, .cy = 16, .style = kLabel},
    {.id = -1, .class_name = "Static", .text = "Tab Image Shift", .x = 7, .y = 88, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdPrimaryShift, .class_name = "Edit", .x = 90, .y = 86, .cx = 50, .cy = 13, .style = kEdit},
    {.id = kIdPrimaryShiftUnit, .class_name = "ComboBox", .x = 145, .y = 86, .cx = 50, .cy = 40, .style = kDropList},
    {.id = kIdPrimaryShiftRange, .class_name = "Static", .text = "( 0.0 to 30 mm )", .x = 200, .y = 88, .cx = 60, .cy = 8, .style = kLabel},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 138, .y = 108, .cx = 55, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 198, .y = 108, .cx = 55, .cy = 14, .style = kPushButton},
};

// The list shows icons and allows one selection. LVS_SHOWSELALWAYS keeps the chosen paper marked
// after the focus moves on to the check box or a button. The prompt, the size texts and the check
// box have no text in the template.
const ControlResource kInserterPaper[] = {
    {.id = kIdInserterPrompt, .class_name = "Static", .x = 7, .y = 7, .cx = 226, .cy = 16, .style = kLabel},
    {.id = kIdPaperList, .class_name = "SysListView32", .x = 7, .y = 26, .cx = 226, .cy = 90, .style = kVisible | WS_BORDER | WS_TABSTOP | LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {.id = kIdSizeCaption, .class_name = "Static", .x = 7, .y = 122, .cx = 30, .cy = 8, .style = kLabel},
    {.id = kIdSizeLabel, .class_name = "Static", .x = 40, .y = 122, .cx = 193, .cy = 8, .style = kLabel},
    {.id = kIdInsertInverted, .class_name = "Button", .x = 7, .y = 136, .cx = 226, .cy = 10, .style = kCheckBox},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 118, .y = 154, .cx = 55, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 178, .y = 154, .cx = 55, .cy = 14, .style = kPushButton},
};

// Each entry points at its control array without copying it and takes the count from the array, so
// adding a control above needs no change here unless the dialog must grow. In Tab Printing, for
// example, the buttons end at 252 + 14 = 266 within a height of 272. Sizes and positions are
// dialog units, which scale with the font, so a new font name or size rescales the whole dialog.
const DialogResource kDialogs[] = {
    {.id = kScheduleDialog, .caption = "Scheduled Time", .cx = 154, .cy = 78, .style = kDialogStyle,
     .font_name = "MS Shell Dlg", .font_size = 8, .controls = kSchedule,
     .control_count = std::size(kSchedule)},
    {.id = kDeviceLoginDialog, .caption = "VantglideComposer Login", .cx = 194, .cy = 76, .style = kDialogStyle,
     .font_name = "MS Shell Dlg", .font_size = 8, .controls = kDeviceLogin,
     .control_count = std::size(kDeviceLogin)},

    {.id = kTabPrintingDialog, .caption = "Tab Printing", .cx = 300, .cy = 272, .style = kDialogStyle,
     .font_name = "MS Shell Dlg", .font_size = 8, .controls = kTabPrinting.data(),
     .control_count = kTabPrinting.size()},
    {.id = kPrimaryTabDialog, .caption = "Primary Tab Dialogue", .cx = 260, .cy = 128, .style = kDialogStyle,
     .font_name = "MS Shell Dlg", .font_size = 8, .controls = kPrimaryTab,
     .control_count = std::size(kPrimaryTab)},
    {.id = kInserterPaperDialog, .caption = "Inserter Unit Paper Size", .cx = 240, .cy = 174, .style = kDialogStyle,
     .font_name = "MS Shell Dlg", .font_size = 8, .controls = kInserterPaper,
     .control_count = std::size(kInserterPaper)},

    {.id = kInvalidDinDialog, .caption = "Invalid DIN", .cx = 230, .cy = 100, .style = kDialogStyle,
     .font_name = "MS Shell Dlg", .font_size = 8, .controls = kInvalidDin,
     .control_count = std::size(kInvalidDin)},
    {.id = kDeptCodeDialog, .cx = 240, .cy = 100, .style = kDialogStyle, .font_name = "MS Shell Dlg",
     .font_size = 8, .controls = kDeptCode, .control_count = std::size(kDeptCode)},
    {.id = kBoxPasswordDialog, .cx = 200, .cy = 78, .style = kDialogStyle, .font_name = "MS Shell Dlg",
     .font_size = 8, .controls = kBoxPassword, .control_count = std::size(kBoxPassword)},
};

}  // namespace

// The full qualification selects the template kit's two-argument search rather than the function
// of the same name defined here.
const DialogResource* FindTemplate(UINT id) { return ui::template_kit::FindTemplate(kDialogs, id); }

// The span refers to the static table itself, so it stays valid for as long as the library is
// loaded.
std::span<const DialogResource> DialogTable() { return kDialogs; }

}  // namespace mfd::printassist
