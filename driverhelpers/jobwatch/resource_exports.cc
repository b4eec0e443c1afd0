// The library's own resources, found by LoadString and the dialog and
// bitmap and icon lookups on its handle.

#include "driverhelpers/jobwatch/resources.h"
#include "platform/base/export.h"

namespace {

template <typename Resource>
const Resource* Deliver(std::span<const Resource> table, std::size_t* count) {
  *count = table.size();
  return table.data();
}

}  // namespace

extern "C" MFD_EXPORT const StringResource* MfdStringTable(std::size_t* count) {
  return Deliver(mfd::jobwatch::StringTable(), count);
}

extern "C" MFD_EXPORT const DialogResource* MfdDialogTable(std::size_t* count) {
  return Deliver(mfd::jobwatch::DialogTable(), count);
}

extern "C" MFD_EXPORT const BitmapResource* MfdBitmapTable(std::size_t* count) {
  return Deliver(mfd::jobwatch::BitmapTable(), count);
}

extern "C" MFD_EXPORT const IconResource* MfdIconTable(std::size_t* count) {
  return Deliver(mfd::jobwatch::IconTable(), count);
}
