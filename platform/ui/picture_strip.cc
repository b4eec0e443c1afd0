// Pictures drawn in code.

#include "platform/ui/picture_strip.h"

#include <algorithm>
#include <cstddef>

namespace mfd::ui {

// Negative arguments become 0 and give an empty strip. The buffer's size reads the clamped
// members, so they must stay declared before pixels_.
PictureStrip::PictureStrip(int count, int width, int height, std::uint32_t background)
    : count_(std::max(count, 0)),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(count_) * static_cast<std::size_t>(width_) *
                  static_cast<std::size_t>(height_),
              background) {}

void PictureStrip::Set(int image, int x, int y, std::uint32_t colour) {
  Fill(image, x, y, x + 1, y + 1, colour);
}

void PictureStrip::Fill(int image, int left, int top, int right, int bottom, std::uint32_t colour) {
  if (image < 0 || image >= count_) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  // A row of the strip runs across all the images: with 3 images 16 wide the stride is 48, and
  // pixel (2, 1) of image 1 lies at 48 + 16 + 2 = 66.
  const auto stride = static_cast<std::size_t>(count_) * static_cast<std::size_t>(width_);
  for (int y = top; y < bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(image * width_);
    for (int x = left; x < right; ++x) pixels_[row + static_cast<std::size_t>(x)] = colour;
  }
}

// Right and bottom are exclusive, so the far edges are painted at right - 1 and bottom - 1; the
// corners are painted twice in the same colour.
void PictureStrip::Frame(int image, int left, int top, int right, int bottom, std::uint32_t colour) {
  Fill(image, left, top, right, top + 1, colour);
  Fill(image, left, bottom - 1, right, bottom, colour);
  Fill(image, left, top, left + 1, bottom, colour);
  Fill(image, right - 1, top, right, bottom, colour);
}

}  // namespace mfd::ui
