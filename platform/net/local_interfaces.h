// The computer's own IPv4 interfaces, in place of the socket layer's
// interface list (SIO_GET_INTERFACE_LIST) and of looking the host's own
// name up to learn its address.
//
// Difference from Windows: the local address is not taken from a look-up of
// the host name (on Debian /etc/hosts maps it to 127.0.1.1, which would put
// the subnet on loopback); address and mask come together from the same
// interface, so they always describe one subnet.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mfd::net {

struct Ipv4Interface {
  std::string name;     // "eth0"
  std::string address;  // dotted, "10.1.2.3"
  std::string netmask;  // dotted, "255.255.255.0"
  bool up = false;
  bool loopback = false;
};

// Every IPv4 address of every interface, in the system's order; empty when
// the list cannot be read. Safe from any thread.
std::vector<Ipv4Interface> ListIpv4Interfaces();

// The first interface that is up, is not a loopback one and has a mask
// other than 0.0.0.0: the one TCP/IP discovery searches on. Nullopt when
// there is none (TCP/IP counts as not installed then).
std::optional<Ipv4Interface> PrimaryIpv4Interface();

}  // namespace mfd::net
