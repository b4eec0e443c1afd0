/*
 * Holds the layouts of two dialogs and one small bitmap as constant tables, handed out as spans by
 * the two functions at the end. Each dialog entry points to its own control array, and the bitmap
 * entry points to pixels computed at compile time. Everything pointed to has static storage, so
 * the spans and the pointers inside them stay valid for the whole run.
 */
#include "boxclient/devices/device_dialog_resources.h"

#include <array>
#include <cstdint>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// The right edges line up: the list ends at 6 + 273 = 279 and Cancel at 237 + 42 = 279. OK ends at
// 230, which leaves a gap of 7 before Cancel; CSHLIBMfpList::LayOut measures that gap and keeps it
// when it moves the buttons.
const ControlResource kDeviceListControls[] = {
    {.id = kIdDeviceList, .class_name = "SysListView32", .x = 6, .y = 1, .cx = 273, .cy = 120,
     .style = kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
              LVS_NOSORTHEADER},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 188, .y = 125, .cx = 42, .cy = 14,
     .style = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 237, .y = 125, .cx = 42,
     .cy = 14, .style = kChild | WS_TABSTOP | BS_PUSHBUTTON},
};

const ControlResource kPasswordControls[] = {
    {.id = kIdPasswordEdit, .class_name = "Edit", .x = 51, .y = 23, .cx = 89, .cy = 12,
     .style = kChild | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 151, .y = 7, .cx = 50, .cy = 14,
     .style = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 151, .y = 25, .cx = 50,
     .cy = 14, .style = kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {.id = kIdPasswordPrompt, .class_name = "Static", .text = "Password prompt", .x = 12, .y = 8,
     .cx = 129, .cy = 14, .style = kChild | SS_LEFT},
    {.id = kIdPasswordLabel, .class_name = "Static", .text = "Password", .x = 12, .y = 25,
     .cx = 36, .cy = 14, .style = kChild | SS_LEFT},
};

// The counts come from std::size, so adding a control to an array above needs no change here.
const DialogResource kDialogs[] = {
    {.id = kDeviceListDialog, .caption = "Devices", .cx = 286, .cy = 142, .style = kDialogStyle,
     .font_name = "MS Sans Serif", .font_size = 8, .controls = kDeviceListControls,
     .control_count = std::size(kDeviceListControls)},
    {.id = kPasswordDialog, .caption = "Password", .cx = 207, .cy = 49, .style = kDialogStyle,
     .font_name = "MS Sans Serif", .font_size = 8, .controls = kPasswordControls,
     .control_count = std::size(kPasswordControls)},
};

// Bitmap 4261: a small device (grey body, dark outline, a paper tray) on
// the transparent colour RGB (255, 0, 255).
constexpr int kSide = 16;
// Must stay equal to kMaskColour in mfp_list_dialog.cc, which masks out this colour when the
// picture joins the image list.
constexpr std::uint32_t kTransparent = 0xFF00FFu;
constexpr std::array<std::uint32_t, kSide * kSide> DevicePicture() {
  std::array<std::uint32_t, kSide * kSide> pixels{};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // The body covers rows 5 to 12 and columns 1 to 14, the tray rows 2 to 4 and columns 4 to
      // 11. The tray has no bottom outline of its own, because the body's top edge in row 5 closes
      // it.
      const bool body = y >= 5 && y < 13 && x >= 1 && x < 15;
      const bool tray = y >= 2 && y < 5 && x >= 4 && x < 12;
      const bool edge = (body && (y == 5 || y == 12 || x == 1 || x == 14)) ||
                        (tray && (y == 2 || x == 4 || x == 11));
      // The outline is tested first, since edge pixels also lie in the body or the tray. For
      // example x = 4, y = 3 is dark, x = 5, y = 3 is white, x = 2, y = 6 is grey and x = 0, y = 0
      // is transparent.
      pixels[y * kSide + x] = edge ? 0x202020u : body ? 0xC0C0C0u : tray ? 0xFFFFFFu : kTransparent;
    }
  }
  return pixels;
}
constexpr auto kDevicePixels = DevicePicture();

const BitmapResource kBitmaps[] = {
    {.id = kDeviceBitmap, .width = kSide, .height = kSide, .pixels = kDevicePixels.data()},
};

}  // namespace

std::span<const DialogResource> DeviceDialogTable() { return kDialogs; }
std::span<const BitmapResource> DeviceBitmapTable() { return kBitmaps; }
