#include "mgmthost3/address_resolution.h"
#include "mgmthost3/dialogs/network_discovery.h"

namespace mfd::mgmthost3 {

// The network discovery dialog listing the server's own devices, without an
// owner: the chosen address after OK, nullopt after anything else.
std::optional<std::string> RunDocMonDiscovery() {
  NetworkDiscoveryChoice choice = RunNetworkDiscovery(kFilterXj3040, nullptr);
  if (choice.result != IDOK || choice.address.empty()) return std::nullopt;
  return std::move(choice.address);
}

}  // namespace mfd::mgmthost3
