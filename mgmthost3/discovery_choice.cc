#include "mgmthost3/address_resolution.h"

namespace mfd::mgmthost3 {

// The discovery dialogs are not part of this server yet: the user's search
// counts as cancelled, so a printer without an address stays unresolved.
std::optional<std::string> RunDocMonDiscovery() { return std::nullopt; }

}  // namespace mfd::mgmthost3
