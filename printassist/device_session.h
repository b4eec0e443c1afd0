// One SNMPv1 conversation with a device for the length of an export: the
// SNMP channel, the target with the export's time-out, and requests of one
// binding each.
#pragma once

#include <optional>
#include <string>

#include "platform/snmp/snmp.h"

namespace mfd::printassist {

// A request's time-out (hundredths of a second) and retries.
struct Timing {
  unsigned long timeout = SnmpTarget::kDefaultTimeout;
  int retries = SnmpTarget::kDefaultRetries;
};

class DeviceSession {
 public:
  // `address` is the device (an invalid one makes every request fail).
  DeviceSession(const Address& address, Timing timing);
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  // False when the SNMP library could not be started.
  bool channel_ok() const { return status_ == SNMP_CLASS_SUCCESS; }
  bool has_address() const { return target_.valid(); }

  // The answer's binding; nullopt when the request failed (no answer, an
  // error status, no channel or no address).
  std::optional<Vb> Get(const Oid& oid);
  // Moves `walk` to its next row over this session; false at the walk's end.
  bool NextRow(snmp::ColumnWalk& walk);

 private:
  int status_ = SNMP_CLASS_SUCCESS;
  Snmp snmp_;
  CTarget target_;
};

// Whether a column walk ended on a failed request, which fails the export:
// no answer, or any error status, the end of the agent's MIB (noSuchName)
// included. The column's end, an answer that does not move forward and the
// row cap end a walk without failing it.
bool WalkFailed(const snmp::ColumnWalk& walk);

// The printable value of an answer ("" for none).
std::string Printable(const std::optional<Vb>& answer);

}  // namespace mfd::printassist
