// The About page's two pictures, drawn from shapes. Pure red (0xFF0000) is
// the colour the page leaves transparent when it draws them.

#include <array>
#include <cstdint>

#include "faxui/kvqffxrc/resource_ids.h"
#include "platform/ui/resources.h"

namespace {

constexpr std::uint32_t kClear = 0xFF0000;
constexpr std::uint32_t kNavy = 0x1F3A68;
constexpr std::uint32_t kPaper = 0xFFFFFF;
constexpr std::uint32_t kInk = 0x404040;
constexpr std::uint32_t kGrey = 0xB0B0B0;

constexpr bool Within(int v, int from, int to) { return v >= from && v < to; }

// 32 x 32: a fax page with lines of text, its corner folded.
constexpr int kCornerSize = 32;
constexpr std::uint32_t CornerPixel(int x, int y) {
  if (!Within(x, 6, 26) || !Within(y, 2, 30)) return kClear;
  if (x >= 20 && y < 8 && x - 20 > y - 2) return kClear;  // the folded corner
  if (x == 6 || x == 25 || y == 2 || y == 29 || (x >= 20 && y < 8 && x - 20 == y - 2)) {
    return kInk;
  }
  if (Within(x, 9, 23) && y >= 10 && y <= 26 && y % 4 == 2) return kGrey;
  return kPaper;
}

// 160 x 40: a navy band with a paper sheet running through a slot.
constexpr int kBannerWidth = 160;
constexpr int kBannerHeight = 40;
constexpr std::uint32_t BannerPixel(int x, int y) {
  const bool band = Within(y, 8, 32) && Within(x, 4, 156);
  const bool sheet = Within(x, 60, 100) && Within(y, 0, 24);
  if (sheet) return (Within(x, 64, 96) && y % 5 == 3 && y > 2) ? kGrey : kPaper;
  if (band) return (y == 8 || y == 31 || x == 4 || x == 155) ? kInk : kNavy;
  return kClear;
}

template <int W, int H, typename Pixel>
constexpr std::array<std::uint32_t, W * H> Draw(Pixel pixel) {
  std::array<std::uint32_t, W * H> pixels{};
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) pixels[y * W + x] = pixel(x, y);
  }
  return pixels;
}

constexpr auto kCornerPixels = Draw<kCornerSize, kCornerSize>(CornerPixel);
constexpr auto kBannerPixels = Draw<kBannerWidth, kBannerHeight>(BannerPixel);

const BitmapResource kBitmaps[] = {
    {mfd::faxui::res::kAboutCornerBitmap, kCornerSize, kCornerSize, kCornerPixels.data()},
    {mfd::faxui::res::kAboutBannerBitmap, kBannerWidth, kBannerHeight, kBannerPixels.data()},
};

}  // namespace

MFD_EXPORT_RESOURCES(Bitmap, kBitmaps)
