// How mgmthost's classes run its discovery dialogs on a client's behalf:
// modally, without an owner, on the server's main thread (other clients'
// calls are served while they are open).
#pragma once

#include <optional>
#include <string>

namespace mfd::mgmthost {

// The local discovery dialog for `caller_code` with the discover-device
// kind `device_kind`: the chosen address after OK, nullopt after anything
// else.
std::optional<std::string> RunLocalDiscovery(int caller_code, int device_kind);

// The network discovery dialog for `family` (1, 2, other) in `search_mode`:
// what it ended with (IDOK, IDCANCEL).
int RunNetworkDiscovery(int family, int search_mode);

}  // namespace mfd::mgmthost
