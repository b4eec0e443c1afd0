/*
 * Converts between dotted IPv4 text and 32-bit addresses. ParseIpRange cuts a range text in two,
 * hands both ends to ParseIpv4 and checks the size of the result, while PortToAddress copies text
 * without checking that it is an address.
 */
#include "discovery/ip_range.h"

namespace mfd::discovery {

std::optional<std::uint32_t> ParseIpv4(std::string_view text) {
  std::uint32_t address = 0;
  int parts = 0;
  std::size_t at = 0;
  while (parts < 4) {
    std::size_t digits = 0;
    unsigned value = 0;
    // Takes up to four digits, one more than allowed, so that "0192" reaches the check below with
    // four digits and is refused. The value stays at 9999 or less and cannot overflow.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
    address = (address << 8) | value;
    ++parts;
    if (parts < 4) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
  }
  if (at != text.size()) return std::nullopt;
  return address;
}

std::string FormatIpv4(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

RangeStatus ParseIpRange(std::string_view text, Ipv4Range* range) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 2 >= text.size()) {
    return RangeStatus::kMalformed;
  }
  std::optional<std::uint32_t> first = ParseIpv4(text.substr(0, colon));
  std::optional<std::uint32_t> last = ParseIpv4(text.substr(colon + 2));
  if (!first || !last) return RangeStatus::kMalformed;
  Ipv4Range parsed{*first, *last};
  if (parsed.size() > kMaxRangeAddresses) return RangeStatus::kTooLarge;
  *range = parsed;
  return RangeStatus::kOk;
}

std::string PortToAddress(std::string_view port_name) {
  constexpr std::size_t kMaxLength = 47;
  std::string result;
  int dots = 0;
  for (char c : port_name) {
    if (result.size() == kMaxLength) break;
    if ((c >= '0' && c <= '9') || c == '.') {
      if (c == '.') ++dots;
      result += c;
      continue;
    }
    if (dots < 3) return std::string();
    break;
  }
  return result;
}

}  // namespace mfd::discovery
