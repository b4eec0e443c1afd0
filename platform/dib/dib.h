// Device-independent bitmaps: the BITMAPINFOHEADER family of types as laid
// out in bitmap files and resources, and a checked reader of packed DIBs
// (header, colour table and pixel rows in one block, as CF_DIB clipboard
// data and bitmap resources hold them).
//
// Covered: BITMAPCOREHEADER, BITMAPINFOHEADER, BITMAPV4HEADER and
// BITMAPV5HEADER; 1, 4, 8, 16, 24 and 32 bits per pixel; BI_RGB and
// BI_BITFIELDS; bottom-up and top-down rows. Differences from Windows:
// run-length (BI_RLE4/BI_RLE8), JPEG and PNG compression are refused with
// kUnsupported; a bitmap of more than 2^26 pixels or wider or higher than
// 32767 is refused with kTooLarge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/result.h"
#include "platform/win32/types.h"

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows from the top
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct CIEXYZ {
  LONG ciexyzX, ciexyzY, ciexyzZ;
};
struct CIEXYZTRIPLE {
  CIEXYZ ciexyzRed, ciexyzGreen, ciexyzBlue;
};

struct BITMAPV4HEADER {
  DWORD bV4Size;
  LONG bV4Width;
  LONG bV4Height;
  WORD bV4Planes;
  WORD bV4BitCount;
  DWORD bV4V4Compression;
  DWORD bV4SizeImage;
  LONG bV4XPelsPerMeter;
  LONG bV4YPelsPerMeter;
  DWORD bV4ClrUsed;
  DWORD bV4ClrImportant;
  DWORD bV4RedMask;
  DWORD bV4GreenMask;
  DWORD bV4BlueMask;
  DWORD bV4AlphaMask;
  DWORD bV4CSType;
  CIEXYZTRIPLE bV4Endpoints;
  DWORD bV4GammaRed;
  DWORD bV4GammaGreen;
  DWORD bV4GammaBlue;
};
static_assert(sizeof(BITMAPV4HEADER) == 108);

struct BITMAPV5HEADER {
  BITMAPV4HEADER v4;  // same first 108 bytes
  DWORD bV5Intent;
  DWORD bV5ProfileData;
  DWORD bV5ProfileSize;
  DWORD bV5Reserved;
};
static_assert(sizeof(BITMAPV5HEADER) == 124);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];  // the colour table (or three masks) follows
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr DWORD BI_JPEG = 4;
inline constexpr DWORD BI_PNG = 5;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT DIB_PAL_COLORS = 1;

namespace mfd::dib {

// The layout of a DIB's pixels, checked and normalised.
struct DibFormat {
  int width = 0;
  int height = 0;          // always positive
  bool top_down = false;   // rows stored from the top
  int bits_per_pixel = 0;  // 1, 4, 8, 16, 24 or 32
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB, for 1, 4 and 8 bits
  // Channel masks of 16- and 32-bit pixels (BI_RGB: 5-5-5 and 8-8-8).
  std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
  std::size_t stride = 0;       // bytes per row, rows padded to 4 bytes
  std::size_t image_size = 0;   // stride * height
};

// A packed DIB split into its format and a view of its pixel rows (which
// stay in the caller's block). The rows hold exactly image_size bytes.
struct PackedDib {
  DibFormat format;
  std::span<const std::uint8_t> bits;
};

// Reads a packed DIB. Fails (kTruncated, kMalformed, kUnsupported,
// kTooLarge; the offset says where) when the header is not one of the known
// sizes, its fields contradict each other (planes other than 1, a colour
// count beyond the bit depth, masks with a depth other than 16 or 32) or
// the block is shorter than header, colour table and rows together, or
// than biSizeImage says. Never reads outside `block`.
Result<PackedDib> ParsePackedDib(std::span<const std::uint8_t> block);

// The same checks for a header and colour table given apart from the pixel
// rows (BITMAPINFO of CreateDIBSection and StretchDIBits): `info` spans the
// header and whatever follows it in the caller's structure.
Result<DibFormat> ParseDibInfo(std::span<const std::uint8_t> info);

}  // namespace mfd::dib
