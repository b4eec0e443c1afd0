/*
 * Polls a condition against a steady-clock deadline, and builds the bounded wait for a child
 * process on that.
 */
#include "tests/support/wait.h"

#include <signal.h>
#include <sys/wait.h>

#include <thread>

namespace mfd::test {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::milliseconds every) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // The condition may have come true during the last sleep.
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(every);
  }
  return true;
}

std::optional<int> WaitForChildExit(pid_t child, std::chrono::milliseconds limit) {
  int status = 0;
  // With WNOHANG, waitpid answers 0 while the child still runs.
  if (WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) != 0; }, limit)) return status;
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return std::nullopt;
}

}  // namespace mfd::test
