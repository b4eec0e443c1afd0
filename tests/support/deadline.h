// A deadline on a call into another process (a COM call to a local server,
// a dialog another program shows). A thread cannot be freed from a call
// that never returns, so when the guarded scope has not ended within its
// limit the test program ends at once, saying which call of which test
// overran, instead of hanging until ctest's time-out says less.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace mfd::test {

// The default limit: under the 60 s a test may run (cmake/Project.cmake),
// far over what a call takes on a loaded machine.
inline constexpr std::chrono::seconds kCallDeadline{40};

class CallDeadline {
 public:
  explicit CallDeadline(std::string what, std::chrono::milliseconds limit = kCallDeadline);
  ~CallDeadline();  // the call returned in time
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watchdog_;
};

}  // namespace mfd::test
