// Packed DIBs from outside: a DIB the reader accepts must draw without
// reading past its rows.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/ui/gdi.h"
#include "tests/support/fuzz_check.h"

using mfd::test::FuzzCheck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  // Exactly `size` bytes, so that any read past the block is caught.
  auto* block = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (size != 0) std::memcpy(block, data, size);
  auto packed = mfd::dib::ParsePackedDib({block, size});
  if (packed.ok() && packed->format.image_size <= 1 << 14) {
    const mfd::dib::DibFormat& f = packed->format;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateBitmap(8, 8, 1, 32, nullptr);
    SelectObject(dc, target);
    int rows = StretchDIBits(dc, -1, -1, 10, 10, 0, 0, f.width, f.height, packed->bits.data(),
                             reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS, SRCCOPY);
    FuzzCheck(rows == 10);
    DeleteDC(dc);
    DeleteObject(target);
  }
  std::free(block);
  return 0;
}
