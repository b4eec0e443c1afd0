// BitReader: takes bits off the front of a byte view, most significant first.
//
// It never reads past the view. Past its end the window is filled with zero
// bits, and overrun() tells whether anything taken so far came from them:
// a token decoded partly from that filling did not exist in the input.
// Refill() keeps at least 57 bits in the window, enough for any token.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace mfd::rastcodec {

inline std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

class BitReader {
 public:
  static constexpr int kMinWindowBits = 57;

  explicit BitReader(std::span<const std::uint8_t> in)
      : next_(in.data()), end_(in.data() + in.size()) {}

  // True while whole-word refills are possible: no filler bits yet.
  bool has_word() const { return end_ - next_ >= 8; }

  // Refill() for has_word(): one load, no filler.
  void RefillWord() {
    acc_ |= LoadBigEndian64(next_) >> bits_;
    next_ += (63 - bits_) >> 3;
    bits_ |= 56;
  }

  void Refill() {
    if (has_word()) {
      // Whole-word load; bits below the window's end are the input's next
      // bits and are loaded again, unchanged, at the next refill.
      acc_ |= LoadBigEndian64(next_) >> bits_;
      next_ += (63 - bits_) >> 3;
      bits_ |= 56;
      return;
    }
    while (bits_ < kMinWindowBits) {
      std::uint64_t byte = 0;
      if (next_ < end_) {
        byte = *next_++;
      } else {
        filler_bits_ += 8;
      }
      acc_ |= byte << (56 - bits_);
      bits_ += 8;
    }
  }

  // The next 64 bits, first in bit 63; at least 57 valid after Refill().
  std::uint64_t window() const { return acc_; }
  int bits() const { return bits_; }

  // Takes `n` bits (n <= the bits loaded).
  void Skip(int n) {
    acc_ <<= n;
    bits_ -= n;
  }

  // True once a bit beyond the end of the input has been taken.
  bool overrun() const { return bits_ < filler_bits_; }

  // Bytes of the input the taken bits reach into (for error offsets), at
  // most the input's length.
  std::size_t bytes_taken(const std::uint8_t* begin) const {
    std::size_t loaded_bits = static_cast<std::size_t>(next_ - begin) * 8 + filler_bits_;
    std::size_t taken = (loaded_bits - static_cast<std::size_t>(bits_) + 7) / 8;
    std::size_t size = static_cast<std::size_t>(end_ - begin);
    return taken < size ? taken : size;
  }

 private:
  const std::uint8_t* next_;
  const std::uint8_t* end_;
  std::uint64_t acc_ = 0;
  int bits_ = 0;         // bits in the window, filler included
  int filler_bits_ = 0;  // zero bits added past the end of the input
};

}  // namespace mfd::rastcodec
