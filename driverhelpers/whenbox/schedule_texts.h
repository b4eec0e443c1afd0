// The parts of the scheduled-time picker that need no dialog: the latest
// date it allows, the time picker's format, the two texts of a chosen
// moment, the past-minute check and the writing of the caller's buffers.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace mfd::whenbox {

enum class PickMode { kPrinter = 0, kFax = 1 };

// The latest date the date picker allows, with now's time of day. Fax: the
// same day of the next month (December: January of the next year), cut to
// that month's last day (Gregorian leap years). Printer: the same month and
// day in 2037 (29 February: 28 February).
SYSTEMTIME LatestDate(PickMode mode, const SYSTEMTIME& now);

// The time picker's format from the locale's time format and separator:
// the hour as the format has it ("hh" or "h" for a 12-hour clock, "HH" or
// "H"), the separator, the minutes ("mm" or "m"), and " tt" for a 12-hour
// clock. Quoted text in the format does not count; a separator holding a
// letter or a quote is quoted.
std::string PickerTimeFormat(std::string_view time_format, std::string_view separator);

// The user's short date of `date`, a blank, and the user's time of `time`
// without seconds (UTF-8).
std::string DisplayText(const SYSTEMTIME& date, const SYSTEMTIME& time);

// "YYYYMMDD HHMM" of the date of `date` and the hour and minute of `time`.
std::string MachineText(const SYSTEMTIME& date, const SYSTEMTIME& time);

// The date of `date` at the hour and minute of `time`, seconds 0.
SYSTEMTIME ChosenMoment(const SYSTEMTIME& date, const SYSTEMTIME& time);

// Whether `moment` lies before `now` with its seconds set to 0.
bool IsBeforeCurrentMinute(const SYSTEMTIME& moment, const SYSTEMTIME& now);

// The caller's buffers. `capacity` counts WCHARs with the terminator.
// Appends `text` after the terminated text `buffer` holds (from the start
// when it holds no terminator within `capacity`), cut to fit with its
// terminator and never inside a surrogate pair.
void AppendText(char16_t* buffer, std::size_t capacity, std::string_view utf8);
// Zeroes the first `capacity` units.
void ClearText(char16_t* buffer, std::size_t capacity);
// Writes `text` and its terminator from the start, cut to fit.
void WriteText(char16_t* buffer, std::size_t capacity, std::string_view utf8);

}  // namespace mfd::whenbox
