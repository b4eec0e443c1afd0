// The management server's network discovery for a printer whose device
// address is unknown.
#pragma once

#include "platform/win32/types.h"

namespace mfd::jobwatch {

// Registers the printer's components, then runs DoNetworkDiscoveryJyr with
// the caller code 22 on a new MvxDocMonJyr; returns when the server's
// dialog has closed. Failures are silent.
void DiscoverPrinter(HANDLE printer);

inline constexpr LONG kPnpDiscoveryCaller = 22;

}  // namespace mfd::jobwatch
