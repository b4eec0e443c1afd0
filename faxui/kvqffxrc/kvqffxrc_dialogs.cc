// Dialog templates of the fax sheets' pages (107 to 110) and of the
// direct-dial dialog (17075). The code puts every text in by string id;
// the templates carry the same ids so that a page shown before its code
// runs is already labelled.

#include <iterator>

#include "faxui/kvqffxrc/resource_ids.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/template_kit.h"

namespace {

using namespace mfd::faxui::res;
using namespace mfd::ui::template_kit;

// The pages share one size, which the sheet's tab control holds below its
// tabs with OK, Cancel and Apply clear beneath it.
constexpr short kPageWidth = 245;
// In dialog units, like the template coordinates below. A control's y plus cy has to stay within
// this height or its lower part is cut off. The tightest fit is the Send page's file format list,
// where y 130 plus cy 20 gives exactly 150, so lowering this value or moving that row down leaves
// no room for its open list. Across, the rows run from x 7 to x 238, which keeps a margin of 7
// units on both sides of the 245.
constexpr short kPageHeight = 150;
// Shared by the cover note and the sender information field. Neither WS_HSCROLL nor ES_AUTOHSCROLL
// is added here, so long lines wrap at the field's width instead of running out sideways, and
// ES_AUTOVSCROLL lets the text grow past the visible lines, with the vertical scroll bar to reach
// it.
constexpr DWORD kMultiLineEdit =
    kVisible | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;

// The recipients at the top, then two columns of settings in rows 16 units apart.
const ControlResource kSendControls[] = {
    {.id = kRecipientsLabel, .class_name = "Static", .string_id = 1050, .x = 7, .y = 4, .cx = 168, .cy = 8, .style = kLabel},
    {.id = kRecipientList, .class_name = "ListBox", .x = 7, .y = 14, .cx = 168, .cy = 46,
     .style = kVisible | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL},
    {.id = kAddressBookButton, .class_name = "Button", .string_id = 1049, .x = 181, .y = 14, .cx = 57, .cy = 14, .style = kPushButton},
    {.id = kDirectDialButton, .class_name = "Button", .string_id = 1047, .x = 181, .y = 30, .cx = 57, .cy = 14, .style = kPushButton},
    {.id = kRemoveButton, .class_name = "Button", .string_id = 1048, .x = 181, .y = 46, .cx = 57, .cy = 14, .style = kPushButton | WS_DISABLED},
    {.id = kResolutionLabel, .class_name = "Static", .string_id = 1051, .x = 7, .y = 68, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kResolutionCombo, .class_name = "ComboBox", .x = 60, .y = 66, .cx = 178, .cy = 60, .style = kDropList},
    {.id = kPaperLabel, .class_name = "Static", .string_id = 1053, .x = 7, .y = 84, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kPaperCombo, .class_name = "ComboBox", .x = 60, .y = 82, .cx = 70, .cy = 66, .style = kDropList},
    {.id = kOrientationLabel, .class_name = "Static", .string_id = 1054, .x = 134, .y = 84, .cx = 44, .cy = 8, .style = kLabel},
    {.id = kOrientationCombo, .class_name = "ComboBox", .x = 180, .y = 82, .cx = 58, .cy = 40, .style = kDropList},
    {.id = kSendTimeLabel, .class_name = "Static", .string_id = 1055, .x = 7, .y = 100, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kSendTimeCombo, .class_name = "ComboBox", .x = 60, .y = 98, .cx = 70, .cy = 40, .style = kDropList},
    {.id = kDeptCodeLabel, .class_name = "Static", .string_id = 1052, .x = 134, .y = 100, .cx = 64, .cy = 8, .style = kLabel},
    {.id = kDeptCodeEdit, .class_name = "Edit", .x = 200, .y = 98, .cx = 38, .cy = 12, .style = kEdit},
    {.id = kScheduleLabel, .class_name = "Static", .string_id = 1057, .x = 7, .y = 116, .cx = 52, .cy = 8, .style = kLabel},
    {.id = kScheduleEdit, .class_name = "Edit", .x = 60, .y = 114, .cx = 116, .cy = 12, .style = kReadOnlyEdit},
    {.id = kScheduleButton, .class_name = "Button", .string_id = 1046, .x = 181, .y = 113, .cx = 57, .cy = 14, .style = kPushButton},
    {.id = kFaxFileCheck, .class_name = "Button", .string_id = 1056, .x = 7, .y = 132, .cx = 100, .cy = 10, .style = kCheckBox},
    {.id = kFileFormatLabel, .class_name = "Static", .string_id = 1058, .x = 110, .y = 132, .cx = 32, .cy = 8, .style = kLabel},
    {.id = kFileFormatCombo, .class_name = "ComboBox", .x = 144, .y = 130, .cx = 94, .cy = 20, .style = kDropList},
};

// Entry order matters: a Windows dialog tabs through controls in template order, and a label's Alt
// key moves to the next control that can take the focus, so each label stands directly before its
// field. A drop list's cy includes its open list, which is why the cover type list (y 4, cy 60)
// reaches over the rows at 20, 36 and 52. The check boxes run without a gap from kFirstCoverOption
// to kLastCoverOption, and their texts run in step: id 17064 is 4 past the first, so its string is
// 1111 + 4 = 1115. Keep both runs whole when adding an option.
const ControlResource kCoverControls[] = {
    {.id = kCoverTypeLabel, .class_name = "Static", .string_id = 1118, .x = 7, .y = 6, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kCoverTypeCombo, .class_name = "ComboBox", .x = 60, .y = 4, .cx = 178, .cy = 60, .style = kDropList},
    {.id = kCoverFontLabel, .class_name = "Static", .string_id = 1121, .x = 7, .y = 22, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kCoverFontCombo, .class_name = "ComboBox", .x = 60, .y = 20, .cx = 178, .cy = 100, .style = kDropList},
    {.id = kCoverTextLabel, .class_name = "Static", .string_id = 1119, .x = 7, .y = 38, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kCoverTextEdit, .class_name = "Edit", .x = 60, .y = 36, .cx = 178, .cy = 12, .style = kEdit},
    {.id = kCoverNoteLabel, .class_name = "Static", .string_id = 1120, .x = 7, .y = 54, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kCoverNoteEdit, .class_name = "Edit", .x = 60, .y = 52, .cx = 178, .cy = 36, .style = kMultiLineEdit},
    {.id = 17060, .class_name = "Button", .string_id = 1111, .x = 7, .y = 94, .cx = 110, .cy = 10, .style = kCheckBox},
    {.id = 17061, .class_name = "Button", .string_id = 1112, .x = 7, .y = 106, .cx = 110, .cy = 10, .style = kCheckBox},
    {.id = 17062, .class_name = "Button", .string_id = 1113, .x = 19, .y = 118, .cx = 55, .cy = 10, .style = kCheckBox},
    {.id = 17063, .class_name = "Button", .string_id = 1114, .x = 19, .y = 130, .cx = 55, .cy = 10, .style = kCheckBox},
    {.id = 17064, .class_name = "Button", .string_id = 1115, .x = 78, .y = 118, .cx = 60, .cy = 10, .style = kCheckBox},
    {.id = 17065, .class_name = "Button", .string_id = 1116, .x = 78, .y = 130, .cx = 100, .cy = 10, .style = kCheckBox},
    {.id = 17066, .class_name = "Button", .string_id = 1117, .x = 144, .y = 94, .cx = 94, .cy = 10, .style = kCheckBox},
    {.id = kShortTextEdit, .class_name = "Edit", .x = 156, .y = 106, .cx = 82, .cy = 12, .style = kEdit},
};

// The label takes the top line and the field the rest of the page: y 14 plus cy 130 ends at 144, 6
// units above the page's lower edge. String 1201 marks no Alt key, so the field is reached by Tab
// or the mouse.
const ControlResource kSenderInfoControls[] = {
    {.id = kSenderInfoLabel, .class_name = "Static", .string_id = 1201, .x = 7, .y = 4, .cx = 231, .cy = 8, .style = kLabel},
    {.id = kSenderInfoEdit, .class_name = "Edit", .x = 7, .y = 14, .cx = 231, .cy = 130, .style = kMultiLineEdit},
};

// The group box holds the banner (40 pixels from its top), the frame the
// corner picture (10 pixels in).
const ControlResource kAboutControls[] = {
    {.id = kAboutGroup, .class_name = "Button", .x = 7, .y = 4, .cx = 231, .cy = 52, .style = kGroupBox},
    {.id = kAboutFrame, .class_name = "Static", .x = 7, .y = 62, .cx = 30, .cy = 30, .style = kVisible | SS_ETCHEDFRAME},
    {.id = 17100, .class_name = "Static", .string_id = 1607, .x = 44, .y = 62, .cx = 194, .cy = 8, .style = kLabel},
    {.id = 17101, .class_name = "Static", .string_id = 1605, .x = 44, .y = 73, .cx = 194, .cy = 8, .style = kLabel},
    {.id = 17102, .class_name = "Static", .string_id = 1606, .x = 44, .y = 84, .cx = 194, .cy = 16, .style = kLabel},
    {.id = 17103, .class_name = "Static", .string_id = 1608, .x = 44, .y = 102, .cx = 36, .cy = 8, .style = kLabel},
    {.id = 17104, .class_name = "Static", .string_id = 1517, .x = 82, .y = 102, .cx = 156, .cy = 8, .style = kLabel},
    {.id = 17105, .class_name = "Static", .string_id = 1609, .x = 44, .y = 113, .cx = 194, .cy = 8, .style = kLabel},
    {.id = 17106, .class_name = "Static", .string_id = 1610, .x = 44, .y = 124, .cx = 194, .cy = 8, .style = kLabel},
    {.id = 17107, .class_name = "Static", .string_id = 1616, .x = 44, .y = 135, .cx = 194, .cy = 8, .style = kLabel},
};

// The starting state is that of a fax number entry: the e-mail field is disabled while the number,
// sub-address and sender ID fields are open, so code that selects the e-mail radio button also has
// to switch the fields. The radio ids run against the order here, kEmailRadio (17076) being lower
// than kFaxRadio (17077), which matters to a call that takes a first and last id. One label, two
// lines high, serves both the sub-address and the sender ID field. IDOK and IDCANCEL are the
// standard ids that Enter and Esc send in a dialog.
const ControlResource kDirectDialControls[] = {
    {.id = kFaxRadio, .class_name = "Button", .string_id = 1402, .x = 7, .y = 7, .cx = 120, .cy = 10, .style = kRadioFirst},
    {.id = kFaxNumberLabel, .class_name = "Static", .string_id = 1403, .x = 19, .y = 22, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kFaxNumberEdit, .class_name = "Edit", .x = 95, .y = 20, .cx = 118, .cy = 12, .style = kEdit},
    {.id = kSubAddressLabel, .class_name = "Static", .string_id = 1406, .x = 19, .y = 40, .cx = 74, .cy = 16, .style = kLabel},
    {.id = kSubAddressEdit, .class_name = "Edit", .x = 95, .y = 38, .cx = 57, .cy = 12, .style = kEdit},
    {.id = kSenderIdEdit, .class_name = "Edit", .x = 156, .y = 38, .cx = 57, .cy = 12, .style = kEdit},
    {.id = kEmailRadio, .class_name = "Button", .string_id = 1401, .x = 7, .y = 62, .cx = 120, .cy = 10, .style = kRadioNext},
    {.id = kEmailEdit, .class_name = "Edit", .x = 19, .y = 76, .cx = 194, .cy = 12, .style = kEdit | WS_DISABLED},
    {.id = IDOK, .class_name = "Button", .string_id = 1613, .x = 109, .y = 100, .cx = 50, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .string_id = 1408, .x = 163, .y = 100, .cx = 50, .cy = 14, .style = kPushButton},
};

// Ties each template id to its title, size, style and controls. The four pages take the shared
// size and kPageStyle, while the direct-dial dialog has its own: its buttons end at x 213 and y
// 114, so 220 by 121 leaves 7 units on the right and below. The titles are literals that repeat
// strings 1000, 1100, 1200, 1300 and 1400, so a changed title has to be changed in both places.
const DialogResource kDialogs[] = {
    Template(kSendPage, "Send", kPageWidth, kPageHeight, kPageStyle, kSendControls),
    Template(kCoverPage, "Cover Sheet", kPageWidth, kPageHeight, kPageStyle, kCoverControls),
    Template(kSenderInfoPage, "Sender Information", kPageWidth, kPageHeight, kPageStyle,
             kSenderInfoControls),
    Template(kAboutPage, "About", kPageWidth, kPageHeight, kPageStyle, kAboutControls),
    Template(kDirectDialDialog, "Direct Dial", 220, 121, kDialogStyle, kDirectDialControls),
};

}  // namespace

// The tables above have internal linkage, so this line is what makes them reachable from outside.
// A new control array has no effect until an entry of kDialogs names it.
MFD_EXPORT_RESOURCES(Dialog, kDialogs)
