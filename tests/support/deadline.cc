/*
 * Guards a scope with a watchdog thread that ends the whole program unless the destructor reports
 * in before the limit.
 */
#include "tests/support/deadline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace mfd::test {
namespace {

std::string RunningTestName() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return "outside a test";
  return std::string(test->test_suite_name()) + "." + test->name();
}

}  // namespace

CallDeadline::CallDeadline(std::string what, std::chrono::milliseconds limit) {
  // The test's name is captured here, on the constructing thread, before the watchdog starts.
  watchdog_ = std::thread([this, what = std::move(what), limit, test = RunningTestName()] {
    std::unique_lock lock(mutex_);
    if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
    std::fprintf(stderr, "%s: %s did not return within %lld ms; the test program ends here\n",
                 test.c_str(), what.c_str(), static_cast<long long>(limit.count()));
    // _Exit flushes no streams, so the message is pushed out first.
    std::fflush(stderr);
    std::_Exit(1);
  });
}

CallDeadline::~CallDeadline() {
  {
    // Setting the flag under the mutex keeps the wake-up from falling between the watchdog's check
    // and its wait.
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  ended_.notify_one();
  watchdog_.join();
}

}  // namespace mfd::test
