// The thread that uses the library's one-thread state (the browser state,
// the selection, ADSettings, the device list, the automatic-download engine
// and the back end's current collection) is the thread of the browser or
// of the export being run, not the first thread that ever touched it: a
// host may open the browser on one thread, close it, and open it again, or
// ask for the selection, on another.
//
// A scope binds each of those checks that no thread holds to the calling
// thread where the browser (or an export's call) begins, and detaches the
// ones it bound where it ends. A check another thread holds stays with that
// thread: a scope opened while the browser runs on another thread is an
// overlap, and with checks on (the asan and tsan presets) it ends the
// process naming the state; with NDEBUG it neither takes the checks over
// nor detaches them. Scopes nest on one thread: the inner ones find the
// checks theirs already and leave them.
#pragma once

#include <array>
#include <cstddef>

class BrowserThreadScope {
 public:
  BrowserThreadScope();
  ~BrowserThreadScope();
  BrowserThreadScope(const BrowserThreadScope&) = delete;
  BrowserThreadScope& operator=(const BrowserThreadScope&) = delete;

  static constexpr std::size_t kCheckCount = 6;

 private:
  // Which of the checks this scope bound, and so detaches at its end.
  std::array<bool, kCheckCount> bound_{};
};
