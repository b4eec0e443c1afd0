// One GET or GET-NEXT of one object: the way the components read a single
// value of a device. The request fails as a whole (nullopt) on no answer,
// an error status, an answer without a binding or with an exception value
// (noSuchObject, noSuchInstance, endOfMibView) and, for a GET-NEXT, on an
// answer outside the object asked for (compared by whole arcs, so 1.2 does
// not take 1.20.1). Tables are read with ColumnWalk instead.
#pragma once

#include <functional>
#include <optional>

#include "platform/snmp/oid.h"
#include "platform/snmp/vb.h"

class Snmp;
class SnmpTarget;

namespace mfd::snmp {

enum class RequestKind { kGet, kGetNext };

// True for the SNMPv2c exception values an agent answers in place of a value.
bool IsException(const Vb& vb);

struct SingleAnswer {
  std::optional<Vb> value;  // the binding, when the request succeeded
  int status;               // Snmp's status of the exchange
  // For a GET-NEXT answered outside the object: the binding that came.
  std::optional<Vb> outside;
};

// `stop`, when given, is asked while the answer is awaited (Snmp::get).
SingleAnswer RequestOne(Snmp& snmp, const SnmpTarget& target, const Oid& oid, RequestKind kind,
                        const std::function<bool()>& stop = {});

}  // namespace mfd::snmp
