// Parses arbitrary text as a registrar script; it must never read past its
// input, and a parse failure must say where.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/com/registrar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 14) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto roots = mfd::com::ParseRegistrarScript(text, {{"MODULE", "/x/y.so"}});
  if (!roots.ok() && roots.error().offset > size + 16) __builtin_trap();
  return 0;
}
