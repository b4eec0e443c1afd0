// Self-drawn controls (those that paint themselves in the model, such as the
// IP address control) on the virtual display: the screen shows what the
// control drew, and a person types over its first field.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/wx/tests/wx_test_support.h"

namespace mfd::ui::wx::test_support {

// The control's own drawing, as the model holds it.
inline std::optional<Bitmap> ModelPixels(HWND dialog, int id) {
  std::optional<Bitmap> pixels;
  EXPECT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
    pixels = mfd::ui::ReadWindowPixels(w.GetDlgItem(id)->m_hWnd);
  }).ok());
  return pixels;
}

// Whether the screen shows `drawn` in the widget, but for a frame of up to
// two pixels the toolkit may draw over its edges.
inline bool ScreenShows(const WidgetView& widget, const Bitmap& drawn) {
  constexpr int kFrame = 2;
  const std::vector<std::uint32_t> screen = ScreenPixels(widget.x, widget.y, widget.width, widget.height);
  const int width = std::min(drawn.width, widget.width) - kFrame;
  const int height = std::min(drawn.height, widget.height) - kFrame;
  if (screen.empty() || width <= kFrame || height <= kFrame) return false;
  for (int shift = 0; shift <= kFrame; ++shift) {
    bool same = true;
    for (int y = kFrame; same && y < height; ++y) {
      for (int x = kFrame; same && x < width; ++x) {
        same = screen[static_cast<std::size_t>(y + shift) * widget.width + x + shift] ==
               (drawn.pixels[static_cast<std::size_t>(y) * drawn.width + x] & 0xFFFFFF);
      }
    }
    if (same) return true;
  }
  return false;
}

// Control `id` of `dialog` shows what it drew, once the screen has caught up.
inline void ExpectDrawnOnScreen(HWND dialog, int id) {
  const WidgetView v = Shown(Controls(dialog, {id})[id].first);
  std::optional<Bitmap> drawn;
  EXPECT_TRUE(Eventually([&] { return (drawn = ModelPixels(dialog, id)) && ScreenShows(v, *drawn); }))
      << "control " << id << " does not show its drawing";
}

// Double-clicks an address control's first field (selecting it) and types
// an address over it.
inline void TypeAddressAt(HWND control, const std::string& address) {
  const WidgetView v = Shown(control);
  ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "0", "0", "mousemove", "--sync",
                                std::to_string(v.x + 8), std::to_string(v.y + v.height / 2), "click",
                                "--repeat", "2", "--delay", "80", "1"})
                .exit_code,
            0);
  ASSERT_TRUE(WaitForWidget(control, [](const WidgetView& w) { return w.focused; }, mfd::test::kOnScreenWait));
  ASSERT_TRUE(mfd::test::TypeText(address));
}

}  // namespace mfd::ui::wx::test_support
