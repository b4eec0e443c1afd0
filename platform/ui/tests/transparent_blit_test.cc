// The transparent blit: key-colour pixels leave the target as it was, the
// others replace it, and the pictures of the two idioms it replaces come
// out the same.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/gdi.h"

namespace transparent_blit_test {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// 0x00RRGGBB pixels as Bitmap holds them.
constexpr std::uint32_t Pixel(COLORREF c) {
  return (std::uint32_t{GetRValue(c)} << 16) | (std::uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

// A 6 x 4 picture: a frame of `key`, a white and a black pixel (the colours
// the mask's own blits use) and shades inside.
Bitmap Picture(COLORREF key) {
  Bitmap picture{6, 4, std::vector<std::uint32_t>(24, Pixel(key))};
  const std::uint32_t inside[] = {0x00FFFFFF, 0x00000000, 0x00123456, 0x00808080,
                                  0x00FF0001, 0x0000FF01, 0x00FE0000, 0x00010203};
  for (int i = 0; i < 8; ++i) picture.pixels[static_cast<std::size_t>((1 + i / 4) * 6 + 1 + i % 4)] = inside[i];
  return picture;
}

// A 10 x 8 target of varied pixels with the picture drawn at (2, 3) by
// `draw`; the picture bitmap is read back afterwards into `*after`.
Bitmap DrawOnTarget(const Bitmap& picture,
                             const std::function<void(HDC, HBITMAP)>& draw,
                             std::optional<Bitmap>* after = nullptr) {
  Bitmap ground{10, 8, std::vector<std::uint32_t>(80)};
  for (std::size_t i = 0; i < ground.pixels.size(); ++i) ground.pixels[i] = 0x00101010u * (i % 13) + 0x00030507u * i;
  HBITMAP target = mfd::ui::CreateBitmapFromPixels(ground);
  HBITMAP image = mfd::ui::CreateBitmapFromPixels(picture);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  draw(dc, image);
  SelectObject(dc, old);
  DeleteDC(dc);
  std::optional<Bitmap> result = mfd::ui::ReadBitmapPixels(target);
  if (after != nullptr) *after = mfd::ui::ReadBitmapPixels(image);
  DeleteObject(target);
  DeleteObject(image);
  return *result;
}

TEST(TransparentBlit, KeyPixelsKeepTheTarget) {
  for (COLORREF key : {kRed, kGreen}) {
    SCOPED_TRACE(key);
    const Bitmap picture = Picture(key);
    const Bitmap before = DrawOnTarget(picture, [](HDC, HBITMAP) {});
    std::optional<Bitmap> image_after;
    const Bitmap drawn = DrawOnTarget(
        picture,
        [&](HDC dc, HBITMAP image) {
          const COLORREF back = SetBkColor(dc, RGB(1, 2, 3));
          const COLORREF text = SetTextColor(dc, RGB(4, 5, 6));
          EXPECT_TRUE(mfd::ui::DrawTransparentBitmap(dc, 2, 3, image, key));
          // The target's colours come back.
          EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
          EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
          SetBkColor(dc, back);
          SetTextColor(dc, text);
        },
        &image_after);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= 2 && x < 8 && y >= 3 && y < 7;
        const std::uint32_t source = inside ? picture.pixels[static_cast<std::size_t>((y - 3) * 6 + x - 2)] : 0;
        const std::uint32_t want = inside && source != Pixel(key) ? source : before.pixels[static_cast<std::size_t>(y * 10 + x)];
        EXPECT_EQ(drawn.pixels[static_cast<std::size_t>(y * 10 + x)], want) << x << "," << y;
      }
    }
    // The caller's bitmap is not changed by the draw.
    ASSERT_TRUE(image_after.has_value());
    EXPECT_EQ(image_after->pixels, picture.pixels);
  }
}

TEST(TransparentBlit, RefusesWhatItCannotDraw) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP image = mfd::ui::CreateBitmapFromPixels(Picture(kRed));
  EXPECT_FALSE(mfd::ui::DrawTransparentBitmap(nullptr, 0, 0, image, kRed));
  EXPECT_FALSE(mfd::ui::DrawTransparentBitmap(dc, 0, 0, nullptr, kRed));
  // A bitmap selected into a DC cannot be selected into a second one.
  HGDIOBJ old = SelectObject(dc, image);
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(mfd::ui::DrawTransparentBitmap(other, 0, 0, image, kRed));
  SelectObject(dc, old);
  DeleteDC(other);
  DeleteDC(dc);
  DeleteObject(image);
}

// What the two replaced idioms began with: the picture selected into a DC
// of its own and a monochrome mask of it, white where the key colour is.
class KeyMask {
 public:
  KeyMask(HDC target, HBITMAP picture, COLORREF key)
      : image_dc_(CreateCompatibleDC(target)), mask_dc_(CreateCompatibleDC(target)) {
    BITMAP info{};
    GetObject(picture, sizeof info, &info);
    width_ = info.bmWidth;
    height_ = info.bmHeight;
    mask_ = CreateBitmap(width_, height_, 1, 1, nullptr);
    old_image_ = SelectObject(image_dc_, picture);
    old_mask_ = SelectObject(mask_dc_, mask_);
    SetBkColor(image_dc_, key);
    BitBlt(mask_dc_, 0, 0, width_, height_, image_dc_, 0, 0, SRCCOPY);
  }
  ~KeyMask() {
    SelectObject(image_dc_, old_image_);
    SelectObject(mask_dc_, old_mask_);
    DeleteObject(mask_);
    DeleteDC(image_dc_);
    DeleteDC(mask_dc_);
  }
  KeyMask(const KeyMask&) = delete;
  KeyMask& operator=(const KeyMask&) = delete;

  // Copies from the picture (`from_mask` false) or the mask to the target's
  // (2, 3) with `rop`.
  void Blit(HDC target, bool from_mask, DWORD rop) const {
    BitBlt(target, 2, 3, width_, height_, from_mask ? mask_dc_ : image_dc_, 0, 0, rop);
  }
  HDC image_dc() const { return image_dc_; }
  HDC mask_dc() const { return mask_dc_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  HDC image_dc_;
  HDC mask_dc_;
  HBITMAP mask_ = nullptr;
  HGDIOBJ old_image_ = nullptr;
  HGDIOBJ old_mask_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// The two idioms the blit replaced, as their dialogs drew: the About box's
// mask, AND, OR (which blacked the key out of the caller's bitmap itself)
// and the converter's invert, AND with the mask, invert back.
void AboutIdiom(HDC target, HBITMAP bitmap, COLORREF key) {
  const KeyMask m(target, bitmap, key);
  SetBkColor(m.image_dc(), RGB(0, 0, 0));
  SetTextColor(m.image_dc(), RGB(255, 255, 255));
  BitBlt(m.image_dc(), 0, 0, m.width(), m.height(), m.mask_dc(), 0, 0, SRCAND);
  SetBkColor(target, RGB(255, 255, 255));
  SetTextColor(target, RGB(0, 0, 0));
  m.Blit(target, true, SRCAND);
  m.Blit(target, false, SRCPAINT);
}

void ConverterIdiom(HDC dc, HBITMAP picture, COLORREF key) {
  const KeyMask m(dc, picture, key);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  m.Blit(dc, false, SRCINVERT);
  m.Blit(dc, true, SRCAND);
  m.Blit(dc, false, SRCINVERT);
}

TEST(TransparentBlit, DrawsWhatTheReplacedIdiomsDrew) {
  const struct {
    const char* what;
    COLORREF key;
    void (*idiom)(HDC, HBITMAP, COLORREF);
  } rows[] = {
      {"viewer's About pictures (red)", kRed, AboutIdiom},
      {"converter's picture (green)", kGreen, ConverterIdiom},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Bitmap picture = Picture(row.key);
    const Bitmap old_way =
        DrawOnTarget(picture, [&](HDC dc, HBITMAP image) { row.idiom(dc, image, row.key); });
    const Bitmap new_way = DrawOnTarget(picture, [&](HDC dc, HBITMAP image) {
      mfd::ui::DrawTransparentBitmap(dc, 2, 3, image, row.key);
    });
    EXPECT_EQ(new_way.pixels, old_way.pixels);
  }
}

}  // namespace transparent_blit_test
