/*
 * Crops a window's pixels to what was drawn on them, and paints an image with a blinking caret on
 * a panel. ShowPixels and ShowCaret only store what to show and ask for a repaint; OnPaint draws
 * from that stored state. The timer flips caret_on_, which OnPaint reads to draw or omit the
 * caret.
 */
#include "platform/ui/wx/pixel_panel.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/ui/wx/images.h"

namespace mfd::ui::wx {
namespace {

// Half a blink, as the dialogs' home desktop has it by default.
constexpr int kCaretBlinkMs = 530;

// 0x00BBGGRR as a pixel, 0x00RRGGBB.
std::uint32_t PixelOf(COLORREF colour) {
  // Swaps the red and blue bytes: 0x00112233 becomes 0x00332211.
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

}  // namespace

DrawnPart CropToDrawn(const ImageStrip& pixels) {
  if (pixels.images.empty() || pixels.width <= 0 || pixels.height <= 0) return {};
  const std::vector<std::uint32_t>& all = *pixels.images.front();
  if (all.size() < static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height)) return {};
  const std::uint32_t ground = PixelOf(pixels.mask);
  // Starts inside out, so the first drawn pixel sets all four edges and right stays -1 when there
  // is none.
  int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      // A mask of 0xFFFFFFFF means no ground colour: every pixel counts as drawn and the whole
      // image is kept.
      if (pixels.mask != 0xFFFFFFFF && all[static_cast<std::size_t>(y) * pixels.width + x] == ground) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  // Edges are inclusive, hence the + 1: drawn pixels at (2,1) and (4,3) give a 3 by 3 area at
  // (2,1).
  DrawnPart part{wxRect(left, top, right - left + 1, bottom - top + 1), ImageStrip{}};
  part.pixels.width = part.area.width;
  part.pixels.height = part.area.height;
  std::vector<std::uint32_t> cropped;
  cropped.reserve(static_cast<std::size_t>(part.area.width) * static_cast<std::size_t>(part.area.height));
  for (int y = top; y <= bottom; ++y) {
    const auto row = all.begin() + static_cast<std::ptrdiff_t>(y) * pixels.width;
    cropped.insert(cropped.end(), row + left, row + right + 1);
  }
  part.pixels.images.emplace_back(std::move(cropped));
  return part;
}

PixelPanel::PixelPanel(wxWindow* parent, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style), blink_(this) {
  Bind(wxEVT_PAINT, &PixelPanel::OnPaint, this);
  Bind(wxEVT_TIMER, &PixelPanel::OnBlink, this);
}

void PixelPanel::ShowPixels(const ImageStrip& pixels) {
  bitmap_ = pixels.images.empty()
                ? wxBitmap()
                : ToWxBitmap(pixels.width, pixels.height, *pixels.images.front(), pixels.mask);
  Refresh();
}

void PixelPanel::ShowCaret(const std::vector<int>& caret) {
  // The model's right and bottom are exclusive, wxRect's corner points inclusive: {10, 5, 12, 20}
  // becomes 2 wide and 15 high.
  caret_ = caret.size() == 4 ? wxRect(wxPoint(caret[0], caret[1]), wxPoint(caret[2] - 1, caret[3] - 1))
                             : wxRect();
  caret_on_ = !caret_.IsEmpty();
  if (caret_on_) {
    blink_.Start(kCaretBlinkMs);
  } else {
    blink_.Stop();
  }
  // Repaints the whole panel, so the caret also vanishes from its old place.
  Refresh();
}

void PixelPanel::OnBlink(wxTimerEvent&) {
  caret_on_ = !caret_on_;
  RefreshRect(caret_);
}

void PixelPanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, 0, 0, /*useMask=*/true);
  if (!caret_on_) return;
  // Without an outline pen, the brush alone fills exactly the caret's rectangle.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.DrawRectangle(caret_);
}

}  // namespace mfd::ui::wx
