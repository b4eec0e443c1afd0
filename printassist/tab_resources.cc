// The stocks the tab dialogs offer without a device, and bitmap 4041 (the
// nine inserter paper sizes as 32 x 32 icons on the mask colour).

#include <array>
#include <cstdint>

#include "printassist/tab_dialogs_ids.h"

namespace mfd::printassist {
namespace {

constexpr const char* kStocks[] = {
    "Blanks-USA Copy Tabs, Letter, 1/2\" tab (5-tab banks)",
    "Blanks-USA Copy Tabs, Letter, 1/2\" tab (8-tab banks)",
    "KOKUYO A4-S (5-tab banks)",
    "KING JIM A4-S (5-tab banks)",
    "Custom Tab",
};

// Nine sheets of paper, each taller or wider by its size, on the mask
// colour so that only the sheet shows.
constexpr int kIcon = 32;
constexpr int kIcons = 9;
constexpr std::uint32_t kMask = 0x008000;
constexpr std::uint32_t kSheet = 0xFFFFFF;
constexpr std::uint32_t kEdge = 0x404040;

using Strip = std::array<std::uint32_t, kIcon * kIcon * kIcons>;

Strip DrawStrip() {
  // Sheet width and height in pixels, in icon order.
  constexpr int kSizes[kIcons][2] = {{18, 23}, {17, 24}, {18, 29}, {23, 30}, {17, 27},
                                     {22, 30}, {20, 28}, {15, 21}, {22, 30}};
  Strip pixels;
  pixels.fill(kMask);
  for (int icon = 0; icon < kIcons; ++icon) {
    const int width = kSizes[icon][0];
    const int height = kSizes[icon][1];
    const int left = icon * kIcon + (kIcon - width) / 2;
    const int top = (kIcon - height) / 2;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) {
        const bool edge = y == top || y == top + height - 1 || x == left || x == left + width - 1;
        pixels[y * kIcon * kIcons + x] = edge ? kEdge : kSheet;
      }
    }
  }
  return pixels;
}

}  // namespace

std::span<const char* const> ResourceTabStocks() { return kStocks; }

std::span<const BitmapResource> TabBitmapTable() {
  static const Strip pixels = DrawStrip();
  static const BitmapResource bitmaps[] = {
      {kInserterBitmap, kIcon * kIcons, kIcon, pixels.data()},
  };
  return bitmaps;
}

}  // namespace mfd::printassist
