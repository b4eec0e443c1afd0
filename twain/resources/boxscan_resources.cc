#include "twain/resources/boxscan_resources.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/picture_strip.h"
#include "platform/ui/template_kit.h"

namespace mfd::boxscan {
namespace {

using namespace ui::template_kit;  // NOLINT: the template vocabulary

// PBS_SMOOTH: the bar fills without segments.
constexpr DWORD kSmoothBar = 0x01;

const ControlResource kProgressControls[] = {
    {.id = kIdPageText, .class_name = "Static", .text = "Downloading x/y", .x = 8, .y = 45,
     .cx = 220, .cy = 8, .style = kLabel},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 88, .y = 72, .cx = 61,
     .cy = 14, .style = kDefaultPushButton},
    {.id = kIdProgressBar, .class_name = "msctls_progress32", .text = "Progress1", .x = 8,
     .y = 56, .cx = 220, .cy = 13, .style = kVisible | WS_BORDER | kSmoothBar},
    {.id = kIdAnimation, .class_name = "SysAnimate32", .text = "Animate1", .x = 8, .y = 4,
     .cx = 220, .cy = 25, .style = kVisible | ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY},
    {.id = kIdDocumentText, .class_name = "Static", .text = "Static", .x = 8, .y = 34,
     .cx = 220, .cy = 8, .style = kLabel},
};

// Popup with a caption and a modal frame, no system menu, hidden at first.
const DialogResource kDialogs[] = {
    Template(kProgressTemplate, "", 238, 90, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
             kProgressControls),
};

// Eight frames of a page leaving the device, one under the other.
constexpr int kClipWidth = 48;
constexpr int kClipHeight = 24;
constexpr int kClipFrames = 8;
std::vector<std::uint32_t> TransferClip() {
  ui::PictureStrip clip(1, kClipWidth, kClipHeight * kClipFrames, 0x00C0C0C0);
  for (int frame = 0; frame < kClipFrames; ++frame) {
    const int top = frame * kClipHeight;
    clip.Fill(0, 40 - frame * 5, top + 6, 48 - frame * 5, top + 18, 0x00FFFFFF);
  }
  return std::move(clip).Take();
}

const std::array<AnimationResource, 1>& Animations() {
  static const std::vector<std::uint32_t> pixels = TransferClip();
  static const std::array<AnimationResource, 1> clips{{
      {kTransferClip, kClipWidth, kClipHeight, kClipFrames, 100, pixels.data()},
  }};
  return clips;
}

// An object of this library, to find it by.
const char kMarker = 0;

}  // namespace

std::span<const DialogResource> DialogTable() { return kDialogs; }
std::span<const AnimationResource> AnimationTable() { return Animations(); }

BoxscanResourceScope::BoxscanResourceScope() : own_(&kMarker) {}

}  // namespace mfd::boxscan
