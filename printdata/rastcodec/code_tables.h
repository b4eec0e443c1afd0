// Code tables and reference offsets of the raster codec.
//
// The comparator codes (which reference offset a copy uses) and the length
// codes (how many bytes it copies) are kept as texts of '0' and '1', the form
// in which the format defines them, and turned once into the encoder's
// per-token codes and the decoders' prefix lookups. Reference offsets depend
// only on the width and are computed per call.
#pragma once

#include <array>
#include <cstdint>

namespace mfd::rastcodec {

// A code of `bits` bits (at most 32), right-aligned in `value`.
struct Code {
  std::uint32_t value = 0;
  std::uint8_t bits = 0;
};

inline constexpr int kComparatorCount = 21;  // comparator codes 1..21
inline constexpr int kOffsetCount = 22;      // offset entries 0..21
inline constexpr std::uint32_t kMaxEncodedLength = 256;

// Token prefixes and fixed codes of the bit stream.
inline constexpr Code kEndToken{0x5FF9, 15};  // "10" then the end code 0x1FF9
inline constexpr std::uint32_t kEndCode = 0x1FF9;
inline constexpr std::uint32_t kZeroAfterUp = 0x32;  // "10" then 110010: byte 0x00
inline constexpr std::uint32_t kOnesAfterUp = 0x33;  // "10" then 110011: byte 0xFF
// A 12-bit window starting 11111 above this is the long form 111111 + 7 bits.
inline constexpr std::uint32_t kLongLengthThreshold = 4054;

using OffsetTable = std::array<std::uint32_t, kOffsetCount>;

enum class OffsetKind { kPlain, kMultiBit };

// Entry 0 is the row above; the plain table's neighbours lie 1 apart, the
// multi-bit table's 2 apart. Offsets are kept in 32 bits so that the
// multi-bit table cannot wrap for widths near 65535.
OffsetTable MakeOffsetTable(OffsetKind kind, std::uint32_t width);

// Bytes the stream decoders keep for later copies after each hand-over.
std::uint32_t KeepSize(OffsetKind kind, std::uint32_t width);

class CodeTables {
 public:
  // Built on first use, once per process.
  static const CodeTables& Get();

  // Whole token "10" + length code of `length` (1..256): copy from the row above.
  Code UpCopy(std::uint32_t length) const { return up_copy_[length]; }
  // Whole token "11" + comparator `index` (1 or 2) + length code: copy of
  // `length` (2..256) bytes.
  Code NearCopy(int index, std::uint32_t length) const { return near_copy_[index - 1][length]; }

  Code Comparator(int index) const { return comparator_[index]; }
  Code Length(std::uint32_t length) const { return length_[length]; }

  // Decoding. `window` holds the next bits of the stream, first bit in bit 63.
  struct ComparatorMatch {
    std::uint8_t index = 0;  // 0 when no comparator code matches
    std::uint8_t bits = 0;
  };
  ComparatorMatch MatchComparator(std::uint64_t window) const {
    return comparator_by_prefix_[window >> 57];
  }
  // Reads a length code (every bit sequence gives one: 1..262).
  [[gnu::always_inline]] std::uint32_t DecodeLength(std::uint64_t window,
                                                    std::uint32_t* bits) const {
    const LengthPrefix& e = length_by_prefix_[window >> 58];
    if (e.prefix_bits != 0) {
      std::uint32_t total = e.prefix_bits + e.extra_bits;
      *bits = total;
      return e.base +
             (static_cast<std::uint32_t>(window >> (64 - total)) & ((1u << e.extra_bits) - 1));
    }
    // 11111: the 12 bits decide between 11111 + 7 bits and 111111 + 7 bits.
    std::uint32_t twelve = static_cast<std::uint32_t>(window >> 52);
    if (twelve > kLongLengthThreshold) {
      *bits = 13;
      return 135 + static_cast<std::uint32_t>((window >> 51) & 0x7F);
    }
    *bits = 12;
    return 94 + (twelve & 0x7F);
  }

 private:
  CodeTables();

  // Lengths whose code begins with a 6-bit prefix; prefix_bits 0 marks 11111.
  struct LengthPrefix {
    std::uint16_t base = 0;
    std::uint8_t prefix_bits = 0;
    std::uint8_t extra_bits = 0;
  };

  std::array<Code, kComparatorCount + 1> comparator_{};
  std::array<Code, kMaxEncodedLength + 1> length_{};
  std::array<Code, kMaxEncodedLength + 1> up_copy_{};
  std::array<std::array<Code, kMaxEncodedLength + 1>, 2> near_copy_{};
  std::array<ComparatorMatch, 128> comparator_by_prefix_{};
  std::array<LengthPrefix, 64> length_by_prefix_{};
};

}  // namespace mfd::rastcodec
