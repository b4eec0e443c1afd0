#include "driverhelpers/localnet/local_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>

namespace mfd::localnet {
namespace {

std::optional<std::uint32_t> Number(const std::string& dotted) {
  in_addr address{};
  if (inet_pton(AF_INET, dotted.c_str(), &address) != 1) return std::nullopt;
  return ntohl(address.s_addr);
}

// The lowest address among the interfaces that are up and pass `wanted`.
template <class Filter>
std::optional<std::string> Lowest(const std::vector<net::Ipv4Interface>& interfaces,
                                  Filter wanted) {
  std::optional<std::uint32_t> lowest;
  std::string text;
  for (const net::Ipv4Interface& entry : interfaces) {
    if (!entry.up || !wanted(entry)) continue;
    std::optional<std::uint32_t> number = Number(entry.address);
    if (!number || (lowest && *lowest <= *number)) continue;
    lowest = number;
    text = entry.address;
  }
  if (!lowest) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> ChooseAddress(const std::vector<net::Ipv4Interface>& interfaces) {
  // A loopback address would stand in the job header as the place the job
  // came from: only when there is nothing else.
  if (auto address = Lowest(interfaces, [](const auto& entry) { return !entry.loopback; })) {
    return address;
  }
  return Lowest(interfaces, [](const auto&) { return true; });
}

}  // namespace mfd::localnet
