// Templates 102, 305 and 15011 and the bitmaps of the discovery dialogs.

#include <cstdint>
#include <mutex>

#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmtshared/resourcekit/resource_kit.h"
#include "platform/ui/template_kit.h"

namespace mfd::mgmthost {
namespace {

using namespace mgmt::resource_kit;
using namespace ui::template_kit;

// Labels and edits form rows 18 units apart, each label 4 below the top of its edit (16 against
// 12, 34 against 30). The wide edits and Cancel share a right edge, 97 + 117 = 155 + 59 = 214, so
// moving one control means recomputing its neighbours. The IPX address fills one row with two
// edits around a colon. Id -1 marks the dividing line, which has no id of its own.
const ControlResource kManualSelection[] = {
    {.id = kIdIpLabel, .class_name = "Static", .text = "Printer IP Address :", .x = 7, .y = 16, .cx = 62, .cy = 8, .style = kLabel},
    {.id = kIdIpAddress, .class_name = "Edit", .x = 97, .y = 12, .cx = 117, .cy = 13, .style = kEdit},
    {.id = kIdIpxLabel, .class_name = "Static", .text = "Printer IPX Address :", .x = 7, .y = 34, .cx = 68, .cy = 8, .style = kLabel},
    {.id = kIdIpxNetwork, .class_name = "Edit", .x = 97, .y = 30, .cx = 43, .cy = 13, .style = kEdit},
    {.id = kIdIpxColon, .class_name = "Static", .text = ":", .x = 144, .y = 31, .cx = 4, .cy = 13, .style = kLabel},
    {.id = kIdIpxNode, .class_name = "Edit", .x = 149, .y = 30, .cx = 64, .cy = 13, .style = kEdit},
    {.id = kIdNameLabel, .class_name = "Static", .text = "Printer Name : ", .x = 7, .y = 52, .cx = 56, .cy = 8, .style = kLabel},
    {.id = kIdName, .class_name = "Edit", .x = 97, .y = 48, .cx = 117, .cy = 13, .style = kEdit},
    {.id = kIdLocationLabel, .class_name = "Static", .text = "Printer Location : ", .x = 7, .y = 70, .cx = 65, .cy = 8, .style = kLabel},
    {.id = kIdLocation, .class_name = "Edit", .x = 97, .y = 66, .cx = 117, .cy = 13, .style = kEdit},
    {.id = -1, .class_name = "Static", .x = 7, .y = 87, .cx = 207, .cy = 1, .style = kEtchedLine},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 91, .y = 95, .cx = 59, .cy = 13, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 155, .y = 95, .cx = 59, .cy = 13, .style = kPushButton},
};

// The order of the entries matters for the radio buttons: WS_GROUP on the network box ends the
// group that holds Find All, and WS_GROUP on the From label ends the one that holds local subnet
// and range. A control inserted before such an entry joins the earlier group.
const ControlResource kDiscoveryCfg[] = {
    {.id = kIdDevicesGroup, .class_name = "Button", .text = "Devices", .x = 7, .y = 4, .cx = 197, .cy = 49, .style = kGroupBox},
    {.id = kIdFindAllDevices, .class_name = "Button", .text = "Find All Devices on the Network ", .x = 19, .y = 26, .cx = 119, .cy = 10, .style = kRadioFirst},
    {.id = kIdNetworkGroup, .class_name = "Button", .text = "Network", .x = 7, .y = 61, .cx = 197, .cy = 119, .style = kGroupBox | WS_GROUP},
    {.id = kIdIpxSearch, .class_name = "Button", .text = "Enable &IPX/SPX Search", .x = 19, .y = 74, .cx = 129, .cy = 13, .style = kCheckBox},
    {.id = kIdTcpIpSearch, .class_name = "Button", .text = "Enable &TCP/IP Search", .x = 19, .y = 92, .cx = 129, .cy = 13, .style = kCheckBox},
    {.id = kIdLocalSubnet, .class_name = "Button", .text = "Search &local subnet", .x = 32, .y = 105, .cx = 143, .cy = 12, .style = kRadioFirst},
    {.id = kIdSpecifyRange, .class_name = "Button", .text = "Specify a &range", .x = 32, .y = 117, .cx = 113, .cy = 12, .style = kRadioNext},
    {.id = kIdFromLabel, .class_name = "Static", .text = "From:", .x = 44, .y = 132, .cx = 18, .cy = 8, .style = kLabel | WS_GROUP},
    {.id = kIdFrom, .class_name = "Edit", .x = 76, .y = 129, .cx = 117, .cy = 13, .style = kEdit},
    {.id = kIdToLabel, .class_name = "Static", .text = "To:", .x = 44, .y = 151, .cx = 18, .cy = 8, .style = kLabel},
    {.id = kIdTo, .class_name = "Edit", .x = 76, .y = 147, .cx = 117, .cy = 13, .style = kEdit},
    {.id = -1, .class_name = "Static", .x = 7, .y = 187, .cx = 197, .cy = 1, .style = kEtchedLine},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 18, .y = 193, .cx = 59, .cy = 13, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 82, .y = 194, .cx = 59, .cy = 13, .style = kPushButton},
    {.id = IDHELP, .class_name = "Button", .text = "Help", .x = 146, .y = 194, .cx = 59, .cy = 13, .style = kPushButton},
};

// Reuses the control ids of the template above, so the same code can address either. In place of
// the Find All radio button stands a button with BS_BITMAP and no text, whose picture has to be
// set at run time. The network box goes without WS_GROUP here, as no radio button comes before it.
const ControlResource kLocalDiscoveryCfg[] = {
    {.id = kIdDevicesGroup, .class_name = "Button", .text = "Devices", .x = 7, .y = 9, .cx = 197, .cy = 49, .style = kGroupBox},
    {.id = kIdDevicesButton, .class_name = "Button", .x = 173, .y = 29, .cx = 20, .cy = 11, .style = kPushButton | BS_BITMAP},
    {.id = kIdNetworkGroup, .class_name = "Button", .text = "Network", .x = 7, .y = 66, .cx = 197, .cy = 119, .style = kGroupBox},
    {.id = kIdIpxSearch, .class_name = "Button", .text = "Enable &IPX/SPX Search", .x = 19, .y = 79, .cx = 129, .cy = 10, .style = kCheckBox},
    {.id = kIdTcpIpSearch, .class_name = "Button", .text = "Enable &TCP/IP Search", .x = 19, .y = 97, .cx = 129, .cy = 10, .style = kCheckBox},
    {.id = kIdLocalSubnet, .class_name = "Button", .text = "Search &local subnet", .x = 32, .y = 110, .cx = 143, .cy = 10, .style = kRadioFirst},
    {.id = kIdSpecifyRange, .class_name = "Button", .text = "Specify a &range", .x = 32, .y = 122, .cx = 113, .cy = 10, .style = kRadioNext},
    {.id = kIdFromLabel, .class_name = "Static", .text = "From:", .x = 44, .y = 138, .cx = 18, .cy = 8, .style = kLabel | WS_GROUP},
    {.id = kIdFrom, .class_name = "Edit", .x = 76, .y = 134, .cx = 117, .cy = 13, .style = kEdit},
    {.id = kIdToLabel, .class_name = "Static", .text = "To:", .x = 44, .y = 156, .cx = 18, .cy = 8, .style = kLabel},
    {.id = kIdTo, .class_name = "Edit", .x = 76, .y = 152, .cx = 117, .cy = 13, .style = kEdit},
    {.id = -1, .class_name = "Static", .x = 7, .y = 192, .cx = 198, .cy = 1, .style = kEtchedLine},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 18, .y = 198, .cx = 59, .cy = 13, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 82, .y = 198, .cx = 59, .cy = 13, .style = kPushButton},
    {.id = IDHELP, .class_name = "Button", .text = "Help", .x = 146, .y = 198, .cx = 59, .cy = 13, .style = kPushButton},
};

// Each size must hold the rightmost and lowest controls: in the second template Help ends at 146 +
// 59 = 205 of 211 across and at 194 + 13 = 207 of 212 down.
const DialogResource kDialogs[] = {
    Template(kManualSelectionDialog, "Manual Selection", 220, 121, kDialogStyle, kManualSelection),
    Template(kDiscoveryCfgDialog, "Discovery Settings", 211, 212, kDialogStyle, kDiscoveryCfg),
    Template(kLocalDiscoveryCfgDialog, "Discovery Settings", 211, 218, kDialogStyle, kLocalDiscoveryCfg),
};

// A 13 x 12 check box: grey frame, white inside, and a tick in `tick`
// (none for the clear state).
constexpr auto CheckBox(std::uint32_t tick, bool ticked) {
  return Picture<13, 12>([=](int x, int y) -> std::uint32_t {
    // With x running from 0 to 12 and y from 0 to 11, these are the four edges. The tick keeps to
    // x 3 to 9 and y 3 to 8, so it does not reach the frame.
    if (x == 0 || y == 0 || x == 12 || y == 11) return kGrey;
    // A tick: down from (3,5) to (5,7), then up to (9,3), two pixels thick.
    const bool on = ticked && ((x >= 3 && x <= 5 && (y == x + 2 || y == x + 3)) ||
                               (x >= 5 && x <= 9 && (y == 12 - x || y == 13 - x)));
    // Both arms of the tick give y 7 and 8 at x = 5, which joins them without a gap.
    return on ? tick : kWhite;
  });
}

// The devices button: a black triangle pointing down (collapsed) or up.
constexpr ArrowShape kDevicesArrow(int height) { return {0, height / 2 - 3, 4, 5}; }

constexpr auto kCheckedPixels = CheckBox(kBlack, true);
// The same tick as in the checked box, but in the grey of the frame.
constexpr auto kPartlyPixels = CheckBox(kGrey, true);
// The colour has no effect here: with `ticked` false no pixel takes it.
constexpr auto kClearPixels = CheckBox(kBlack, false);
// The shape's second value follows from the height by integer division: 15 / 2 - 3 = 4 here and 16
// / 2 - 3 = 5 for the expanded picture, which is one row taller.
constexpr auto kCollapsedPixels = Arrow<23, 15>(true, kDevicesArrow(15), kBlack, kFace);
constexpr auto kExpandedPixels = Arrow<23, 16>(false, kDevicesArrow(16), kBlack, kFace);

// Width and height must repeat the template arguments of the pictures, because data() passes on a
// bare pointer without a size; a 13 x 12 entry stands for 156 pixels. The arrays have static
// storage, so the pointers stay valid while the program runs.
const BitmapResource kBitmaps[] = {
    {kBitmapCollapsed, 23, 15, kCollapsedPixels.data()},
    {kBitmapExpanded, 23, 16, kExpandedPixels.data()},
    {kBitmapChecked, 13, 12, kCheckedPixels.data()},
    {kBitmapPartly, 13, 12, kPartlyPixels.data()},
    {kBitmapClear, 13, 12, kClearPixels.data()},
};

}  // namespace

void RegisterDialogResources() {
  // The flag covers the templates and bitmaps of these two tables alone;
  // RegisterDiscoveryDialogResources has its own.
  static std::once_flag once;
  RegisterOnce(once, kDialogs, kBitmaps);
}

}  // namespace mfd::mgmthost
