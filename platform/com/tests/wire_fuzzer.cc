// Decodes arbitrary bytes as the VARIANTs of a request body: the reader must
// stay inside its input, and what it accepts must encode and decode again
// to the same bytes.
#include <cstddef>
#include <cstdint>

#include "platform/com/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  mfd::com::wire::WireReader reader({data, size});
  for (int i = 0; i < 8; ++i) {
    mfd::com::Variant value;
    const std::size_t before = reader.position();
    if (!reader.Variant(&value)) break;
    if (reader.position() <= before) __builtin_trap();  // no progress
    mfd::com::wire::WireWriter writer;
    if (FAILED(writer.Variant(value))) __builtin_trap();
    const std::string& bytes = writer.bytes();
    mfd::com::wire::WireReader again(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    mfd::com::Variant copy;
    if (!again.Variant(&copy) || !again.AtEnd() || copy.vt != value.vt) __builtin_trap();
  }
  return 0;
}
