// The SNMP request engine of snmpelem: owns the SNMP library object, the
// element schema (table and tree) and the worker thread, and runs the three
// device operations the element objects use on the caller's thread: GET of
// one instance, GET-NEXT walk of a table column, and SET of the values a
// caller stored. SNMPv1 with communities throughout.
//
// Threads: GET, walk and SET may run on several threads at once; the SNMP
// object and the last status are shared under the engine's lock (each
// request has its own session in the SNMP layer). The worker thread only
// takes queued requests; the element objects queue none, so in practice it
// only receives the quit request at shutdown.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/elements/elements.h"
#include "platform/com/variant.h"
#include "common/mapfile/schema.h"

class Snmp;
class Vb;

namespace mfd::snmpelem {

// One value of an element instance. In an element's lists `pending_write`
// marks a value stored by put_ElementValue that the next SetValue writes.
// `instance` is the index suffix the device returned (walks only), so a
// write goes back to the row it was read from.
struct ValueCell {
  mfd::com::Variant value;
  bool pending_write = false;
  std::vector<std::uint32_t> instance;
};
using ValueList = std::vector<ValueCell>;

// One list per device slot: list 0 for the first device, up to five.
inline constexpr int kDeviceSlots = 5;
using ValueLists = std::array<ValueList, kDeviceSlots>;

// Where and how a request goes.
struct RequestTarget {
  std::string address;  // dotted IPv4 (IPX addresses parse but cannot be reached here)
  std::string read_community;
  std::string write_community;
  int timeout = 100;    // hundredths of a second
  int retries = 2;
};

// DateAndTime octets (RFC 2579: year high, year low, month, day, hour,
// minutes, seconds, deci-seconds[, zone]) as a DATE; deci-seconds and the
// zone are dropped. False when fewer than 7 octets or a field is out of range.
bool DateFromDateAndTime(const unsigned char* octets, std::size_t length, DATE* out);

// The value of an answer as the element keeps it (see the .cc for the rules).
mfd::com::Variant ConvertAnswer(const Vb& vb, int element_syntax);

class CSnmpEngine {
 public:
  CSnmpEngine();
  ~CSnmpEngine();
  CSnmpEngine(const CSnmpEngine&) = delete;
  CSnmpEngine& operator=(const CSnmpEngine&) = delete;

  // Creates the SNMP object, loads the map files from `map_folder`, builds
  // the tree and starts the worker. S_OK; E_OUTOFMEMORY when the SNMP object
  // cannot be made; E_FAIL when it cannot start or the schema does not load.
  HRESULT Init(const std::string& map_folder);
  // Ends the worker once the requests queued before have run (each is
  // bounded by its time-out and retries). Nothing when never started.
  void Shutdown();
  bool started() const { return root_ != nullptr; }

  // A deep copy of the subtree of `element_id` (depth-first from the root),
  // or null when the tree does not hold it.
  std::unique_ptr<SchemaNode> FindRecord(int element_id) const;
  const SchemaTable& table() const { return table_; }
  const SchemaNode* root() const { return root_.get(); }

  // GET of `oid`: appends one cell to `list` on success. The state says
  // how it went (MVX_ELEMENT_NO_ERROR, _OPTIMEOUT, _OP_GEN_ERROR for an
  // error status, _OP_TRANSPORT_ERROR for anything else).
  MVX_ELEMENT_STATE SnmpGet(const std::vector<std::uint32_t>& oid, const RequestTarget& target,
                            ValueList& list, int syntax);
  // GET-NEXT walk of the column `oid`. A column of a table with two index
  // parts is spread over the device slots by the first index arc (one slot
  // per value, in the order returned; a sixth value and later are dropped);
  // any other column fills slot 0. The walk ends when an answer leaves the
  // column, does not increase, or the agent reports the end of its MIB.
  MVX_ELEMENT_STATE SnmpWalk(const std::vector<std::uint32_t>& oid, const RequestTarget& target,
                             ValueLists& lists, int syntax);
  // One SET per pending cell, with the write community. The instance is the
  // one the cell was read from, else worked out from the owning table's
  // index count (slot + 1 and row + 1 for two parts, row + 1 for one, none
  // for a scalar, whose OID ends in 0). Every cell is tried; the state is
  // the first failure's.
  MVX_ELEMENT_STATE SnmpSet(const std::vector<std::uint32_t>& oid, const RequestTarget& target,
                            ValueLists& lists, int syntax);

  // Status of the last SNMP library call of a GET or walk (0 = success).
  int last_status() const;

  // The request queue of the worker thread.
  enum class RequestKind { kWalk = 0, kGet = 1, kSet = 2, kQuit = 3 };
  struct Request {
    RequestKind kind = RequestKind::kQuit;
    ValueLists* lists = nullptr;
    std::vector<std::uint32_t> oid;
    RequestTarget target;
    int syntax = -1;
    IMVXCallback* callback = nullptr;
  };
  // Appends a request and wakes the worker.
  void QueueRequest(Request request);

 private:
  bool TakeRequest(Request* out);
  void WorkerLoop();
  std::shared_ptr<Snmp> SnmpObject() const;
  void SetLastStatus(int status);

  SchemaTable table_;
  std::unique_ptr<SchemaNode> root_;

  mutable std::mutex snmp_mutex_;  // guards snmp_ and last_status_
  std::shared_ptr<Snmp> snmp_;
  int last_status_ = 0;

  std::mutex queue_mutex_;
  std::condition_variable wake_;
  std::deque<Request> queue_;
  std::thread worker_;
};

}  // namespace mfd::snmpelem
