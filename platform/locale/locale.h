// Locale texts of the Windows API: GetLocaleInfoA, GetDateFormatA,
// GetTimeFormatA, GetUserDefaultLangID and GetUserDefaultLCID.
//
// This layer sits above platform/registry rather than in platform/win32
// because the user's values live in the registry, and the registry is
// built on win32. Clock and calendar conversions (GetLocalTime,
// SystemTimeToFileTime, ...) need no registry and are in
// platform/win32/system_time.h.
//
// The locale's own data comes from the process's POSIX locale, the one its
// environment names (LC_ALL, LC_<category>, LANG; LOCPATH honoured), read
// anew on each call: pictures and separators of dates and times, day and
// month names, AM and PM texts and the first day of the week (LC_TIME),
// decimal, thousands and list separators (LC_NUMERIC), the currency sign
// (LC_MONETARY), the measuring system (LC_MEASUREMENT), and the locale id
// (language and territory of LC_TIME). A category that is the C or POSIX
// locale (any codeset) keeps the built-in English (United States) data,
// as do the types POSIX has nothing for (language and country names).
//
// The user's own values under HKEY_CURRENT_USER "Control Panel\International"
// replace it where set (sShortDate, sLongDate, sTimeFormat, sDate, sTime,
// sDecimal, sThousand, sYearMonth, sList, sCurrency, s1159, s2359, iDate,
// iTime, iCountry, iMeasure, iFirstDayOfWeek, sLanguage, sCountry; "Locale"
// as eight hex digits gives the user's locale id). They apply, as on
// Windows, whenever the locale asked for is the user's (LOCALE_USER_DEFAULT,
// LOCALE_SYSTEM_DEFAULT when the system locale is the user's, or the user's
// id itself), unless LOCALE_NOUSEROVERRIDE is given.
//
// Differences from Windows:
// - Only two sets of data exist: the POSIX locale's, answering for its own
//   locale id, and the built-in English (United States) data, answering for
//   every other id (with the user's values when the id is the user's).
// - POSIX has no long date or year-month picture: they are made from the
//   short date's order (and its signs for East Asian pictures); the list
//   separator is ";" where the decimal sign is ",", else ",".
// - Texts are UTF-8, like the narrow registry functions; LOCALE_USE_CP_ACP
//   is accepted and changes nothing.
// - The system locale is the POSIX one without the user's "Locale" value;
//   alternative calendars (DATE_USE_ALT_CALENDAR) and
//   DATE_LTRREADING/DATE_RTLREADING fail with ERROR_INVALID_FLAGS.
//
// Sizes count characters (bytes of UTF-8) with the terminator. A call with
// a size of 0 answers the size needed and writes nothing; a buffer too
// small gets nothing written and the call fails with
// ERROR_INSUFFICIENT_BUFFER. Safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/system_time.h"
#include "platform/win32/types.h"

using LANGID = WORD;
using LCTYPE = DWORD;

inline constexpr LCID LOCALE_NEUTRAL = 0x0000;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr LANGID kLangEnglishUnitedStates = 0x0409;

inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;

// Flags shared by the three calls.
inline constexpr DWORD LOCALE_NOUSEROVERRIDE = 0x80000000;
inline constexpr DWORD LOCALE_USE_CP_ACP = 0x40000000;

// GetLocaleInfoA types.
inline constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;
inline constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
inline constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
inline constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x0004;
inline constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;
inline constexpr LCTYPE LOCALE_SCOUNTRY = 0x0006;
inline constexpr LCTYPE LOCALE_SLIST = 0x000C;
inline constexpr LCTYPE LOCALE_IMEASURE = 0x000D;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
inline constexpr LCTYPE LOCALE_SCURRENCY = 0x0014;
inline constexpr LCTYPE LOCALE_SDATE = 0x001D;
inline constexpr LCTYPE LOCALE_STIME = 0x001E;
inline constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;
inline constexpr LCTYPE LOCALE_SLONGDATE = 0x0020;
inline constexpr LCTYPE LOCALE_IDATE = 0x0021;
inline constexpr LCTYPE LOCALE_ITIME = 0x0023;
inline constexpr LCTYPE LOCALE_S1159 = 0x0028;
inline constexpr LCTYPE LOCALE_S2359 = 0x0029;
inline constexpr LCTYPE LOCALE_SDAYNAME1 = 0x002A;            // Monday .. 0x0030 Sunday
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x0031;      // .. 0x0037
inline constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x0038;          // .. 0x0043
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x0044;    // .. 0x004F
inline constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
inline constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
inline constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
inline constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
inline constexpr LCTYPE LOCALE_SYEARMONTH = 0x1006;
inline constexpr LCTYPE LOCALE_IFIRSTDAYOFWEEK = 0x100C;  // 0 Monday .. 6 Sunday
inline constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x0059;
inline constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x005A;

// GetDateFormatA flags.
inline constexpr DWORD DATE_SHORTDATE = 0x0001;
inline constexpr DWORD DATE_LONGDATE = 0x0002;
inline constexpr DWORD DATE_USE_ALT_CALENDAR = 0x0004;
inline constexpr DWORD DATE_YEARMONTH = 0x0008;
inline constexpr DWORD DATE_LTRREADING = 0x0010;
inline constexpr DWORD DATE_RTLREADING = 0x0020;

// GetTimeFormatA flags.
inline constexpr DWORD TIME_NOMINUTESORSECONDS = 0x0001;
inline constexpr DWORD TIME_NOSECONDS = 0x0002;
inline constexpr DWORD TIME_NOTIMEMARKER = 0x0004;
inline constexpr DWORD TIME_FORCE24HOURFORMAT = 0x0008;

// The value of `type` (with LOCALE_NOUSEROVERRIDE or LOCALE_USE_CP_ACP
// or'ed in as wanted) into `data`, numbers as decimal text. 0 with
// ERROR_INVALID_FLAGS for an unknown type.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);

// `date` (the current local date when null; its time fields are ignored)
// after `format`, or when `format` is null after the locale's short date
// (DATE_SHORTDATE, the default), long date (DATE_LONGDATE) or year-month
// (DATE_YEARMONTH) picture; at most one of them, and none with a format.
// Picture elements: d dd ddd dddd (day, with zero, short and full name),
// M MM MMM MMMM, y yy yyyy (year), g gg (era); text in single quotes is
// copied, '' is a quote; other characters are copied. An invalid date
// fails with ERROR_INVALID_PARAMETER.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date,
                   LPCSTR format, LPSTR out, int size);

// `time` (now when null; its date fields are ignored) after `format`, or
// the locale's time format when `format` is null. Elements: h hh (12-hour
// clock), H HH (24-hour), m mm, s ss, t tt (first letter or whole time
// marker). TIME_NOSECONDS drops seconds, TIME_NOMINUTESORSECONDS minutes
// and seconds, TIME_NOTIMEMARKER the marker, each with the text that
// separates it from the element before it (from the one after it when it
// comes first; a sign glued to its end, with no element kept after it, as
// East Asian pictures have them, goes with it); TIME_FORCE24HOURFORMAT shows h as H. Invalid times fail
// with ERROR_INVALID_PARAMETER.
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time,
                   LPCSTR format, LPSTR out, int size);

// The names the components use without the A suffix.
inline int GetLocaleInfo(LCID locale, LCTYPE type, LPSTR data, int size) {
  return GetLocaleInfoA(locale, type, data, size);
}
inline int GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* date,
                         LPCSTR format, LPSTR out, int size) {
  return GetDateFormatA(locale, flags, date, format, out, size);
}
inline int GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time,
                         LPCSTR format, LPSTR out, int size) {
  return GetTimeFormatA(locale, flags, time, format, out, size);
}

// The user's locale: "Locale" under the user's International key (eight
// hex digits), else the system's. The system's: the POSIX locale's LC_TIME
// (0x0409 for the C locale; LOCALE_CUSTOM_DEFAULT, 0x0C00, for a language
// without a Windows id).
LCID GetUserDefaultLCID();
LANGID GetUserDefaultLangID();
LCID GetSystemDefaultLCID();
LANGID GetSystemDefaultLangID();

namespace mfd::locale {

// The text of `type` for `locale` (the flags of GetLocaleInfoA are taken
// from `type`), or nothing for an unknown type.
std::optional<std::string> LocaleText(LCID locale, LCTYPE type);

// Formats `when` after a date or time picture, as GetDateFormatA and
// GetTimeFormatA do; `locale` gives the names and time markers.
std::string FormatDate(LCID locale, const SYSTEMTIME& when, std::string_view picture);
std::string FormatTime(LCID locale, DWORD flags, const SYSTEMTIME& when,
                       std::string_view picture);

}  // namespace mfd::locale
