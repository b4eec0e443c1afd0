// Range texts and port names come from the registry and the spooler: parse
// any text without reading past it, and check what a parse promises.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "discovery/ip_range.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  using namespace mfd::discovery;

  Ipv4Range range{1, 0};
  const RangeStatus status = ParseIpRange(text, &range);
  if (status == RangeStatus::kOk) {
    if (range.size() > kMaxRangeAddresses) std::abort();
    if (ParseIpv4(FormatIpv4(range.first)) != range.first) std::abort();
    if (ParseIpv4(FormatIpv4(range.last)) != range.last) std::abort();
  } else if (range.first != 1 || range.last != 0) {
    std::abort();  // a refused range leaves the output alone
  }

  const std::string address = PortToAddress(text);
  if (address.size() > 47 || text.compare(0, address.size(), address) != 0) std::abort();
  for (char c : address) {
    if (c != '.' && (c < '0' || c > '9')) std::abort();
  }
  return 0;
}
