/*
 * Gathers what a search needs to know about this machine and does the address arithmetic on dotted
 * texts. CheckTcpIp picks one interface, whose address can go to HasLocalSubnet and, with its
 * mask, to GetSubnetRange. CheckNetWareClient probes a client library at run time, so nothing here
 * links against it. The range functions parse with ParseIpv4 and compare or combine plain 32-bit
 * numbers.
 */
#include "mgmtshared/discoveryui/local_network.h"

#include <optional>

#include "mgmtshared/discoveryui/ipv4_range.h"
#include "platform/net/local_interfaces.h"
#include "platform/win32/module.h"

namespace mfd::discoveryui {
namespace {

using NWCallsInitFunction = int (*)(void*, void*);
using NWGetRequesterVersionFunction = int (*)(unsigned char*, unsigned char*, unsigned char*);

}  // namespace

TcpIpState CheckTcpIp() {
  TcpIpState state;
  if (std::optional<net::Ipv4Interface> primary = net::PrimaryIpv4Interface()) {
    state.installed = true;
    state.local_address = primary->address;
    state.subnet_mask = primary->netmask;
    return state;
  }
  for (const net::Ipv4Interface& entry : net::ListIpv4Interfaces()) {
    // Reached only without a primary interface; the first loopback entry that is up is taken.
    if (!entry.up || !entry.loopback) continue;
    state.installed = true;
    state.local_address = entry.address;
    state.subnet_mask = "255.255.255.255";
    break;
  }
  return state;
}

bool HasLocalSubnet(std::string_view local_address) {
  constexpr std::uint32_t kLoopbackNet = 0x7F000000, kLoopbackMask = 0xFF000000;
  const std::optional<std::uint32_t> address = ParseIpv4(local_address);
  return address && (*address & kLoopbackMask) != kLoopbackNet;
}

NetWareState CheckNetWareClient(int required_major, int required_minor, const char* library) {
  NetWareState state;
  win32::Library client(library);
  if (!client) return state;
  if (auto init = client.Get<NWCallsInitFunction>("NWCallsInit")) init(nullptr, nullptr);
  auto version = client.Get<NWGetRequesterVersionFunction>("NWGetRequesterVersion");
  if (version == nullptr) return state;
  unsigned char major = 0, minor = 0, revision = 0;
  // Returning before a version is known leaves both flags false, which keeps "not there" apart
  // from "too old".
  if (version(&major, &minor, &revision) != 0) return state;
  state.major = major;
  state.minor = minor;
  state.revision = revision;
  // The minor number counts only when the majors are equal: with 4.10 required, 5.0 passes and 4.9
  // is too old.
  state.ipx_installed =
      major > required_major || (major == required_major && minor >= required_minor);
  state.too_old = !state.ipx_installed;
  return state;
}

void GetSubnetRange(const std::string& mask, const std::string& address, std::string* from,
                    std::string* to) {
  std::optional<std::uint32_t> mask_value = ParseIpv4(mask);
  // A zero mask is caught here because LocalSubnetRange would turn it into the whole address
  // space.
  if (!mask_value || *mask_value == 0) {
    *from = *to = "0.0.0.0";
    return;
  }
  Ipv4Range range = LocalSubnetRange(*mask_value, ParseIpv4(address).value_or(0));
  *from = FormatIpv4(range.from);
  *to = FormatIpv4(range.to);
}

bool IsAddressInRange(std::string_view address, std::string_view from, std::string_view to) {
  std::optional<std::uint32_t> value = ParseIpv4(address);
  std::optional<std::uint32_t> low = ParseIpv4(from);
  std::optional<std::uint32_t> high = ParseIpv4(to);
  return value && low && high && *low <= *value && *value <= *high;
}

}  // namespace mfd::discoveryui
