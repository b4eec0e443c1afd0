// Pictures that components draw in code for their bitmap and icon
// resources (resources.h): images of one size side by side in one strip,
// 0x00RRGGBB pixels, rows top first.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace mfd::ui {

class PictureStrip {
 public:
  // `count` images of `width` x `height`, every pixel `background`.
  PictureStrip(int count, int width, int height, std::uint32_t background);

  // Painting is clipped to image `image`'s own width x height.
  void Set(int image, int x, int y, std::uint32_t colour);
  // The rectangle [left, right) x [top, bottom).
  void Fill(int image, int left, int top, int right, int bottom, std::uint32_t colour);
  // The rectangle's one-pixel outline.
  void Frame(int image, int left, int top, int right, int bottom, std::uint32_t colour);

  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  std::vector<std::uint32_t> Take() && { return std::move(pixels_); }

 private:
  int count_;
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace mfd::ui
