// Templates 140 and 15010 and the bitmaps of the discovery dialogs: the
// search animation (139), the devices' small images (302) and the Add and
// Remove pictures (406, 407), drawn by rule in the sizes the dialogs expect.

#include <cstdint>
#include <mutex>

#include "mgmthost/dialogs/discovery_ids.h"
#include "mgmtshared/resourcekit/resource_kit.h"
#include "platform/ui/template_kit.h"

namespace mfd::mgmthost {
namespace {

using namespace discovery;
using namespace mgmt::resource_kit;
using namespace ui::template_kit;

// The upper list allows one selected row; the lower one, without LVS_SINGLESEL, allows several.
// Add and Remove start disabled and are owner-drawn, so the dialog has to enable and paint them.
// The ActiveX control and the animation frame lack WS_VISIBLE: the control starts at y 169, above
// the lower list's end at 113 + 66 = 179, and being hidden does not cover it.
const ControlResource kNetworkDiscovery[] = {
    {.id = kIdMonitoredLabel, .class_name = "Static", .text = "Monitoring Device:", .x = 7, .y = 3, .cx = 317, .cy = 8, .style = kLabel},
    {.id = kIdMonitoredList, .class_name = "SysListView32", .x = 7, .y = 14, .cx = 319, .cy = 66, .style = kReportList | LVS_SINGLESEL | WS_GROUP},
    {.id = kIdAdd, .class_name = "Button", .text = "Add           ", .x = 74, .y = 86, .cx = 90, .cy = 13, .style = kVisible | WS_TABSTOP | BS_OWNERDRAW | WS_DISABLED},
    {.id = kIdRemove, .class_name = "Button", .text = "Remove        ", .x = 169, .y = 86, .cx = 90, .cy = 13, .style = kVisible | WS_TABSTOP | BS_OWNERDRAW | WS_DISABLED},
    {.id = kIdDiscoveredLabel, .class_name = "Static", .text = "Discovered Device:", .x = 7, .y = 102, .cx = 317, .cy = 8, .style = kLabel},
    {.id = kIdDiscoveredList, .class_name = "SysListView32", .x = 7, .y = 113, .cx = 319, .cy = 66, .style = kReportList | LVS_SHOWSELALWAYS},
    {.id = kIdMgtControl, .class_name = "ActiveX", .x = 267, .y = 169, .cx = 60, .cy = 25, .style = WS_CHILD, .clsid = kMgtClassId},
    {.id = kIdAnimationFrame, .class_name = "Static", .x = 14, .y = 188, .cx = 32, .cy = 32, .style = WS_CHILD | SS_BLACKFRAME},
    {.id = kIdStatus, .class_name = "Static", .text = "Please wait while VantglideDocMon discovers the XJ controllers on your network.", .x = 63, .y = 189, .cx = 125, .cy = 49, .style = kLabel},
    {.id = kIdStart, .class_name = "Button", .text = "Start &Discovery", .x = 236, .y = 196, .cx = 90, .cy = 13, .style = kPushButton},
    {.id = kIdAdvanced, .class_name = "Button", .text = "&Advanced...", .x = 236, .y = 219, .cx = 90, .cy = 13, .style = kPushButton},
    {.id = kIdManual, .class_name = "Button", .text = "&Manual Selection", .x = 236, .y = 243, .cx = 90, .cy = 13, .style = kPushButton},
    {.id = kIdLink, .class_name = "Static", .x = 7, .y = 233, .cx = 225, .cy = 12, .style = kLabel},
    {.id = -1, .class_name = "Static", .x = 7, .y = 266, .cx = 323, .cy = 1, .style = kEtchedLine},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 139, .y = 275, .cx = 59, .cy = 13, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 203, .y = 275, .cx = 59, .cy = 13, .style = kPushButton},
    {.id = kIdHelp, .class_name = "Button", .text = "Help", .x = 267, .y = 275, .cx = 59, .cy = 13, .style = kPushButton},
};

// A single list with single selection; OK starts disabled, so the dialog's code has to enable it.
// LVS_SHOWSELALWAYS keeps the selected row marked when the focus moves on to a button.
const ControlResource kLocalDiscovery[] = {
    {.id = kIdDiscoveredList, .class_name = "SysListView32", .x = 8, .y = 8, .cx = 319, .cy = 175, .style = kReportList | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {.id = kIdMgtControl, .class_name = "ActiveX", .x = 266, .y = 166, .cx = 60, .cy = 25, .style = WS_CHILD, .clsid = kMgtClassId},
    {.id = kIdAnimationFrame, .class_name = "Static", .x = 14, .y = 193, .cx = 32, .cy = 32, .style = WS_CHILD | SS_BLACKFRAME},
    {.id = kIdStatus, .class_name = "Static", .text = "Please wait while VantglideDocMon discovers the XJ controllers on your network.", .x = 62, .y = 192, .cx = 125, .cy = 34, .style = kLabel},
    {.id = kIdStart, .class_name = "Button", .text = "Start &Discovery", .x = 236, .y = 198, .cx = 90, .cy = 13, .style = kPushButton},
    {.id = kIdAdvanced, .class_name = "Button", .text = "&Advanced...", .x = 236, .y = 216, .cx = 90, .cy = 13, .style = kPushButton},
    {.id = kIdManual, .class_name = "Button", .text = "&Manual Selection", .x = 236, .y = 240, .cx = 90, .cy = 13, .style = kPushButton},
    {.id = kIdDeviceInfoLabel, .class_name = "Static", .text = "Device Information", .x = 7, .y = 247, .cx = 132, .cy = 10, .style = kLabel},
    {.id = kIdLink, .class_name = "Static", .x = 7, .y = 258, .cx = 319, .cy = 8, .style = kLabel},
    {.id = -1, .class_name = "Static", .x = 7, .y = 272, .cx = 319, .cy = 1, .style = kEtchedLine},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 139, .y = 277, .cx = 59, .cy = 13, .style = kDefaultPushButton | WS_DISABLED},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 203, .y = 277, .cx = 59, .cy = 13, .style = kPushButton},
    {.id = kIdHelp, .class_name = "Button", .text = "Help", .x = 267, .y = 277, .cx = 59, .cy = 13, .style = kPushButton},
};

const DialogResource kDialogs[] = {
    Template(kNetworkDiscoveryDialog, "VantglideDocMon Network Discovery", 332, 293, kDialogStyle, kNetworkDiscovery),
    Template(kLocalDiscoveryDialog, "VantglideDocMon Local Discovery", 332, 295, kDialogStyle, kLocalDiscovery),
};

// Colours are written 0xRRGGBB, the reverse of a Win32 COLORREF, where 0x0000FF would be red.
// Magenta is the mask of the animation and teal that of the small images.
constexpr std::uint32_t kMagenta = 0xFF00FF, kTeal = 0x008080, kBlue = 0x0000FF;

// Seven 31 x 31 frames on the mask colour: a grey ring (frame 1, idle) and
// frames 2 to 6 with a blue dot going round it.
constexpr auto kAnimationPixels = Picture<217, 31>([](int x, int y) -> std::uint32_t {
  // x covers the whole strip, so the division picks the frame, counted from 0, and the remainder
  // the column within it: x = 40 is frame 1, column 9, and cx = -6 from the centre at 15.
  const int frame = x / 31;
  const int cx = x % 31 - 15, cy = y - 15;
  const int r2 = cx * cx + cy * cy;
  // Comparing squares avoids a root: the ring lies between radii 10 and 12. It is tested before
  // the dots, whose centres lie on it, so a dot shows on either side of the ring without covering
  // it: in frame 1 the point (0, -9) gives 81 and turns blue, while (0, -11) gives 121 and stays
  // grey.
  if (r2 >= 100 && r2 <= 144) return kGrey;
  // Frames 0 and 6 carry the ring alone. The test also keeps `frame - 1` within 0 to 4, the rows
  // of kDots.
  if (frame == 0 || frame > 5) return kMagenta;
  // y grows downwards, so the dots start at the top and go clockwise. With a radius of 3 the first
  // reaches 11 + 3 = 14 from the centre, still inside the 15 a frame has.
  constexpr int kDots[5][2] = {{0, -11}, {10, -3}, {7, 9}, {-7, 9}, {-10, -3}};
  const int dx = cx - kDots[frame - 1][0], dy = cy - kDots[frame - 1][1];
  return dx * dx + dy * dy <= 9 ? kBlue : kMagenta;
});

// Four 16 x 16 images on the mask colour: blank, blank, a device, two
// devices (a tandem pair).
constexpr auto kSmallPixels = Picture<64, 16>([](int x, int y) -> std::uint32_t {
  const int image = x / 16, ix = x % 16;
  // The far edges are excluded: box(3, 4) covers x 3 to 11 and y 4 to 11, so the rows 4 and 11
  // painted black for image 2 are its first and last.
  auto box = [&](int left, int top) {
    return ix >= left && ix < left + 9 && y >= top && y < top + 8;
  };
  if (image == 2 && box(3, 4)) return y == 4 || y == 11 ? kBlack : kWhite;
  // The two boxes overlap at x 6 to 9 and y 7 to 9 and merge into one black shape.
  if (image == 3 && (box(1, 2) || box(6, 7))) return kBlack;
  return kTeal;
});

// Arrows beside the Add and Remove texts, pointing the way the devices
// move: Add up into the monitored list, Remove down out of it.
constexpr ArrowShape kListArrow{3, 3, 7, 8};
// The first argument gives the direction, false for up and true for down; both arrows share one
// shape, though the pictures differ in width.
constexpr auto kAddPixels = Arrow<51, 11>(false, kListArrow, kBlack, kWhite);
constexpr auto kRemovePixels = Arrow<44, 11>(true, kListArrow, kBlack, kWhite);

// A strip is as wide as its images together: 7 x 31 = 217 and 4 x 16 = 64. Adding an image means
// changing the picture's template arguments and its entry here alike.
const BitmapResource kBitmaps[] = {
    {kBitmapAnimation, 217, 31, kAnimationPixels.data()},
    {kBitmapSmallImages, 64, 16, kSmallPixels.data()},
    {kBitmapAdd, 51, 11, kAddPixels.data()},
    {kBitmapRemove, 44, 11, kRemovePixels.data()},
};

}  // namespace

void RegisterDiscoveryDialogResources() {
  // kDialogs and kBitmaps bear the same names in the settings dialogs' resources, but the unnamed
  // namespaces keep them apart, and each pair is registered under its own flag.
  static std::once_flag once;
  RegisterOnce(once, kDialogs, kBitmaps);
}

}  // namespace mfd::mgmthost
