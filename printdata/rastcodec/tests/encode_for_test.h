// One-call encoding into a vector, for the codec tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "printdata/rastcodec/encoder.h"

namespace mfd::rastcodec::test {

inline std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> source, std::uint32_t width) {
  std::vector<std::uint8_t> out(MaxEncodedSize(source.size()));
  out.resize(Compress(source, width, out.data()));
  return out;
}

}  // namespace mfd::rastcodec::test
