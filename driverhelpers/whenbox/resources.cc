#include "driverhelpers/whenbox/resources.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"

namespace mfd::whenbox {
namespace {

constexpr DWORD kVisible = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kVisible | SS_RIGHT;
constexpr DWORD kPicker = kVisible | WS_TABSTOP | DTS_RIGHTALIGN;

const ControlResource kDateTimeControls[] = {
    {.id = kIdDateLabel, .class_name = "Static", .text = "&Date", .x = 2, .y = 21, .cx = 37, .cy = 8, .style = kLabel},
    {.id = kIdDatePicker, .class_name = "SysDateTimePick32", .x = 41, .y = 19, .cx = 81, .cy = 15, .style = kPicker | DTS_SHORTDATEFORMAT},
    {.id = kIdTimeLabel, .class_name = "Static", .text = "&Heure", .x = 124, .y = 21, .cx = 37, .cy = 8, .style = kLabel},
    {.id = kIdTimePicker, .class_name = "SysDateTimePick32", .x = 163, .y = 19, .cx = 81, .cy = 15, .style = kPicker | DTS_TIMEFORMAT | DTS_UPDOWN},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 106, .y = 60, .cx = 59, .cy = 14, .style = kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .class_name = "Button", .text = "Annuler", .x = 175, .y = 60, .cx = 59, .cy = 14, .style = kVisible | WS_TABSTOP | BS_PUSHBUTTON},
};

const DialogResource kDialogs[] = {
    {.id = kDateTimeDialog, .caption = "Heure programmée", .cx = 252, .cy = 85,
     .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
     .font_name = "MS Sans Serif", .font_size = 8, .controls = kDateTimeControls,
     .control_count = std::size(kDateTimeControls)},
};

const StringResource kStrings[] = {
    {kIdsPastTime, "L'heure programmée est déjà passée !"},
    {kIdsError, "Erreur"},
    {kIdsCaption, "Heure programmée"},
    {kIdsDateLabel, "&Date"},
    {kIdsTimeLabel, "&Heure"},
    {kIdsCancel, "Annuler"},
    {kIdsOk, "OK"},
};

}  // namespace

std::span<const DialogResource> DialogTable() { return kDialogs; }
std::span<const StringResource> StringTable() { return kStrings; }

const DialogResource* FindTemplate(UINT id) {
  for (const DialogResource& dialog : kDialogs) {
    if (dialog.id == id) return &dialog;
  }
  return nullptr;
}

std::string LoadText(UINT id) {
  for (const StringResource& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  return {};
}

}  // namespace mfd::whenbox
