// A test client of the control: registers the element servers and mgtctl
// in the test's registry, creates the control by class id, and records its
// OnNotify events (from any thread) for the test to wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/elements/mgtctl_idl.h"
#include "platform/com/dispatch_sink.h"

namespace mgt_test {

struct Notification {
  MI_NOTIFY code = 0;
  int sub_code = 0;
  int device = 0;
  int tandem = 0;
  int element_id = 0;
  int instance = 0;
  mfd::com::Variant data;
};

// The _ImgtEvents sink: records each OnNotify.
class NotifySink : public mfd::com::DispatchSink {
 public:
  NotifySink();

  std::vector<Notification> Events() const;
  void Clear();
  // Waits (at most `limit`) until `done(events)` holds; false on time-out.
  bool WaitFor(const std::function<bool(const std::vector<Notification>&)>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 private:
  HRESULT Record(const DISPPARAMS& params);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Notification> events_;
};

// A control made by class id with a connected sink.
struct Client {
  mfd::com::ComPtr<Imgt> control;
  mfd::com::ComPtr<NotifySink> sink;
  mfd::com::SinkConnection connection;
  ::testing::AssertionResult Create();
  void Disconnect();
};

std::string Text(const VARIANT& value);

}  // namespace mgt_test
