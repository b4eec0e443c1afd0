// The choice of the computer's own address among its interfaces.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/net/local_interfaces.h"

namespace mfd::localnet {

// The address of the interfaces that are up that is lowest as a number,
// loopback addresses left out unless no other is up; nothing when none is
// up.
std::optional<std::string> ChooseAddress(const std::vector<net::Ipv4Interface>& interfaces);

}  // namespace mfd::localnet
