#include "boxclient/resources/boxlib_resources.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/template_kit.h"

namespace mfd::boxlib {
namespace {

using namespace ui::template_kit;  // NOLINT: the template vocabulary

// The browser's controls as its layout has them; the browser's own code
// names the buttons and fills the views.
const ControlResource kBrowserControls[] = {
    {.id = 4004, .class_name = "SysTreeView32", .x = 7, .y = 15, .cx = 127, .cy = 213,
     .style = kVisible | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
              TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | TVS_INFOTIP |
              TVS_FULLROWSELECT},
    {.id = 4005, .class_name = "SysListView32", .x = 133, .y = 15, .cx = 393, .cy = 213,
     .style = kVisible | WS_BORDER | WS_TABSTOP | LVS_SHOWSELALWAYS},
    {.id = 4006, .class_name = "Button", .text = "Transfer", .x = 323, .y = 233, .cx = 63,
     .cy = 16, .style = kPushButton},
    {.id = 4007, .class_name = "Button", .text = "Save", .x = 396, .y = 233, .cx = 63, .cy = 16,
     .style = kPushButton},
    {.id = 4020, .class_name = "Button", .text = "Close", .x = 463, .y = 233, .cx = 63,
     .cy = 16, .style = kPushButton},
    {.id = 4046, .class_name = "SysListView32", .x = 8, .y = 233, .cx = 127, .cy = 21,
     .style = kVisible | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
              LVS_NOSCROLL | LVS_NOCOLUMNHEADER},
    // Enter in the list: the browser opens the page properties.
    {.id = IDOK, .class_name = "Button", .text = "", .x = 332, .y = 174, .cx = 12, .cy = 14,
     .style = kHiddenPushButton | BS_DEFPUSHBUTTON},
};

const ControlResource kAboutControls[] = {
    {.id = kIdAboutPictureArea, .class_name = "Button", .text = "", .x = 7, .y = 34, .cx = 286,
     .cy = 110, .style = kGroupBox},
    {.id = kIdAboutProduct, .class_name = "Static", .text = "Product", .x = 7, .y = 150,
     .cx = 286, .cy = 10, .style = kVisible | SS_CENTER},
    {.id = kIdAboutTitle, .class_name = "Static", .text = "Title", .x = 7, .y = 162, .cx = 286,
     .cy = 10, .style = kVisible | SS_CENTER},
    {.id = kIdAboutVersion, .class_name = "Static", .text = "Version", .x = 7, .y = 174,
     .cx = 286, .cy = 10, .style = kVisible | SS_CENTER},
    {.id = kIdAboutCopyright, .class_name = "Static", .text = "Copyright", .x = 7, .y = 186,
     .cx = 286, .cy = 10, .style = kVisible | SS_CENTER},
    {.id = kIdAboutRights, .class_name = "Static", .text = "Rights", .x = 7, .y = 198,
     .cx = 286, .cy = 10, .style = kVisible | SS_CENTER},
    {.id = kIdAboutExchanged, .class_name = "Static", .text = "", .x = 7, .y = 208, .cx = 286,
     .cy = 8, .style = kVisible | SS_CENTER},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 125, .y = 220, .cx = 50, .cy = 14,
     .style = kDefaultPushButton},
};

const ControlResource kConnectingControls[] = {
    {.id = kIdConnectingText, .class_name = "Static", .text = "", .x = 4, .y = 14, .cx = 112,
     .cy = 10, .style = kVisible | SS_CENTER},
};

const DialogResource kDialogs[] = {
    {.id = kBrowserTemplate, .caption = "Document Box Browser", .cx = 532, .cy = 273,
     .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
              WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT,
     .font_name = "MS Sans Serif", .font_size = 8, .controls = kBrowserControls,
     .control_count = std::size(kBrowserControls)},
    Template(kAboutTemplate, "About", 300, 241, kDialogStyle, kAboutControls),
    Template(kConnectingTemplate, "Connecting", 120, 38, WS_POPUP | WS_CAPTION | DS_SETFONT,
             kConnectingControls),
};

constexpr std::uint32_t kRed = 0x00FF0000;

// A w x h picture on the transparent red: a framed device body in `body`
// with a paper tray and a panel, so the two modes' pictures differ and the
// red around them shows what a transparent draw leaves out.
std::vector<std::uint32_t> Device(int w, int h, std::uint32_t body) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), kRed);
  auto fill = [&](int left, int top, int right, int bottom, std::uint32_t colour) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) pixels[static_cast<std::size_t>(y * w + x)] = colour;
    }
  };
  fill(w / 8, h / 4, w - w / 8, h - h / 8, 0x00000000);
  fill(w / 8 + 2, h / 4 + 2, w - w / 8 - 2, h - h / 8 - 2, body);
  fill(w / 4, h / 8, w - w / 4, h / 4, 0x00FFFFFF);        // paper
  fill(w / 8 + 6, h / 4 + 6, w / 2, h / 4 + 12, 0x00204080);  // panel
  return pixels;
}

// The banner above the picture: a bar of blue blocks on the red.
std::vector<std::uint32_t> Banner(int w, int h) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), kRed);
  for (int y = h / 4; y < h - h / 4; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((x / 8) % 2 == 0) pixels[static_cast<std::size_t>(y * w + x)] = 0x00003C8C;
    }
  }
  return pixels;
}

// Eight frames of a page moving from the device to the computer.
constexpr int kClipWidth = 48;
constexpr int kClipHeight = 24;
constexpr int kClipFrames = 8;
std::vector<std::uint32_t> DownloadClip() {
  std::vector<std::uint32_t> pixels(
      static_cast<std::size_t>(kClipWidth * kClipHeight * kClipFrames), 0x00C0C0C0);
  for (int frame = 0; frame < kClipFrames; ++frame) {
    for (int y = 6; y < 18; ++y) {
      for (int x = frame * 5; x < frame * 5 + 8; ++x) {
        pixels[static_cast<std::size_t>((frame * kClipHeight + y) * kClipWidth + x)] = 0x00FFFFFF;
      }
    }
  }
  return pixels;
}

constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 96;
constexpr int kBannerWidth = 240;
constexpr int kBannerHeight = 32;

struct Pictures {
  std::vector<std::uint32_t> banner = Banner(kBannerWidth, kBannerHeight);
  std::vector<std::uint32_t> stand_alone = Device(kPictureWidth, kPictureHeight, 0x00E0E0E0);
  std::vector<std::uint32_t> twain = Device(kPictureWidth, kPictureHeight, 0x0060A060);
  std::vector<std::uint32_t> clip = DownloadClip();
};

const Pictures& ThePictures() {
  static const Pictures pictures;
  return pictures;
}

const std::array<BitmapResource, 3>& Bitmaps() {
  static const std::array<BitmapResource, 3> bitmaps{{
      {kAboutBannerBitmap, kBannerWidth, kBannerHeight, ThePictures().banner.data()},
      {kAboutStandAloneBitmap, kPictureWidth, kPictureHeight, ThePictures().stand_alone.data()},
      {kAboutTwainBitmap, kPictureWidth, kPictureHeight, ThePictures().twain.data()},
  }};
  return bitmaps;
}

const std::array<AnimationResource, 1>& Animations() {
  static const std::array<AnimationResource, 1> clips{{
      {kDownloadClip, kClipWidth, kClipHeight, kClipFrames, 100, ThePictures().clip.data()},
  }};
  return clips;
}

// An object of this library, to find it by.
const char kMarker = 0;

}  // namespace

std::span<const DialogResource> DialogTable() { return kDialogs; }
std::span<const BitmapResource> BitmapTable() { return Bitmaps(); }
std::span<const AnimationResource> AnimationTable() { return Animations(); }

BoxlibResourceScope::BoxlibResourceScope() : own_(&kMarker) {}

}  // namespace mfd::boxlib
