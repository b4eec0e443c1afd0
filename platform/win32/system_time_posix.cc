/*
 * Turns calendar dates into 64-bit tick counts and back, and reads the current time from a clock
 * that can be swapped at run time. Both conversions meet in one form, whole days since 1601 plus
 * ticks within the day, with the chrono calendar types doing the date arithmetic. The two
 * current-time functions share one path: a seconds and nanoseconds reading, the C library's
 * breakdown into local or UTC fields, then a SYSTEMTIME. The replaceable clock is the only mutable
 * state shared here, and a mutex guards it.
 */
#include "platform/win32/system_time.h"

#include <time.h>

#include <chrono>
#include <mutex>

#include "platform/win32/error.h"

namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86'400;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = 134'774;
// The largest count with the top bit clear, so a value that passes this limit stays non-negative
// when cast to a signed 64-bit integer.
constexpr std::uint64_t kLastTicks = 0x7FFFFFFFFFFFFFFFull;

// Expects a date already checked by IsValidSystemTime. 1601-01-01 lies 134,774 days before 1970,
// so it gives 0.
std::int64_t DaysSince1601(int year, unsigned month, unsigned day) {
  sys_days date{std::chrono::year{year} / month / day};
  return date.time_since_epoch().count() + kEpochDays;
}

SYSTEMTIME FromDays(std::int64_t days_since_1601, std::int64_t ticks_of_day) {
  sys_days date{days{days_since_1601 - kEpochDays}};
  std::chrono::year_month_day ymd{date};
  SYSTEMTIME out;
  out.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
  out.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
  out.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
  out.wDayOfWeek = static_cast<WORD>(std::chrono::weekday{date}.c_encoding());
  // Ticks below a millisecond are dropped. For example, 45,296,789 ms gives 12:34:56.789.
  std::int64_t ms = ticks_of_day / 10'000;
  out.wHour = static_cast<WORD>(ms / 3'600'000);
  out.wMinute = static_cast<WORD>(ms / 60'000 % 60);
  out.wSecond = static_cast<WORD>(ms / 1'000 % 60);
  out.wMilliseconds = static_cast<WORD>(ms % 1'000);
  return out;
}

SYSTEMTIME FromTm(const tm& parts, long nanoseconds) {
  SYSTEMTIME out;
  out.wYear = static_cast<WORD>(parts.tm_year + 1900);
  out.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  out.wDay = static_cast<WORD>(parts.tm_mday);
  out.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  out.wHour = static_cast<WORD>(parts.tm_hour);
  out.wMinute = static_cast<WORD>(parts.tm_min);
  // A leap second shows as the last second of its minute.
  out.wSecond = static_cast<WORD>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  out.wMilliseconds = static_cast<WORD>(nanoseconds / 1'000'000);
  return out;
}

std::mutex g_clock_mutex;
mfd::win32::Clock g_clock;

// Now as seconds and nanoseconds since 1970, from the process's clock.
timespec Now() {
  mfd::win32::Clock clock;
  {
    std::lock_guard lock(g_clock_mutex);
    // Copying under the lock lets the clock run after it is released, so a clock that itself calls
    // SetClock neither deadlocks nor destroys the function being run.
    clock = g_clock;
  }
  timespec now{};
  if (!clock) {
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
  }
  const auto since_epoch = clock().time_since_epoch();
  // Rounding down keeps the nanoseconds non-negative before 1970: -0.25 s becomes -1 s and
  // 750,000,000 ns, where truncation would leave a negative remainder.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  now.tv_sec = static_cast<time_t>(seconds.count());
  now.tv_nsec = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count());
  return now;
}

}  // namespace

namespace mfd::win32 {

void SetClock(Clock clock) {
  std::lock_guard lock(g_clock_mutex);
  g_clock = std::move(clock);
}

bool IsValidSystemTime(const SYSTEMTIME& time) {
  if (time.wYear < 1601 || time.wYear > 30827) return false;
  // ok() knows month lengths and leap years: 29 February passes for 2000 but not for 1900.
  std::chrono::year_month_day ymd{std::chrono::year{time.wYear} / time.wMonth / time.wDay};
  return ymd.ok() && time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 &&
         time.wMilliseconds < 1000;
}

}  // namespace mfd::win32

void GetLocalTime(LPSYSTEMTIME time) {
  const timespec now = Now();
  tm parts{};
  localtime_r(&now.tv_sec, &parts);
  *time = FromTm(parts, now.tv_nsec);
}

void GetSystemTime(LPSYSTEMTIME time) {
  const timespec now = Now();
  tm parts{};
  gmtime_r(&now.tv_sec, &parts);
  *time = FromTm(parts, now.tv_nsec);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, LPFILETIME file_time) {
  if (system_time == nullptr || file_time == nullptr ||
      !mfd::win32::IsValidSystemTime(*system_time)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& t = *system_time;
  // 1601-01-02 00:00:01.005 gives 864,000,000,000 + 10,000,000 + 50,000 = 864,010,050,000 ticks.
  std::int64_t ticks = DaysSince1601(t.wYear, t.wMonth, t.wDay) * kTicksPerDay +
                       ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * kTicksPerSecond +
                       std::int64_t{t.wMilliseconds} * 10'000;
  *file_time = mfd::win32::MakeFileTime(static_cast<std::uint64_t>(ticks));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* file_time, LPSYSTEMTIME system_time) {
  if (file_time == nullptr || system_time == nullptr ||
      mfd::win32::FileTimeTicks(*file_time) > kLastTicks) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto ticks = static_cast<std::int64_t>(mfd::win32::FileTimeTicks(*file_time));
  *system_time = FromDays(ticks / kTicksPerDay, ticks % kTicksPerDay);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  std::uint64_t left = mfd::win32::FileTimeTicks(*a);
  std::uint64_t right = mfd::win32::FileTimeTicks(*b);
  // Compared rather than subtracted, since a 64-bit difference need not fit a LONG.
  return left < right ? -1 : (left > right ? 1 : 0);
}
