// Decoders of the raster codec: token reading shared by both forms, and the
// in-memory decoder.
//
// A decoder writes literals and copies into an output it never passes and
// reads only the input it is given: input that ends before the end code is
// an error (kTruncated), not a read past its end.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "platform/base/result.h"
#include "printdata/rastcodec/code_tables.h"

namespace mfd::rastcodec {

struct Token {
  enum Kind : std::uint8_t { kLiteral, kCopy, kEnd };
  Kind kind = kLiteral;
  std::uint8_t bits = 0;    // bits the token takes (at most kMaxTokenBits)
  std::uint8_t offset = 0;  // offset-table index of a copy
  std::uint8_t literal = 0;
  std::uint32_t length = 0;  // bytes a copy produces
};

inline constexpr int kMaxTokenBits = 22;  // "11", 7-bit comparator, 13-bit length

// Reads one token from `window` (the next bits, first in bit 63; at least
// kMaxTokenBits of them valid). Inlined by force: it is the decoders' hot path.
[[gnu::always_inline]] inline Token ParseToken(std::uint64_t window, const CodeTables& tables) {
  Token token;
  if ((window >> 63) == 0) {
    token.literal = static_cast<std::uint8_t>(window >> 55);
    token.bits = 9;
    return token;
  }
  std::uint32_t length_bits = 0;
  if (((window >> 62) & 1) == 0) {  // 10: 0x00, 0xFF, end, or a copy of the row above
    auto after = static_cast<std::uint32_t>(window >> 49) & 0x1FFF;
    if ((after >> 7) == kZeroAfterUp || (after >> 7) == kOnesAfterUp) {
      token.literal = (after >> 7) == kZeroAfterUp ? 0x00 : 0xFF;
      token.bits = 8;
      return token;
    }
    if (after == kEndCode) {
      token.kind = Token::kEnd;
      token.bits = 15;
      return token;
    }
    token.kind = Token::kCopy;
    token.length = tables.DecodeLength(window << 2, &length_bits);
    token.bits = static_cast<std::uint8_t>(2 + length_bits);
    return token;
  }
  // 11: comparator (none matching means the row above, taking no bits), length.
  CodeTables::ComparatorMatch comparator = tables.MatchComparator(window << 2);
  std::uint32_t length = tables.DecodeLength(window << (2 + comparator.bits), &length_bits);
  token.kind = Token::kCopy;
  token.offset = comparator.index;
  token.length = length == kMaxEncodedLength ? length : length + 1;
  token.bits = static_cast<std::uint8_t>(2 + comparator.bits + length_bits);
  return token;
}

// Copies `length` bytes, sizeof(Word) <= length <= 2 * sizeof(Word), as two
// possibly overlapping words, both read before either is written.
template <typename Word>
[[gnu::always_inline]] inline void CopyAsTwoWords(std::uint8_t* out, const std::uint8_t* from,
                                                  std::uint32_t length) {
  Word head, tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
  std::memcpy(out, &head, sizeof head);
  std::memcpy(out + length - sizeof tail, &tail, sizeof tail);
}

// Copies up to 16 bytes without a call; writes exactly `length` bytes.
[[gnu::always_inline]] inline void CopyShort(std::uint8_t* out, const std::uint8_t* from,
                                             std::uint32_t length) {
  if (length >= 8) {
    CopyAsTwoWords<std::uint64_t>(out, from, length);
  } else if (length >= 4) {
    CopyAsTwoWords<std::uint32_t>(out, from, length);
  } else if (length >= 2) {
    CopyAsTwoWords<std::uint16_t>(out, from, length);
  } else if (length == 1) {
    *out = *from;
  }
}

// Copies `length` bytes to out[0..] from `offset` bytes back, forwards, so a
// copy longer than its offset repeats the pattern. Writes exactly `length`
// bytes.
[[gnu::always_inline]] inline void CopyBack(std::uint8_t* out, std::uint32_t offset,
                                            std::uint32_t length) {
  const std::uint8_t* from = out - offset;
  if (offset >= length) {  // source and target apart: a block copy
    if (length <= 16) {
      CopyShort(out, from, length);
    } else {
      std::memcpy(out, from, length);
    }
  } else if (offset == 1) {  // a run of one byte
    if (length <= 16) {
      const std::uint64_t run[2] = {*from * 0x0101010101010101ull, *from * 0x0101010101010101ull};
      CopyShort(out, reinterpret_cast<const std::uint8_t*>(run), length);
    } else {
      std::memset(out, *from, length);
    }
  } else {
    while (length > 0) {  // chunks of `offset` bytes never overlap their source
      std::uint32_t chunk = offset < length ? offset : length;
      std::memcpy(out, from, chunk);
      out += chunk;
      from += chunk;
      length -= chunk;
    }
  }
}

// Decodes `in` into `out`; returns the bytes decoded. On success a zero byte
// follows them when room is left; the bytes behind keep their values.
// Errors: kMalformed (a copy reaches before the start), kTooLarge (output
// full), kTruncated (input ends before the end code); the error's offset is
// the input byte reached.
Result<std::uint32_t> Decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                             const OffsetTable& offsets);

}  // namespace mfd::rastcodec
