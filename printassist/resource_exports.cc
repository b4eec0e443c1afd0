// The library's own resources, found by LoadString and the dialog lookups
// on its handle.

#include "platform/base/export.h"
#include "platform/ui/resources.h"
#include "printassist/code_dialogs.h"
#include "printassist/strings.h"
#include "printassist/tab_dialogs_ids.h"

extern "C" MFD_EXPORT const StringResource* MfdStringTable(std::size_t* count) {
  const std::span<const StringResource> table = mfd::printassist::StringTable();
  *count = table.size();
  return table.data();
}

extern "C" MFD_EXPORT const DialogResource* MfdDialogTable(std::size_t* count) {
  const std::span<const DialogResource> table = mfd::printassist::DialogTable();
  *count = table.size();
  return table.data();
}

// The inserter dialog's icons (bitmap 4041), loaded through the library's
// handle.
extern "C" MFD_EXPORT const BitmapResource* MfdBitmapTable(std::size_t* count) {
  const std::span<const BitmapResource> table = mfd::printassist::TabBitmapTable();
  *count = table.size();
  return table.data();
}
