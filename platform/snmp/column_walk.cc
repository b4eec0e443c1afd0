/*
 * Steps through a table column one GET-NEXT at a time. Next sends the request and hands the answer
 * to Take, which either moves at_ and row_ to the new row or records why the walk ends. at_ starts
 * as the column itself, so the first request asks for what follows it.
 */
#include "platform/snmp/column_walk.h"

#include "platform/snmp/snmp.h"

namespace mfd::snmp {

const char* WalkStopName(WalkStop stop) {
  switch (stop) {
    case WalkStop::kWalking: return "walking";
    case WalkStop::kEndOfColumn: return "end of column";
    case WalkStop::kNoSuchName: return "noSuchName";
    case WalkStop::kEndOfMibView: return "endOfMibView";
    case WalkStop::kNotForward: return "answer not forward";
    case WalkStop::kCap: return "row cap";
    case WalkStop::kCancelled: return "cancelled";
    case WalkStop::kFailed: return "request failed";
  }
  return "?";
}

ColumnWalk::ColumnWalk(const Oid& column, std::size_t max_rows)
    : column_(column), at_(column), max_rows_(max_rows), status_(SNMP_CLASS_SUCCESS) {
  if (max_rows_ == 0) stop_ = WalkStop::kCap;
}

bool ColumnWalk::Next(Snmp& snmp, const SnmpTarget& target, const std::function<bool()>& cancel) {
  if (stopped()) return false;
  if (cancel && cancel()) return Stop(WalkStop::kCancelled);
  Pdu pdu;
  pdu += Vb(at_);
  const int status = cancel ? snmp.get_next(pdu, target, cancel) : snmp.get_next(pdu, target);
  return Take(status, pdu);
}

bool ColumnWalk::Take(int status, const Pdu& answer) {
  if (stopped()) return false;
  status_ = status;
  if (status == SNMP_CLASS_CANCELLED) return Stop(WalkStop::kCancelled);
  if (status == SNMP_ERROR_NO_SUCH_NAME) return Stop(WalkStop::kNoSuchName);
  Vb vb;
  if (status != SNMP_CLASS_SUCCESS || !answer.get_vb(vb, 0)) return Stop(WalkStop::kFailed);
  // Tested before the column check because this answer repeats the requested name, which would
  // otherwise read as kEndOfColumn or kNotForward.
  if (vb.get_syntax() == sNMP_SYNTAX_ENDOFMIBVIEW) return Stop(WalkStop::kEndOfMibView);
  const Oid& oid = vb.get_oid();
  if (oid.len() <= column_.len() || oid.nCompare(column_.len(), column_) != 0) {
    return Stop(WalkStop::kEndOfColumn);
  }
  if (!(at_ < oid)) return Stop(WalkStop::kNotForward);
  // oid can refer into vb, so it is copied before vb is moved from.
  at_ = oid;
  row_ = std::move(vb);
  // The last allowed row still returns true: with max_rows 2 the second row sets kCap, and the
  // next call returns false without a request.
  if (++rows_ >= max_rows_) stop_ = WalkStop::kCap;
  return true;
}

bool ColumnWalk::Stop(WalkStop why) {
  stop_ = why;
  return false;
}

}  // namespace mfd::snmp
