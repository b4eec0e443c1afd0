// The browser's own pictures as a person sees them on a white view: each
// image of a strip a picture of its own (not a plain square, not white on
// white), transparent around it where a view draws it, and as many as the
// views' indices take.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "boxclient/resources/boxlib_resources.h"

namespace pictures_test {

using namespace mfd::boxlib;  // NOLINT: boxlib's resource ids

constexpr std::uint32_t kKey = 0xFF00FF;  // the views' transparent magenta

// WCAG's relative luminance of a 0xRRGGBB colour.
double Luminance(std::uint32_t rgb) {
  const auto channel = [](std::uint32_t v) {
    const double c = static_cast<double>(v & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

double ContrastOnWhite(std::uint32_t rgb) { return 1.05 / (Luminance(rgb) + 0.05); }

std::vector<std::uint32_t> Image(const BitmapResource& strip, int side, int image) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      out.push_back(strip.pixels[static_cast<std::size_t>(y) * strip.width + image * side + x] & 0xFFFFFF);
    }
  }
  return out;
}

const BitmapResource* Find(UINT id) {
  for (const BitmapResource& one : BitmapTable()) {
    if (one.id == id) return &one;
  }
  return nullptr;
}

TEST(ViewPictures, EachImageIsAReadablePictureOfItsOwn) {
  const struct {
    UINT id;
    int side;
    int count;  // as the views' image indices take them
    bool keyed;  // transparent around the picture (the views'), or whole (the status bar's)
    const char* what;
  } strips[] = {
      {kBoxIconsBitmap, kBoxIconSide, 2, true, "large boxes: locked, open"},
      {kBoxSmallBitmap, 16, 2, true, "small boxes: locked, open"},
      {kDeviceTreeBitmap, 16, 1, true, "the device"},
      {kBoxTreeBitmap, 16, 4, true, "the tree's boxes, closed and opened"},
      {kItemSmallBitmap, 16, 8, true, "a page, documents by colour mode, folders"},
      {kBrowserToolBar, 16, 8, true, "the tool bar: delete, properties, the three views, refresh, "
                                     "device discovery and selection"},
      {kStatusConnectedBitmap, 16, 1, false, "connected"},
      {kStatusErrorBitmap, 16, 1, false, "failed"},
  };
  for (const auto& strip : strips) {
    SCOPED_TRACE(strip.what);
    const BitmapResource* bitmap = Find(strip.id);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->width, strip.side * strip.count);
    ASSERT_EQ(bitmap->height, strip.side);
    std::set<std::vector<std::uint32_t>> seen;
    for (int image = 0; image < strip.count; ++image) {
      SCOPED_TRACE(image);
      const std::vector<std::uint32_t> pixels = Image(*bitmap, strip.side, image);
      EXPECT_EQ(pixels.front() == kKey, strip.keyed) << "the top left corner shows what lies under the picture";
      std::set<std::uint32_t> colours;
      int drawn = 0, dark = 0;
      for (std::uint32_t p : pixels) {
        if (p == kKey) continue;
        ++drawn;
        colours.insert(p);
        if (ContrastOnWhite(p) >= 3.0) ++dark;  // the contrast asked of graphics
      }
      EXPECT_GE(colours.size(), 3u) << "a picture, not a plain square";
      EXPECT_GE(drawn, static_cast<int>(pixels.size()) / 3) << "large enough to be seen";
      // Outlines and marks that stand out on a white view.
      EXPECT_GE(dark * 5, drawn) << dark << " of " << drawn << " pixels stand out on white";
      EXPECT_TRUE(seen.insert(pixels).second) << "the same picture as another of the strip";
    }
  }
}

// The same box, locked or not, and the same page in two colour modes, tell
// themselves apart, and the device root is no box.
TEST(ViewPictures, KindsDifferFromEachOther) {
  const BitmapResource* boxes = Find(kBoxSmallBitmap);
  const BitmapResource* tree_boxes = Find(kBoxTreeBitmap);
  const BitmapResource* device = Find(kDeviceTreeBitmap);
  ASSERT_TRUE(boxes != nullptr && tree_boxes != nullptr && device != nullptr);
  EXPECT_EQ(Image(*boxes, 16, 0), Image(*tree_boxes, 16, 0)) << "a locked box looks the same in the list and tree";
  EXPECT_EQ(Image(*boxes, 16, 1), Image(*tree_boxes, 16, 2)) << "an open box too";
  EXPECT_NE(Image(*device, 16, 0), Image(*boxes, 16, 1));
}

}  // namespace pictures_test
