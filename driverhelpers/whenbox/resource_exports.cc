// The library's own resources, found by LoadString and the dialog lookups
// on its handle.

#include "driverhelpers/whenbox/resources.h"
#include "platform/base/export.h"

extern "C" MFD_EXPORT const StringResource* MfdStringTable(std::size_t* count) {
  const std::span<const StringResource> table = mfd::whenbox::StringTable();
  *count = table.size();
  return table.data();
}

extern "C" MFD_EXPORT const DialogResource* MfdDialogTable(std::size_t* count) {
  const std::span<const DialogResource> table = mfd::whenbox::DialogTable();
  *count = table.size();
  return table.data();
}
