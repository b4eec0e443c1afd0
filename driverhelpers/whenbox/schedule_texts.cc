/*
 * Computes the date limit, the picker format and the texts of a scheduled time without any window,
 * then writes texts into fixed-size UTF-16 buffers. Date and time arrive as two SYSTEMTIME values:
 * ChosenMoment merges them for the check against the current minute, while the text functions take
 * each half from its own value. AppendText and WriteText both convert from UTF-8 and end in
 * CopyCut, so cutting and terminating follow one rule. No state is kept between calls.
 */
#include "driverhelpers/whenbox/schedule_texts.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "platform/locale/locale.h"
#include "platform/win32/text.h"

namespace mfd::whenbox {
namespace {

constexpr WORD kPrinterLastYear = 2037;

WORD DaysInMonth(WORD year, WORD month) {
  using namespace std::chrono;
  // The calendar type resolves the leap years: February has 29 days in 2024 and 28 in 2100.
  const year_month_day_last last{std::chrono::year{year} / std::chrono::month{month} / std::chrono::last};
  return static_cast<WORD>(static_cast<unsigned>(last.day()));
}

// `format` without the text its single quotes hold.
std::string WithoutQuotedText(std::string_view format) {
  std::string kept;
  bool quoted = false;
  for (char c : format) {
    if (c == '\'') {
      quoted = !quoted;
    } else if (!quoted) {
      kept += c;
    }
  }
  return kept;
}

// Unquoted letters would be read as format elements. The separator "h" becomes "'h'", a lone quote
// is doubled and wrapped into four quotes, and ":" passes unchanged.
std::string QuotedWhereNeeded(std::string_view text) {
  bool needs_quotes = false;
  for (char c : text) {
    needs_quotes = needs_quotes || c == '\'' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  if (!needs_quotes) return std::string(text);
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

// The fields run from year to second so that tuple comparison is chronological; weekday and
// milliseconds take no part.
auto Fields(const SYSTEMTIME& t) {
  return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

std::size_t TextLength(const char16_t* buffer, std::size_t capacity) {
  for (std::size_t i = 0; i < capacity; ++i) {
    if (buffer[i] == u'\0') return i;
  }
  return capacity;
}

// Copies as much of `text` as fits in `room` units with a terminator after it.
void CopyCut(char16_t* at, std::size_t room, std::u16string_view text) {
  if (room == 0) return;
  std::size_t count = std::min(text.size(), room - 1);
  // A high surrogate without its low half would be left alone at the end.
  if (count > 0 && count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) {
    --count;
  }
  std::memcpy(at, text.data(), count * sizeof(char16_t));
  at[count] = u'\0';
}

}  // namespace

SYSTEMTIME LatestDate(PickMode mode, const SYSTEMTIME& now) {
  SYSTEMTIME latest = now;
  // The weekday of now need not fit the shifted date.
  latest.wDayOfWeek = 0;
  if (mode == PickMode::kPrinter) {
    latest.wYear = kPrinterLastYear;
  } else if (latest.wMonth >= 12) {
    latest.wMonth = 1;
    ++latest.wYear;
  } else {
    ++latest.wMonth;
  }
  // Runs after year and month are final: 31 January 2024 has become month 2, and min(31, 29) gives
  // the 29th.
  latest.wDay = std::min(latest.wDay, DaysInMonth(latest.wYear, latest.wMonth));
  return latest;
}

std::string PickerTimeFormat(std::string_view time_format, std::string_view separator) {
  const std::string elements = WithoutQuotedText(time_format);
  auto has = [&elements](const char* text) { return elements.find(text) != std::string::npos; };
  std::string format;
  const bool twelve_hours = has("h");
  // "h" is also found inside "hh", so the longer form is tested first.
  if (twelve_hours) format += has("hh") ? "hh" : "h";
  if (has("H")) format += has("HH") ? "HH" : "H";
  format += QuotedWhereNeeded(separator);
  if (has("m")) format += has("mm") ? "mm" : "m";
  if (twelve_hours) format += " tt";
  return format;
}

std::string DisplayText(const SYSTEMTIME& date, const SYSTEMTIME& time) {
  char date_part[256] = {};
  char time_part[256] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, &date, nullptr, date_part, sizeof date_part);
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, time_part, sizeof time_part);
  return std::string(date_part) + " " + time_part;
}

std::string MachineText(const SYSTEMTIME& date, const SYSTEMTIME& time) {
  // Five WORDs of at most five digits, the blank and the terminator need 27 characters, so 32
  // suffice.
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02u %02u%02u", date.wYear, date.wMonth, date.wDay,
                time.wHour, time.wMinute);
  return text;
}

SYSTEMTIME ChosenMoment(const SYSTEMTIME& date, const SYSTEMTIME& time) {
  SYSTEMTIME moment = date;
  moment.wHour = time.wHour;
  moment.wMinute = time.wMinute;
  moment.wSecond = 0;
  moment.wMilliseconds = 0;
  return moment;
}

bool IsBeforeCurrentMinute(const SYSTEMTIME& moment, const SYSTEMTIME& now) {
  SYSTEMTIME minute = now;
  minute.wSecond = 0;
  return Fields(moment) < Fields(minute);
}

void AppendText(char16_t* buffer, std::size_t capacity, std::string_view utf8) {
  if (buffer == nullptr || capacity == 0) return;
  std::size_t length = TextLength(buffer, capacity);
  // A length equal to the capacity means no terminator was found. A full but terminated buffer
  // gives capacity - 1, which leaves room for the terminator alone.
  if (length == capacity) length = 0;
  CopyCut(buffer + length, capacity - length, win32::Utf8ToUtf16(utf8));
}

void ClearText(char16_t* buffer, std::size_t capacity) {
  if (buffer != nullptr) std::memset(buffer, 0, capacity * sizeof(char16_t));
}

void WriteText(char16_t* buffer, std::size_t capacity, std::string_view utf8) {
  if (buffer != nullptr) CopyCut(buffer, capacity, win32::Utf8ToUtf16(utf8));
}

}  // namespace mfd::whenbox
