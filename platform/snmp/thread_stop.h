// A stop for the requests a thread makes where no stop can be handed to
// them, such as the requests of a library bound by name that runs on the
// caller's thread: while a ThreadStop lives, every request of this layer
// made on the thread that created it (get, get_next, set, broadcast_get,
// get_batch) also gives up once the flag is set, from any thread, as it does
// for a stop of its own (asked at least every 50 ms; SNMP_CLASS_CANCELLED).
//
//   std::atomic<bool> stop{false};   // set by the owner that stops waiting
//   const mfd::snmp::ThreadStop scope(&stop);
//   CallLibraryThatAsksTheDevice();
#pragma once

#include <atomic>
#include <functional>

namespace mfd::snmp {

class ThreadStop {
 public:
  // `stop` is asked until this object ends and must outlive it; null
  // leaves the thread's stop as it is. The thread's earlier stop comes back
  // afterwards.
  explicit ThreadStop(const std::atomic<bool>* stop);
  ~ThreadStop();
  ThreadStop(const ThreadStop&) = delete;
  ThreadStop& operator=(const ThreadStop&) = delete;

 private:
  const std::atomic<bool>* replaced_;
};

// For the layer's requests: `stop` (may be empty), also holding once the
// calling thread's ThreadStop is set; `stop` itself when there is none.
std::function<bool()> WithThreadStop(const std::function<bool()>& stop);

}  // namespace mfd::snmp
