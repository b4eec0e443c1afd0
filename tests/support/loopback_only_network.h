// A machine whose only interface up is loopback (a container, a sandbox):
// a network namespace of the test's own, root only, entered by one thread
// of the test, so the test's other threads and tests keep the machine's.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <thread>

namespace mfd::test {

// Whether loopback-only networks can be made here (root).
inline bool CanMakeLoopbackOnlyNetwork() { return ::geteuid() == 0; }

// Runs `body` on a thread of its own in a new network namespace with `lo`
// up and nothing else; threads and processes it starts share the
// namespace. False (with why) when the namespace could not be made.
inline testing::AssertionResult RunInLoopbackOnlyNetwork(const std::function<void()>& body) {
  testing::AssertionResult result = testing::AssertionSuccess();
  std::thread([&] {
    if (::unshare(CLONE_NEWNET) != 0) {
      result = testing::AssertionFailure() << "unshare(CLONE_NEWNET) failed";
      return;
    }
    if (std::system("ip link set lo up >/dev/null 2>&1") != 0) {
      result = testing::AssertionFailure() << "ip link set lo up failed";
      return;
    }
    body();
  }).join();
  return result;
}

}  // namespace mfd::test
