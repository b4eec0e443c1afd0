// Page images as the library hands them over and takes them back: packed
// DIBs (1-bit with a 2-entry table, 8-bit grey with 256 entries, 24-bit)
// and baseline JPEG streams, and the pixel rasters the writers work on.
#pragma once

#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/boxaccess/box_access.h"

namespace mfd::boxaccess {

// Pixels in rows from the top, without padding. kBilevel rows are packed
// eight pixels a byte, most significant first, 1 = black.
struct Raster {
  enum class Kind { kBilevel, kGrey, kRgb };
  Kind kind = Kind::kGrey;
  int width = 0;
  int height = 0;
  int x_dpi = 0;  // 0 when the image does not say
  int y_dpi = 0;
  std::vector<std::uint8_t> rows;

  std::size_t stride() const {
    int samples = kind == Kind::kRgb ? 3 : 1;
    return kind == Kind::kBilevel ? (static_cast<std::size_t>(width) + 7) / 8
                                  : static_cast<std::size_t>(width) * samples;
  }
};

// Checks a page DIB from the service against the page's record: the
// reader of platform/dib accepts it, it is 1, 8 or 24 bits with the table
// that depth needs, `expect_size` (when not 0x0) is its pixel size, and the
// block holds nothing past its rows.
Result<void> CheckPageDib(std::span<const std::uint8_t> dib, int expect_width, int expect_height);

// CheckPageDib for a thumbnail, which is drawn at most 96 pixels a side:
// kTooLarge when a side is over kMaxThumbnailSide.
inline constexpr int kMaxThumbnailSide = 384;
// The most bytes such a thumbnail takes (32 bits a pixel, the largest
// header and table): a reply announcing or sending more is refused unread.
inline constexpr std::size_t kMaxThumbnailBytes =
    std::size_t{kMaxThumbnailSide} * kMaxThumbnailSide * 4 + 4096;
Result<void> CheckThumbnailDib(std::span<const std::uint8_t> dib);

// A packed DIB at half the width, height and resolution (rounded up, at
// least 1 pixel): a 1-bit pixel is black when any of its four is black,
// other pixels are the mean of their four.
std::vector<std::uint8_t> ShrinkDib(std::span<const std::uint8_t> dib);

// The size and components of a baseline JPEG stream, read from its header.
struct JpegHeader {
  int width = 0;
  int height = 0;
  int components = 0;
};
Result<JpegHeader> ReadJpegHeader(std::span<const std::uint8_t> jpeg);

// Decodes a packed DIB or a JPEG stream (told apart by the JPEG start
// marker). 8-bit DIBs with a grey table become kGrey, others kRgb. A JPEG
// stream with corrupt data (what libjpeg only warns about) or more scans
// than a page has is kMalformed; a stop requested on `stop` ends the decode
// within a row of the scan it is in, with kCancelled.
Result<Raster> DecodePageImage(std::span<const std::uint8_t> image, std::stop_token stop = {});

// Baseline JPEG of a grey or RGB raster (a bilevel raster is written grey).
Result<std::string> EncodeJpeg(const Raster& raster, int quality);

// CCITT G4 data (K -1, as a PDF CCITTFaxDecode filter reads it) of a
// bilevel raster, 1 coded as black; kInvalidArgument for other kinds.
Result<std::string> EncodeG4(const Raster& bilevel);

}  // namespace mfd::boxaccess
