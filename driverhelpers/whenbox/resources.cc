/*
 * Holds the dialog template and the texts as constant tables and looks entries up by id. The
 * control array feeds the template, and the spans returned by DialogTable and StringTable view
 * these static arrays without copying them. FindTemplate and LoadText search the same arrays, so a
 * direct lookup and a walk through the table give the same entry.
 */
#include "driverhelpers/whenbox/resources.h"

#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/template_kit.h"

namespace mfd::whenbox {
namespace {

using namespace ui::template_kit;

// The labels stand right against their pickers.
constexpr DWORD kRightLabel = kVisible | SS_RIGHT;
constexpr DWORD kPicker = kVisible | WS_TABSTOP | DTS_RIGHTALIGN;

// Each label stands before its picker, since in a Win32 dialog a label's mnemonic moves the focus
// to the next tab-stop control. The same order takes Tab from the date to the time.
const ControlResource kDateTimeControls[] = {
    {.id = kIdDateLabel, .class_name = "Static", .text = "&Date", .x = 2, .y = 21, .cx = 37, .cy = 8, .style = kRightLabel},
    {.id = kIdDatePicker, .class_name = "SysDateTimePick32", .x = 41, .y = 19, .cx = 81, .cy = 15, .style = kPicker | DTS_SHORTDATEFORMAT},
    {.id = kIdTimeLabel, .class_name = "Static", .text = "&Heure", .x = 124, .y = 21, .cx = 37, .cy = 8, .style = kRightLabel},
    {.id = kIdTimePicker, .class_name = "SysDateTimePick32", .x = 163, .y = 19, .cx = 81, .cy = 15, .style = kPicker | DTS_TIMEFORMAT | DTS_UPDOWN},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 106, .y = 60, .cx = 59, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Annuler", .x = 175, .y = 60, .cx = 59, .cy = 14, .style = kPushButton},
};

const DialogResource kDialogs[] = {
    Template(kDateTimeDialog, "Heure programmée", 252, 85, kDialogStyle, kDateTimeControls),
};

// The caption, label and button texts also stand in the template above, so a change of wording has
// to be made in both.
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

const DialogResource* FindTemplate(UINT id) { return ui::template_kit::FindTemplate(kDialogs, id); }

std::string LoadText(UINT id) {
  for (const StringResource& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  return {};
}

}  // namespace mfd::whenbox
