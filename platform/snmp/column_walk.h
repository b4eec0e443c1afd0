// A GET-NEXT walk down one column of an agent's table: the one way the
// components read a table column. Each answer's identifier feeds the next
// request; the walk takes only rows inside the column (compared by whole
// arcs, so column 1.2 does not take 1.20.1) whose identifiers strictly
// increase, and it is bounded: after `max_rows` rows it sends nothing more,
// so an agent that answers in a circle or without end cannot hold the caller.
//
// Every end has its reason (WalkStop); what a reason means (the column's
// end, a failure) is the caller's rule:
//
//   mfd::snmp::ColumnWalk walk(Oid("1.3.6.1.2.1.43.5.1.1.16"));
//   while (walk.Next(snmp, target)) Use(walk.row());
//   if (walk.stop() == mfd::snmp::WalkStop::kFailed) ...;
//
// Once stopped, a walk stays stopped: Next and Take answer false and change
// nothing. Not thread-safe; one walk belongs to one caller.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/snmp/oid.h"
#include "platform/snmp/pdu.h"
#include "platform/snmp/vb.h"

class Snmp;
class SnmpTarget;

namespace mfd::snmp {

// Why a walk ended.
enum class WalkStop {
  kWalking,       // not ended
  kEndOfColumn,   // an answer outside the column
  kNoSuchName,    // SNMPv1 error status noSuchName: the end of the agent's MIB
  kEndOfMibView,  // SNMPv2c endOfMibView: the end of the agent's MIB
  kNotForward,    // an answer at or before the one asked for: a loop or a step back
  kCap,           // max_rows rows taken; nothing more asked
  kCancelled,     // the caller's cancel answered true
  kFailed,        // no answer, another error status, or an answer without a binding
};

// "end of column", "noSuchName", ... for traces; never NULL.
const char* WalkStopName(WalkStop stop);

// Rows a walk takes unless its caller names another bound: more than the
// tables of an office device hold (a few thousand rows), few enough that one
// device cannot keep a caller asking for long.
inline constexpr std::size_t kMaxWalkRows = 4096;

class ColumnWalk {
 public:
  explicit ColumnWalk(const Oid& column, std::size_t max_rows = kMaxWalkRows);

  // Sends the GET-NEXT of request() to `target` and takes its answer (Take).
  // `cancel`, when given, is asked before the request and while its answer
  // is awaited. True with the row in row(); false once the walk has stopped.
  bool Next(Snmp& snmp, const SnmpTarget& target, const std::function<bool()>& cancel = {});

  // Takes the answer to the GET-NEXT of request(): `status` and `answer` as
  // Snmp::get_next gives them. True when the answer is the column's next
  // row (then row(), request() and rows() move on, and the walk stops with
  // kCap when that row was the last one allowed); false when the walk stops
  // here, with row() left as it was.
  bool Take(int status, const Pdu& answer);

  // The identifier the next GET-NEXT asks for: the column, then the last row.
  const Oid& request() const { return at_; }
  const Vb& row() const { return row_; }
  std::size_t rows() const { return rows_; }
  const Oid& column() const { return column_; }
  WalkStop stop() const { return stop_; }
  bool stopped() const { return stop_ != WalkStop::kWalking; }
  // The status of the last answer taken (SNMP_CLASS_SUCCESS before any).
  int status() const { return status_; }

 private:
  bool Stop(WalkStop why);

  Oid column_;
  Oid at_;
  Vb row_;
  std::size_t max_rows_;
  std::size_t rows_ = 0;
  int status_;
  WalkStop stop_ = WalkStop::kWalking;
};

}  // namespace mfd::snmp
