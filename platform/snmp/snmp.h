// The SNMP class library's request object, as the components use it (and
// the one header they include: it brings in every class of the layer).
//
// `Snmp` sends SNMPv1 (or v2c) GET, GET-NEXT and SET requests and waits for
// the answer: time-out and retries come from the target, the agent's UDP port
// is 161 unless the target is a UdpAddress with a port or the environment
// variable SNMP_AGENT_PORT names another (so tests can run simulated devices
// on a free port). `broadcast_get` sends one GET to a broadcast address and
// collects every answer until a time window closes.
//
// Answers are taken only when they match the request: same request id,
// version and community; anything else (garbage, truncated packets, foreign
// answers) is dropped and the wait goes on, so such traffic ends in a
// time-out, never a crash.
//
// `get_batch` asks many addresses the same GET from one socket at a bounded
// rate, for scans of large ranges.
//
// Threads: an Snmp object holds no state between requests; each request runs
// on its own session and socket, so several threads may use one object, or
// objects of their own, at the same time. A thread's ThreadStop
// (thread_stop.h) ends its requests as their own stop would.
//
// Differences from the original library: there is no IPX transport on
// Linux; a request to an IpxAddress fails at once with
// SNMP_CLASS_TL_UNSUPPORTED. No asynchronous requests, traps or SNMPv3.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/snmp/address.h"
#include "platform/snmp/column_walk.h"
#include "platform/snmp/octet_str.h"
#include "platform/snmp/oid.h"
#include "platform/snmp/pdu.h"
#include "platform/snmp/smi.h"
#include "platform/snmp/snmp_status.h"
#include "platform/snmp/target.h"
#include "platform/snmp/thread_stop.h"
#include "platform/snmp/vb.h"

// One answer to a broadcast request.
struct BroadcastReply {
  UdpAddress sender;
  Pdu pdu;
};

// What a batched GET got from one address: status as get() gives it
// (SNMP_CLASS_SUCCESS, the agent's error status, or a negative code such as
// SNMP_CLASS_TIMEOUT), and the answer's bindings when one came.
struct BatchAnswer {
  int status = SNMP_CLASS_TIMEOUT;
  Pdu pdu;
};

class Snmp {
 public:
  // status: SNMP_CLASS_SUCCESS, or SNMP_CLASS_RESOURCE_UNAVAIL when the SNMP
  // library could not be set up (the object then fails every request).
  explicit Snmp(int& status);
  ~Snmp();
  Snmp(const Snmp&) = delete;
  Snmp& operator=(const Snmp&) = delete;

  // Synchronous requests; the target must be a CTarget (its read community
  // for get and get_next, its write community for set). Result:
  // SNMP_CLASS_SUCCESS with the answer's bindings in pdu; the agent's error
  // status (> 0) with the answer's bindings, error status and index in pdu;
  // or a negative SNMP_CLASS_* code with pdu untouched. Blocks for at most
  // timeout x (retries + 1).
  int get(Pdu& pdu, const SnmpTarget& target);
  int get_next(Pdu& pdu, const SnmpTarget& target);
  int set(Pdu& pdu, const SnmpTarget& target);
  // The same, with a cancel: `stop` is asked while the answer is awaited (at
  // least every 50 ms); once it returns true the request is given up and the
  // call answers SNMP_CLASS_CANCELLED with pdu untouched, so a person's Cancel
  // need not wait out the time-out and retries of a silent device.
  int get(Pdu& pdu, const SnmpTarget& target, const std::function<bool()>& stop);
  int get_next(Pdu& pdu, const SnmpTarget& target, const std::function<bool()>& stop);
  int set(Pdu& pdu, const SnmpTarget& target, const std::function<bool()>& stop);

  // Sends pdu as one GET to the target's (broadcast) address and collects
  // every matching answer, with its sender, until window_ms have passed or
  // max_replies were collected; the target's retries are not used. Result:
  // SNMP_CLASS_SUCCESS (also with no answers) or a negative code.
  int broadcast_get(const Pdu& pdu, const SnmpTarget& target, unsigned long window_ms,
                    std::vector<BroadcastReply>& replies, std::size_t max_replies = 1024);
  // The same, handing each matching answer to `on_reply` on the caller's
  // thread as it arrives; the collection ends when the window closes,
  // `on_reply` returns false, or `stop` (when given; asked at least every
  // 50 ms) returns true. Result as above (also after a stop).
  int broadcast_get(const Pdu& pdu, const SnmpTarget& target, unsigned long window_ms,
                    const std::function<bool(const BroadcastReply&)>& on_reply,
                    const std::function<bool()>& stop = {});

  // Sends pdu as one GET to every address of `addresses` from one socket,
  // starting at most `rate` first requests a second (0: no bound), and takes
  // each answer by its request id, checked as get() checks answers; garbage,
  // foreign and repeated answers are dropped. Time-out, retries, version and
  // community come from `target` (a CTarget; its own address is not used):
  // an address still silent after a time-out is asked again, with the same
  // request, until its retries are spent. Retries are paced apart at `rate`
  // too and never hold first requests back, so up to twice `rate` datagrams
  // a second leave while both run. The socket asks for a receive buffer
  // that holds the answers of a burst at that rate (beyond the system's cap
  // when privileged); answers lost at a smaller one read as silence.
  // answers gets one entry per address, in order. `stop`, when given, is
  // asked between steps (at least every 50 ms); once it returns true nothing
  // more is sent or taken and the addresses not yet answered stay at
  // SNMP_CLASS_TIMEOUT. `settled`, when given, is called on the caller's
  // thread once for each address asked, as soon as its outcome is final
  // (answered, tries spent, or failed), with its index and status. Result:
  // SNMP_CLASS_SUCCESS, or a negative code when nothing could be sent (bad
  // pdu or target, no socket). Blocks for about the send time plus
  // time-out x (retries + 1).
  int get_batch(const Pdu& pdu, const SnmpTarget& target, const std::vector<GenAddress>& addresses,
                unsigned long rate, std::vector<BatchAnswer>& answers,
                const std::function<bool()>& stop = {},
                const std::function<void(std::size_t index, int status)>& settled = {});

  // Text of a result code; never NULL.
  static const char* error_msg(int status);

 private:
  bool ready_ = false;
};
