// Pixel access in every DIB layout.

#include "platform/ui/internal/pixel_surface.h"

#include <bit>

namespace mfd::ui::internal {
namespace {

// Scales the field under the mask to 0..255, rounded to the nearest: with mask 0xF800 the largest
// field is 31, so a field of 16 gives (16 * 255 + 15) / 31 = 132.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
  // A channel the format lacks reads as 0. Without this test countr_zero would answer 32, and a
  // 32-bit value must not be shifted that far.
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  std::uint32_t most = mask >> shift;
  return (((value & mask) >> shift) * 255 + most / 2) / most;
}

// The way back from Channel: takes 0..255 and puts the scaled field in its place. 132 under mask
// 0xF800 gives (132 * 31 + 127) / 255 = 16, stored as 0x8000.
std::uint32_t Pack(std::uint32_t channel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  std::uint32_t most = mask >> shift;
  return ((channel * most + 127) / 255) << shift;
}

}  // namespace

dib::DibFormat ScreenFormat(int width, int height) {
  dib::DibFormat f;
  f.width = width;
  f.height = height;
  f.top_down = true;
  f.bits_per_pixel = 32;
  f.red_mask = 0xFF0000;
  f.green_mask = 0x00FF00;
  f.blue_mask = 0x0000FF;
  f.stride = static_cast<std::size_t>(width) * 4;
  f.image_size = f.stride * static_cast<std::size_t>(height);
  return f;
}

dib::DibFormat MonochromeFormat(int width, int height) {
  dib::DibFormat f;
  f.width = width;
  f.height = height;
  f.top_down = true;
  f.bits_per_pixel = 1;
  f.palette = {0x000000, 0xFFFFFF};
  // Rows are padded to whole 32-bit words: 33 pixels take (33 + 31) / 32 = 2 words, so 8 bytes.
  f.stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  f.image_size = f.stride * static_cast<std::size_t>(height);
  return f;
}

// The buffer's size is read from format_, as the parameter has been moved from by then; format_
// must therefore stay declared before bits_.
PixelSurface::PixelSurface(dib::DibFormat format)
    : format_(std::move(format)), bits_(format_.image_size, 0) {}

// A bottom-up image stores its last row first: with height 10, y = 0 is stored row 9. y must lie
// in 0..height - 1, as must x within the width in the methods below.
std::size_t PixelSurface::RowOffset(int y) const {
  int row = format_.top_down ? y : format_.height - 1 - y;
  return static_cast<std::size_t>(row) * format_.stride;
}

// Answers the raw palette index, and 0 for depths that have no palette.
std::uint32_t PixelSurface::Index(int x, int y) const {
  const std::uint8_t* row = bits_.data() + RowOffset(y);
  auto ux = static_cast<std::size_t>(x);
  switch (format_.bits_per_pixel) {
    case 1:
      // The leftmost pixel is the highest bit of its byte: x = 10 is bit 5 of byte 1.
      return (row[ux / 8] >> (7 - ux % 8)) & 1;
    case 4:
      return (row[ux / 2] >> (ux % 2 == 0 ? 4 : 0)) & 0xF;
    case 8:
      return row[ux];
  }
  return 0;
}

void PixelSurface::SetIndex(int x, int y, std::uint32_t index) {
  std::uint8_t* row = bits_.data() + RowOffset(y);
  auto ux = static_cast<std::size_t>(x);
  switch (format_.bits_per_pixel) {
    case 1: {
      auto bit = static_cast<std::uint8_t>(0x80 >> (ux % 8));
      // Only the lowest bit of index counts, and the byte's other seven pixels are kept.
      row[ux / 8] = static_cast<std::uint8_t>(index & 1 ? row[ux / 8] | bit : row[ux / 8] & ~bit);
      break;
    }
    case 4: {
      int shift = ux % 2 == 0 ? 4 : 0;
      // An even x is the high half of the byte. That half is cleared before the new index goes in,
      // so the neighbouring pixel keeps its value.
      row[ux / 2] = static_cast<std::uint8_t>((row[ux / 2] & ~(0xF << shift)) |
                                              ((index & 0xF) << shift));
      break;
    }
    case 8:
      row[ux] = static_cast<std::uint8_t>(index);
      break;
  }
}

std::uint32_t PixelSurface::Get(int x, int y) const {
  const std::uint8_t* row = bits_.data() + RowOffset(y);
  auto ux = static_cast<std::size_t>(x);
  switch (format_.bits_per_pixel) {
    case 1:
    case 4:
    case 8:
      // The index goes straight into the palette, so the bits may hold only indexes that the
      // palette has.
      return format_.palette[Index(x, y)];
    case 16:
    case 32: {
      std::uint32_t value = 0;
      int bytes = format_.bits_per_pixel / 8;
      // The bytes are put together lowest first, whatever the byte order of the machine.
      for (int i = 0; i < bytes; ++i) value |= std::uint32_t{row[ux * bytes + i]} << (8 * i);
      return (Channel(value, format_.red_mask) << 16) | (Channel(value, format_.green_mask) << 8) |
             Channel(value, format_.blue_mask);
    }
    case 24:
      // The bytes are stored blue, green, red, which gives 0x00RRGGBB.
      return row[ux * 3] | (std::uint32_t{row[ux * 3 + 1]} << 8) |
             (std::uint32_t{row[ux * 3 + 2]} << 16);
  }
  return 0;
}

void PixelSurface::Set(int x, int y, std::uint32_t rgb) {
  std::uint8_t* row = bits_.data() + RowOffset(y);
  auto ux = static_cast<std::size_t>(x);
  switch (format_.bits_per_pixel) {
    case 1:
    case 4:
    case 8:
      // A palette image stores the closest entry, so Get may answer another colour than the one
      // set.
      SetIndex(x, y, Nearest(rgb));
      return;
    case 16:
    case 32: {
      std::uint32_t value = Pack((rgb >> 16) & 0xFF, format_.red_mask) |
                            Pack((rgb >> 8) & 0xFF, format_.green_mask) |
                            Pack(rgb & 0xFF, format_.blue_mask);
      int bytes = format_.bits_per_pixel / 8;
      for (int i = 0; i < bytes; ++i) row[ux * bytes + i] = static_cast<std::uint8_t>(value >> (8 * i));
      return;
    }
    case 24:
      row[ux * 3] = static_cast<std::uint8_t>(rgb);
      row[ux * 3 + 1] = static_cast<std::uint8_t>(rgb >> 8);
      row[ux * 3 + 2] = static_cast<std::uint8_t>(rgb >> 16);
      return;
  }
}

// Compares by the sum of squared channel differences. In a black and white palette 0x808080 is 128
// per channel from black and 127 from white, so index 1 wins. A tie keeps the lower index; an
// empty palette answers 0.
std::uint32_t PixelSurface::Nearest(std::uint32_t rgb) const {
  std::uint32_t best = 0;
  std::int64_t best_distance = -1;
  for (std::size_t i = 0; i < format_.palette.size(); ++i) {
    std::uint32_t p = format_.palette[i];
    std::int64_t distance = 0;
    for (int shift : {0, 8, 16}) {
      std::int64_t d = static_cast<std::int64_t>((p >> shift) & 0xFF) -
                       static_cast<std::int64_t>((rgb >> shift) & 0xFF);
      distance += d * d;
    }
    if (best_distance < 0 || distance < best_distance) {
      best = static_cast<std::uint32_t>(i);
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace mfd::ui::internal
