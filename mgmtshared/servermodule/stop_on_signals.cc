#include "mgmtshared/servermodule/stop_on_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/ui/message_loop.h"
#include "platform/win32/trace.h"

namespace mfd::mgmt {
namespace {

constexpr char kSignalled = 's';
constexpr char kEnd = 'e';
// Until the loop's thread has a queue, a post fails: it is tried again.
constexpr int kRetryMs = 20;

// The write end of the pipe for the handler, which can reach nothing else;
// -1 while no object is installed.
std::atomic<int> g_signal_pipe{-1};

void OnSignal(int) {
  const int saved = errno;
  const int fd = g_signal_pipe.load();
  if (fd >= 0) [[maybe_unused]] auto written = ::write(fd, &kSignalled, 1);
  errno = saved;
}

// The next byte of the pipe; kEnd also when the pipe fails. With a
// `limit`, 0 when none came within it.
char NextByte(int fd, int limit_ms = -1) {
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, limit_ms);
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return 0;
    char what = 0;
    const ssize_t got = polled > 0 ? ::read(fd, &what, 1) : -1;
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? what : kEnd;
  }
}

}  // namespace

StopOnSignals::StopOnSignals(DWORD loop_thread) : loop_thread_(loop_thread) {
  if (::pipe2(pipe_, O_CLOEXEC) != 0) {
    mfd::Trace("StopOnSignals: no pipe; signals end the process at once");
    return;
  }
  try {
    watcher_ = std::thread(&StopOnSignals::Watch, this);
  } catch (const std::system_error& error) {
    mfd::Trace("StopOnSignals: no thread (%s); signals end the process at once", error.what());
    return;
  }
  g_signal_pipe = pipe_[1];
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previous_interrupt_);
  sigaction(SIGTERM, &action, &previous_terminate_);
  installed_ = true;
}

StopOnSignals::~StopOnSignals() {
  if (installed_) {
    sigaction(SIGINT, &previous_interrupt_, nullptr);
    sigaction(SIGTERM, &previous_terminate_, nullptr);
    g_signal_pipe = -1;
  }
  if (watcher_.joinable()) {
    [[maybe_unused]] auto written = ::write(pipe_[1], &kEnd, 1);
    watcher_.join();
  }
  for (int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void StopOnSignals::Watch() {
  while (NextByte(pipe_[0]) != kEnd) {
    mfd::Trace("StopOnSignals: signalled; ending the server");
    // The loop's thread may not have its queue yet.
    while (!PostThreadMessage(loop_thread_, WM_QUIT, 0, 0)) {
      if (NextByte(pipe_[0], kRetryMs) == kEnd) return;
    }
  }
}

}  // namespace mfd::mgmt
