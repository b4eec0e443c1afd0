// What the fax printer answers to DeviceCapabilities (DrvDeviceCapabilities):
// fixed answers, the paper table, names from the resource library and the
// printer's memory from its printer data.
#pragma once

#include "platform/win32/types.h"

namespace mfd::faxui {

inline constexpr std::size_t kBinNameSlot = 24;    // characters
inline constexpr std::size_t kPaperNameSlot = 64;  // characters
inline constexpr WORD kBinNameId = 1612;
// The printer's memory when its printer data cannot be read: the value
// printer initialisation stores (128 MB), in kilobytes.
inline constexpr DWORD kDefaultPrinterMemoryKb = 128u << 10;

// The answer for `capability`: a value, or the count of the items written
// to `output` (written only when it is given; name slots are zeroed before
// each name). 0 for a capability the driver does not know, and for the
// names when the resource library cannot be loaded.
DWORD ComputeCapabilities(WORD capability, HANDLE printer, void* output);

}  // namespace mfd::faxui
