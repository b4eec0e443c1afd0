// The viewer's SNMP conventions, shared by the start-up capability query
// and the device queries: the community target with the viewer's time-out,
// one binding per GET, and the failure log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/snmp/snmp.h"

namespace mfd::bookview {

// The device target for an address text: up to 15 characters an IP address,
// 16 to 21 an IPX address, longer none. A host name is looked up first (the
// SNMP layer takes addresses only). Null when the target has no address.
std::optional<CTarget> DeviceTarget(std::string_view address);

// `TimeOut` (hundredths of a second) of the client key, created with 10000
// when missing.
unsigned long ViewerSnmpTimeOut();

// Logging is on unless `EnableLog` reads something other than 1.
bool ViewerLogEnabled();

// One GET of one binding; the status as Snmp::get answers it (the agent's
// error status when it answered one, SNMP_CLASS_INVALID_PDU for an answer
// without the binding). Failures are logged as "snmp.get" with the object.
class DeviceGet {
 public:
  DeviceGet(Snmp& snmp, const CTarget& target) : snmp_(snmp), target_(target) {}
  int Get(const char* oid, Vb& vb);
  // The integer value of `oid`, nullopt when the GET failed; a value that
  // is no integer reads 0.
  std::optional<long> Integer(const char* oid);

 private:
  Snmp& snmp_;
  const CTarget& target_;
};

// Appends one line for a failed request when logging is on. False when the
// work folder's path cannot be formed (the caller shows error 102).
bool LogSnmpFailure(const char* call, const char* object, int code);

}  // namespace mfd::bookview
