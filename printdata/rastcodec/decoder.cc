#include "printdata/rastcodec/decoder.h"

#include <array>
#include <bit>
#include <cstring>

#include "printdata/rastcodec/bit_reader.h"

namespace mfd::rastcodec {
namespace {

enum class Outcome { kGoOn, kEnd, kBackref, kFull };

struct Output {
  std::uint8_t* dst;
  std::uint32_t capacity;
  std::uint32_t pos = 0;
};

[[gnu::always_inline]] inline Outcome Apply(const Token& token, const OffsetTable& offsets,
                                            Output& out) {
  if (token.kind == Token::kLiteral) {
    if (out.pos >= out.capacity) return Outcome::kFull;
    out.dst[out.pos++] = token.literal;
    return Outcome::kGoOn;
  }
  if (token.kind == Token::kCopy) {
    std::uint32_t offset = offsets[token.offset];
    if (offset > out.pos) return Outcome::kBackref;
    if (token.length > out.capacity - out.pos) return Outcome::kFull;
    CopyBack(out.dst + out.pos, offset, token.length);
    out.pos += token.length;
    return Outcome::kGoOn;
  }
  if (out.pos < out.capacity) out.dst[out.pos] = 0;
  return Outcome::kEnd;
}

// Tokens of up to kShortBits bits, looked up by the window's first
// kShortBits bits: literals and most copies. Entry layout: bit 0 "is short",
// bit 1 "is a copy", bits 2..5 the token's bits, 8..15 the literal or the
// offset index, 16..24 the copy length. Built by ParseToken itself on each
// prefix, so the two cannot disagree.
constexpr int kShortBits = 12;

class ShortTokens {
 public:
  static const ShortTokens& Get() {
    static const ShortTokens table;
    return table;
  }
  std::uint32_t operator[](std::uint64_t window) const {
    return entries_[window >> (64 - kShortBits)];
  }

 private:
  ShortTokens() {
    const CodeTables& tables = CodeTables::Get();
    for (std::uint64_t prefix = 0; prefix < entries_.size(); ++prefix) {
      std::uint64_t window = prefix << (64 - kShortBits);
      Token token = ParseToken(window, tables);
      // A token within the prefix reads the same whatever follows; the end
      // code (15 bits) never is one.
      if (token.kind == Token::kEnd || token.bits > kShortBits) continue;
      Token other = ParseToken(window | (~std::uint64_t{0} >> kShortBits), tables);
      if (other.kind != token.kind || other.bits != token.bits || other.length != token.length ||
          other.offset != token.offset || other.literal != token.literal) {
        continue;
      }
      std::uint32_t entry = 1u | static_cast<std::uint32_t>(token.bits) << 2;
      if (token.kind == Token::kCopy) {
        entry |= 2u | static_cast<std::uint32_t>(token.offset) << 8 | token.length << 16;
      } else {
        entry |= static_cast<std::uint32_t>(token.literal) << 8;
      }
      entries_[prefix] = entry;
    }
  }

  std::array<std::uint32_t, std::size_t{1} << kShortBits> entries_{};
};

// Short copies where 16 bytes of room follow: the 16 bytes are read, the
// first `length` replaced and all written back, so no branch depends on the
// length and bytes past it keep their value.
struct ByteMask16 {
  std::uint64_t low;
  std::uint64_t high;
};

constexpr std::array<ByteMask16, 17> kFirstBytes = [] {
  std::array<ByteMask16, 17> masks{};
  for (int n = 0; n <= 16; ++n) {
    for (int i = 0; i < n; ++i) {
      (i < 8 ? masks[n].low : masks[n].high) |= std::uint64_t{0xFF} << (8 * (i % 8));
    }
  }
  return masks;
}();

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

[[gnu::always_inline]] inline void BlendShort(std::uint8_t* out, std::uint64_t low,
                                              std::uint64_t high, std::uint32_t length) {
  std::uint64_t old_low, old_high;
  std::memcpy(&old_low, out, 8);
  std::memcpy(&old_high, out + 8, 8);
  const ByteMask16& mask = kFirstBytes[length];
  old_low = (low & mask.low) | (old_low & ~mask.low);
  old_high = (high & mask.high) | (old_high & ~mask.high);
  std::memcpy(out, &old_low, 8);
  std::memcpy(out + 8, &old_high, 8);
}

}  // namespace

Result<std::uint32_t> Decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                             const OffsetTable& offsets) {
  const CodeTables& tables = CodeTables::Get();
  const ShortTokens& shorts = ShortTokens::Get();
  BitReader reader(in);
  Output output{out.data(), static_cast<std::uint32_t>(out.size())};
  Outcome outcome = Outcome::kGoOn;

  // Most of the input: one load per refill, tokens until fewer than a
  // token's worth of bits is left, literals (most of a photo) inline.
  while (outcome == Outcome::kGoOn && reader.has_word()) {
    reader.RefillWord();
    do {
      std::uint64_t window = reader.window();
      if ((window >> 63) == 0 && output.capacity - output.pos >= 2) {
        // A plain literal, often followed by another: most of a photo. The
        // second is stored without a branch; when it is no literal the byte
        // there is written back unchanged.
        const bool pair = ((window >> 54) & 1) == 0;
        std::uint8_t* at = output.dst + output.pos;
        at[0] = static_cast<std::uint8_t>(window >> 55);
        at[1] = pair ? static_cast<std::uint8_t>(window >> 46) : at[1];
        output.pos += 1 + pair;
        reader.Skip(pair ? 18 : 9);
        continue;
      }
      std::uint32_t entry = shorts[window];
      if (entry & 1) {
        reader.Skip(static_cast<int>((entry >> 2) & 0xF));
        if ((entry & 2) == 0) {
          if (output.pos >= output.capacity) {
            outcome = Outcome::kFull;
            break;
          }
          output.dst[output.pos++] = static_cast<std::uint8_t>(entry >> 8);
          continue;
        }
        std::uint32_t offset = offsets[(entry >> 8) & 0xFF];
        std::uint32_t length = entry >> 16;
        if (offset > output.pos) {
          outcome = Outcome::kBackref;
          break;
        }
        if (length > output.capacity - output.pos) {
          outcome = Outcome::kFull;
          break;
        }
        std::uint8_t* at = output.dst + output.pos;
        if (kLittleEndian && length <= 16 && output.capacity - output.pos >= 16) {
          if (offset == 1) {
            std::uint64_t run = at[-1] * 0x0101010101010101ull;
            BlendShort(at, run, run, length);
            output.pos += length;
            continue;
          }
          if (offset >= length) {
            std::uint64_t low, high;
            std::memcpy(&low, at - offset, 8);
            std::memcpy(&high, at - offset + 8, 8);
            BlendShort(at, low, high, length);
            output.pos += length;
            continue;
          }
        }
        CopyBack(at, offset, length);
        output.pos += length;
        continue;
      }
      Token token = ParseToken(window, tables);
      reader.Skip(token.bits);
      outcome = Apply(token, offsets, output);
    } while (outcome == Outcome::kGoOn && reader.bits() >= kMaxTokenBits);
  }
  // The last bytes, where the window may run past the input's end.
  while (outcome == Outcome::kGoOn) {
    reader.Refill();
    Token token = ParseToken(reader.window(), tables);
    reader.Skip(token.bits);
    if (reader.overrun()) {
      return MakeError(ErrorKind::kTruncated, "input ends before the end code",
                       reader.bytes_taken(in.data()));
    }
    outcome = Apply(token, offsets, output);
  }
  const std::size_t at = reader.bytes_taken(in.data());
  switch (outcome) {
    case Outcome::kBackref:
      return MakeError(ErrorKind::kMalformed, "copy reaches before the output", at);
    case Outcome::kFull:
      return MakeError(ErrorKind::kTooLarge, "output buffer is full", at);
    default:
      return output.pos;
  }
}

}  // namespace mfd::rastcodec
