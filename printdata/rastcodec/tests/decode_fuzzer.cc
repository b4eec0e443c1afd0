// Fuzz target of the in-memory decoders. Input: two bytes of width, two of
// output capacity, then the stream. Checks that both decoders stay inside
// their buffers (the sanitizers watch), report at most the capacity, and that
// what the plain decoder returns survives an encode-decode round trip.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "printdata/rastcodec/decoder.h"
#include "printdata/rastcodec/encoder.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mfd::rastcodec;
  if (size < 4 || size > (1 << 16)) return 0;
  const std::uint32_t width = 32 + ((data[0] << 8 | data[1]) % (65536 - 32));
  const std::uint32_t capacity = data[2] << 8 | data[3];
  // An exact-size copy of the stream, so any read past it is caught.
  const std::size_t length = size - 4;
  auto stream = std::make_unique<std::uint8_t[]>(length);
  std::copy(data + 4, data + size, stream.get());
  std::span<const std::uint8_t> in(stream.get(), length);

  auto out = std::make_unique<std::uint8_t[]>(capacity);
  auto multi =
      Decode(in, std::span(out.get(), capacity), MakeOffsetTable(OffsetKind::kMultiBit, width));
  if (multi.ok()) Check(*multi <= capacity);

  const std::uint32_t plain_width = 32 + width % (2048 - 32);
  auto plain =
      Decode(in, std::span(out.get(), capacity), MakeOffsetTable(OffsetKind::kPlain, plain_width));
  if (!plain.ok()) return 0;
  Check(*plain <= capacity);

  std::span<const std::uint8_t> decoded(out.get(), *plain);
  std::vector<std::uint8_t> encoded(MaxEncodedSize(decoded.size()));
  encoded.resize(Compress(decoded, plain_width, encoded.data()));
  std::vector<std::uint8_t> again(decoded.size());
  auto back = Decode(encoded, again, MakeOffsetTable(OffsetKind::kPlain, plain_width));
  Check(back.ok() && *back == decoded.size());
  Check(std::equal(again.begin(), again.end(), decoded.begin()));
  return 0;
}
