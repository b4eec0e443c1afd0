#include "printdata/rastcodec/decoder.h"

#include "printdata/rastcodec/bit_reader.h"

namespace mfd::rastcodec {

Result<std::uint32_t> Decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                             const OffsetTable& offsets) {
  const CodeTables& tables = CodeTables::Get();
  BitReader reader(in);
  std::uint8_t* const dst = out.data();
  const auto capacity = static_cast<std::uint32_t>(out.size());
  std::uint32_t pos = 0;
  auto fail = [&](ErrorKind kind, const char* what) -> Result<std::uint32_t> {
    return MakeError(kind, what, reader.bytes_taken(in.data()));
  };
  for (;;) {
    reader.Refill();
    Token token = ParseToken(reader.window(), tables);
    reader.Skip(token.bits);
    if (reader.overrun()) return fail(ErrorKind::kTruncated, "input ends before the end code");
    if (token.kind == Token::kLiteral) {
      if (pos >= capacity) return fail(ErrorKind::kTooLarge, "output buffer is full");
      dst[pos++] = token.literal;
    } else if (token.kind == Token::kCopy) {
      std::uint32_t offset = offsets[token.offset];
      if (offset > pos) return fail(ErrorKind::kMalformed, "copy reaches before the output");
      if (token.length > capacity - pos) {
        return fail(ErrorKind::kTooLarge, "output buffer is full");
      }
      CopyBack(dst + pos, offset, token.length);
      pos += token.length;
    } else {
      if (pos < capacity) dst[pos] = 0;
      return pos;
    }
  }
}

}  // namespace mfd::rastcodec
