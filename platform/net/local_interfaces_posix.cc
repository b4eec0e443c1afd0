// Interfaces from getifaddrs: one entry per IPv4 address of an interface.

#include "platform/net/local_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <memory>

namespace mfd::net {
namespace {

std::string Dotted(const sockaddr* address) {
  if (address == nullptr || address->sa_family != AF_INET) return "0.0.0.0";
  char text[INET_ADDRSTRLEN] = {};
  const auto* in = reinterpret_cast<const sockaddr_in*>(address);
  if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) return "0.0.0.0";
  return text;
}

}  // namespace

std::vector<Ipv4Interface> ListIpv4Interfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  // Frees the list on every way out, also when growing the vector throws. The entries hold their
  // own strings, so they outlive it.
  std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
  std::vector<Ipv4Interface> interfaces;
  for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
    // getifaddrs also reports other address families, and entries without an address; an interface
    // with two IPv4 addresses gives two entries.
    if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET) continue;
    Ipv4Interface entry;
    entry.name = item->ifa_name != nullptr ? item->ifa_name : "";
    entry.address = Dotted(item->ifa_addr);
    entry.netmask = Dotted(item->ifa_netmask);
    entry.up = (item->ifa_flags & IFF_UP) != 0;
    entry.loopback = (item->ifa_flags & IFF_LOOPBACK) != 0;
    interfaces.push_back(std::move(entry));
  }
  return interfaces;
}

std::optional<Ipv4Interface> PrimaryIpv4Interface() {
  // The temporary vector lives until the loop ends, so the match can be moved out of it.
  for (Ipv4Interface& entry : ListIpv4Interfaces()) {
    if (entry.up && !entry.loopback && entry.netmask != "0.0.0.0") return std::move(entry);
  }
  return std::nullopt;
}

}  // namespace mfd::net
