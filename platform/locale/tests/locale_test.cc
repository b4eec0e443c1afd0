/*
 * Compares the date, time and locale-value calls with fixed English and German texts. Two tests
 * walk tables: a row puts the user's registry values into a known state, makes one call into a
 * buffer filled with 'X', and checks both the text and the returned count. The state they share is
 * the user's International key, so clearing it has to come before a row's own values are written.
 * The last test covers the size query, a buffer one byte short, and refused calls, which must
 * return 0, set the last error and leave the buffer as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "platform/win32/error.h"
#include "platform/win32/system_time.h"

namespace {

// ClearUser spells this path in two parts, "Control Panel" and "International", so a change here
// has to be made there too.
constexpr const char* kInternational = "Control Panel\\International";

// Day 6 is Saturday in a SYSTEMTIME, where 0 is Sunday, and none of the three fixed times below
// falls on a Saturday. A day name copied from the field would therefore fail its row.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME t = mfd::win32::MakeSystemTime(year, month, day, hour, minute, second);
  t.wDayOfWeek = 6;  // wrong on purpose: the names must not trust it
  return t;
}

// A user with German settings, as the control panel writes them.
void SetGermanUser() {
  auto key = mfd::registry::Key::Create(HKEY_CURRENT_USER, kInternational);
  // ASSERT_TRUE and ASSERT_EQ return from the function they stand in, which must return void. A
  // failure here ends this helper and marks the test as failed, but the calling test goes on.
  ASSERT_TRUE(key);
  ASSERT_EQ(key.SetString("sShortDate", "dd.MM.yyyy"), ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("sTimeFormat", "HH:mm:ss"), ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("sDecimal", ","), ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("s1159", "vorm."), ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("s2359", "nachm."), ERROR_SUCCESS);
  // The locale is stored as hexadecimal text, here 0x0407. That makes a call for 0x0407 use the
  // values above, while one for 0x0409 does not.
  ASSERT_EQ(key.SetString("Locale", "00000407"), ERROR_SUCCESS);
}

// Deletes the whole subkey, so values that a test wrote one by one go as well. Without the parent
// key there is nothing to delete, and the result of DeleteTree is not checked. The tests leave
// their last values behind, so each has to call this before it relies on the defaults.
void ClearUser() {
  auto key = mfd::registry::Key::Open(HKEY_CURRENT_USER, "Control Panel");
  if (key) key.DeleteTree("International");
}

enum class Call { kDate, kTime };

// One call and its outcome. The length of the expected text also gives the expected return value,
// so a row needs no separate count.
struct Case {
  bool german_user;
  Call call;
  LCID locale;
  DWORD flags;
  SYSTEMTIME when;
  const char* format;  // null: the locale's picture
  const char* expected;
};

// Month, day and hour have one digit here, which shows the padding: "M/d/yyyy" gives 3/5/2026 and
// "dd.MM.yyyy" gives 05.03.2026. The hour 13 of the next time tells the 12-hour clock (1) from the
// 24-hour one (13).
const SYSTEMTIME kMorning = At(2026, 3, 5, 9, 7, 5);      // a Thursday
const SYSTEMTIME kAfternoon = At(2026, 12, 13, 13, 4, 9);  // a Sunday
// Hour 0 has to appear as 12 on the 12-hour clock. The year 2000 has a 29 February because it
// divides by 400, and its last two digits make a single "y" print 0.
const SYSTEMTIME kMidnight = At(2000, 2, 29, 0, 30, 45);   // a Tuesday

TEST(LocaleTest, DateAndTimeTextsForFixedTimes) {
  // In a picture, two quotes stand for one literal quote, inside a quoted run ('o''clock' gives
  // o'clock) and outside it (''x'' gives 'x'). A part left out takes its separator along: without
  // seconds "H:m:s t" gives "9:7 A", not "9:7: A".
  const Case cases[] = {
      // English (United States) when the user has no values.
      {false, Call::kDate, LOCALE_USER_DEFAULT, 0, kMorning, nullptr, "3/5/2026"},
      {false, Call::kDate, LOCALE_USER_DEFAULT, DATE_LONGDATE, kMorning, nullptr,
       "Thursday, March 5, 2026"},
      {false, Call::kDate, LOCALE_SYSTEM_DEFAULT, DATE_LONGDATE | LOCALE_USE_CP_ACP, kMidnight,
       nullptr, "Tuesday, February 29, 2000"},
      {false, Call::kDate, LOCALE_USER_DEFAULT, DATE_YEARMONTH, kAfternoon, nullptr,
       "December 2026"},
      {false, Call::kDate, LOCALE_USER_DEFAULT, 0, kAfternoon,
       "ddd',' dd MMM yy 'o''clock' gg y", "Sun, 13 Dec 26 o'clock A.D. 26"},
      {false, Call::kDate, LOCALE_USER_DEFAULT, 0, kMidnight, "d/M/y yyyy ''x''", "29/2/0 2000 'x'"},
      {false, Call::kTime, LOCALE_USER_DEFAULT, 0, kMorning, nullptr, "9:07:05 AM"},
      {false, Call::kTime, LOCALE_USER_DEFAULT, 0, kMidnight, nullptr, "12:30:45 AM"},
      {false, Call::kTime, LOCALE_USER_DEFAULT, 0, kAfternoon, nullptr, "1:04:09 PM"},
      {false, Call::kTime, LOCALE_USER_DEFAULT, TIME_NOSECONDS, kAfternoon, nullptr, "1:04 PM"},
      {false, Call::kTime, LOCALE_USER_DEFAULT, TIME_NOMINUTESORSECONDS, kAfternoon, nullptr,
       "1 PM"},
      {false, Call::kTime, LOCALE_USER_DEFAULT, TIME_NOTIMEMARKER, kAfternoon, nullptr,
       "1:04:09"},
      {false, Call::kTime, LOCALE_USER_DEFAULT, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER,
       kAfternoon, nullptr, "13:04:09"},
      // A marker in front goes with the text after it.
      {false, Call::kTime, LOCALE_USER_DEFAULT, TIME_NOTIMEMARKER, kAfternoon, "tt hh'h'mm",
       "01h04"},
      {false, Call::kTime, LOCALE_USER_DEFAULT, TIME_NOSECONDS, kMorning, "H:m:s t 'Uhr'",
       "9:7 A Uhr"},
      // The user's pictures and markers.
      {true, Call::kDate, LOCALE_USER_DEFAULT, 0, kMorning, nullptr, "05.03.2026"},
      {true, Call::kDate, 0x0407, DATE_SHORTDATE, kMorning, nullptr, "05.03.2026"},
      {true, Call::kTime, LOCALE_USER_DEFAULT, 0, kAfternoon, nullptr, "13:04:09"},
      {true, Call::kTime, LOCALE_USER_DEFAULT, TIME_NOSECONDS, kMorning, nullptr, "09:07"},
      {true, Call::kTime, LOCALE_USER_DEFAULT, 0, kAfternoon, "h:mm tt", "1:04 nachm."},
      // No user values: asked not to, or another locale than the user's.
      {true, Call::kDate, LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, kMorning, nullptr,
       "3/5/2026"},
      {true, Call::kTime, LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, kAfternoon, "h:mm tt",
       "1:04 PM"},
      {true, Call::kDate, LOCALE_SYSTEM_DEFAULT, 0, kMorning, nullptr, "3/5/2026"},
      {true, Call::kTime, 0x0409, 0, kMorning, nullptr, "9:07:05 AM"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "row " << i << ": " << c.expected);
    // SetGermanUser only adds values, so without this step a row that expects English would still
    // see those of the German row before it.
    ClearUser();
    if (c.german_user) SetGermanUser();
    char out[64];
    std::memset(out, 'X', sizeof out);
    int written = c.call == Call::kDate
                      ? GetDateFormatA(c.locale, c.flags, &c.when, c.format, out, sizeof out)
                      : GetTimeFormatA(c.locale, c.flags, &c.when, c.format, out, sizeof out);
    EXPECT_EQ(std::string(out), c.expected);
    // The count includes the terminator: "3/5/2026" has 8 characters and returns 9.
    EXPECT_EQ(written, static_cast<int>(std::strlen(c.expected) + 1));
  }
}

TEST(LocaleTest, LocaleValuesAndTheUsersLanguage) {
  struct Row {
    bool german_user;
    LCID locale;
    LCTYPE type;
    const char* expected;  // null: refused
  };
  // The numbered types are consecutive, and day 1 is Monday, so adding 6 reaches Sunday, unlike
  // wDayOfWeek, where Sunday is 0. For the months, adding 11 to the first reaches December and
  // adding 8 reaches September.
  const Row rows[] = {
      {false, LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, "."},
      {false, LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, "M/d/yyyy"},
      {false, LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, "h:mm:ss tt"},
      {false, LOCALE_SYSTEM_DEFAULT, LOCALE_SLONGDATE | LOCALE_USE_CP_ACP, "dddd, MMMM d, yyyy"},
      {false, LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1, "Monday"},
      {false, LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + 6, "Sun"},
      {false, LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + 11, "December"},
      {false, LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + 8, "Sep"},
      {true, LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, ","},
      {true, LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE, "."},
      {true, LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, "HH:mm:ss"},
      {true, LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, ","},  // not set by the user
      {false, LOCALE_USER_DEFAULT, 0x7777, nullptr},       // unknown type
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i);
    ClearUser();
    if (row.german_user) SetGermanUser();
    char out[40];
    std::memset(out, 'X', sizeof out);
    // Reset after the registry calls, so that an error they left behind cannot pass for the one
    // expected below.
    SetLastError(0);
    int written = GetLocaleInfoA(row.locale, row.type, out, sizeof out);
    // A refused row has to leave the loop body here, because building a string from a null
    // expected text, or measuring it, is undefined.
    if (row.expected == nullptr) {
      EXPECT_EQ(written, 0);
      EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
      EXPECT_EQ(out[0], 'X');
      continue;
    }
    EXPECT_EQ(std::string(out), row.expected);
    EXPECT_EQ(written, static_cast<int>(std::strlen(row.expected) + 1));
  }

  ClearUser();
  EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
  SetGermanUser();
  EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
  // The language is the low 16 bits of the locale, so both calls give the same number for
  // 0x00000407.
  EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
  // Each text overwrites the German value, so 0x0409 can only come from falling back. "zz" is not
  // hexadecimal, and "123456789" has nine digits where a 32-bit locale holds eight.
  for (const char* broken : {"", "zz", "123456789", "00000000"}) {
    SCOPED_TRACE(broken);
    ASSERT_EQ(mfd::registry::Key::Create(HKEY_CURRENT_USER, kInternational)
                  .SetString("Locale", broken),
              ERROR_SUCCESS);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
  }
}

TEST(LocaleTest, BufferSizesAndRefusedCalls) {
  ClearUser();
  const SYSTEMTIME when = kAfternoon;  // "12/13/2026", 11 with the terminator
  // A null buffer with size 0 asks for the space needed and is no error, whereas a null buffer
  // with size 16 is refused in the table below.
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &when, nullptr, nullptr, 0), 11);

  char out[16];
  std::memset(out, 'X', sizeof out);
  SetLastError(0);
  // Ten bytes would hold the characters but not the terminator, so this is the largest size that
  // must fail, and 11 the smallest that works.
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &when, nullptr, out, 10), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(out[0], 'X') << "nothing written when the text does not fit";
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &when, nullptr, out, 11), 11);
  EXPECT_STREQ(out, "12/13/2026");
  // The terminator is at index 10, so index 11 is the first byte the call must not touch.
  EXPECT_EQ(out[11], 'X');

  // 2026 is not a leap year, and hours run from 0 to 23, so both times are just past the valid
  // range.
  SYSTEMTIME no_such_day = At(2026, 2, 29, 0, 0, 0);
  SYSTEMTIME bad_hour = At(2026, 1, 1, 24, 0, 0);
  struct Refusal {
    const char* why;
    // Wrapping the calls lets one loop run both functions. The lambdas capture by reference, so
    // the buffer and the times have to outlive the table.
    std::function<int()> call;
    DWORD error;
  };
  // A bad flag is reported as ERROR_INVALID_FLAGS; a bad time, size or buffer as
  // ERROR_INVALID_PARAMETER.
  const Refusal refusals[] = {
      {"two pictures", [&] { return GetDateFormatA(0, DATE_SHORTDATE | DATE_LONGDATE, &when, nullptr, out, 16); },
       ERROR_INVALID_FLAGS},
      {"picture flag with a format", [&] { return GetDateFormatA(0, DATE_LONGDATE, &when, "d", out, 16); },
       ERROR_INVALID_FLAGS},
      {"time flag for a date", [&] { return GetDateFormatA(0, 0x0200, &when, nullptr, out, 16); },
       ERROR_INVALID_FLAGS},
      {"alternative calendar", [&] { return GetDateFormatA(0, DATE_USE_ALT_CALENDAR, &when, nullptr, out, 16); },
       ERROR_INVALID_FLAGS},
      {"date flag for a time", [&] { return GetTimeFormatA(0, DATE_LONGDATE << 8, &when, nullptr, out, 16); },
       ERROR_INVALID_FLAGS},
      {"no such day", [&] { return GetDateFormatA(0, 0, &no_such_day, nullptr, out, 16); },
       ERROR_INVALID_PARAMETER},
      {"hour 24", [&] { return GetTimeFormatA(0, 0, &bad_hour, nullptr, out, 16); }, ERROR_INVALID_PARAMETER},
      {"negative size", [&] { return GetTimeFormatA(0, 0, &when, nullptr, out, -1); }, ERROR_INVALID_PARAMETER},
      {"no buffer", [&] { return GetTimeFormatA(0, 0, &when, nullptr, nullptr, 16); }, ERROR_INVALID_PARAMETER},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.why);
    // Filled again for each row, so that the check on the first byte speaks for this call alone.
    std::memset(out, 'X', sizeof out);
    SetLastError(0);
    EXPECT_EQ(refusal.call(), 0);
    EXPECT_EQ(GetLastError(), refusal.error);
    EXPECT_EQ(out[0], 'X');
  }

  // Without a time the current local one is shown.
  EXPECT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, out, 16), 4);
}

}  // namespace
