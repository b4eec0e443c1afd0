// The pixels of a bitmap, kept in the bitmap's own DIB layout so that a DIB
// section's caller can write its rows directly, with reads and writes of
// single pixels as 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dib/dib.h"

namespace mfd::ui::internal {

class PixelSurface {
 public:
  // Zeroed pixels in `format` (as ParseDibInfo checks it).
  explicit PixelSurface(dib::DibFormat format);
  PixelSurface(const PixelSurface&) = delete;
  PixelSurface& operator=(const PixelSurface&) = delete;

  int width() const { return format_.width; }
  int height() const { return format_.height; }
  const dib::DibFormat& format() const { return format_; }
  bool monochrome() const { return format_.bits_per_pixel == 1; }
  bool Contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < format_.width && y < format_.height;
  }

  // The rows in DIB order (bottom-up unless top_down); never reallocated.
  std::uint8_t* bits() { return bits_.data(); }
  const std::uint8_t* bits() const { return bits_.data(); }

  // Pixel (x, y) from the top left; the point must be inside.
  std::uint32_t Get(int x, int y) const;
  void Set(int x, int y, std::uint32_t rgb);
  // The colour-table index of a 1-, 4- or 8-bit pixel.
  std::uint32_t Index(int x, int y) const;
  void SetIndex(int x, int y, std::uint32_t index);

 private:
  std::size_t RowOffset(int y) const;
  std::uint32_t Nearest(std::uint32_t rgb) const;

  dib::DibFormat format_;
  std::vector<std::uint8_t> bits_;
};

// A 32-bit top-down format of the given size (compatible bitmaps, windows).
dib::DibFormat ScreenFormat(int width, int height);
// A 1-bit format with black (0) and white (1).
dib::DibFormat MonochromeFormat(int width, int height);

}  // namespace mfd::ui::internal
