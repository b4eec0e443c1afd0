// Clock and calendar functions of the Windows API: GetLocalTime,
// GetSystemTime, SystemTimeToFileTime, FileTimeToSystemTime, CompareFileTime.
//
// SYSTEMTIME and FILETIME are in types.h. Times are kept in 64 bits
// (FILETIME's 100-nanosecond ticks since 1601-01-01), so dates up to the
// year 30827 convert, as on Windows. The calendar is the proleptic
// Gregorian one; local time is the process's time zone (TZ). Differences
// from Windows: none in the covered subset; leap seconds are not shown
// (the C library's clock does not report them).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/win32/types.h"

// The current local (GetLocalTime) or UTC (GetSystemTime) date and time,
// milliseconds and day of the week included, as the process's clock
// (mfd::win32::SetClock) gives it.
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);

// FALSE with GetLastError ERROR_INVALID_PARAMETER, `file_time` untouched,
// for a field out of its range (year 1601..30827, month 1..12, a day the
// month has, hour < 24, minute and second < 60, milliseconds < 1000).
// wDayOfWeek is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, LPFILETIME file_time);

// FALSE with ERROR_INVALID_PARAMETER, `system_time` untouched, for a time
// with its top bit set (beyond the year 30827). Fills wDayOfWeek.
BOOL FileTimeToSystemTime(const FILETIME* file_time, LPSYSTEMTIME system_time);

// -1, 0 or 1 as `a` is earlier than, equal to or later than `b`.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

namespace mfd::win32 {

// FILETIME as one 64-bit count, and back.
constexpr std::uint64_t FileTimeTicks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
constexpr FILETIME MakeFileTime(std::uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The date and time given as a SYSTEMTIME, the day of the week left 0 (the
// conversions above ignore it).
constexpr SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour = 0, int minute = 0,
                                    int second = 0, int milliseconds = 0) {
  return SYSTEMTIME{.wYear = static_cast<WORD>(year), .wMonth = static_cast<WORD>(month),
                    .wDay = static_cast<WORD>(day), .wHour = static_cast<WORD>(hour),
                    .wMinute = static_cast<WORD>(minute), .wSecond = static_cast<WORD>(second),
                    .wMilliseconds = static_cast<WORD>(milliseconds)};
}

// Whether every field of `time` is in range (see SystemTimeToFileTime).
bool IsValidSystemTime(const SYSTEMTIME& time);

// The clock GetLocalTime and GetSystemTime read: the system's real-time
// clock unless replaced. SetClock replaces it for the whole process (tests
// fix or step the moment with it); an empty function puts the system's
// back. Safe from any thread; the clock is called outside any lock.
using Clock = std::function<std::chrono::system_clock::time_point()>;
void SetClock(Clock clock);

}  // namespace mfd::win32
