// BitWriter: appends codes to a byte buffer, most significant bit first.
//
// It writes only whole bytes of real output, never ahead of them, so it stays
// inside any buffer sized for the bits it is given. A partial last byte stays
// in the accumulator until Pad() and can be carried between calls (the band
// encoder does) through state() and the restoring constructor.
#pragma once

#include <cstdint>

#include "printdata/rastcodec/code_tables.h"

namespace mfd::rastcodec {

// Bits written but not yet stored; fewer than 8 between calls of the band encoder.
struct PendingBits {
  std::uint64_t acc = 0;  // left-aligned
  int bits = 0;
};

class BitWriter {
 public:
  using Partial = PendingBits;

  // Writes at out[pos] onwards.
  BitWriter(std::uint8_t* out, std::uint32_t pos, Partial partial = {})
      : out_(out), pos_(pos), acc_(partial.acc), bits_(partial.bits) {}

  void Put(Code code) {
    acc_ |= static_cast<std::uint64_t>(code.value) << (64 - bits_ - code.bits);
    bits_ += code.bits;
    if (bits_ >= 32) {
      std::uint32_t word = static_cast<std::uint32_t>(acc_ >> 32);
      out_[pos_] = static_cast<std::uint8_t>(word >> 24);
      out_[pos_ + 1] = static_cast<std::uint8_t>(word >> 16);
      out_[pos_ + 2] = static_cast<std::uint8_t>(word >> 8);
      out_[pos_ + 3] = static_cast<std::uint8_t>(word);
      pos_ += 4;
      acc_ <<= 32;
      bits_ -= 32;
    }
  }

  // Stores every whole byte; fewer than 8 bits stay.
  void StoreWholeBytes() {
    while (bits_ >= 8) {
      out_[pos_++] = static_cast<std::uint8_t>(acc_ >> 56);
      acc_ <<= 8;
      bits_ -= 8;
    }
  }

  // Stores everything, the last byte filled with zero bits.
  void Pad() {
    StoreWholeBytes();
    if (bits_ > 0) {
      out_[pos_++] = static_cast<std::uint8_t>(acc_ >> 56);
      acc_ = 0;
      bits_ = 0;
    }
  }

  // Bytes stored so far, counted from the start of the buffer.
  std::uint32_t pos() const { return pos_; }
  Partial partial() const { return Partial{acc_, bits_}; }

 private:
  std::uint8_t* out_;
  std::uint32_t pos_;
  std::uint64_t acc_;
  int bits_;
};

}  // namespace mfd::rastcodec
