/*
 * Converts the machine form of a schedule into text in the user's own date and time format. The
 * input passes through stages: the fixed layout, the digits, the clock ranges, the calendar and
 * last the Windows formatting. A failure at one stage yields nullopt, so a caller gets a complete
 * text or none.
 */
#include "faxui/schedule_text.h"

#include <chrono>

#include "platform/locale/locale.h"
#include "platform/win32/types.h"

namespace mfd::faxui {
namespace {

constexpr std::size_t kMachineLength = 13;  // "YYYYMMDD HHMM"
constexpr std::size_t kBlankAt = 8;

// The decimal number of `count` digits from `at`; nullopt for a non-digit.
std::optional<int> Digits(std::u16string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

}  // namespace

std::optional<std::string> ScheduleDisplayText(std::u16string_view machine) {
  // Digits indexes without a bounds check, so the length has to be settled before the first field
  // is read.
  if (machine.size() != kMachineLength || machine[kBlankAt] != u' ') return std::nullopt;
  const auto year = Digits(machine, 0, 4), month = Digits(machine, 4, 2), day = Digits(machine, 6, 2);
  const auto hour = Digits(machine, 9, 2), minute = Digits(machine, 11, 2);
  if (!year || !month || !day || !hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // Digits alone do not make a date: "20230230 0900" parses as month 2, day 30 and is refused
  // here.
  if (!date.ok()) return std::nullopt;
  SYSTEMTIME when{};
  when.wYear = static_cast<WORD>(*year);
  when.wMonth = static_cast<WORD>(*month);
  when.wDay = static_cast<WORD>(*day);
  // Both c_encoding and wDayOfWeek count from Sunday as 0. The conversion to sys_days relies on
  // the date having passed ok().
  when.wDayOfWeek = static_cast<WORD>(std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding());
  when.wHour = static_cast<WORD>(*hour);
  when.wMinute = static_cast<WORD>(*minute);
  char date_part[256] = {};
  char time_part[256] = {};
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &when, nullptr, date_part, sizeof date_part) == 0 ||
      GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &when, nullptr, time_part, sizeof time_part) == 0) {
    return std::nullopt;
  }
  return std::string(date_part) + " " + time_part;
}

}  // namespace mfd::faxui
