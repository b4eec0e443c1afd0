/*
 * Sends one identifier in a PDU and sorts the outcome into the fields of SingleAnswer. The
 * exchange puts the answer into that same PDU, so the binding is read back from index 0.
 */
#include "platform/snmp/single_request.h"

#include "platform/snmp/pdu.h"
#include "platform/snmp/snmp.h"

namespace mfd::snmp {

bool IsException(const Vb& vb) {
  const int syntax = vb.get_syntax();
  return syntax == sNMP_SYNTAX_NOSUCHOBJECT || syntax == sNMP_SYNTAX_NOSUCHINSTANCE ||
         syntax == sNMP_SYNTAX_ENDOFMIBVIEW;
}

SingleAnswer RequestOne(Snmp& snmp, const SnmpTarget& target, const Oid& oid, RequestKind kind,
                        const std::function<bool()>& stop) {
  Pdu pdu;
  pdu += Vb(oid);
  const bool next = kind == RequestKind::kGetNext;
  SingleAnswer answer{.value = std::nullopt, .status = SNMP_CLASS_SUCCESS, .outside = std::nullopt};
  if (stop) {
    answer.status = next ? snmp.get_next(pdu, target, stop) : snmp.get(pdu, target, stop);
  } else {
    answer.status = next ? snmp.get_next(pdu, target) : snmp.get(pdu, target);
  }
  Vb vb;
  // The order matters: get_vb must fill vb before IsException looks at it.
  if (answer.status != SNMP_CLASS_SUCCESS || pdu.get_error_status() != 0 || !pdu.get_vb(vb, 0) ||
      IsException(vb)) {
    return answer;
  }
  const Oid& at = vb.get_oid();
  // Asked for 1.2, 1.2.1 passes; 1.2 itself is not longer, and 1.20.1 differs in its second arc.
  if (next && (at.len() <= oid.len() || at.nCompare(oid.len(), oid) != 0)) {
    // The reference at points into vb, so it must not be read after this move.
    answer.outside = std::move(vb);
    return answer;
  }
  answer.value = std::move(vb);
  return answer;
}

}  // namespace mfd::snmp
