// Templates 140 and 305 of mgmthost3 and the bitmaps of the network
// discovery dialog: the search animation (139) and the devices' small images
// (302), drawn by rule in the sizes the dialog cuts them into.

#include <cstdint>
#include <mutex>

#include "mgmthost3/dialogs/dialog_ids.h"
#include "mgmtshared/resourcekit/resource_kit.h"
#include "platform/ui/template_kit.h"

namespace mfd::mgmthost3 {
namespace {

using namespace mgmt::resource_kit;
using namespace ui::template_kit;

// The texts here are what shows when the language library is missing; otherwise OnInitDialog
// replaces most of them. OK starts disabled because no row is selected yet. The animation frame
// and the hosted control carry WS_CHILD without WS_VISIBLE, so the template itself does not show
// them.
const ControlResource kNetworkDiscovery[] = {
    {.id = kIdDiscoveredList, .class_name = "SysListView32", .x = 7, .y = 7, .cx = 273, .cy = 118, .style = kReportList | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {.id = kIdAnimationFrame, .class_name = "Static", .x = 7, .y = 134, .cx = 32, .cy = 32, .style = WS_CHILD | SS_ICON},
    {.id = kIdStatus, .class_name = "Static", .text = "Please wait while VantglideDocMon discovers the XJ controllers on your network.", .x = 46, .y = 134, .cx = 162, .cy = 40, .style = kLabel},
    {.id = kIdStart, .class_name = "Button", .text = "Start &Discovery", .x = 215, .y = 134, .cx = 65, .cy = 14, .style = kPushButton},
    {.id = kIdAdvanced, .class_name = "Button", .text = "&Advanced...", .x = 215, .y = 153, .cx = 65, .cy = 14, .style = kPushButton},
    {.id = kIdMgtControl, .class_name = "ActiveX", .x = 215, .y = 172, .cx = 65, .cy = 25, .style = WS_CHILD, .clsid = kMgtClassId},
    {.id = kIdLink, .class_name = "Static", .x = 7, .y = 184, .cx = 200, .cy = 10, .style = kLabel},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 105, .y = 221, .cx = 55, .cy = 14, .style = kDefaultPushButton | WS_DISABLED},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 165, .y = 221, .cx = 55, .cy = 14, .style = kPushButton},
    {.id = kIdHelp, .class_name = "Button", .text = "Help", .x = 225, .y = 221, .cx = 55, .cy = 14, .style = kPushButton},
};

// The order of the rows is the tab order and also forms the groups. The two radio buttons must
// stay next to each other, and WS_GROUP on the From label ends their group. The etched line has id
// -1 because no code addresses it.
const ControlResource kDiscoveryCfg[] = {
    {.id = kIdDevicesGroup, .class_name = "Button", .text = "Devices", .x = 7, .y = 6, .cx = 161, .cy = 54, .style = kGroupBox},
    {.id = kIdFindXj3030, .class_name = "Button", .text = "Find XJ-3030 Devices", .x = 14, .y = 15, .cx = 87, .cy = 10, .style = kCheckBox | WS_GROUP},
    {.id = kIdFindQv2, .class_name = "Button", .text = "Find QV-2 Devices", .x = 14, .y = 29, .cx = 75, .cy = 10, .style = kCheckBox},
    {.id = kIdFindXj3040, .class_name = "Button", .text = "Find XJ-3040 Devices", .x = 14, .y = 42, .cx = 87, .cy = 10, .style = kCheckBox},
    {.id = kIdNetworkGroup, .class_name = "Button", .text = "Network", .x = 7, .y = 64, .cx = 161, .cy = 137, .style = kGroupBox},
    {.id = kIdIpxSearch, .class_name = "Button", .text = "Enable &IPX/SPX Search", .x = 13, .y = 79, .cx = 129, .cy = 10, .style = kCheckBox},
    {.id = kIdTcpIpSearch, .class_name = "Button", .text = "Enable &TCP/IP Search", .x = 13, .y = 103, .cx = 87, .cy = 10, .style = kCheckBox},
    {.id = kIdLocalSubnet, .class_name = "Button", .text = "Search &local subnet", .x = 21, .y = 116, .cx = 143, .cy = 10, .style = kRadioFirst},
    {.id = kIdSpecifyRange, .class_name = "Button", .text = "Specify a &range", .x = 21, .y = 128, .cx = 113, .cy = 10, .style = kRadioNext},
    {.id = kIdFromLabel, .class_name = "Static", .text = "From:", .x = 46, .y = 138, .cx = 18, .cy = 8, .style = kLabel | WS_GROUP},
    {.id = kIdFrom, .class_name = "Edit", .x = 46, .y = 149, .cx = 100, .cy = 15, .style = kEdit},
    {.id = kIdToLabel, .class_name = "Static", .text = "To:", .x = 46, .y = 166, .cx = 18, .cy = 8, .style = kLabel},
    {.id = kIdTo, .class_name = "Edit", .x = 46, .y = 176, .cx = 100, .cy = 15, .style = kEdit},
    {.id = -1, .class_name = "Static", .x = 7, .y = 207, .cx = 162, .cy = 1, .style = kEtchedLine},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 7, .y = 221, .cx = 50, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 64, .y = 221, .cx = 50, .cy = 14, .style = kPushButton},
    {.id = kIdHelp, .class_name = "Button", .text = "Help", .x = 121, .y = 221, .cx = 48, .cy = 14, .style = kPushButton},
};

// The sizes enclose the controls above: in the first template the list ends at 7 + 273 = 280 of
// 287 and the button row at 221 + 14 = 235 of 242, a margin of 7 both ways.
const DialogResource kDialogs[] = {
    Template(kNetworkDiscoveryDialog, "Vandrix XJ Discovery", 287, 242, kDialogStyle, kNetworkDiscovery),
    Template(kDiscoveryCfgDialog, "Discovery Settings", 177, 244, kDialogStyle, kDiscoveryCfg),
};

// Magenta is the mask colour of the animation and teal that of the small images, so no visible
// part of a picture may be drawn in its own mask colour.
constexpr std::uint32_t kMagenta = 0xFF00FF, kTeal = 0x008080, kGreen = 0x00A000,
                        kSilver = kFace;

// Seven 31 x 31 frames on the mask colour: five silver bars (frame 1, idle),
// then frames 2 to 6 each with one bar lit green, left to right.
constexpr auto kAnimationPixels = Picture<217, 31>([](int x, int y) -> std::uint32_t {
  // Splits the strip's x into frame and column: x = 70 is column 8 of frame 2, counted from 0.
  const int frame = x / 31, fx = x % 31;
  // The bars fill rows 11 to 19 and columns 3 to 27, which is 25 columns or five steps of 5.
  if (y < 11 || y > 19 || fx < 3 || fx > 27) return kMagenta;
  const int bar = (fx - 3) / 5;
  // The fifth column of each step is the gap between bars: column 7 gives (7 - 3) % 5 = 4 and
  // stays on the mask colour.
  if ((fx - 3) % 5 == 4) return kMagenta;
  // Frame numbers count from 0 here, so frames 1 to 5 light bars 0 to 4, while frames 0 and 6 are
  // both all silver. At x = 70 the bar is (8 - 3) / 5 = 1, which frame 2 lights.
  return frame >= 1 && frame <= 5 && bar == frame - 1 ? kGreen : kSilver;
});

// Four 16 x 16 images on the mask colour: blank, blank, a printer, two
// printers (a tandem pair).
constexpr auto kSmallPixels = Picture<64, 16>([](int x, int y) -> std::uint32_t {
  const int image = x / 16, ix = x % 16;
  // Draws a shape 10 wide and 8 high with its corner at left, top, and answers teal outside it so
  // that callers can tell what it leaves open.
  auto printer = [&](int left, int top) -> std::uint32_t {
    const int px = ix - left, py = y - top;
    if (px < 0 || px > 9 || py < 0 || py > 7) return kTeal;
    if (py < 2) return px >= 2 && px <= 7 ? kWhite : kTeal;  // paper
    // The body has a black outline with silver inside, below the two rows of paper.
    return py == 2 || py == 7 || px == 0 || px == 9 ? kBlack : kSilver;
  };
  if (image == 2) return printer(3, 4);
  if (image == 3) {
    // The front printer wins wherever it is not teal; elsewhere the one behind shows through. At
    // column 5, row 7 the front is still open beside its paper, so the silver of the rear body
    // appears.
    const std::uint32_t front = printer(5, 7);
    return front != kTeal ? front : printer(1, 1);
  }
  return kTeal;
});

// Width and height must match the Picture arguments: 7 frames of 31 make 217, 4 images of 16 make
// 64.
const BitmapResource kBitmaps[] = {
    {kBitmapAnimation, 217, 31, kAnimationPixels.data()},
    {kBitmapSmallImages, 64, 16, kSmallPixels.data()},
};

}  // namespace

void RegisterDiscoveryResources() {
  // The flag is static so that both dialogs' constructors share it and repeated calls register
  // nothing twice.
  static std::once_flag once;
  RegisterOnce(once, kDialogs, kBitmaps);
}

}  // namespace mfd::mgmthost3
