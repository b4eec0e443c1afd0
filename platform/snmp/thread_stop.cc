/*
 * Keeps one stop flag pointer per thread, which nested scopes replace and put back and which
 * requests combine with their own stop.
 */
#include "platform/snmp/thread_stop.h"

namespace mfd::snmp {
namespace {

thread_local const std::atomic<bool>* t_stop = nullptr;

}  // namespace

ThreadStop::ThreadStop(const std::atomic<bool>* stop) : replaced_(t_stop) {
  if (stop != nullptr) t_stop = stop;
}

ThreadStop::~ThreadStop() { t_stop = replaced_; }

std::function<bool()> WithThreadStop(const std::function<bool()>& stop) {
  // Read here, not inside the lambda, so the result keeps this thread's flag wherever it is
  // called.
  const std::atomic<bool>* thread_stop = t_stop;
  if (thread_stop == nullptr) return stop;
  return [stop, thread_stop] { return thread_stop->load() || (stop && stop()); };
}

}  // namespace mfd::snmp
