/*
 * Applies changes to a request target: an invalid address is refused before the stored one is
 * touched, while an out-of-range time-out or retry count is pulled to its limit without an error.
 */
#include "platform/snmp/target.h"

#include <algorithm>

namespace {
constexpr unsigned long kMaxTimeout = 360000;  // one hour in hundredths
constexpr int kMaxRetries = 100;
}  // namespace

bool SnmpTarget::set_address(const Address& address) {
  if (!address.valid()) return false;
  address_ = GenAddress(address);
  return true;
}

bool SnmpTarget::get_address(GenAddress& out) const {
  if (!address_.valid()) return false;
  out = address_;
  return true;
}

void SnmpTarget::set_timeout(unsigned long hundredths) {
  timeout_ = std::min(hundredths, kMaxTimeout);
}

// For example, -1 is stored as 0 and 250 as 100.
void SnmpTarget::set_retry(int retries) { retries_ = std::clamp(retries, 0, kMaxRetries); }

CTarget::CTarget(const Address& address, const char* read_community,
                 const char* write_community)
    : SnmpTarget(address), read_community_(read_community), write_community_(write_community) {}
