// What the discovery dialogs learn about this computer before a search:
// whether TCP/IP is installed, with the local address and subnet mask, and
// whether the NetWare client (and so IPX) is installed and new enough.
#pragma once

#include <string>
#include <string_view>

namespace mfd::discoveryui {

struct TcpIpState {
  bool installed = false;
  std::string local_address;            // dotted; empty when not installed
  std::string subnet_mask = "0.0.0.0";  // of the same interface
};

// TCP/IP is installed when a non-loopback IPv4 interface is up; its address
// and mask are taken together (platform/net). A machine whose only
// interface up is loopback has TCP/IP on loopback: the loopback address
// with the mask 255.255.255.255, a subnet of this machine alone, so a range
// and a typed address can be searched there. Without any, the mask stays
// "0.0.0.0" and the address empty.
TcpIpState CheckTcpIp();

// Whether the local subnet of `local_address` can be searched by broadcast:
// only from an interface other than loopback.
bool HasLocalSubnet(std::string_view local_address);

struct NetWareState {
  bool ipx_installed = false;
  bool too_old = false;  // the client answered with a version below the required one
  int major = 0, minor = 0, revision = 0;  // as the client reported them
};

// The NetWare client check: loads `library`, calls its NWCallsInit (when it
// has one) and NWGetRequesterVersion; IPX is installed when that answers 0
// with a version at least the required one. A missing library or function
// gives IPX not installed without the too-old flag: on this platform the
// client library does not exist, so that is the outcome here.
NetWareState CheckNetWareClient(int required_major, int required_minor,
                                const char* library = "CALWIN32.DLL");

// GetSubnetRange: the local subnet of `address` under `mask`, as dotted
// texts; a mask of "0.0.0.0" (or a text that is no address) gives
// "0.0.0.0" for both.
void GetSubnetRange(const std::string& mask, const std::string& address, std::string* from,
                    std::string* to);

// The range test of a responder: true when `address` lies between `from`
// and `to` (both included) as 32-bit numbers, so 10.0.0.250 is inside
// 10.0.0.5 to 10.0.1.200. A text that is no address is never inside.
bool IsAddressInRange(std::string_view address, std::string_view from, std::string_view to);

}  // namespace mfd::discoveryui
