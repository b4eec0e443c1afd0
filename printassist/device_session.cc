#include "printassist/device_session.h"

namespace mfd::printassist {

DeviceSession::DeviceSession(const Address& address, Timing timing) : snmp_(status_) {
  target_.set_address(address);
  target_.set_timeout(timing.timeout);
  target_.set_retry(timing.retries);
}

std::optional<Vb> DeviceSession::Get(const Oid& oid) { return Ask(oid, false); }

std::optional<Vb> DeviceSession::GetNext(const Oid& oid) { return Ask(oid, true); }

std::optional<Vb> DeviceSession::Ask(const Oid& oid, bool next) {
  if (!channel_ok() || !has_address()) return std::nullopt;
  Pdu pdu;
  pdu += Vb(oid);
  const int status = next ? snmp_.get_next(pdu, target_) : snmp_.get(pdu, target_);
  Vb answer;
  if (status != SNMP_CLASS_SUCCESS || !pdu.get_vb(answer, 0)) return std::nullopt;
  return answer;
}

std::string Printable(const std::optional<Vb>& answer) {
  return answer ? answer->get_printable_value() : "";
}

}  // namespace mfd::printassist
