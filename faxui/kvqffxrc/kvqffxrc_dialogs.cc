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

constexpr short kPageWidth = 252;
constexpr short kPageHeight = 218;
constexpr DWORD kMultiLineEdit =
    kVisible | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;

const ControlResource kSendControls[] = {
    {.id = kRecipientsLabel, .class_name = "Static", .string_id = 1050, .x = 7, .y = 7, .cx = 170, .cy = 8, .style = kLabel},
    {.id = kRecipientList, .class_name = "ListBox", .x = 7, .y = 18, .cx = 175, .cy = 70,
     .style = kVisible | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL},
    {.id = kAddressBookButton, .class_name = "Button", .string_id = 1049, .x = 188, .y = 18, .cx = 57, .cy = 14, .style = kPushButton},
    {.id = kDirectDialButton, .class_name = "Button", .string_id = 1047, .x = 188, .y = 36, .cx = 57, .cy = 14, .style = kPushButton},
    {.id = kRemoveButton, .class_name = "Button", .string_id = 1048, .x = 188, .y = 54, .cx = 57, .cy = 14, .style = kPushButton | WS_DISABLED},
    {.id = kResolutionLabel, .class_name = "Static", .string_id = 1051, .x = 7, .y = 94, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kResolutionCombo, .class_name = "ComboBox", .x = 80, .y = 92, .cx = 165, .cy = 80, .style = kDropList},
    {.id = kPaperLabel, .class_name = "Static", .string_id = 1053, .x = 7, .y = 110, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kPaperCombo, .class_name = "ComboBox", .x = 80, .y = 108, .cx = 165, .cy = 100, .style = kDropList},
    {.id = kOrientationLabel, .class_name = "Static", .string_id = 1054, .x = 7, .y = 126, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kOrientationCombo, .class_name = "ComboBox", .x = 80, .y = 124, .cx = 165, .cy = 60, .style = kDropList},
    {.id = kSendTimeLabel, .class_name = "Static", .string_id = 1055, .x = 7, .y = 142, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kSendTimeCombo, .class_name = "ComboBox", .x = 80, .y = 140, .cx = 165, .cy = 60, .style = kDropList},
    {.id = kScheduleLabel, .class_name = "Static", .string_id = 1057, .x = 7, .y = 158, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kScheduleEdit, .class_name = "Edit", .x = 80, .y = 156, .cx = 108, .cy = 12, .style = kReadOnlyEdit},
    {.id = kScheduleButton, .class_name = "Button", .string_id = 1046, .x = 192, .y = 155, .cx = 53, .cy = 14, .style = kPushButton},
    {.id = kDeptCodeLabel, .class_name = "Static", .string_id = 1052, .x = 7, .y = 174, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kDeptCodeEdit, .class_name = "Edit", .x = 80, .y = 172, .cx = 40, .cy = 12, .style = kEdit},
    {.id = kFaxFileCheck, .class_name = "Button", .string_id = 1056, .x = 7, .y = 190, .cx = 100, .cy = 10, .style = kCheckBox},
    {.id = kFileFormatLabel, .class_name = "Static", .string_id = 1058, .x = 112, .y = 191, .cx = 40, .cy = 8, .style = kLabel},
    {.id = kFileFormatCombo, .class_name = "ComboBox", .x = 155, .y = 188, .cx = 90, .cy = 30, .style = kDropList},
};

const ControlResource kCoverControls[] = {
    {.id = kCoverTypeLabel, .class_name = "Static", .string_id = 1118, .x = 7, .y = 9, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kCoverTypeCombo, .class_name = "ComboBox", .x = 80, .y = 7, .cx = 165, .cy = 80, .style = kDropList},
    {.id = kCoverFontLabel, .class_name = "Static", .string_id = 1121, .x = 7, .y = 27, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kCoverFontCombo, .class_name = "ComboBox", .x = 80, .y = 25, .cx = 165, .cy = 100, .style = kDropList},
    {.id = kCoverTextLabel, .class_name = "Static", .string_id = 1119, .x = 7, .y = 45, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kCoverTextEdit, .class_name = "Edit", .x = 80, .y = 43, .cx = 165, .cy = 12, .style = kEdit},
    {.id = kCoverNoteLabel, .class_name = "Static", .string_id = 1120, .x = 7, .y = 61, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kCoverNoteEdit, .class_name = "Edit", .x = 7, .y = 72, .cx = 238, .cy = 50, .style = kMultiLineEdit},
    {.id = 17060, .class_name = "Button", .string_id = 1111, .x = 7, .y = 130, .cx = 120, .cy = 10, .style = kCheckBox},
    {.id = 17061, .class_name = "Button", .string_id = 1112, .x = 7, .y = 144, .cx = 120, .cy = 10, .style = kCheckBox},
    {.id = 17062, .class_name = "Button", .string_id = 1113, .x = 19, .y = 156, .cx = 108, .cy = 10, .style = kCheckBox},
    {.id = 17063, .class_name = "Button", .string_id = 1114, .x = 19, .y = 168, .cx = 108, .cy = 10, .style = kCheckBox},
    {.id = 17064, .class_name = "Button", .string_id = 1115, .x = 19, .y = 180, .cx = 108, .cy = 10, .style = kCheckBox},
    {.id = 17065, .class_name = "Button", .string_id = 1116, .x = 19, .y = 192, .cx = 108, .cy = 10, .style = kCheckBox},
    {.id = 17066, .class_name = "Button", .string_id = 1117, .x = 135, .y = 144, .cx = 110, .cy = 10, .style = kCheckBox},
    {.id = kShortTextEdit, .class_name = "Edit", .x = 135, .y = 156, .cx = 110, .cy = 12, .style = kEdit},
};

const ControlResource kSenderInfoControls[] = {
    {.id = kSenderInfoLabel, .class_name = "Static", .string_id = 1201, .x = 7, .y = 7, .cx = 238, .cy = 8, .style = kLabel},
    {.id = kSenderInfoEdit, .class_name = "Edit", .x = 7, .y = 18, .cx = 238, .cy = 190, .style = kMultiLineEdit},
};

const ControlResource kAboutControls[] = {
    {.id = kAboutGroup, .class_name = "Button", .x = 7, .y = 7, .cx = 238, .cy = 80, .style = kGroupBox},
    {.id = kAboutFrame, .class_name = "Static", .x = 7, .y = 94, .cx = 44, .cy = 44, .style = kVisible | SS_ETCHEDFRAME},
    {.id = 17100, .class_name = "Static", .string_id = 1607, .x = 58, .y = 94, .cx = 187, .cy = 8, .style = kLabel},
    {.id = 17101, .class_name = "Static", .string_id = 1605, .x = 58, .y = 106, .cx = 187, .cy = 8, .style = kLabel},
    {.id = 17102, .class_name = "Static", .string_id = 1606, .x = 58, .y = 118, .cx = 187, .cy = 16, .style = kLabel},
    {.id = 17103, .class_name = "Static", .string_id = 1608, .x = 58, .y = 140, .cx = 40, .cy = 8, .style = kLabel},
    {.id = 17104, .class_name = "Static", .string_id = 1517, .x = 100, .y = 140, .cx = 145, .cy = 8, .style = kLabel},
    {.id = 17105, .class_name = "Static", .string_id = 1609, .x = 58, .y = 156, .cx = 187, .cy = 8, .style = kLabel},
    {.id = 17106, .class_name = "Static", .string_id = 1610, .x = 58, .y = 168, .cx = 187, .cy = 8, .style = kLabel},
    {.id = 17107, .class_name = "Static", .string_id = 1616, .x = 58, .y = 184, .cx = 187, .cy = 8, .style = kLabel},
};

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

const DialogResource kDialogs[] = {
    Template(kSendPage, "Send", kPageWidth, kPageHeight, kPageStyle, kSendControls),
    Template(kCoverPage, "Cover Sheet", kPageWidth, kPageHeight, kPageStyle, kCoverControls),
    Template(kSenderInfoPage, "Sender Information", kPageWidth, kPageHeight, kPageStyle,
             kSenderInfoControls),
    Template(kAboutPage, "About", kPageWidth, kPageHeight, kPageStyle, kAboutControls),
    Template(kDirectDialDialog, "Direct Dial", 220, 121, kDialogStyle, kDirectDialControls),
};

}  // namespace

MFD_EXPORT_RESOURCES(Dialog, kDialogs)
