/*
 * Checks conversion between SYSTEMTIME fields and 64-bit FILETIME ticks, comparison of file times,
 * and the calls that read the current time. A FILETIME counts steps of 100 nanoseconds from the
 * start of 1601, so expected values are plain integers, and results in fields go through Same.
 * SetClock replaces the clock for the whole process, so the test that uses it has to put the
 * system's clock back before it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "platform/win32/error.h"
#include "platform/win32/system_time.h"

namespace {

using mfd::win32::FileTimeTicks;
using mfd::win32::MakeFileTime;

using mfd::win32::MakeSystemTime;

// The weekday is compared as well, so the expected value needs its wDayOfWeek filled in by the
// caller.
bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay &&
         a.wDayOfWeek == b.wDayOfWeek && a.wHour == b.wHour && a.wMinute == b.wMinute &&
         a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

TEST(SystemTimeTest, ConvertsBothWaysIn64Bits) {
  struct Row {
    SYSTEMTIME time;
    WORD day_of_week;
    std::uint64_t ticks;
  };
  // A millisecond is 10000 ticks, so the row with 123 ms ends in 1230000. The row for 1970 is
  // 134774 days of 864000000000 ticks each.
  const Row rows[] = {
      {MakeSystemTime(1601, 1, 1), 1, 0},
      {MakeSystemTime(1970, 1, 1), 4, 116444736000000000ull},
      {MakeSystemTime(2000, 2, 29, 0, 30, 45, 123), 2, 125962578451230000ull},
      {MakeSystemTime(9999, 12, 31, 23, 59, 59, 999), 5, 2650467743999990000ull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ticks);
    FILETIME file_time{};
    ASSERT_TRUE(SystemTimeToFileTime(&row.time, &file_time));
    EXPECT_EQ(FileTimeTicks(file_time), row.ticks);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&file_time, &back));
    SYSTEMTIME expected = row.time;
    // The weekday is worked out on the way back, with 0 for Sunday: 1601-01-01 was a Monday, so
    // its row expects 1.
    expected.wDayOfWeek = row.day_of_week;
    EXPECT_TRUE(Same(back, expected));
  }
  // The last FILETIME a SYSTEMTIME can show.
  FILETIME last = MakeFileTime(0x7FFFFFFFFFFFFFFFull);
  SYSTEMTIME end;
  ASSERT_TRUE(FileTimeToSystemTime(&last, &end));
  // This direction reaches into the year 30828, while SystemTimeToFileTime stops after 30827, so
  // this value is not converted back.
  SYSTEMTIME expected_end = MakeSystemTime(30828, 9, 14, 2, 48, 5, 477);
  expected_end.wDayOfWeek = 4;
  EXPECT_TRUE(Same(end, expected_end));
}

TEST(SystemTimeTest, RefusesOutOfRangeFieldsLeavingTheOutputAlone) {
  // The values lie just outside what is allowed, one field at a time. 2100 divides by 100 but not
  // by 400 and so has no February 29, unlike 2000 in the test above.
  const struct {
    const char* why;
    SYSTEMTIME time;
  } rows[] = {
      {"before 1601", MakeSystemTime(1600, 12, 31)},
      {"after 30827", MakeSystemTime(30828, 1, 1)},
      {"month 0", MakeSystemTime(2020, 0, 1)},
      {"month 13", MakeSystemTime(2020, 13, 1)},
      {"day 0", MakeSystemTime(2020, 1, 0)},
      {"not a leap year", MakeSystemTime(2100, 2, 29)},
      {"April 31", MakeSystemTime(2020, 4, 31)},
      {"hour 24", MakeSystemTime(2020, 1, 1, 24)},
      {"minute 60", MakeSystemTime(2020, 1, 1, 0, 60)},
      {"second 60", MakeSystemTime(2020, 1, 1, 0, 0, 60)},
      {"millisecond 1000", MakeSystemTime(2020, 1, 1, 0, 0, 0, 1000)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // A recognizable value, so that any write to the output before the refusal would show.
    FILETIME out = MakeFileTime(0x1234);
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&row.time, &out));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(FileTimeTicks(out), 0x1234u);
  }
  // One tick above the largest value accepted in the first test; this sets the top bit.
  FILETIME beyond = MakeFileTime(0x8000000000000000ull);
  SYSTEMTIME untouched = MakeSystemTime(1999, 1, 1);
  EXPECT_FALSE(FileTimeToSystemTime(&beyond, &untouched));
  EXPECT_EQ(untouched.wYear, 1999);
}

TEST(SystemTimeTest, ComparesAndReadsTheClock) {
  FILETIME low = MakeFileTime(0x00000001FFFFFFFFull);
  FILETIME high = MakeFileTime(0x0000000200000000ull);  // only the high half is larger
  // The low halves are ordered the other way round, so a comparison that began with them would
  // give the opposite answer.
  EXPECT_EQ(CompareFileTime(&low, &high), -1);
  EXPECT_EQ(CompareFileTime(&high, &low), 1);
  EXPECT_EQ(CompareFileTime(&high, &high), 0);

  SYSTEMTIME utc;
  GetSystemTime(&utc);
  FILETIME now;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &now));
  SYSTEMTIME local;
  GetLocalTime(&local);
  FILETIME local_now;
  ASSERT_TRUE(SystemTimeToFileTime(&local, &local_now));
  // Local and UTC differ by the zone's offset, at most 14 hours.
  std::int64_t apart = static_cast<std::int64_t>(FileTimeTicks(local_now)) -
                       static_cast<std::int64_t>(FileTimeTicks(now));
  // There are 10000000 ticks in a second. The extra second covers the time that passes between the
  // two clock reads.
  EXPECT_LE(apart < 0 ? -apart : apart, 14 * 3600 * 10'000'000ll + 10'000'000ll);
  EXPECT_GE(utc.wYear, 2024);
}

TEST(SystemTimeTest, ClockCanBeReplacedAndRestored) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 2100-02-28 23:59:59.250 UTC, a Sunday (2100 is no leap year).
  const auto fixed = std::chrono::sys_days{std::chrono::year{2100} / 2 / 28} +
                     std::chrono::hours{23} + std::chrono::minutes{59} +
                     std::chrono::seconds{59} + std::chrono::milliseconds{250};
  // With TZ set to UTC local time equals UTC, so a single expected value serves both calls below.
  mfd::win32::SetClock([fixed] { return std::chrono::system_clock::time_point(fixed); });
  SYSTEMTIME local;
  GetLocalTime(&local);
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  SYSTEMTIME expected = MakeSystemTime(2100, 2, 28, 23, 59, 59, 250);
  expected.wDayOfWeek = 0;
  EXPECT_TRUE(Same(local, expected));
  EXPECT_TRUE(Same(utc, expected));

  // Before 1970 too.
  mfd::win32::SetClock([] {
    return std::chrono::system_clock::time_point(std::chrono::sys_days{std::chrono::year{1969} / 12 / 31} +
                                                 std::chrono::milliseconds{1});
  });
  // The clock now stands at -86399999 ms from 1970. Division that rounds toward zero would land on
  // January 1, 1970, so the day has to be rounded down, which leaves 1 ms as the remainder.
  GetSystemTime(&utc);
  expected = MakeSystemTime(1969, 12, 31, 0, 0, 0, 1);
  expected.wDayOfWeek = 3;
  EXPECT_TRUE(Same(utc, expected));

  // An empty function brings the system's clock back. The upper bound below shows that the fixed
  // date in 2100 is gone.
  mfd::win32::SetClock({});
  GetSystemTime(&utc);
  EXPECT_GE(utc.wYear, 2024) << "the system's clock again";
  EXPECT_LT(utc.wYear, 2100);
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
