// Packed DIBs from outside: the reader must stay inside the block, agree
// with the header reader the drawing calls use, and a DIB it accepts must
// draw without reading past its rows.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ui/gdi.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  // An aligned copy, as BITMAPINFO callers hold it; exactly `size` bytes so
  // that any read past the block is caught.
  auto* block = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (size != 0) std::memcpy(block, data, size);
  auto packed = mfd::ui::ParsePackedDib({block, size});
  if (packed.ok()) {
    const mfd::ui::DibFormat& f = packed->format;
    Check(packed->bits.size() == f.image_size);
    Check(f.image_size == f.stride * static_cast<std::size_t>(f.height));
    Check(packed->bits.data() >= block && packed->bits.data() + f.image_size <= block + size);
    auto header = mfd::ui::ParseDibInfo({block, static_cast<std::size_t>(packed->bits.data() - block)});
    Check(header.ok() && header->image_size == f.image_size && header->palette == f.palette);

    if (f.image_size <= 1 << 14) {
      HDC dc = CreateCompatibleDC(nullptr);
      HBITMAP target = CreateBitmap(8, 8, 1, 32, nullptr);
      SelectObject(dc, target);
      int rows = StretchDIBits(dc, -1, -1, 10, 10, 0, 0, f.width, f.height, packed->bits.data(),
                               reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS, SRCCOPY);
      Check(rows == 10);
      DeleteDC(dc);
      DeleteObject(target);
    }
  }
  std::free(block);
  return 0;
}
