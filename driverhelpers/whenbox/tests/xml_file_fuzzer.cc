// Feeds bytes to the XML reader as a file's content and searches it: no
// crash, no read beyond the input, and the search answers the same twice.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "driverhelpers/whenbox/xml_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const mfd::whenbox::CXmlFile file(std::span<const std::uint8_t>(data, size));
  for (const char* name : {"a", "b", "r", "p:a"}) {
    const int first = file.FindValue(name);
    if (file.FindValue(name) != first) std::abort();
    if (!file.loaded() && first != 0) std::abort();
  }
  return 0;
}
