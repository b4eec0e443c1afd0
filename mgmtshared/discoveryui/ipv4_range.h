// IPv4 addresses and ranges of the discovery dialogs: addresses as 32-bit
// numbers (first octet most significant), the order of a range's ends, and
// the range of the local subnet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mfd::discoveryui {

struct Ipv4Range {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

// Strict dotted IPv4: four parts of one to three digits, each 0 to 255.
std::optional<std::uint32_t> ParseIpv4(std::string_view text);
// "%d.%d.%d.%d".
std::string FormatIpv4(std::uint32_t address);

// True when the range From..To runs backwards: To lies below From as a
// 32-bit number. From equal to To is a range of one address.
bool IsRangeReversed(std::uint32_t to, std::uint32_t from);
// The same on dotted texts; a text that is no address is taken as 0.0.0.0.
bool IsRangeReversed(std::string_view to, std::string_view from);

// Orders ranges by their first address, then by their last.
bool RangeBefore(const Ipv4Range& a, const Ipv4Range& b);

// The block of a mask octet: 2 to the power of its trailing zero bits (256
// for a zero octet).
int MaskBlock(std::uint8_t mask_octet);
// The subnet of `address` under `mask`, octet by octet: each octet's range
// is its block around the address's octet (so a mask of 0.0.0.0 gives
// 0.0.0.0 to 255.255.255.255).
Ipv4Range LocalSubnetRange(std::uint32_t mask, std::uint32_t address);

}  // namespace mfd::discoveryui
