/*
 * Turns a page into the bytes of a binary PNM file, held in one string. PnmFromDib finds each row
 * of a packed DIB from the top down and maps indexed pixels through the colour table, while
 * PnmFromRows takes rows that are already top-down and drops their padding. Both put the same kind
 * of Header in front and give nullopt for a depth they do not handle, so a caller gets a whole
 * image or none.
 */
#include "tests/peers/twain/pnm.h"

#include <algorithm>

#include "platform/dib/dib.h"

namespace mfd::test {

namespace {

// P4 has no maximum value: a "255" line there would be read as pixels. A 10 by 4 colour page gets
// "P6\n10 4\n255\n".
std::string Header(const char* magic, int width, int height, bool with_maximum) {
  std::string header =
      std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  if (with_maximum) header += "255\n";
  return header;
}

int Red(std::uint32_t colour) { return static_cast<int>((colour >> 16) & 0xff); }
int Green(std::uint32_t colour) { return static_cast<int>((colour >> 8) & 0xff); }
int Blue(std::uint32_t colour) { return static_cast<int>(colour & 0xff); }
// Integer luma with weights that add up to 1000, so the threshold is a grey of 128. Grey 127 is
// dark and 128 is not; pure red (76245) is dark, pure green (149685) is not.
bool IsDark(std::uint32_t colour) {
  return Red(colour) * 299 + Green(colour) * 587 + Blue(colour) * 114 < 128 * 1000;
}

}  // namespace

std::optional<std::string> PnmFromDib(std::span<const std::uint8_t> dib) {
  auto parsed = mfd::dib::ParsePackedDib(dib);
  if (!parsed) return std::nullopt;
  const mfd::dib::DibFormat& format = parsed->format;
  const int width = format.width;
  const int height = format.height;
  auto row = [&](int y) {  // row y from the top
    // In a bottom-up bitmap of 3 rows, y 0 is stored row 2.
    const int stored = format.top_down ? y : height - 1 - y;
    return parsed->bits.data() + static_cast<std::size_t>(stored) * format.stride;
  };
  // An index past the end of the table counts as black instead of reading beyond it.
  auto colour = [&](std::size_t index) {
    return index < format.palette.size() ? format.palette[index] : 0u;
  };
  std::string out;
  switch (format.bits_per_pixel) {
    case 1: {
      out = Header("P4", width, height, false);
      for (int y = 0; y < height; ++y) {
        // Starts all white, so the unused low bits of the last byte stay 0. At width 10 a line has
        // 2 bytes, and x 9 sets 0x40 in the second.
        std::string line((static_cast<std::size_t>(width) + 7) / 8, '\0');
        for (int x = 0; x < width; ++x) {
          const int bit = (row(y)[x / 8] >> (7 - x % 8)) & 1;
          if (IsDark(colour(static_cast<std::size_t>(bit)))) {
            line[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
          }
        }
        out += line;
      }
      return out;
    }
    case 8: {
      // One coloured entry makes the page P6, even if no pixel uses it.
      const bool grey = std::all_of(format.palette.begin(), format.palette.end(), [](auto c) {
        return Red(c) == Green(c) && Green(c) == Blue(c);
      });
      out = Header(grey ? "P5" : "P6", width, height, true);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const std::uint32_t c = colour(row(y)[x]);
          out += static_cast<char>(Red(c));
          if (!grey) {
            out += static_cast<char>(Green(c));
            out += static_cast<char>(Blue(c));
          }
        }
      }
      return out;
    }
    case 24:
    case 32: {
      const int step = format.bits_per_pixel / 8;
      out = Header("P6", width, height, true);
      for (int y = 0; y < height; ++y) {
        const std::uint8_t* pixel = row(y);
        for (int x = 0; x < width; ++x, pixel += step) {
          // A DIB stores blue first and PNM wants red first. The fourth byte of a 32-bit pixel is
          // skipped by `step`.
          out += static_cast<char>(pixel[2]);
          out += static_cast<char>(pixel[1]);
          out += static_cast<char>(pixel[0]);
        }
      }
      return out;
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> PnmFromRows(const TW_IMAGEINFO& info, std::span<const std::uint8_t> rows,
                                       std::size_t bytes_per_row) {
  if (info.ImageWidth <= 0 || info.ImageLength <= 0) return std::nullopt;
  const auto width = static_cast<std::size_t>(info.ImageWidth);
  const auto height = static_cast<std::size_t>(info.ImageLength);
  std::size_t used = 0;  // bytes of a row that hold pixels
  const char* magic = nullptr;
  switch (info.BitsPerPixel) {
    case 1:
      magic = "P4";
      used = (width + 7) / 8;
      break;
    case 8:
      magic = "P5";
      used = width;
      break;
    case 24:
      magic = "P6";
      used = 3 * width;
      break;
    default:
      return std::nullopt;
  }
  // Rows may be padded, but the total must match exactly, so the copy below never reads past
  // `rows`.
  if (bytes_per_row < used || rows.size() != bytes_per_row * height) return std::nullopt;
  std::string out = Header(magic, info.ImageWidth, info.ImageLength, info.BitsPerPixel != 1);
  // A P4 row's bits past the width are written 0, as PnmFromDib writes them.
  const auto last_byte_mask =
      static_cast<std::uint8_t>(width % 8 != 0 ? 0xff << (8 - width % 8) : 0xff);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rows.data() + y * bytes_per_row;
    std::string line(reinterpret_cast<const char*>(row), used);
    if (info.BitsPerPixel == 1) {
      // P4 has 1 for black; the source sends 0 for black.
      for (char& byte : line) byte = static_cast<char>(~byte);
      // At width 10 the mask is 0xc0. Without it the inversion above would leave padding bits set.
      line.back() = static_cast<char>(line.back() & last_byte_mask);
    }
    out += line;
  }
  return out;
}

}  // namespace mfd::test
