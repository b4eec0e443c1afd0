// The locale's own data taken from the process's POSIX locale, under the
// user's registry values, over locales compiled for the tests.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/locale/locale.h"
#include "platform/locale/locale_internal.h"
#include "platform/registry/registry.h"
#include "platform/win32/system_time.h"
#include "tests/support/test_locales.h"

namespace {

using namespace mfd::locale::internal;

constexpr const char* kInternational = "Control Panel\\International";

std::string Info(LCTYPE type, LCID locale = LOCALE_USER_DEFAULT) {
  char out[80];
  std::memset(out, 'X', sizeof out);
  if (GetLocaleInfoA(locale, type, out, sizeof out) == 0) return "<failed>";
  return out;
}

using mfd::win32::MakeSystemTime;

std::string DateText(DWORD flags, const SYSTEMTIME& when, LCID locale = LOCALE_USER_DEFAULT) {
  char out[80] = {};
  if (GetDateFormatA(locale, flags, &when, nullptr, out, sizeof out) == 0) return "<failed>";
  return out;
}

std::string TimeText(DWORD flags, const SYSTEMTIME& when) {
  char out[80] = {};
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, flags, &when, nullptr, out, sizeof out) == 0) {
    return "<failed>";
  }
  return out;
}

void ClearUser() {
  auto key = mfd::registry::Key::Open(HKEY_CURRENT_USER, "Control Panel");
  if (key) key.DeleteTree("International");
}

TEST(LocalePosixTest, PicturesFromStrftimeFormats) {
  struct Row {
    const char* format;
    const char* ampm;
    const char* picture;
  };
  const Row rows[] = {
      {"%m/%d/%Y", "", "MM/dd/yyyy"},
      {"%r", "%I:%M:%S %p", "hh:mm:ss tt"},
      {"%r", "", "hh:mm:ss tt"},  // no 12-hour format given: POSIX's own
      {"%T", "", "HH:mm:ss"},
      {"%H.%M.%S", "", "HH.mm.ss"},
      {"%Y年%m月%d日", "", "yyyy年MM月dd日"},
      {"%p%I時%M分%S秒", "", "tthh時mm分ss秒"},
      {"%-d.%-m.%Y", "", "d.M.yyyy"},
      {"%e de %B de %Y", "", "d' de 'MMMM' de 'yyyy"},  // letters quoted
      {"%a %d %b %Ey %Z", "", "ddd dd MMM yy "},      // %E read plain; %Z has no element
      {"%k%l %P it's 100%%", "", "Hh tt' it''s 100%'"},
      {"%D %F %R", "", "MM/dd/yy yyyy-MM-dd HH:mm"},
      {"%r", "%r", ""},  // a 12-hour format naming itself ends
      {"%", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(PictureFromStrftime(row.format, row.ampm), row.picture);
  }
}

TEST(LocalePosixTest, PicturesMadeFromTheShortDate) {
  struct Row {
    const char* short_date;
    const char* long_date;
    const char* year_month;
    const char* date_separator;
  };
  const Row rows[] = {
      {"MM/dd/yyyy", "dddd, MMMM d, yyyy", "MMMM yyyy", "/"},
      {"dd.MM.yyyy", "dddd, d. MMMM yyyy", "MMMM yyyy", "."},
      {"dd/MM/yyyy", "dddd d MMMM yyyy", "MMMM yyyy", "/"},
      {"yyyy-MM-dd", "yyyy MMMM d", "yyyy MMMM", "-"},
      {"yyyy年MM月dd日", "yyyy年M月d日", "yyyy年M月", "年"},
      {"ddMMyyyy", "dddd d MMMM yyyy", "MMMM yyyy", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.short_date);
    EXPECT_EQ(LongDatePicture(row.short_date), row.long_date);
    EXPECT_EQ(YearMonthPicture(row.short_date), row.year_month);
    EXPECT_EQ(SeparatorAfter(row.short_date, kDateLetters, "dMy"), row.date_separator);
  }
  EXPECT_EQ(SeparatorAfter("HH'h'mm", kTimeLetters, "hH"), "h") << "quotes removed";
  EXPECT_EQ(SeparatorAfter("tt HH", kTimeLetters, "hH"), "") << "nothing after the hour";
}

TEST(LocalePosixTest, LocaleIdsOfNames) {
  struct Row {
    const char* name;
    LCID id;
  };
  const Row rows[] = {
      {"C", 0x0409},           {"POSIX", 0x0409},       {"C.UTF-8", 0x0409},
      {"", 0x0409},            {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809},
      {"de_DE.UTF-8@euro", 0x0407}, {"de_AT.ISO-8859-1", 0x0C07},
      {"fr_FR.UTF-8", 0x040C}, {"ja_JP.eucJP", 0x0411}, {"fi_FI", 0x040B},
      {"zh_CN.GB18030", 0x0804},
      {"de_BE", 0x0407},       // territory unknown: the language's default
      {"fr", 0x040C},          // no territory
      {"xx_YY", 0x0C00},       // language unknown: a custom locale
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LocaleIdOfName(row.name), row.id);
  }
}

// What each locale gives with no registry values: its own data, the C
// locale the built-in English (United States) data.
TEST(LocalePosixTest, DefaultsFollowThePosixLocale) {
  struct Row {
    const char* locale;
    LANGID language;
    const char* short_date;
    const char* time_format;
    const char* date_separator;
    const char* time_separator;
    const char* decimal;
    const char* thousand;
    const char* list;
    const char* first_day;  // 0 Monday .. 6 Sunday
    const char* am;
    const char* pm;
    const char* date_text;       // 5 March 2026, short date
    const char* long_date_text;  // and long
    const char* time_text;       // 13:04:09 without seconds
  };
  const SYSTEMTIME morning = MakeSystemTime(2026, 3, 5, 9, 7, 5);
  const SYSTEMTIME afternoon = MakeSystemTime(2026, 3, 5, 13, 4, 9);
  const Row rows[] = {
      {"C", 0x0409, "M/d/yyyy", "h:mm:ss tt", "/", ":", ".", ",", ",", "6", "AM", "PM",
       "3/5/2026", "Thursday, March 5, 2026", "1:04 PM"},
      {"en_US.UTF-8", 0x0409, "MM/dd/yyyy", "hh:mm:ss tt", "/", ":", ".", ",", ",", "6", "AM",
       "PM", "03/05/2026", "Thursday, March 5, 2026", "01:04 PM"},
      {"de_DE.UTF-8", 0x0407, "dd.MM.yyyy", "HH:mm:ss", ".", ":", ",", ".", ";", "0", "", "",
       "05.03.2026", "Donnerstag, 5. März 2026", "13:04"},
      // A codeset other than UTF-8: the texts still come as UTF-8.
      {"de_DE.ISO-8859-1", 0x0407, "dd.MM.yyyy", "HH:mm:ss", ".", ":", ",", ".", ";", "0", "",
       "", "05.03.2026", "Donnerstag, 5. März 2026", "13:04"},
      {"fr_FR.UTF-8", 0x040C, "dd/MM/yyyy", "HH:mm:ss", "/", ":", ",", "\u202f", ";", "0", "",
       "", "05/03/2026", "jeudi 5 mars 2026", "13:04"},
      {"ja_JP.UTF-8", 0x0411, "yyyy年MM月dd日", "HH時mm分ss秒", "年", "時", ".", ",", ",", "6",
       "午前", "午後", "2026年03月05日", "2026年3月5日", "13時04分"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    ClearUser();
    mfd::test::ScopedLocale locale(row.locale);
    ASSERT_TRUE(locale.ok());
    EXPECT_EQ(GetUserDefaultLangID(), row.language);
    EXPECT_EQ(GetSystemDefaultLangID(), row.language);
    EXPECT_EQ(Info(LOCALE_SSHORTDATE), row.short_date);
    EXPECT_EQ(Info(LOCALE_STIMEFORMAT), row.time_format);
    EXPECT_EQ(Info(LOCALE_SDATE), row.date_separator);
    EXPECT_EQ(Info(LOCALE_STIME), row.time_separator);
    EXPECT_EQ(Info(LOCALE_SDECIMAL), row.decimal);
    EXPECT_EQ(Info(LOCALE_STHOUSAND), row.thousand);
    EXPECT_EQ(Info(LOCALE_SLIST), row.list);
    EXPECT_EQ(Info(LOCALE_IFIRSTDAYOFWEEK), row.first_day);
    EXPECT_EQ(Info(LOCALE_S1159), row.am);
    EXPECT_EQ(Info(LOCALE_S2359), row.pm);
    EXPECT_EQ(DateText(0, morning), row.date_text);
    EXPECT_EQ(DateText(DATE_LONGDATE, morning), row.long_date_text);
    EXPECT_EQ(TimeText(TIME_NOSECONDS, afternoon), row.time_text);
    // The locale's own data answers without the user's values too.
    EXPECT_EQ(Info(LOCALE_SSHORTDATE | LOCALE_NOUSEROVERRIDE), row.short_date);
    // Another locale id gets the built-in data.
    EXPECT_EQ(DateText(0, morning, GetUserDefaultLangID() == 0x0409 ? 0x0407 : 0x0409),
              "3/5/2026");
    EXPECT_EQ(Info(LOCALE_SDECIMAL, LOCALE_INVARIANT), ".");
  }
}

// The user's values win over the POSIX locale's for the user's locale;
// what they leave out comes from the POSIX locale, unless their "Locale"
// names another one.
TEST(LocalePosixTest, RegistryValuesWin) {
  struct Row {
    const char* locale;
    const char* locale_value;  // "Locale" under the user's key, or null
    LANGID language;
    const char* thousand;  // not set by the user
    const char* pm;        // not set by the user
  };
  const Row rows[] = {
      {"C", nullptr, 0x0409, ",", "PM"},
      {"fr_FR.UTF-8", nullptr, 0x040C, "\u202f", ""},
      {"ja_JP.UTF-8", nullptr, 0x0411, ",", "午後"},
      {"ja_JP.UTF-8", "00000411", 0x0411, ",", "午後"},
      // The user's locale is not the POSIX one: built-in data beneath.
      {"fr_FR.UTF-8", "00000407", 0x0407, ",", "PM"},
      {"C", "00000407", 0x0407, ",", "PM"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.locale << " " << (row.locale_value ? row.locale_value : "-"));
    ClearUser();
    mfd::test::ScopedLocale locale(row.locale);
    ASSERT_TRUE(locale.ok());
    auto key = mfd::registry::Key::Create(HKEY_CURRENT_USER, kInternational);
    ASSERT_TRUE(key);
    ASSERT_EQ(key.SetString("sShortDate", "yyyy-MM-dd"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("sTimeFormat", "H'h'mm"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("sDecimal", "#"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("iFirstDayOfWeek", "2"), ERROR_SUCCESS);
    if (row.locale_value != nullptr) {
      ASSERT_EQ(key.SetString("Locale", row.locale_value), ERROR_SUCCESS);
    }
    EXPECT_EQ(GetUserDefaultLangID(), row.language);
    EXPECT_EQ(DateText(0, MakeSystemTime(2026, 3, 5, 0, 0, 0)), "2026-03-05");
    EXPECT_EQ(TimeText(0, MakeSystemTime(2026, 3, 5, 13, 4, 9)), "13h04");
    EXPECT_EQ(Info(LOCALE_SDECIMAL), "#");
    EXPECT_EQ(Info(LOCALE_IFIRSTDAYOFWEEK), "2");
    EXPECT_EQ(Info(LOCALE_STHOUSAND), row.thousand);
    EXPECT_EQ(Info(LOCALE_S2359), row.pm);
  }
}

// A category the environment names apart from the others, and one naming
// a locale that does not exist, which stays C alone.
TEST(LocalePosixTest, CategoriesAreReadOnTheirOwn) {
  ClearUser();
  mfd::test::ScopedLocale german("de_DE.UTF-8");  // for its LOCPATH
  ASSERT_TRUE(german.ok());
  ::unsetenv("LC_ALL");
  ::setenv("LC_TIME", "de_DE.UTF-8", 1);
  ::setenv("LC_NUMERIC", "no_SUCH.UTF-8", 1);
  EXPECT_EQ(Info(LOCALE_SSHORTDATE), "dd.MM.yyyy");
  EXPECT_EQ(Info(LOCALE_SDECIMAL), ".");
  EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  ::unsetenv("LC_NUMERIC");
  EXPECT_EQ(Info(LOCALE_SDECIMAL), ",") << "LANG fills the categories not named";
  EXPECT_EQ(Info(LOCALE_SSHORTDATE), "dd.MM.yyyy");
  ::unsetenv("LANG");
  ::unsetenv("LC_TIME");
}

}  // namespace
