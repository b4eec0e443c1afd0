// A printer name to the host or address its device answers at, from the
// spooler's printers and the port monitors' settings (GetPrinterAddressByName),
// and the machine-wide discovery cache (GetDiscoveryCacheAddress).
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace mfd::printassist {

// Results of GetPrinterAddressByName.
inline constexpr int kNothingFound = 0;
inline constexpr int kHostName = 1;  // a host or server name, or a text used as it stands
inline constexpr int kNumericAddress = 2;

// Tries, in order, until one step finds something (printer_lookup.cc lists
// the steps): a name ending in "," (the comma is removed from `name`
// itself), network printers, local printers on a "\\server" port, the
// printer's AIPP, Standard TCP/IP and LPR port settings, connections by
// driver name, all printers, the Internet Print Provider's port, a
// "\\server\..." name. `*out` is changed only where a step names a text;
// some steps answer kHostName with `*out` as the caller gave it. `printer`
// is the caller's open handle or null.
int GetPrinterAddressByName(char* name, std::string* out, HANDLE printer);

// The device address cached for the printer's port under HKEY_LOCAL_MACHINE
// (the third family's root); `*out` empty when there is none. Always 1.
int GetDiscoveryCacheAddress(const char* name, std::string* out);

// The NetWare SAP name space does not exist on Linux: always 0, `*out`
// untouched.
int FindIpxPrinterAddress(const char* name, std::string* out);

}  // namespace mfd::printassist
