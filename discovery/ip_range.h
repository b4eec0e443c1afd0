// IPv4 address ranges of the discovery settings ("first::last") and the
// address taken from a printer port name.
//
// Addresses are compared and counted as 32-bit numbers, first octet most
// significant. A range holding more than kMaxRangeAddresses addresses is a
// bad range: scanning it would not end in reasonable time, so it is refused
// like a range that does not parse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mfd::discovery {

// A /16 network: 65,536 addresses.
inline constexpr std::uint64_t kMaxRangeAddresses = 65536;

struct Ipv4Range {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  // Addresses from first to last, both included (0 when last < first).
  std::uint64_t size() const { return last < first ? 0 : std::uint64_t{last} - first + 1; }
};

// Strict dotted IPv4: four parts of one to three digits, each 0 to 255.
std::optional<std::uint32_t> ParseIpv4(std::string_view text);
std::string FormatIpv4(std::uint32_t address);

enum class RangeStatus {
  kOk,
  kMalformed,  // no "::" split, or an end that is no IPv4 address
  kTooLarge,   // more than kMaxRangeAddresses addresses
};

// Splits a range text at its first colon: the first address is the text
// before it, the last one begins two characters after it. A text without a
// colon, with the colon first, or with nothing after the two-character
// separator is malformed. A range whose last address is below its first is
// kOk and holds no address.
RangeStatus ParseIpRange(std::string_view text, Ipv4Range* range);

// The leading dotted-decimal part of a port name ("192.168.10.7:9100" gives
// "192.168.10.7", "IP_192.168.10.7" and "LPT1:" give ""): digits and dots
// are copied; the first other character ends the copy once three dots were
// copied and makes the result empty before that. At most 47 characters.
std::string PortToAddress(std::string_view port_name);

}  // namespace mfd::discovery
