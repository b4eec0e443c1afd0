// The network discovery dialog of mgmthost3 as its document monitor runs
// it: modally, without owner, with a device filter.
#pragma once

#include <optional>
#include <string>

namespace mfd::mgmthost3 {

// The filter of the dialogs the document monitor runs (XJ controllers).
inline constexpr int kDocMonDeviceFilter = 4;

// The address chosen after OK; nullopt when the dialog was cancelled.
std::optional<std::string> RunNetworkDiscovery(int device_filter);

}  // namespace mfd::mgmthost3
