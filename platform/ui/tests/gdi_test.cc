/*
 * Draws with GDI calls on bitmaps and window surfaces, reads the pixels back and compares them
 * with colours worked out separately in the tests. PackedDib builds the input blocks, the Read
 * functions return pixels as 0x00RRGGBB from the top row down, and Rgb turns a COLORREF into that
 * form so that ExpectPixels can compare the two. Window tests register their class first and take
 * a DC or paint before reading the surface. Cleanup has an order too: a bitmap, pen or brush
 * leaves its DC before it is deleted, and a window goes before its class.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/message_map.h"
#include "platform/ui/picture_strip.h"
#include "platform/ui/text_output.h"
#include "platform/ui/window_class.h"
#include "platform/ui/wnd.h"

namespace gdi_test {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A packed DIB: header, colour table and rows, as a resource holds it.
std::vector<std::uint8_t> PackedDib(int width, int height, int bits,
                                    const std::vector<std::uint32_t>& palette,
                                    const std::vector<std::uint8_t>& rows) {
  // Zeroed fields carry meaning here: compression 0 is BI_RGB, and image size 0 leaves the reader
  // to work the size out from width, height and depth. Width and height are not checked against
  // `rows`, so callers can build blocks that contradict themselves.
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  // An empty palette gives 0, which for 24 and 32 bits means that no colour table follows and the
  // rows start at byte 40.
  header.biClrUsed = static_cast<DWORD>(palette.size());
  std::vector<std::uint8_t> out(sizeof header);
  std::memcpy(out.data(), &header, sizeof header);
  for (std::uint32_t rgb : palette) {
    // Low byte first gives the blue, green, red, reserved order of an RGBQUAD: 0xFF0000 is stored
    // as 00 00 FF 00, which is red.
    for (int shift : {0, 8, 16, 24}) out.push_back(static_cast<std::uint8_t>(rgb >> shift));
  }
  // Rows go in as given, so the caller stores the bottom row first and pads each row to a multiple
  // of 4 bytes.
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

// Checks every pixel of `pixels` against `expected(x, y)` (0x00RRGGBB) and
// reports the first few that differ.
void ExpectPixels(const Bitmap& pixels, const std::function<std::uint32_t(int, int)>& expected) {
  int wrong = 0;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      std::uint32_t got = pixels.pixels[static_cast<std::size_t>(y * pixels.width + x)];
      std::uint32_t want = expected(x, y);
      // The count goes up only on a mismatch, because && skips the increment otherwise. It keeps
      // counting after the fifth report, so the final check still shows how many pixels differ.
      if (got != want && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", not "
                      << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A COLORREF holds red in its low byte while the pixels read back hold blue there, so the two
// can't be compared directly. kBlue is 0xFF0000 as a COLORREF and becomes 0x0000FF.
std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The steps share one surface and build on each other. The comparison of the whole surface has to
// come before the mirrored and extreme draws, which paint over parts of what it expects.
TEST(GdiTest, FramedCentredStretchedPicture) {
  // A 24-bit bottom-up DIB section as the surface, filled white.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 20;
  info.bmiHeader.biHeight = 16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(bits, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  // The DC's first bitmap is kept so that it can be put back at the end; `surface` can't be
  // deleted while it is selected.
  HGDIOBJ old_bitmap = SelectObject(dc, surface);
  ASSERT_NE(old_bitmap, nullptr);
  RECT all{0, 0, 20, 16};
  EXPECT_EQ(FillRect(dc, &all, GetStockObject(WHITE_BRUSH)), 1);

  // A blue frame with a green inside, one pixel in from the edges.
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  HBRUSH brush = CreateSolidBrush(kGreen);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  // A new DC starts with the stock black pen and white brush. These are the handles selected again
  // before the test's own pen and brush are deleted.
  EXPECT_EQ(old_pen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(old_brush, GetStockObject(WHITE_BRUSH));
  // Right and bottom are exclusive: the frame lies on columns 1 and 18 and rows 1 and 14, and the
  // green fills 2 to 17 by 2 to 13.
  EXPECT_TRUE(Rectangle(dc, 1, 1, 19, 15));

  // A 3 by 2 picture (8 bits, bottom-up rows) stretched twice, centred.
  const std::vector<std::uint32_t> palette = {0xFF0000, 0xFFFF00, 0x00FFFF, 0x800080};
  const std::vector<std::uint8_t> rows = {2, 3, 0, 0,   // bottom row, padded to 4 bytes
                                          0, 1, 2, 0};  // top row
  auto dib = PackedDib(3, 2, 8, palette, rows);
  auto parsed = mfd::dib::ParsePackedDib(dib);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  SetStretchBltMode(dc, COLORONCOLOR);
  // Doubling 3 by 2 gives 6 by 4, centred at ((20 - 6) / 2, (16 - 4) / 2) = (7, 6). The result
  // expected is the 4 rows of the destination, not the 2 rows of the source.
  EXPECT_EQ(StretchDIBits(dc, 7, 6, 6, 4, 0, 0, 3, 2, parsed->bits.data(),
                          reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY),
            4);

  const std::uint32_t top[] = {0xFF0000, 0xFFFF00, 0x00FFFF};
  const std::uint32_t bottom[] = {0x00FFFF, 0x800080, 0xFF0000};
  // Each source pixel covers a 2 by 2 block. For (9, 8), y is past the first two picture rows, so
  // `bottom` applies, and (9 - 7) / 2 = 1 picks 0x800080. The picture is tested before the frame
  // because it lies on top of the green.
  auto expected = [&](int x, int y) -> std::uint32_t {
    if (x >= 7 && x < 13 && y >= 6 && y < 10) {
      const std::uint32_t* row = y < 8 ? top : bottom;
      return row[(x - 7) / 2];
    }
    bool in_frame = x >= 1 && x <= 18 && y >= 1 && y <= 14;
    if (!in_frame) return 0xFFFFFF;
    return (x == 1 || x == 18 || y == 1 || y == 14) ? 0x0000FF : 0x00FF00;
  };
  auto pixels = mfd::ui::ReadBitmapPixels(surface);
  ASSERT_TRUE(pixels);
  ExpectPixels(*pixels, expected);
  // The caller's view of the rows: bottom-up, blue-green-red, rows of 60 bytes.
  const auto* raw = static_cast<const std::uint8_t*>(bits);
  // Row 6 from the top is stored as row 15 - 6 = 9 in a bottom-up section. Pixel 7 then starts at
  // byte 9 * 60 + 21 = 561, with blue first and red at 563.
  EXPECT_EQ(raw[(15 - 6) * 60 + 7 * 3 + 2], 0xFF) << "red of (7, 6)";
  EXPECT_EQ(raw[(15 - 6) * 60 + 7 * 3 + 0], 0x00);
  EXPECT_EQ(GetPixel(dc, 18, 14), kBlue);
  EXPECT_EQ(GetPixel(dc, 20, 0), CLR_INVALID);

  // Mirrored and clipped: the picture flipped left to right, half outside.
  EXPECT_EQ(StretchDIBits(dc, 17, 0, 6, 4, 3, 0, -3, 2, parsed->bits.data(),
                          reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY),
            4);
  // The source runs from column 3 leftwards, so destination columns 17 and 18 show source column
  // 2, and 19 shows column 1. Columns 20 to 22 fall outside the surface. At y = 3 the bottom
  // source row applies, hence the purple at (19, 3).
  EXPECT_EQ(GetPixel(dc, 17, 0), RGB(0, 255, 255)) << "top right of the picture, mirrored";
  EXPECT_EQ(GetPixel(dc, 19, 3), RGB(128, 0, 128));

  // Coordinates at the ends of int clip without overflowing.
  EXPECT_EQ(StretchDIBits(dc, INT_MIN, 0, INT_MAX, INT_MAX, 0, 0, 3, 2, parsed->bits.data(),
                          reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY),
            INT_MAX);
  // The right edge is INT_MIN + INT_MAX = -1, so no column of the surface is reached, yet the full
  // INT_MAX rows are still expected as the result.
  EXPECT_EQ(GetPixel(dc, 0, 0), kWhite) << "the picture lies left of the surface";
  // The blue outline lies far outside the surface, so only the brush reaches (0, 0). The width of
  // this rectangle doesn't fit in an int.
  EXPECT_TRUE(Rectangle(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX));
  EXPECT_EQ(GetPixel(dc, 0, 0), kGreen) << "inside the frame";

  EXPECT_FALSE(DeleteObject(surface)) << "still selected";
  EXPECT_FALSE(DeleteObject(pen)) << "still selected";
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  // Getting `surface` back shows that the refused delete left it selected. Only now that the old
  // bitmap is in its place can it be deleted.
  EXPECT_EQ(SelectObject(dc, old_bitmap), surface);
  EXPECT_TRUE(DeleteObject(surface));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(mfd::ui::ReadBitmapPixels(surface)) << "a deleted handle finds nothing";
  EXPECT_EQ(SelectObject(dc, surface), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
}

// Transparency is made from plain blits: a one-bit mask blackens the image where it is transparent
// and the target where the image is opaque, and an OR joins the two. Every pixel then comes from
// exactly one side, as the other is 0 there.
TEST(GdiTest, MaskedTransparentBlitLeavesTransparentPixelsOfTheTarget) {
  // A 4 by 3 image whose magenta pixels are transparent.
  Bitmap image{4, 3, {}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      bool transparent = (x + y) % 2 == 0;
      image.pixels.push_back(transparent ? Rgb(kMagenta) : 0x102030u * static_cast<unsigned>(x + 1));
    }
  }
  // The largest values are 7 * 30 = 210 and 5 * 40 = 200, so no channel overflows a byte and each
  // target pixel has its own colour. A pixel drawn in the wrong place therefore shows.
  auto target_colour = [](int x, int y) { return RGB(x * 30, y * 40, 99); };
  // Inside, on the edge and half outside the 8 by 6 target.
  const POINT places[] = {{2, 1}, {4, 3}, {6, 4}, {-2, -1}};
  // At (4, 3) the image ends exactly at the target's bottom right corner; at (6, 4) only its top
  // left 2 by 2 pixels land inside; at (-2, -1) its first two columns and first row are cut off.
  for (POINT at : places) {
    SCOPED_TRACE(testing::Message() << "at " << at.x << ", " << at.y);
    HDC screen = GetDC(nullptr);
    HDC target_dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 8, 6);
    SelectObject(target_dc, target);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) SetPixel(target_dc, x, y, target_colour(x, y));
    }
    HDC image_dc = CreateCompatibleDC(screen);
    HBITMAP picture = mfd::ui::CreateBitmapFromPixels(image);
    SelectObject(image_dc, picture);
    HDC mask_dc = CreateCompatibleDC(screen);
    HBITMAP mask = CreateBitmap(4, 3, 1, 1, nullptr);
    SelectObject(mask_dc, mask);

    // The mask: white where the image has the transparent colour.
    SetBkColor(image_dc, kMagenta);
    // A blit from colour to one bit compares each pixel with the source DC's background colour, so
    // that colour must be set on image_dc beforehand. Magenta at (0, 0) becomes 1, and 0x204060 at
    // (1, 0) becomes 0.
    EXPECT_TRUE(BitBlt(mask_dc, 0, 0, 4, 3, image_dc, 0, 0, SRCCOPY));
    // The image's transparent pixels to black, the target's opaque ones to
    // black, then the image ORed in.
    SetBkColor(image_dc, RGB(0, 0, 0));
    SetTextColor(image_dc, kWhite);
    // A blit from one bit to colour turns 1 into the destination's background colour and 0 into
    // its text colour. Transparent pixels are ANDed with black and become 0; opaque ones are ANDed
    // with white and keep their value.
    EXPECT_TRUE(BitBlt(image_dc, 0, 0, 4, 3, mask_dc, 0, 0, SRCAND));
    SetBkColor(target_dc, kWhite);
    SetTextColor(target_dc, RGB(0, 0, 0));
    // The colours are the reverse of those on image_dc: transparent places are ANDed with white
    // and keep the target, opaque ones become black. Without this step the OR would mix image and
    // target colours.
    EXPECT_TRUE(BitBlt(target_dc, at.x, at.y, 4, 3, mask_dc, 0, 0, SRCAND));
    EXPECT_TRUE(BitBlt(target_dc, at.x, at.y, 4, 3, image_dc, 0, 0, SRCPAINT));

    auto pixels = mfd::ui::ReadBitmapPixels(target);
    ASSERT_TRUE(pixels);
    ExpectPixels(*pixels, [&](int x, int y) {
      int ix = x - at.x, iy = y - at.y;
      bool covered = ix >= 0 && ix < 4 && iy >= 0 && iy < 3;
      // The bounds test comes first, so the parity is only taken for coordinates inside the image
      // and never for negative ones.
      if (!covered || (ix + iy) % 2 == 0) return Rgb(target_colour(x, y));
      return image.pixels[static_cast<std::size_t>(iy * 4 + ix)];
    });
    // The DCs go first because the bitmaps are still selected into them, and a selected bitmap
    // can't be deleted.
    for (HDC dc : {target_dc, image_dc, mask_dc}) DeleteDC(dc);
    for (HBITMAP bitmap : {target, picture, mask}) EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  }
}

TEST(GdiTest, MalformedDibsAreRefused) {
  const std::vector<std::uint8_t> rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const auto good = PackedDib(2, 2, 24, {}, rows);
  auto parsed = mfd::dib::ParsePackedDib(good);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  EXPECT_EQ(parsed->bits.size(), 16u);
  // The bits are a view into the caller's block, right after the 40-byte header, not a copy. The
  // block must outlive the parsed result.
  EXPECT_EQ(parsed->bits.data(), good.data() + 40);

  // Returns a copy of `good` with `bytes` bytes at `offset` replaced, low byte first as the header
  // stores them. `good` itself stays valid, so each case differs from it only in the patched
  // field.
  auto with = [&](std::size_t offset, std::uint32_t value, int bytes) {
    auto block = good;
    // The size check also keeps GCC's overflow warning from guessing.
    if (offset + bytes > block.size()) {
      ADD_FAILURE() << "patch at " << offset << " outside the block";
      return block;
    }
    for (int i = 0; i < bytes; ++i) block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return block;
  };
  struct Row {
    const char* why;
    std::vector<std::uint8_t> block;
    mfd::ErrorKind kind;
  };
  auto bitfields_24 = with(16, BI_BITFIELDS, 4);
  auto cut = good;
  cut.pop_back();
  // The expected kind matters as much as the refusal: truncated where the block ends too early,
  // malformed where the header contradicts itself. For example, {40, 0} is two bytes, too short
  // for the 4-byte header size, and an image size of 15 is one less than the 2 rows of 8 bytes
  // need.
  const Row rows_table[] = {
      {"last row one byte short", cut, mfd::ErrorKind::kTruncated},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 40),
       mfd::ErrorKind::kTruncated},
      {"no header size", {40, 0}, mfd::ErrorKind::kTruncated},
      {"unknown header size", with(0, 41, 4), mfd::ErrorKind::kMalformed},
      {"header larger than the block", with(0, 124, 4), mfd::ErrorKind::kTruncated},
      {"two planes", with(12, 2, 2), mfd::ErrorKind::kMalformed},
      {"7 bits per pixel", with(14, 7, 2), mfd::ErrorKind::kMalformed},
      {"run-length compressed", with(16, BI_RLE8, 4), mfd::ErrorKind::kUnsupported},
      {"bit fields with 24 bits", bitfields_24, mfd::ErrorKind::kMalformed},
      {"image size smaller than the rows", with(20, 15, 4), mfd::ErrorKind::kMalformed},
      {"zero width", with(4, 0, 4), mfd::ErrorKind::kMalformed},
      {"negative width", with(4, 0xFFFFFFFF, 4), mfd::ErrorKind::kMalformed},
      {"height beyond the limit", with(8, 40000, 4), mfd::ErrorKind::kTooLarge},
      {"width times height beyond the limit",
       [&] {
         // 20000 is 0x4E20, patched into the height as 20 4E; its upper two bytes are already 0.
         // The product is 400 million pixels.
         auto b = with(4, 20000, 4);
         b[8] = 0x20;  // height 20000 as well
         b[9] = 0x4E;
         return b;
       }(),
       mfd::ErrorKind::kTooLarge},
      {"more colours than 8 bits hold",
       [&] {
         // 257 entries take 1028 bytes, which still fit in the block but leave 4 of the 8 row
         // bytes. Malformed is expected and not truncated, so the colour count has to be judged
         // before the length.
         auto b = PackedDib(2, 2, 8, std::vector<std::uint32_t>(256, 0), {0, 0, 0, 0, 0, 0, 0, 0});
         b[32] = 0x01;  // biClrUsed = 257
         b[33] = 0x01;
         return b;
       }(),
       mfd::ErrorKind::kMalformed},
      {"colour table cut short", PackedDib(2, 2, 8, std::vector<std::uint32_t>(3, 0), {}),
       mfd::ErrorKind::kTruncated},
      {"overlapping masks",
       [] {
         auto b = PackedDib(1, 1, 32, {}, {});
         b[16] = BI_BITFIELDS;
         // The three masks follow the 40-byte header as 32-bit values. The second and third share
         // bit 15, so no pixel could keep green and blue apart. The 4 bytes added afterwards are
         // the single pixel, so the block isn't short.
         for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x00008000u}) {
           for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(mask >> (8 * i)));
         }
         b.insert(b.end(), 4, 0);
         return b;
       }(),
       mfd::ErrorKind::kMalformed},
  };
  for (const Row& row : rows_table) {
    SCOPED_TRACE(row.why);
    auto result = mfd::dib::ParsePackedDib(row.block);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, row.kind) << result.error().message;
  }

  // The same headers are refused by the calls that take them.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(bitfields_24.data()),
                             DIB_RGB_COLORS, &bits, nullptr, 0),
            nullptr);
  // `bits` started as a non-null value, so null here shows that the refused call cleared it.
  EXPECT_EQ(bits, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  auto rle = with(16, BI_RLE8, 4);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, rle.data() + 40,
                          reinterpret_cast<const BITMAPINFO*>(rle.data()), DIB_RGB_COLORS, SRCCOPY),
            0);
  DeleteDC(dc);
}

TEST(GdiTest, SystemIconsWindowSurfacesAndBitmapResources) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP green = CreateCompatibleBitmap(screen, 40, 40);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  ReleaseDC(nullptr, screen);
  SelectObject(dc, green);
  RECT all{0, 0, 40, 40};
  HBRUSH brush = CreateSolidBrush(kGreen);
  FillRect(dc, &all, brush);
  HICON error = LoadIcon(nullptr, IDI_ERROR);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(LoadIcon(nullptr, 1), nullptr);
  EXPECT_TRUE(DrawIcon(dc, 4, 4, error));
  EXPECT_EQ(GetPixel(dc, 4, 4), kGreen) << "the icon's corner is transparent";
  // The offsets are positions inside the icon added to where it was drawn: (16, 5) is on the disc
  // above the cross, (16, 16) on the cross itself.
  EXPECT_EQ(GetPixel(dc, 4 + 16, 4 + 5), RGB(0xE8, 0x11, 0x23)) << "red disc";
  EXPECT_EQ(GetPixel(dc, 4 + 16, 4 + 16), kWhite) << "white cross";
  EXPECT_TRUE(DrawIcon(dc, 30, -20, LoadIcon(nullptr, IDI_WARNING))) << "clipped";
  // With the icon drawn at (30, -20), this is its pixel (9, 20), well inside the part that remains
  // after clipping at the top and right.
  EXPECT_EQ(GetPixel(dc, 39, 0), RGB(0xFF, 0xB9, 0x00));
  DeleteDC(dc);
  DeleteObject(green);

  // A window's DC draws into its surface, which lives as long as the window.
  CWnd window;
  ASSERT_TRUE(window.Create("Static", "", WS_VISIBLE, RECT{0, 0, 30, 20}, nullptr, 0));
  HDC window_dc = GetDC(window.m_hWnd);
  ASSERT_NE(window_dc, nullptr);
  EXPECT_EQ(SelectObject(window_dc, green), nullptr) << "no bitmaps in a window DC";
  RECT band{0, 5, 100, 10};
  FillRect(window_dc, &band, brush);
  EXPECT_EQ(ReleaseDC(window.m_hWnd, window_dc), 1);
  auto drawn = mfd::ui::ReadWindowPixels(window.m_hWnd);
  ASSERT_TRUE(drawn);
  RECT client;
  window.GetClientRect(&client);
  EXPECT_EQ(drawn->width, client.right - client.left);
  const std::uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
  ExpectPixels(*drawn, [face](int, int y) { return y >= 5 && y < 10 ? 0x00FF00u : face; });
  // The handle is copied before the window is destroyed, so that the check below asks about the
  // value the window really had.
  HWND gone = window.m_hWnd;
  window.DestroyWindow();
  EXPECT_FALSE(mfd::ui::ReadWindowPixels(gone));
  DeleteObject(brush);

  // Bitmap resources become GDI bitmaps.
  static const std::uint32_t kPixels[] = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x000001};
  static const BitmapResource kBitmaps[] = {{77, 3, 2, kPixels}};
  RegisterResourceTables({}, {}, kBitmaps);
  HBITMAP loaded = LoadBitmap(nullptr, 77);
  ASSERT_NE(loaded, nullptr);
  BITMAP info;
  ASSERT_EQ(GetObject(loaded, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  auto pixels = mfd::ui::ReadBitmapPixels(loaded);
  ASSERT_TRUE(pixels);
  // Resource pixels are already in the order and format of the read-back, top row first as
  // 0x00RRGGBB, so the arrays must match without any flipping or swapping.
  EXPECT_EQ(pixels->pixels, std::vector<std::uint32_t>(std::begin(kPixels), std::end(kPixels)));
  EXPECT_EQ(LoadBitmap(nullptr, 78), nullptr);
  DeleteObject(loaded);
}

// A window of `class_name` whose WM_ERASEBKGND, when `erase_answer` is
// set, answers that without erasing.
class Pad : public CWnd {
 public:
  // Empty and zero are different cases: empty passes the message to the default handling, which
  // erases with the class brush, while zero answers that nothing was erased.
  std::optional<LRESULT> erase_answer;

 protected:
  LRESULT OnEraseBackground(WPARAM, LPARAM) { return erase_answer ? *erase_answer : Default(); }
  const MessageMap* GetMessageMap() const override {
    // Built once, on the first call, and shared by all Pads, so anything that differs between
    // windows has to sit in a member such as erase_answer. Messages without an entry here go on to
    // the CWnd map.
    static const MessageMap map =
        MessageMapBuilder<Pad>(CWnd::GetMessageMap()).OnMessage(WM_ERASEBKGND, &Pad::OnEraseBackground);
    return &map;
  }
};

// Every pixel of the window's surface, after a GetDC, is `rgb`.
void ExpectSurfaceIn(CWnd& window, std::uint32_t rgb) {
  // Taking the DC is what readies the surface; it is released at once with nothing drawn, so only
  // the starting colour can be seen.
  ReleaseDC(window.m_hWnd, GetDC(window.m_hWnd));
  auto pixels = mfd::ui::ReadWindowPixels(window.m_hWnd);
  ASSERT_TRUE(pixels);
  ExpectPixels(*pixels, [rgb](int, int) { return rgb; });
}

// A window class of the name with a solid slate background (kSlate),
// registered while it lives.
constexpr std::uint32_t kSlate = 0x0A141E;
// Owns both the registration and the brush. Declare it before the windows that use the class, so
// that it is destroyed after them. It keeps the pointer to the name, not a copy, so the name must
// outlive it; the tests pass literals.
class SlateClass {
 public:
  explicit SlateClass(const char* name) : name_(name), brush_(CreateSolidBrush(RGB(10, 20, 30))) {
    WNDCLASS own;
    own.hbrBackground = brush_;
    own.lpszClassName = name;
    // A constructor can't use the ASSERT macros, which return from the function, so the outcome is
    // kept for the test to assert through registered().
    registered_ = RegisterClass(&own) != 0;
  }
  ~SlateClass() {
    // The class goes before the brush, since the registered class still refers to that brush.
    UnregisterClass(name_, nullptr);
    DeleteObject(brush_);
  }
  // A copy would unregister the class and delete the brush a second time.
  SlateClass(const SlateClass&) = delete;
  SlateClass& operator=(const SlateClass&) = delete;
  bool registered() const { return registered_; }

 private:
  const char* name_;
  HBRUSH brush_;
  bool registered_ = false;
};

TEST(GdiTest, WindowSurfacesStartInTheirBackgroundColour) {
  SlateClass slate("SlatePad");
  ASSERT_TRUE(slate.registered());
  WNDCLASS bare;
  bare.lpszClassName = "BarePad";
  ASSERT_NE(RegisterClass(&bare), 0);
  const std::string tip_class = AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_INFOBK));
  const struct {
    std::string class_name;
    std::uint32_t rgb;
  } cases[] = {
      {"SlatePad", kSlate},
      {tip_class, Rgb(GetSysColor(COLOR_INFOBK))},
      {"BarePad", Rgb(GetSysColor(COLOR_BTNFACE))},  // no brush: the dialog face it stands on
      {"Static", Rgb(GetSysColor(COLOR_BTNFACE))},
      {"Edit", Rgb(GetSysColor(COLOR_WINDOW))},
      {"SysListView32", Rgb(GetSysColor(COLOR_WINDOW))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.class_name);
    CWnd window;
    ASSERT_TRUE(window.Create(c.class_name, "", WS_VISIBLE, RECT{0, 0, 12, 9}, nullptr, 0));
    ExpectSurfaceIn(window, c.rgb);
  }

  // A window that grows keeps what it drew and starts the rest in its colour.
  CWnd grown;
  ASSERT_TRUE(grown.Create("SlatePad", "", WS_VISIBLE, RECT{0, 0, 4, 3}, nullptr, 0));
  HDC dc = GetDC(grown.m_hWnd);
  HBRUSH green = CreateSolidBrush(kGreen);
  const RECT all{0, 0, 4, 3};
  FillRect(dc, &all, green);
  ReleaseDC(grown.m_hWnd, dc);
  grown.MoveWindow(0, 0, 6, 5);
  // The surface is read after a fresh GetDC, so that it has taken on the new 6 by 5 size.
  ReleaseDC(grown.m_hWnd, GetDC(grown.m_hWnd));
  auto pixels = mfd::ui::ReadWindowPixels(grown.m_hWnd);
  ASSERT_TRUE(pixels);
  // (3, 2) is the last pixel of the old 4 by 3 area and stays green; (4, 0) and (0, 3) are new and
  // start as slate.
  ExpectPixels(*pixels, [](int x, int y) { return x < 4 && y < 3 ? 0x00FF00u : kSlate; });
  grown.DestroyWindow();
  DeleteObject(green);
  UnregisterClass("BarePad", nullptr);
}

TEST(GdiTest, PaintingErasesWhatWasInvalidatedWithAnErase) {
  SlateClass slate("ErasedPad");
  ASSERT_TRUE(slate.registered());
  HBRUSH green = CreateSolidBrush(kGreen);
  // Two separate rectangles are erased as one bounding area: {1, 1, 3, 2} and {4, 3, 6, 5} give
  // {1, 1, 6, 5}, so (3, 2), which is in neither, is erased too.
  const struct {
    const char* name;
    std::vector<std::pair<RECT, BOOL>> invalidated;  // rectangle, erase
    std::optional<LRESULT> erase_answer;
    RECT erased;  // empty: none
    BOOL must_erase;
  } cases[] = {
      {"two rectangles: the area holding both", {{{1, 1, 3, 2}, TRUE}, {{4, 3, 6, 5}, TRUE}}, {}, {1, 1, 6, 5}, FALSE},
      {"the whole window", {{{0, 0, 0, 0}, TRUE}}, {}, {0, 0, 8, 6}, FALSE},
      {"without an erase", {{{1, 1, 3, 2}, FALSE}}, {}, {}, FALSE},
      // The window erases itself: nothing is left for the painting to do.
      {"answered TRUE", {{{1, 1, 3, 2}, TRUE}}, LRESULT{TRUE}, {}, FALSE},
      // The window leaves it to its painting.
      {"answered zero", {{{1, 1, 3, 2}, TRUE}}, LRESULT{0}, {}, TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pad pad;
    pad.erase_answer = c.erase_answer;
    ASSERT_TRUE(pad.Create("ErasedPad", "", WS_VISIBLE, RECT{0, 0, 8, 6}, nullptr, 0));
    PAINTSTRUCT first;
    ASSERT_NE(BeginPaint(pad.m_hWnd, &first), nullptr);  // pays the erase owed since creation
    const RECT all{0, 0, 8, 6};
    // Green everywhere is the starting point, so any slate found later comes from the second
    // painting and not from the first erase.
    FillRect(first.hdc, &all, green);
    EndPaint(pad.m_hWnd, &first);
    for (const auto& [rect, erase] : c.invalidated) {
      // The rectangle of zeros in the table stands for the whole window and is passed as null.
      pad.InvalidateRect(rect.right > rect.left ? &rect : nullptr, erase);
    }
    PAINTSTRUCT paint;
    ASSERT_NE(BeginPaint(pad.m_hWnd, &paint), nullptr);
    // fErase tells the painting code that the background is still its job. It is set only where
    // the window answered zero to an erase that was due.
    EXPECT_EQ(paint.fErase, c.must_erase);
    EndPaint(pad.m_hWnd, &paint);
    auto pixels = mfd::ui::ReadWindowPixels(pad.m_hWnd);
    ASSERT_TRUE(pixels);
    const RECT e = c.erased;
    // An empty `erased` matches no pixel, as x < 0 is false for all of them, so the whole window
    // must still be green.
    ExpectPixels(*pixels, [e](int x, int y) {
      return x >= e.left && x < e.right && y >= e.top && y < e.bottom ? kSlate : 0x00FF00u;
    });
    // Paid once: the next painting erases nothing.
    FillRect(first.hdc = GetDC(pad.m_hWnd), &all, green);
    ReleaseDC(pad.m_hWnd, first.hdc);
    // Nothing has been invalidated since the last EndPaint, so this painting must leave the green
    // alone, including where the window answered zero before.
    ASSERT_NE(BeginPaint(pad.m_hWnd, &paint), nullptr);
    EndPaint(pad.m_hWnd, &paint);
    ExpectPixels(*mfd::ui::ReadWindowPixels(pad.m_hWnd), [](int, int) { return 0x00FF00u; });
  }
  DeleteObject(green);
}

// Drawn pictures: images side by side in one strip, each drawing clipped to
// its own image so nothing bleeds into a neighbour or past the strip.
TEST(PictureStrip, DrawsEachImageWithinItsOwnBounds) {
  mfd::ui::PictureStrip strip(2, 4, 3, 0);
  // The last two coordinates are right and bottom, both exclusive, not width and height: from -2
  // to 10 and from 1 to 2 is row 1 only, cut to columns 0 to 3.
  strip.Fill(0, -2, 1, 10, 2, 1);  // wider than the image
  strip.Frame(1, 0, 0, 4, 3, 2);
  strip.Set(1, 1, 1, 3);
  // Without clipping, this would land at index 1 * 8 + 4 + 4 = 16, the first pixel of image 0 in
  // the next row, where `want` has 0.
  strip.Set(1, 4, 1, 9);   // right of image 1: past the strip
  strip.Set(2, 0, 0, 9);   // no image 2
  strip.Set(-1, 0, 0, 9);
  strip.Fill(0, 0, -5, 1, 0, 9);  // above the image
  // Each row holds image 0's row, then image 1's.
  const std::vector<std::uint32_t> want = {
      0, 0, 0, 0,  2, 2, 2, 2,
      1, 1, 1, 1,  2, 3, 0, 2,
      0, 0, 0, 0,  2, 2, 2, 2,
  };
  EXPECT_EQ(strip.pixels(), want);
  // Take is called on an rvalue and hands the pixels over, so it comes after the last use of
  // `strip`.
  EXPECT_EQ(std::move(strip).Take(), want);
  EXPECT_TRUE(mfd::ui::PictureStrip(0, 4, 3, 0).pixels().empty());
}

}  // namespace gdi_test
