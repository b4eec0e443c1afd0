// Packed DIBs from outside: the reader must stay inside the block, and agree
// with the header reader that callers with a separate pixel pointer use.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/dib/dib.h"
#include "tests/support/fuzz_check.h"

using mfd::test::FuzzCheck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  // An aligned copy, as BITMAPINFO callers hold it; exactly `size` bytes so
  // that any read past the block is caught.
  auto* block = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (size != 0) std::memcpy(block, data, size);
  auto packed = mfd::dib::ParsePackedDib({block, size});
  if (packed.ok()) {
    const mfd::dib::DibFormat& f = packed->format;
    FuzzCheck(packed->bits.size() == f.image_size);
    FuzzCheck(f.image_size == f.stride * static_cast<std::size_t>(f.height));
    FuzzCheck(packed->bits.data() >= block && packed->bits.data() + f.image_size <= block + size);
    auto header = mfd::dib::ParseDibInfo({block, static_cast<std::size_t>(packed->bits.data() - block)});
    FuzzCheck(header.ok() && header->image_size == f.image_size && header->palette == f.palette);
  }
  std::free(block);
  return 0;
}
