// Ends a server's message loop on SIGINT or SIGTERM: a server started by
// hand is ended from its terminal or with kill, and revokes its class
// objects and leaves as after its idle time-out instead of dying in the
// middle of a call. The handler only writes to a pipe; a thread of this
// object reads it and posts WM_QUIT to the thread that runs the loop.
#pragma once

#include <signal.h>

#include <thread>

#include "platform/win32/types.h"

namespace mfd::mgmt {

class StopOnSignals {
 public:
  // `loop_thread`: the thread whose message loop the signals end.
  explicit StopOnSignals(DWORD loop_thread);
  // Puts the previous handlers back.
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

 private:
  void Watch();

  DWORD loop_thread_;
  int pipe_[2] = {-1, -1};
  struct sigaction previous_interrupt_ {};
  struct sigaction previous_terminate_ {};
  bool installed_ = false;
  std::thread watcher_;
};

}  // namespace mfd::mgmt
