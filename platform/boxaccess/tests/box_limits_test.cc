// The library's bounds against a hostile box service: a reply nested
// millions of levels deep, a reply dripped a byte at a time, and, on the
// other side of the line, a large page sent slowly that must still arrive.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/base/sanitizers.h"
#include "platform/boxaccess/box_access.h"
#include "platform/boxaccess/tests/box_test_support.h"
#include "tests/support/child_memory.h"
#include "tests/support/deadline.h"

namespace mfd::test {
namespace box_limits_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kOffice = kOfficeAddress;

class BoxLimitsTest : public BoxConnectionTest {
 protected:
  BoxLimitsTest() : BoxConnectionTest({{kOffice, "office"}}) {}

  // The box list's code: 0 with a list (freed), else the last error.
  DWORD ListBoxes() {
    DWORD count = 0;
    BOX_RECORD* boxes = nullptr;
    SetLastError(0xDEAD);
    GlobalBlock block(HvdBoxGetBoxList(&context_, &count, &boxes));
    return block ? 0 : GetLastError();
  }
};

TEST_F(BoxLimitsTest, AReplyNestedMillionsDeepIsRefusedQuicklyAndCheaply) {
  // 14 MiB of "[" then "]", under the 16 MiB a reply may hold, so that it
  // is the nesting that is refused. Parsed whole it took over a gigabyte.
  constexpr int kDepth = 7 << 20;
  ASSERT_TRUE(peer_.Control(kOffice, "fault",
                            R"({"operation": "boxes", "count": 1, "nest": )" +
                                std::to_string(kDepth) + "}"));
  const auto outcome = RunInChild<DWORD>([&] { return ListBoxes(); }, 40s);
  ASSERT_TRUE(outcome.report) << outcome.failure;
  EXPECT_EQ(*outcome.report, ERROR_HTTP_INVALID_SERVER_RESPONSE);
  EXPECT_LT(outcome.took, 10s);
#if !MFD_ADDRESS_SANITIZER
  // The body itself (a string grown to 16 MiB, 24 MiB while it moves) and
  // libcurl's buffers; parsing adds next to nothing.
  EXPECT_LT(outcome.memory.peak_growth_kib, 96 << 10) << "KiB over the child's start";
#endif
  // The service is usable again.
  EXPECT_EQ(ListBoxes(), 0u);
}

TEST_F(BoxLimitsTest, ADrippedReplyEndsAtItsOverallDeadline) {
  // A byte every half second never lets the 3 s time-out run out; the
  // overall deadline is twice the time-out, 6 s, while the whole reply
  // would take minutes.
  setenv("BOX_SERVICE_TIMEOUT_MS", "3000", 1);
  ASSERT_TRUE(peer_.Control(kOffice, "fault",
                            R"({"operation": "boxes", "count": 1, "delay_ms": 500, "steps": 1000000})"));
  Clock::time_point started = Clock::now();
  DWORD code = 0;
  {
    CallDeadline deadline("the dripped box list");
    code = ListBoxes();
  }
  auto took = Clock::now() - started;
  EXPECT_EQ(code, ERROR_INTERNET_TIMEOUT);
  EXPECT_GE(took, 6s);
  EXPECT_LT(took, 30s);
}

TEST_F(BoxLimitsTest, ALargePageSentSlowlyIsNotCutOff) {
  // 475 KB in 50 steps of 150 ms: over 7 s, past the 5 s a reply is given
  // at a 1 s time-out before its bytes count, yet 60 KB a second, well over
  // the 16 KiB a second that keeps a reply alive.
  setenv("BOX_SERVICE_TIMEOUT_MS", "1000", 1);
  BOX_PAGE_RECORD page{};
  ASSERT_EQ(HvdBoxGetPageProperty(&context_, 1, "", 0, 3, 1, &page), 0u);
  ASSERT_TRUE(peer_.Control(kOffice, "fault",
                            R"({"operation": "image", "count": 1, "delay_ms": 150, "steps": 50})"));
  Clock::time_point started = Clock::now();
  SetLastError(0xDEAD);
  GlobalBlock image;
  {
    CallDeadline deadline("the slow page");
    image.reset(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr));
  }
  auto took = Clock::now() - started;
  EXPECT_TRUE(image) << GetLastError();
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_GT(took, 5s) << "the page came too fast to pass the deadline's first part";
}

}  // namespace box_limits_test
}  // namespace mfd::test
