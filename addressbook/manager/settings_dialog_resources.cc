// The templates of the manager's settings dialogs. Texts here are the
// English fallbacks; the dialogs put the language library's texts in.

#include <iterator>

#include "addressbook/manager/settings_ids.h"
#include "addressbook/manager/template_styles.h"

namespace mfd::bookmgr {
namespace {

using namespace styles;

const ControlResource kProtocol[] = {
    {.id = kIdProtocolGroup, .class_name = "Button", .text = "Protocol", .x = 6, .y = 4, .cx = 208, .cy = 30, .style = kGroupBox},
    {.id = kIdSnmp, .class_name = "Button", .text = "SNMP", .x = 14, .y = 16, .cx = 60, .cy = 10, .style = kRadioFirst},
    {.id = kIdFtp, .class_name = "Button", .text = "FTP", .x = 90, .y = 16, .cx = 60, .cy = 10, .style = kRadio},
    {.id = kIdFtpGroup, .class_name = "Button", .text = "FTP settings", .x = 6, .y = 38, .cx = 208, .cy = 74, .style = kGroupBox},
    {.id = kIdPrimaryUserLabel, .class_name = "Static", .text = "Primary user name", .x = 12, .y = 52, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdPrimaryUser, .class_name = "Edit", .x = 96, .y = 50, .cx = 112, .cy = 12, .style = kEdit | WS_GROUP},
    {.id = kIdPrimaryPasswordLabel, .class_name = "Static", .text = "Primary password", .x = 12, .y = 66, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdPrimaryPassword, .class_name = "Edit", .x = 96, .y = 64, .cx = 112, .cy = 12, .style = kEdit | ES_PASSWORD},
    {.id = kIdSecondaryUserLabel, .class_name = "Static", .text = "Secondary user name", .x = 12, .y = 80, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdSecondaryUser, .class_name = "Edit", .x = 96, .y = 78, .cx = 112, .cy = 12, .style = kEdit},
    {.id = kIdSecondaryPasswordLabel, .class_name = "Static", .text = "Secondary password", .x = 12, .y = 94, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdSecondaryPassword, .class_name = "Edit", .x = 96, .y = 92, .cx = 112, .cy = 12, .style = kEdit | ES_PASSWORD},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 50, .y = 118, .cx = 50, .cy = 14, .style = kDefaultButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 106, .y = 118, .cx = 50, .cy = 14, .style = kButton},
    {.id = kIdProtocolHelp, .class_name = "Button", .text = "Help", .x = 162, .y = 118, .cx = 50, .cy = 14, .style = kButton},
};

// The margins follow the dialog size given in kDialogs. The group box ends at 6 + 148 = 154 of 160
// across, and the buttons end at 52 + 14 = 66 of 72 down, which leaves 6 units on both sides.
const ControlResource kDestSelection[] = {
    {.id = kIdDestKindGroup, .class_name = "Button", .text = "Destinations", .x = 6, .y = 4, .cx = 148, .cy = 42, .style = kGroupBox},
    {.id = kIdDestEmail, .class_name = "Button", .text = "E-mail addresses", .x = 14, .y = 16, .cx = 130, .cy = 10, .style = kCheck},
    {.id = kIdDestFax, .class_name = "Button", .text = "Fax numbers", .x = 14, .y = 30, .cx = 130, .cy = 10, .style = kCheck},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 40, .y = 52, .cx = 50, .cy = 14, .style = kDefaultButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 96, .y = 52, .cx = 50, .cy = 14, .style = kButton},
};

// The array arrives as a plain pointer and loses its length, so the count has to be passed beside
// it. Style and font are set here once, which keeps the dialogs alike.
constexpr DialogResource Dialog(UINT id, const char* caption, short cx, short cy,
                                const ControlResource* controls, std::size_t count) {
  return DialogResource{.id = id, .caption = caption, .cx = cx, .cy = cy, .style = kDialogStyle,
                        .font_name = "MS Sans Serif", .font_size = 8, .controls = controls,
                        .control_count = count};
}

// std::size takes the count from the array itself, so a control can be added above without
// changing a number here. The size must still grow by hand if a control goes below the buttons.
const DialogResource kDialogs[] = {
    Dialog(kProtocolTemplate, "Protocol Settings", 220, 138, kProtocol, std::size(kProtocol)),
    Dialog(kDestSelectionTemplate, "Destinations", 160, 72, kDestSelection, std::size(kDestSelection)),
};

}  // namespace

// The span refers to a table with static storage, so it stays valid for as long as the module is
// loaded.
std::span<const DialogResource> SettingsDialogs() { return kDialogs; }

}  // namespace mfd::bookmgr
