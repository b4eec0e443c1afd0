// Image lists drawn onto device contexts: their pixels where the image has
// them, the DC's own where a masked image has its mask colour, clipped to
// the surface.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls/image_list.h"
#include "platform/ui/gdi.h"

namespace image_list_test {

constexpr std::uint32_t kGround = 0x203040;  // what the DC holds before
constexpr std::uint32_t kKey = 0xFF00FF;     // the strip's mask colour
constexpr std::uint32_t kA = 0x102030, kB = 0xA0B0C0, kC = 0x00FF00;
constexpr UINT kStripId = 7301;

// Two 3 x 2 images: the first all kA; the second kB and kC around two
// pixels of the mask colour.
constexpr std::uint32_t kStrip[] = {kA, kA, kA, kB, kKey, kC,  //
                                    kA, kA, kA, kC, kKey, kB};

void RegisterStrip() {
  static const BitmapResource kBitmaps[] = {{kStripId, 6, 2, kStrip}};
  static const bool registered = (RegisterResourceTables({}, {}, kBitmaps), true);
  (void)registered;
}

COLORREF ToColorref(std::uint32_t rgb) {
  return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

// An 8 x 6 memory DC filled with kGround.
class Canvas {
 public:
  Canvas() {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    SelectObject(dc_, bitmap_);
    HBRUSH ground = CreateSolidBrush(ToColorref(kGround));
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_, &all, ground);
    DeleteObject(ground);
  }
  ~Canvas() {
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  std::vector<std::uint32_t> Pixels() const { return mfd::ui::ReadBitmapPixels(bitmap_)->pixels; }

  static constexpr int kWidth = 8, kHeight = 6;

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

// The canvas after image `index` of the strip is drawn at `at`: the image's
// pixels, except the mask colour's when `masked`; kGround elsewhere.
std::vector<std::uint32_t> Expected(int index, POINT at, bool masked) {
  std::vector<std::uint32_t> out(Canvas::kWidth * Canvas::kHeight, kGround);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const int cx = at.x + x, cy = at.y + y;
      if (cx < 0 || cy < 0 || cx >= Canvas::kWidth || cy >= Canvas::kHeight) continue;
      const std::uint32_t pixel = kStrip[y * 6 + index * 3 + x];
      if (masked && pixel == kKey) continue;
      out[static_cast<std::size_t>(cy * Canvas::kWidth + cx)] = pixel;
    }
  }
  return out;
}

TEST(ImageListDraw, PutsTheImagesPixelsAndLeavesTheMaskColoursToTheDc) {
  RegisterStrip();
  CImageList masked;
  ASSERT_TRUE(masked.Create(kStripId, 3, 1, ToColorref(kKey)));
  CBitmap strip;
  ASSERT_TRUE(strip.LoadBitmap(kStripId));
  CImageList opaque;
  ASSERT_TRUE(opaque.Create(3, 2, ILC_COLOR24, 0, 1));
  ASSERT_EQ(opaque.Add(&strip, CLR_NONE), 0);
  ASSERT_EQ(opaque.GetImageCount(), 2);

  const struct {
    const char* name;
    const CImageList* list;
    int index;
    POINT at;
    UINT style;
    bool masked;
  } cases[] = {
      {"masked, transparent", &masked, 1, {2, 1}, ILD_TRANSPARENT, true},
      // A masked list has no background colour: normal drawing is transparent too.
      {"masked, normal", &masked, 1, {2, 1}, ILD_NORMAL, true},
      {"masked, first image", &masked, 0, {0, 0}, ILD_TRANSPARENT, true},
      {"no mask: every pixel", &opaque, 1, {4, 3}, ILD_TRANSPARENT, false},
      {"clipped at the top left", &masked, 1, {-1, -1}, ILD_TRANSPARENT, true},
      {"clipped at the bottom right", &opaque, 1, {6, 5}, ILD_NORMAL, false},
      {"wholly outside", &masked, 0, {8, 0}, ILD_NORMAL, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    EXPECT_TRUE(c.list->Draw(canvas.dc(), c.index, c.at, c.style));
    EXPECT_EQ(canvas.Pixels(), Expected(c.index, c.at, c.masked));
  }
}

TEST(ImageListDraw, RefusesAnIndexOutOfRangeAndAnUnknownDc) {
  RegisterStrip();
  CImageList list;
  ASSERT_TRUE(list.Create(kStripId, 3, 1, ToColorref(kKey)));
  Canvas canvas;
  EXPECT_FALSE(list.Draw(canvas.dc(), -1, POINT{0, 0}, ILD_NORMAL));
  EXPECT_FALSE(list.Draw(canvas.dc(), 2, POINT{0, 0}, ILD_NORMAL));
  EXPECT_FALSE(list.Draw(nullptr, 0, POINT{0, 0}, ILD_NORMAL));
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_FALSE(list.Draw(gone, 0, POINT{0, 0}, ILD_NORMAL));
  EXPECT_EQ(canvas.Pixels(), std::vector<std::uint32_t>(Canvas::kWidth * Canvas::kHeight, kGround));
  CImageList empty;
  EXPECT_FALSE(empty.Draw(canvas.dc(), 0, POINT{0, 0}, ILD_NORMAL));
}

// An icon added to a list keeps its picture and its transparent part, so
// the list draws it over what the DC holds; fitted to the list's size.
TEST(ImageListIcons, AnIconKeepsItsPictureAndItsTransparentPart) {
  constexpr UINT kIconId = 7302;
  constexpr std::uint32_t kNone = kTransparentImagePixel;
  // 4 x 2: a kA frame around two transparent pixels.
  static const std::uint32_t kIcon[] = {kA, kNone, kNone, kA,  //
                                        kA, kA, kA, kA};
  static const IconResource kIcons[] = {{kIconId, 4, 2, kIcon}};
  static const bool registered = (RegisterResourceTables(MoreResourceTables{{}, {}, {}, kIcons}), true);
  (void)registered;

  const struct {
    const char* name;
    int width, height;
    std::vector<std::uint32_t> drawn;  // the 8 x 6 canvas's first rows after Draw at (0, 0)
  } cases[] = {
      {"the icon's size", 4, 2, {kA, kGround, kGround, kA, kGround, kGround, kGround, kGround,  //
                                 kA, kA, kA, kA, kGround, kGround, kGround, kGround}},
      // Half as wide: every other column.
      {"fitted to a smaller list", 2, 2, {kA, kGround, kGround, kGround, kGround, kGround, kGround, kGround,  //
                                          kA, kA, kGround, kGround, kGround, kGround, kGround, kGround}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CImageList list;
    ASSERT_TRUE(list.Create(c.width, c.height, ILC_MASK, 1, 1));
    ASSERT_EQ(list.Add(LoadIcon(nullptr, kIconId)), 0);
    EXPECT_EQ(list.mask(), CLR_NONE) << "an icon needs no mask colour";
    Canvas canvas;
    EXPECT_TRUE(list.Draw(canvas.dc(), 0, POINT{0, 0}, ILD_NORMAL));
    const std::vector<std::uint32_t> pixels = canvas.Pixels();
    EXPECT_EQ(std::vector<std::uint32_t>(pixels.begin(), pixels.begin() + 2 * Canvas::kWidth), c.drawn);
  }
  CImageList list;
  ASSERT_TRUE(list.Create(4, 2, ILC_MASK, 1, 1));
  EXPECT_EQ(list.Add(static_cast<HICON>(nullptr)), -1) << "no icon, no image";
  EXPECT_EQ(list.GetImageCount(), 0);
}

}  // namespace image_list_test
