// What the resource tables of the device components' dialogs share besides
// the template vocabulary (platform/ui/template_kit.h): pictures drawn by
// rule in the sizes the dialogs expect, and registration once per process.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "platform/ui/resources.h"

namespace mfd::mgmt::resource_kit {

inline constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080,
                               kFace = 0xC0C0C0;

// A W x H picture whose pixel (x, y) is pixel(x, y), row by row.
template <int W, int H, class Pixel>
constexpr std::array<std::uint32_t, W * H> Picture(Pixel pixel) {
  std::array<std::uint32_t, W * H> out{};
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) out[y * W + x] = pixel(x, y);
  }
  return out;
}

// An arrow about the middle column: a shaft three pixels wide for its first
// `shaft_rows` rows, then a head from `head_top` on, `head_half_width`
// pixels each side at its wide end and one pixel less each row for
// `head_rows` rows. Rows count from the top when it points `down`, else
// from the bottom.
struct ArrowShape {
  int shaft_rows;
  int head_top;
  int head_half_width;
  int head_rows;
};

template <int W, int H>
constexpr auto Arrow(bool down, ArrowShape shape, std::uint32_t ink, std::uint32_t paper) {
  return Picture<W, H>([=](int x, int y) -> std::uint32_t {
    const int row = down ? y : H - 1 - y;
    const int offset = x < W / 2 ? W / 2 - x : x - W / 2;
    if (row < shape.shaft_rows) return offset <= 1 ? ink : paper;
    const int depth = row - shape.head_top;
    const bool head = depth >= 0 && depth < shape.head_rows &&
                      offset <= shape.head_half_width - depth;
    return head ? ink : paper;
  });
}

// Registers the tables with the resource tables the first time `once` is
// passed; later calls do nothing.
inline void RegisterOnce(std::once_flag& once, std::span<const DialogResource> dialogs,
                         std::span<const BitmapResource> bitmaps) {
  std::call_once(once, [&] { RegisterResourceTables(dialogs, {}, bitmaps); });
}

}  // namespace mfd::mgmt::resource_kit
