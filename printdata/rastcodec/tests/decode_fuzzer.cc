// Fuzz target of the in-memory decoders. Input: two bytes of width, two of
// output capacity, then the stream. Checks that both decoders stay inside
// their buffers (the sanitizers watch), report at most the capacity, leave
// the output exactly as a plain token-by-token decoding does (bytes behind
// the data included, on failure too), and that what the plain decoder
// returns survives an encode-decode round trip.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "printdata/rastcodec/bit_reader.h"
#include "printdata/rastcodec/decoder.h"
#include "printdata/rastcodec/encoder.h"
#include "tests/support/fuzz_check.h"

using mfd::test::FuzzCheck;

namespace {

using mfd::rastcodec::OffsetTable;

// The decoder without its fast paths: one token at a time, copies byte by
// byte. Returns the bytes decoded, or -1 - the failure (0 short output,
// 1 copy before the start, 2 input ends first).
long ReferenceDecode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                     const OffsetTable& offsets) {
  using namespace mfd::rastcodec;
  BitReader reader(in);
  std::size_t pos = 0;
  for (;;) {
    reader.Refill();
    const Token token = ParseToken(reader.window(), CodeTables::Get());
    reader.Skip(token.bits);
    if (reader.overrun()) return -3;
    if (token.kind == Token::kEnd) {
      if (pos < out.size()) out[pos] = 0;
      return static_cast<long>(pos);
    }
    if (token.kind == Token::kLiteral) {
      if (pos >= out.size()) return -1;
      out[pos++] = token.literal;
      continue;
    }
    const std::uint32_t offset = offsets[token.offset];
    if (offset > pos) return -2;
    if (token.length > out.size() - pos) return -1;
    for (std::uint32_t k = 0; k < token.length; ++k, ++pos) out[pos] = out[pos - offset];
  }
}

long Outcome(const mfd::Result<std::uint32_t>& result) {
  using mfd::ErrorKind;
  if (result.ok()) return *result;
  switch (result.error().kind) {
    case ErrorKind::kTooLarge:
      return -1;
    case ErrorKind::kMalformed:
      return -2;
    case ErrorKind::kTruncated:
      return -3;
    default:
      return -4;
  }
}

// Decodes with both, into outputs of the same stale contents, and compares.
mfd::Result<std::uint32_t> DecodeBoth(std::span<const std::uint8_t> in, std::uint32_t capacity,
                                      const OffsetTable& offsets, std::uint8_t* out) {
  auto expected = std::make_unique<std::uint8_t[]>(capacity);
  for (std::uint32_t i = 0; i < capacity; ++i)
    out[i] = expected[i] = static_cast<std::uint8_t>(i * 7);
  auto result = mfd::rastcodec::Decode(in, std::span(out, capacity), offsets);
  FuzzCheck(Outcome(result) == ReferenceDecode(in, std::span(expected.get(), capacity), offsets));
  FuzzCheck(std::equal(out, out + capacity, expected.get()));
  return result;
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
  auto multi = DecodeBoth(in, capacity, MakeOffsetTable(OffsetKind::kMultiBit, width), out.get());
  if (multi.ok()) FuzzCheck(*multi <= capacity);

  const std::uint32_t plain_width = 32 + width % (2048 - 32);
  auto plain =
      DecodeBoth(in, capacity, MakeOffsetTable(OffsetKind::kPlain, plain_width), out.get());
  if (!plain.ok()) return 0;
  FuzzCheck(*plain <= capacity);

  std::span<const std::uint8_t> decoded(out.get(), *plain);
  std::vector<std::uint8_t> encoded(MaxEncodedSize(decoded.size()));
  encoded.resize(Compress(decoded, plain_width, encoded.data()));
  std::vector<std::uint8_t> again(decoded.size());
  auto back = Decode(encoded, again, MakeOffsetTable(OffsetKind::kPlain, plain_width));
  FuzzCheck(back.ok() && *back == decoded.size());
  FuzzCheck(std::equal(again.begin(), again.end(), decoded.begin()));
  return 0;
}
