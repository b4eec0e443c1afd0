/*
 * Does the calendar arithmetic and text formatting for a scheduled time, each function working
 * from the values passed to it. The picker's format comes in two steps: UserTimeFormat finds the
 * user's format, and PickerTimeFormat cuts off its seconds. The elapsed check turns dates and
 * times into plain numbers that sort in calendar order.
 */
#include "printassist/schedule_time.h"

#include <cstdio>
#include <ctime>

#include "platform/locale/locale.h"
#include "platform/registry/registry.h"

namespace mfd::printassist {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Both pickers' texts are read into buffers of this size.
constexpr int kFormatBufferSize = 32;
constexpr int kPartBufferSize = 256;

// Month and day together stay below 10000, so the numbers order as the dates do: 31 January 2024
// gives 20240131, below 20240201 for the next day.
long DateNumber(const SYSTEMTIME& t) { return t.wYear * 10000L + t.wMonth * 100L + t.wDay; }
// Seconds are left out, so two times within one minute compare as equal: 09:05:10 and 09:05:50
// both give 905.
long MinuteNumber(const SYSTEMTIME& t) { return t.wHour * 100L + t.wMinute; }

}  // namespace

SYSTEMTIME AddOneMonth(SYSTEMTIME time) {
  // December rolls into the next year: 31 December 2023 becomes 31 January 2024.
  if (time.wMonth >= 12) {
    time.wMonth = 1;
    ++time.wYear;
  } else {
    ++time.wMonth;
  }
  // The length is that of the new month in the new year, so both must be set first.
  const int last_day = DaysInMonth(time.wYear, time.wMonth);
  if (time.wDay > last_day) time.wDay = static_cast<WORD>(last_day);
  return time;
}

std::string PickerTimeFormat(std::string_view user_format) {
  const std::size_t minutes = user_format.find("mm");
  if (minutes == std::string_view::npos) return std::string(user_format);
  // "HH:mm:ss" becomes "HH:mm", and "h:mm:ss tt" becomes "h:mm tt".
  const std::string_view through_minutes = user_format.substr(0, minutes + 2);
  if (through_minutes.find('H') != std::string_view::npos) return std::string(through_minutes);
  return std::string(through_minutes) + " tt";
}

std::string UserTimeFormat() {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, "control panel\\international");
  if (key) {
    std::optional<std::string> value = key.GetString("sTimeFormat");
    // A value of 32 characters or more is passed over for the locale's format.
    if (value && value->size() < kFormatBufferSize) return *value;
  }
  char format[kFormatBufferSize] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, format, sizeof format) == 0) {
    return {};
  }
  return format;
}

std::string DisplayText(const SYSTEMTIME& date, const SYSTEMTIME& time) {
  char date_part[kPartBufferSize] = {};
  char time_part[kPartBufferSize] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, &date, nullptr, date_part, sizeof date_part);
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, time_part,
                 sizeof time_part);
  return std::string(date_part) + " " + time_part;
}

std::string SecondsText(const SYSTEMTIME& local) {
  std::tm broken{};
  // std::tm counts years from 1900 and months from 0.
  broken.tm_year = local.wYear - 1900;
  broken.tm_mon = local.wMonth - 1;
  broken.tm_mday = local.wDay;
  broken.tm_hour = local.wHour;
  broken.tm_min = local.wMinute;
  broken.tm_sec = local.wSecond;
  // The date's own daylight saving, not today's: a date across a change
  // would otherwise be an hour off.
  broken.tm_isdst = -1;
  const long long seconds = static_cast<long long>(std::mktime(&broken));
  return "T" + std::to_string(seconds);
}

std::string CompactText(const SYSTEMTIME& date, const SYSTEMTIME& time) {
  // "20240131 0905" takes 13 characters; even five digits in all five fields would make 26 and
  // still fit.
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d %02d%02d", date.wYear, date.wMonth, date.wDay,
                time.wHour, time.wMinute);
  return text;
}

bool HasElapsed(const SYSTEMTIME& date, const SYSTEMTIME& time, const SYSTEMTIME& now) {
  // The time of day decides only on the same date; the current minute itself has not elapsed.
  if (DateNumber(date) != DateNumber(now)) return DateNumber(date) < DateNumber(now);
  return MinuteNumber(time) < MinuteNumber(now);
}

}  // namespace mfd::printassist
