// The texts of a scheduled (or the current) time handed to drivers, and
// the rules of the scheduled-time dialog: the picker's latest date, its
// time format and the elapsed check.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace mfd::printassist {

// The same moment one month later; a day beyond the new month's length
// becomes its last day (31 January of a leap year gives 29 February).
SYSTEMTIME AddOneMonth(SYSTEMTIME time);

// The time picker's format made from the user's time format: cut after the
// first "mm" when an "H" (24 hours) comes before it, else " tt" after the
// "mm"; a format without "mm" stays as it is.
std::string PickerTimeFormat(std::string_view user_format);

// The user's time format: "sTimeFormat" of the user's international
// settings, else the locale's.
std::string UserTimeFormat();

// The user's short date, a space, and the user's time without seconds.
std::string DisplayText(const SYSTEMTIME& date, const SYSTEMTIME& time);

// "T" and the seconds since 1970 of a local time, daylight saving as the
// date has it; "T-1" for a time the calendar cannot give.
std::string SecondsText(const SYSTEMTIME& local);

// "YYYYMMDD HHMM".
std::string CompactText(const SYSTEMTIME& date, const SYSTEMTIME& time);

// Whether the date of `date` with the hour and minute of `time` lies before
// the current minute of `now`.
bool HasElapsed(const SYSTEMTIME& date, const SYSTEMTIME& time, const SYSTEMTIME& now);

}  // namespace mfd::printassist
