// The library's own resources, found by LoadString and the dialog lookups
// on its handle.

#include "platform/base/export.h"
#include "printassist/strings.h"

extern "C" MFD_EXPORT const StringResource* MfdStringTable(std::size_t* count) {
  const std::span<const StringResource> table = mfd::printassist::StringTable();
  *count = table.size();
  return table.data();
}
