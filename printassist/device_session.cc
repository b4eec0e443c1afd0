/*
 * Sends single-binding requests to one device and reports failures as values instead of throwing
 * them. Channel and address are checked before each request, and a walk that cannot send is handed
 * an error result in place of an answer.
 */
#include "printassist/device_session.h"

namespace mfd::printassist {

// status_ is declared before snmp_, so its initial value is set before the Snmp constructor writes
// its result there; the reverse order would overwrite that result.
DeviceSession::DeviceSession(const Address& address, Timing timing) : snmp_(status_) {
  target_.set_address(address);
  target_.set_timeout(timing.timeout);
  target_.set_retry(timing.retries);
}

std::optional<Vb> DeviceSession::Get(const Oid& oid) {
  if (!channel_ok() || !has_address()) return std::nullopt;
  Pdu pdu;
  pdu += Vb(oid);
  const int status = snmp_.get(pdu, target_);
  Vb answer;
  if (status != SNMP_CLASS_SUCCESS || !pdu.get_vb(answer, 0)) return std::nullopt;
  return answer;
}

bool DeviceSession::NextRow(snmp::ColumnWalk& walk) {
  if (walk.stopped()) return false;
  if (!channel_ok() || !has_address()) return walk.Take(SNMP_CLASS_ERROR, Pdu());
  return walk.Next(snmp_, target_);
}

bool WalkFailed(const snmp::ColumnWalk& walk) {
  switch (walk.stop()) {
    case snmp::WalkStop::kFailed:
    case snmp::WalkStop::kNoSuchName:
    case snmp::WalkStop::kCancelled:
      return true;
    default:
      return false;
  }
}

std::string Printable(const std::optional<Vb>& answer) {
  return answer ? answer->get_printable_value() : "";
}

}  // namespace mfd::printassist
