/*
 * Turns bitmaps in global memory into what a transfer gives the application. The functions that
 * take a handle lock the block, have ParsePackedDib check it and give up when it refuses, so
 * headers, colours and rows are read only after that check. The parsed result is used only while
 * its LockedBlock lives. NativeTransferBlock alone may free its bitmap; the others leave it to the
 * caller.
 */
#include "twain/page_bitmap.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace page_bitmap {

constexpr DWORD kCoreHeaderSize = sizeof(BITMAPCOREHEADER);

// The locked bytes of a global block for as long as this lives.
class LockedBlock {
 public:
  // A failed lock leaves bytes_ null: bytes() is then empty and the destructor skips GlobalUnlock,
  // so locks and unlocks stay paired.
  explicit LockedBlock(HGLOBAL block)
      : block_(block), bytes_(static_cast<const std::uint8_t*>(GlobalLock(block))) {}
  ~LockedBlock() {
    if (bytes_ != nullptr) GlobalUnlock(block_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;

  // GlobalSize can be more than was asked for at allocation, so spare bytes may follow the image.
  std::span<const std::uint8_t> bytes() const {
    return bytes_ != nullptr ? std::span(bytes_, GlobalSize(block_))
                             : std::span<const std::uint8_t>();
  }

 private:
  HGLOBAL block_;
  const std::uint8_t* bytes_;
};

// The header as read from `bytes`, which the checked reader accepted.
BITMAPINFOHEADER RawHeader(std::span<const std::uint8_t> bytes, const mfd::dib::DibFormat& format) {
  BITMAPINFOHEADER header{};
  DWORD size = 0;
  std::memcpy(&size, bytes.data(), sizeof(size));
  // A core header stores 16-bit sizes at other offsets, so its fields come from the parsed format
  // and the rest stay 0.
  if (size == kCoreHeaderSize) {
    header.biSize = kCoreHeaderSize;
    header.biWidth = format.width;
    header.biHeight = format.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(format.bits_per_pixel);
    return header;
  }
  std::memcpy(&header, bytes.data(), sizeof(header));
  return header;
}

// Sum of the three channels of 0x00RRGGBB.
int Lightness(std::uint32_t colour) {
  return static_cast<int>((colour & 0xff) + ((colour >> 8) & 0xff) + ((colour >> 16) & 0xff));
}

// A 1-bit page whose bit 0 is the lighter colour.
bool ZeroIsWhite(const mfd::dib::DibFormat& format) {
  if (format.bits_per_pixel != 1 || format.palette.empty()) return false;
  // A missing second colour counts as black; equal lightness does not make colour 0 the white one.
  const std::uint32_t one = format.palette.size() > 1 ? format.palette[1] : 0;
  return Lightness(format.palette[0]) > Lightness(one);
}

}  // namespace page_bitmap

using page_bitmap::LockedBlock;

std::size_t DibRowSize(int bits_per_pixel, int width) {
  // For 24 bits and width 5, (120 + 31) / 32 gives 4 units, so 16 bytes: 15 of pixels and 1 of
  // padding.
  return ((static_cast<std::size_t>(bits_per_pixel) * static_cast<std::size_t>(width) + 31) / 32) *
         4;
}

DWORD GetDibColorCount(const BITMAPINFOHEADER& header) {
  if (header.biSize == page_bitmap::kCoreHeaderSize) {
    return header.biBitCount <= 8 ? DWORD{1} << header.biBitCount : 0;
  }
  if (header.biClrUsed != 0) return header.biClrUsed;
  switch (header.biBitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

DWORD GetDibPaletteSize(const BITMAPINFOHEADER& header) {
  return GetDibColorCount(header) * (header.biSize == page_bitmap::kCoreHeaderSize ? 3 : 4);
}

bool GetDibInfoHeader(HGLOBAL block, BITMAPINFOHEADER* header) {
  const LockedBlock locked(block);
  const auto dib = mfd::dib::ParsePackedDib(locked.bytes());
  if (!dib.ok()) return false;
  BITMAPINFOHEADER read = page_bitmap::RawHeader(locked.bytes(), dib->format);
  if (read.biSize != page_bitmap::kCoreHeaderSize) {
    if (read.biSizeImage == 0) read.biSizeImage = static_cast<DWORD>(dib->format.image_size);
    if (read.biClrUsed == 0) read.biClrUsed = GetDibColorCount(read);
  }
  *header = read;
  return true;
}

HGLOBAL NativeTransferBlock(HGLOBAL bitmap) {
  HGLOBAL copy = nullptr;
  {
    const LockedBlock locked(bitmap);
    const auto dib = mfd::dib::ParsePackedDib(locked.bytes());
    if (!dib.ok()) return nullptr;
    // The caller gets its own handle back; the lock ends as this returns.
    if (dib->format.bits_per_pixel > 8) return bitmap;
    const mfd::dib::DibFormat& format = dib->format;
    BITMAPINFOHEADER out = page_bitmap::RawHeader(locked.bytes(), format);
    out.biSize = sizeof(BITMAPINFOHEADER);
    out.biHeight = format.top_down ? -format.height : format.height;
    out.biCompression = BI_RGB;
    out.biSizeImage = static_cast<DWORD>(format.image_size);
    // The colours the page has, not the reader's table padded to the depth.
    const std::size_t colours = std::min<std::size_t>(GetDibColorCount(out), format.palette.size());
    // A 4-bit page that uses 5 colours gets 5 entries, 20 bytes, so its rows start at byte 60.
    out.biClrUsed = static_cast<DWORD>(colours);
    if (out.biClrImportant > out.biClrUsed) out.biClrImportant = 0;
    const std::size_t table = 4 * colours;
    copy = GlobalAlloc(GMEM_FIXED, sizeof(out) + table + format.image_size);
    if (copy == nullptr) return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(copy));
    std::memcpy(bytes, &out, sizeof(out));
    std::uint8_t* entry = bytes + sizeof(out);
    for (std::size_t i = 0; i < colours; ++i) {
      const std::uint32_t colour = format.palette[i];
      // 0x00112233 is stored as 33 22 11 00, the blue-first order of RGBQUAD.
      const RGBQUAD quad{static_cast<BYTE>(colour), static_cast<BYTE>(colour >> 8),
                         static_cast<BYTE>(colour >> 16), 0};
      std::memcpy(entry, &quad, sizeof(quad));
      entry += sizeof(quad);
    }
    std::memcpy(entry, dib->bits.data(), format.image_size);
    GlobalUnlock(copy);
  }
  // Freed only after the inner scope has unlocked it and the copy is complete; the failure returns
  // above leave `bitmap` with the caller.
  GlobalFree(bitmap);
  return copy;
}

bool CopyRowsTopFirst(HGLOBAL bitmap, std::size_t first_row, std::size_t rows, bool rgb_order,
                      std::span<std::uint8_t> out, bool zero_is_white) {
  const LockedBlock locked(bitmap);
  const auto dib = mfd::dib::ParsePackedDib(locked.bytes());
  if (!dib.ok()) return false;
  const mfd::dib::DibFormat& format = dib->format;
  const std::size_t height = static_cast<std::size_t>(format.height);
  const std::size_t row_size = format.stride;
  // Subtracting and dividing keep huge arguments from overflowing: with height 100 and first_row
  // 90, 20 rows fail because only 10 are left.
  if (first_row > height || rows > height - first_row || rows > out.size() / row_size) {
    return false;
  }
  // A 16-byte row of five 24-bit pixels swaps 15 bytes and copies the last as it is.
  const std::size_t swapped = rgb_order ? row_size - row_size % 3 : 0;
  // Inverts only if page and caller disagree: a page whose colour 0 is white, asked for with
  // zero_is_white false, is inverted.
  const bool invert =
      format.bits_per_pixel == 1 && page_bitmap::ZeroIsWhite(format) != zero_is_white;
  for (std::size_t k = 0; k < rows; ++k) {
    const std::size_t top = first_row + k;
    // In a bottom-up page of 100 rows, top row 0 is stored row 99.
    const std::size_t stored = format.top_down ? top : height - 1 - top;
    const std::uint8_t* from = dib->bits.data() + stored * row_size;
    std::uint8_t* to = out.data() + k * row_size;
    for (std::size_t i = 0; i < swapped; i += 3) {
      to[i] = from[i + 2];
      to[i + 1] = from[i + 1];
      to[i + 2] = from[i];
    }
    std::memcpy(to + swapped, from + swapped, row_size - swapped);
    if (invert) {
      for (std::size_t i = 0; i < row_size; ++i) to[i] = static_cast<std::uint8_t>(~to[i]);
    }
  }
  return true;
}
