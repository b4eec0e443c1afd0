// IPv4 addresses and ranges of the discovery dialogs.

#include "mgmtshared/discoveryui/ipv4_range.h"

#include <cstdio>
#include <tuple>

namespace mfd::discoveryui {

std::optional<std::uint32_t> ParseIpv4(std::string_view text) {
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    int digits = 0, value = 0;
    // The scan takes up to four digits, one more than is allowed, so that "1234" ends with digits
    // at 4 and is refused below. The same bound keeps value at 9999 or less, so it cannot
    // overflow.
    while (!text.empty() && text.front() >= '0' && text.front() <= '9' && digits < 4) {
      value = value * 10 + (text.front() - '0');
      text.remove_prefix(1);
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
    address = (address << 8) | static_cast<std::uint32_t>(value);
  }
  if (!text.empty()) return std::nullopt;
  return address;
}

std::string FormatIpv4(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

bool IsRangeReversed(std::uint32_t to, std::uint32_t from) { return to < from; }

bool IsRangeReversed(std::string_view to, std::string_view from) {
  return IsRangeReversed(ParseIpv4(to).value_or(0), ParseIpv4(from).value_or(0));
}

bool RangeBefore(const Ipv4Range& a, const Ipv4Range& b) {
  return std::tie(a.from, a.to) < std::tie(b.from, b.to);
}

int MaskBlock(std::uint8_t mask_octet) {
  // A zero octet has no set bit to end the loop below, so it is answered first.
  if (mask_octet == 0) return 256;
  int block = 1;
  while ((mask_octet & 1) == 0) {
    mask_octet >>= 1;
    block <<= 1;
  }
  return block;
}

Ipv4Range LocalSubnetRange(std::uint32_t mask, std::uint32_t address) {
  Ipv4Range range;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const int block = MaskBlock(static_cast<std::uint8_t>(mask >> shift));
    const int octet = static_cast<int>((address >> shift) & 0xFF);
    // Integer division drops the octet to the start of its block. Mask octet 240 gives block 16,
    // so octet 37 yields 32 to 47; mask octet 255 gives block 1 and leaves 37 to 37.
    const auto from = static_cast<std::uint8_t>(block * (octet / block));
    const auto to = static_cast<std::uint8_t>(block * (octet / block + 1) - 1);
    range.from |= std::uint32_t{from} << shift;
    range.to |= std::uint32_t{to} << shift;
  }
  return range;
}

}  // namespace mfd::discoveryui
