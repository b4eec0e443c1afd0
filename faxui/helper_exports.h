// What faxui binds by name in the helper libraries of its driver folder
// (printassist, jobwatch, localnet): the exports' pointer types and buffer
// sizes, as those libraries document them. ANSI texts throughout.
#pragma once

#include "platform/win32/types.h"

namespace mfd::faxui {

inline constexpr int kAddressSize = 260;      // GetController*, GetIPAddress
inline constexpr int kDeptCodeBufferSize = 6;  // IsValidDeptCodeZel

// printassist
using GetControllerAddressFn = int (*)(HANDLE printer, int family, char* address);
using GetControllerAddressforFax9xFn = int (*)(int family, char* address, char* printer_name,
                                               HANDLE printer);
using AbvPrinterCheckFn = int (*)(char* printer_name, char* family, char* capability,
                                  HANDLE printer);
using IsDeptCodeEnforcedFn = int (*)(char* printer_name, char* family, HANDLE printer);
using IsValidDeptCodeZelFn = int (*)(char* printer_name, char* family, char* code, HANDLE printer);
using IsUserAccountenforcedFn = int (*)(char* printer_name, char* family, HANDLE printer);
// jobwatch
using PnpPrinterDiscoveryFn = int (*)(char* printer_name, HANDLE printer);
// localnet
using GetIPAddressFn = int (*)(char* address);

}  // namespace mfd::faxui
