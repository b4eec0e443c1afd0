/*
 * Keeps an ordered list of bindings whose index-based calls check the range first and return false
 * without changing anything.
 */
#include "platform/snmp/pdu.h"

Pdu::Pdu(const Vb* vbs, int count) {
  // A null array or a count below one gives an empty PDU.
  for (int i = 0; vbs != nullptr && i < count; ++i) vbs_.push_back(vbs[i]);
}

Pdu& Pdu::operator+=(const Vb& vb) {
  vbs_.push_back(vb);
  return *this;
}

bool Pdu::get_vb(Vb& vb, int index) const {
  if (index < 0 || index >= get_vb_count()) return false;
  vb = vbs_[static_cast<std::size_t>(index)];
  return true;
}

bool Pdu::set_vb(const Vb& vb, int index) {
  if (index < 0 || index >= get_vb_count()) return false;
  vbs_[static_cast<std::size_t>(index)] = vb;
  return true;
}

bool Pdu::trim(int count) {
  if (count < 0 || count > get_vb_count()) return false;
  vbs_.resize(vbs_.size() - static_cast<std::size_t>(count));
  return true;
}

bool Pdu::delete_vb(int index) {
  if (index < 0 || index >= get_vb_count()) return false;
  // Later bindings move down by one, so indexes held by a caller shift.
  vbs_.erase(vbs_.begin() + index);
  return true;
}

void Pdu::clear() {
  vbs_.clear();
  error_status_ = 0;
  error_index_ = 0;
  // The request id is reset along with the status and index.
  request_id_ = 0;
}
