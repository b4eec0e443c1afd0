// Templates 4001, 4003 and 4047.

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static_ctrl.h"
#include "printassist/code_dialogs.h"

namespace mfd::printassist {
namespace {

constexpr DWORD kVisible = WS_CHILD | WS_VISIBLE;
constexpr DWORD kText = kVisible | SS_LEFT;
constexpr DWORD kCodeEdit =
    kVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER | ES_PASSWORD;
constexpr DWORD kOk = kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kPush = kVisible | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

const ControlResource kDeptCode[] = {
    {.id = kIdDeptCodeMessage, .class_name = "Static", .x = 7, .y = 7, .cx = 226, .cy = 40, .style = kText},
    {.id = kIdDeptCodeLabel, .class_name = "Static", .x = 7, .y = 56, .cx = 90, .cy = 8, .style = kText},
    {.id = kIdDeptCode, .class_name = "Edit", .x = 100, .y = 54, .cx = 60, .cy = 13, .style = kCodeEdit},
    {.id = IDOK, .class_name = "Button", .x = 60, .y = 78, .cx = 60, .cy = 14, .style = kOk | WS_DISABLED},
    {.id = IDCANCEL, .class_name = "Button", .x = 126, .y = 78, .cx = 60, .cy = 14, .style = kPush},
};

const ControlResource kBoxPassword[] = {
    {.id = kIdBoxPasswordMessage, .class_name = "Static", .x = 7, .y = 7, .cx = 186, .cy = 16, .style = kText},
    {.id = kIdBoxPasswordLabel, .class_name = "Static", .x = 7, .y = 32, .cx = 40, .cy = 8, .style = kText},
    {.id = kIdBoxPassword, .class_name = "Edit", .x = 50, .y = 30, .cx = 60, .cy = 13, .style = kCodeEdit},
    {.id = IDOK, .class_name = "Button", .x = 40, .y = 55, .cx = 55, .cy = 14, .style = kOk},
    {.id = IDCANCEL, .class_name = "Button", .x = 102, .y = 55, .cx = 55, .cy = 14, .style = kPush},
};

const ControlResource kInvalidDin[] = {
    {.id = -1, .class_name = "Static",
     .text = "You have not entered a valid 5 digit Document Identification Number (DIN). Please do "
             "so now. \nPress 'Continue' to print or 'Abort' to cancel your private job.",
     .x = 7, .y = 7, .cx = 216, .cy = 40, .style = kText},
    {.id = -1, .class_name = "Static", .text = "&DIN", .x = 7, .y = 56, .cx = 30, .cy = 8, .style = kText},
    {.id = kIdDin, .class_name = "Edit", .x = 40, .y = 54, .cx = 60, .cy = 13,
     .style = kVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {.id = IDOK, .class_name = "Button", .text = "&Continue", .x = 50, .y = 78, .cx = 60, .cy = 14, .style = kOk},
    {.id = IDCANCEL, .class_name = "Button", .text = "&Abort", .x = 116, .y = 78, .cx = 60, .cy = 14, .style = kPush},
};

const DialogResource kDialogs[] = {
    {.id = kInvalidDinDialog, .caption = "Invalid DIN", .cx = 230, .cy = 100, .style = kDialogStyle,
     .font_name = "MS Shell Dlg", .font_size = 8, .controls = kInvalidDin,
     .control_count = std::size(kInvalidDin)},
    {.id = kDeptCodeDialog, .cx = 240, .cy = 100, .style = kDialogStyle, .font_name = "MS Shell Dlg",
     .font_size = 8, .controls = kDeptCode, .control_count = std::size(kDeptCode)},
    {.id = kBoxPasswordDialog, .cx = 200, .cy = 78, .style = kDialogStyle, .font_name = "MS Shell Dlg",
     .font_size = 8, .controls = kBoxPassword, .control_count = std::size(kBoxPassword)},
};

}  // namespace

const DialogResource* FindTemplate(UINT id) {
  for (const DialogResource& dialog : kDialogs) {
    if (dialog.id == id) return &dialog;
  }
  return nullptr;
}

std::span<const DialogResource> DialogTable() { return kDialogs; }

}  // namespace mfd::printassist
