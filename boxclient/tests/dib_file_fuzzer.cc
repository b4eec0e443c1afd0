// CDib::Read on any bytes: it never reads past them, and what it accepts
// is a header and colour table that parse and rows that hold the picture.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "boxclient/dib_file.h"
#include "platform/dib/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  CDib dib;
  const std::size_t read = dib.Read(std::span(data, size));
  if (read == 0) {
    if (dib.info() != nullptr || dib.bits() != nullptr) std::abort();
    return 0;
  }
  if (read != size) std::abort();
  auto format = mfd::dib::ParseDibInfo(
      std::span(reinterpret_cast<const std::uint8_t*>(dib.info()), dib.info_size()));
  if (!format || format->image_size > dib.bits_size()) std::abort();
  return 0;
}
