// The schedule rules and texts: the picker's latest date, its time format,
// the elapsed check and the texts handed to drivers.

#include "printassist/schedule_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/registry/registry.h"
#include "platform/win32/system_time.h"

namespace mfd::printassist {
namespace {

using mfd::win32::MakeSystemTime;

// Sets TZ for the test and puts the machine's zone back after it.
class ZoneScope {
 public:
  // The old value is copied into a string before setenv, which may invalidate the pointer getenv
  // returned. tzset makes the C library take up the new zone.
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    // An unset TZ and an empty one mean different things to the C library, so a variable that was
    // not there is removed again and not set to an empty text.
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was not set.
  std::optional<std::string> old_;
};

TEST(ScheduleTime, AddOneMonthKeepsTheDayInsideTheNewMonth) {
  struct Row {
    SYSTEMTIME from;
    SYSTEMTIME expected;
    const char* reason;
  };
  // The month goes up by one and the day is lowered to that month's last if need be: 31 March
  // becomes 30 April, while 31 July stays the 31st in August. December moves to January of the
  // next year. The clock time is carried over unchanged.
  const Row rows[] = {
      {MakeSystemTime(2028, 1, 31, 9, 30), MakeSystemTime(2028, 2, 29, 9, 30), "leap February"},
      {MakeSystemTime(2027, 1, 31), MakeSystemTime(2027, 2, 28), "common February"},
      {MakeSystemTime(2100, 1, 30), MakeSystemTime(2100, 2, 28), "a century is no leap year"},
      {MakeSystemTime(2000, 1, 29), MakeSystemTime(2000, 2, 29), "every 400 years is"},
      {MakeSystemTime(2027, 3, 31), MakeSystemTime(2027, 4, 30), "30-day month"},
      {MakeSystemTime(2026, 12, 15, 23, 59, 58), MakeSystemTime(2027, 1, 15, 23, 59, 58), "December into next year"},
      {MakeSystemTime(2026, 7, 31), MakeSystemTime(2026, 8, 31), "31 to 31"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    const SYSTEMTIME got = AddOneMonth(row.from);
    EXPECT_EQ(got.wYear, row.expected.wYear);
    EXPECT_EQ(got.wMonth, row.expected.wMonth);
    EXPECT_EQ(got.wDay, row.expected.wDay);
    EXPECT_EQ(got.wHour, row.expected.wHour);
    EXPECT_EQ(got.wMinute, row.expected.wMinute);
    EXPECT_EQ(got.wSecond, row.expected.wSecond);
  }
}

TEST(ScheduleTime, PickerFormatDropsSecondsAndKeepsTheClock) {
  struct Row {
    const char* user;
    const char* expected;
    const char* reason;
  };
  // A lower-case h means a 12-hour clock, which can't be read without a marker, so hh:mm:ss turns
  // into hh:mm tt. With H no marker is needed, and whatever follows the minutes is dropped.
  const Row rows[] = {
      {"HH:mm:ss", "HH:mm", "24 hours: cut after the minutes"},
      {"h:mm:ss tt", "h:mm tt", "12 hours with marker keeps it"},
      {"hh:mm:ss", "hh:mm tt", "12 hours without marker gains it"},
      {"H.mm' Uhr'", "H.mm", "quoted text after the minutes goes"},
      {"HH", "HH", "no minutes: as it is"},
      {"", "", "nothing: the picker's own"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(PickerTimeFormat(row.user), row.expected);
  }
}

TEST(ScheduleTime, UserTimeFormatComesFromTheUsersSettings) {
  // Has to come before the key is written: it checks the fallback that applies while the user has
  // no sTimeFormat.
  EXPECT_EQ(UserTimeFormat(), "h:mm:ss tt") << "the locale's when the user set none";
  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, "Control Panel\\International");
  ASSERT_EQ(key.SetString("sTimeFormat", "HH:mm:ss"), ERROR_SUCCESS);
  EXPECT_EQ(UserTimeFormat(), "HH:mm:ss");
}

TEST(ScheduleTime, ElapsedWhenBeforeTheCurrentMinute) {
  const SYSTEMTIME now = MakeSystemTime(2026, 12, 14, 10, 30, 45);
  struct Row {
    SYSTEMTIME date;
    SYSTEMTIME time;
    bool elapsed;
    const char* reason;
  };
  // The day comes from the first value and the clock from the second, whose own date, here 1
  // January 2000, is ignored. Against 10:30:45 a time of 10:30 still passes because seconds don't
  // count, while 10:29:59 falls in the minute before.
  const Row rows[] = {
      {MakeSystemTime(2026, 12, 14), MakeSystemTime(2000, 1, 1, 10, 30), false, "the current minute passes"},
      {MakeSystemTime(2026, 12, 14), MakeSystemTime(2000, 1, 1, 10, 29, 59), true, "the previous minute"},
      {MakeSystemTime(2026, 12, 13), MakeSystemTime(2000, 1, 1, 23, 59), true, "yesterday, whatever the time"},
      {MakeSystemTime(2026, 12, 15), MakeSystemTime(2000, 1, 1, 0, 0), false, "tomorrow, whatever the time"},
      {MakeSystemTime(2027, 1, 1), MakeSystemTime(2000, 1, 1, 0, 0), false, "a later year"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(HasElapsed(row.date, row.time, now), row.elapsed);
  }
}

TEST(ScheduleTime, SecondsTextTakesTheDatesOwnDaylightSaving) {
  // The expected numbers hold for this zone only; the scope puts the machine's zone back at the
  // end of the test.
  ZoneScope berlin("Europe/Berlin");
  // Summer time in Berlin: UTC+2; winter: UTC+1.
  EXPECT_EQ(SecondsText(MakeSystemTime(2026, 7, 1, 12, 0)), "T1782900000");
  // Noon in winter is 11:00 UTC, while noon in July is 10:00 UTC. The offset has to follow the
  // date given, not the day the test runs.
  EXPECT_EQ(SecondsText(MakeSystemTime(2026, 12, 1, 12, 0)), "T1796122800");
  // Scheduled across the change, the day after it ended.
  EXPECT_EQ(SecondsText(MakeSystemTime(2026, 10, 26, 9, 15)), "T1793002500");
  // Midnight and seven seconds in Berlin is 23:00:07 UTC on the last day of 2039. The result is
  // larger than 2147483647, the most a signed 32-bit number holds.
  EXPECT_EQ(SecondsText(MakeSystemTime(2040, 1, 1, 0, 0, 7)), "T2208985207") << "beyond 2038 in 64 bits";
}

TEST(ScheduleTime, CompactAndDisplayTexts) {
  // The date comes from the first argument and the clock from the second, with month, day, hour
  // and minute padded to two digits to keep the length at 13.
  EXPECT_EQ(CompactText(MakeSystemTime(2026, 3, 7), MakeSystemTime(2000, 1, 1, 8, 5)), "20260307 0805");
  EXPECT_EQ(CompactText(MakeSystemTime(2026, 3, 7), MakeSystemTime(2000, 1, 1, 8, 5)).size(), 13u);
  // Checked before the registry is changed, so it shows the default formats. The 33 seconds are
  // dropped here and in the 24-hour form below.
  EXPECT_EQ(DisplayText(MakeSystemTime(2026, 3, 7), MakeSystemTime(2000, 1, 1, 14, 5, 33)), "3/7/2026 2:05 PM");
  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, "Control Panel\\International");
  ASSERT_EQ(key.SetString("sShortDate", "dd.MM.yyyy"), ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("sTimeFormat", "HH:mm:ss"), ERROR_SUCCESS);
  EXPECT_EQ(DisplayText(MakeSystemTime(2026, 3, 7), MakeSystemTime(2000, 1, 1, 14, 5, 33)), "07.03.2026 14:05");
}

}  // namespace
}  // namespace mfd::printassist
