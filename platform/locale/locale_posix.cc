// Locale values of the process's POSIX locale.
//
// The locale is the one the environment names (LC_ALL, then LC_<category>,
// then LANG), built with newlocale, so that it is the same whether or not
// the program called setlocale and no thread's uselocale is touched. It is
// kept while the environment names the same locales and built anew when it
// changes (which also bounds glibc's small leak per newlocale under
// LOCPATH). Each category is built on its own: one naming a locale that is
// not installed stays C without taking the others with it. Texts come in
// the codeset of their category and are turned into UTF-8.

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/locale/locale_internal.h"

namespace mfd::locale::internal {
namespace {

// The categories this layer reads, each from the environment.
class PosixLocale {
 public:
  PosixLocale() : handle_(newlocale(LC_ALL_MASK, "C", nullptr)) {
    for (int mask : {LC_TIME_MASK, LC_NUMERIC_MASK, LC_MONETARY_MASK, LC_MEASUREMENT_MASK}) {
      if (handle_ == nullptr) return;
      // On failure newlocale leaves the base as it was.
      if (locale_t with = newlocale(mask, "", handle_)) handle_ = with;
    }
  }
  ~PosixLocale() {
    if (handle_ != nullptr) freelocale(handle_);
  }
  PosixLocale(const PosixLocale&) = delete;
  PosixLocale& operator=(const PosixLocale&) = delete;

  explicit operator bool() const { return handle_ != nullptr; }

  std::string Name(int category) const {
    return handle_ == nullptr ? "C" : Raw(_NL_LOCALE_NAME(category));
  }
  bool IsC(int category) const { return IsCLocaleName(Name(category)); }

  // Item `item` as UTF-8; `codeset` is the item of its category's codeset.
  std::string Text(nl_item item, nl_item codeset) const {
    return ToUtf8(Raw(item), Raw(codeset));
  }

  // Numbers glibc keeps in place of a text.
  unsigned Word(nl_item item) const {
    union {
      const char* text;
      unsigned word;
    } value{};
    value.text = nl_langinfo_l(item, handle_);
    return value.word;
  }
  unsigned char Byte(nl_item item) const {
    return static_cast<unsigned char>(nl_langinfo_l(item, handle_)[0]);
  }

 private:
  std::string Raw(nl_item item) const {
    const char* text = nl_langinfo_l(item, handle_);
    return text == nullptr ? std::string() : std::string(text);
  }

  static std::string ToUtf8(const std::string& text, const std::string& codeset) {
    bool ascii = std::all_of(text.begin(), text.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || codeset == "UTF-8" || codeset.empty()) return text;
    iconv_t converter = iconv_open("UTF-8", codeset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out(text.size() * 4, '\0');
    char* in_at = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* out_at = out.data();
    std::size_t out_left = out.size();
    const bool done = iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!done) return text;
    out.resize(out.size() - out_left);
    return out;
  }

  locale_t handle_;
};

std::string TimeText(const PosixLocale& posix, nl_item item) {
  return posix.Text(item, _NL_TIME_CODESET);
}

std::string ShortDate(const PosixLocale& posix) {
  return PictureFromStrftime(TimeText(posix, D_FMT), TimeText(posix, T_FMT_AMPM));
}

std::string TimeFormat(const PosixLocale& posix) {
  return PictureFromStrftime(TimeText(posix, T_FMT), TimeText(posix, T_FMT_AMPM));
}

// 0 for month-day-year, 1 for day-month-year, 2 for year-month-day.
std::string DateOrderNumber(const std::string& short_date) {
  for (const Token& token : Tokenize(short_date, kDateLetters)) {
    if (token.letter == 'M') return "0";
    if (token.letter == 'd') return "1";
    if (token.letter == 'y') return "2";
  }
  return "0";
}

std::string TwentyFourHours(const std::string& time_format) {
  for (const Token& token : Tokenize(time_format, kTimeLetters)) {
    if (token.letter == 'H') return "1";
    if (token.letter == 'h') return "0";
  }
  return "0";
}

// Windows counts from Monday (0) to Sunday (6). glibc gives a date that
// begins a week and the first day of the week counted from it (1 = that
// date's weekday).
std::string FirstDayOfWeek(const PosixLocale& posix) {
  const unsigned start = posix.Word(_NL_TIME_WEEK_1STDAY);
  std::tm date{};
  date.tm_year = static_cast<int>(start / 10000) - 1900;
  date.tm_mon = static_cast<int>(start / 100 % 100) - 1;
  date.tm_mday = static_cast<int>(start % 100);
  date.tm_hour = 12;
  if (timegm(&date) == -1) return "6";
  const int first = (date.tm_wday + posix.Byte(_NL_TIME_FIRST_WEEKDAY) + 6) % 7;  // 0 = Sunday
  return std::to_string((first + 6) % 7);
}

// Names: Windows counts days from Monday, glibc from Sunday.
std::optional<std::string> NameText(const PosixLocale& posix, LCTYPE type) {
  auto in = [type](LCTYPE first, LCTYPE count) { return type >= first && type < first + count; };
  if (in(LOCALE_SDAYNAME1, 7)) return TimeText(posix, DAY_1 + (type - LOCALE_SDAYNAME1 + 1) % 7);
  if (in(LOCALE_SABBREVDAYNAME1, 7)) {
    return TimeText(posix, ABDAY_1 + (type - LOCALE_SABBREVDAYNAME1 + 1) % 7);
  }
  if (in(LOCALE_SMONTHNAME1, 12)) return TimeText(posix, MON_1 + (type - LOCALE_SMONTHNAME1));
  if (in(LOCALE_SABBREVMONTHNAME1, 12)) {
    return TimeText(posix, ABMON_1 + (type - LOCALE_SABBREVMONTHNAME1));
  }
  return std::nullopt;
}

std::string LanguagePart(const std::string& name) {
  return name.substr(0, name.find_first_of("_.@"));
}

std::string TerritoryPart(const std::string& name) {
  const std::size_t underscore = name.find('_');
  if (underscore == std::string::npos) return {};
  return name.substr(underscore + 1, name.find_first_of(".@", underscore) - underscore - 1);
}

std::optional<std::string> TimeCategoryText(const PosixLocale& posix, LCTYPE type) {
  if (auto name = NameText(posix, type)) return name;
  switch (type) {
    case LOCALE_SSHORTDATE: return ShortDate(posix);
    case LOCALE_SLONGDATE: return LongDatePicture(ShortDate(posix));
    case LOCALE_SYEARMONTH: return YearMonthPicture(ShortDate(posix));
    case LOCALE_SDATE: return SeparatorAfter(ShortDate(posix), kDateLetters, "dMy");
    case LOCALE_IDATE: return DateOrderNumber(ShortDate(posix));
    case LOCALE_STIMEFORMAT: return TimeFormat(posix);
    case LOCALE_STIME: return SeparatorAfter(TimeFormat(posix), kTimeLetters, "hH");
    case LOCALE_ITIME: return TwentyFourHours(TimeFormat(posix));
    case LOCALE_S1159: return TimeText(posix, AM_STR);
    case LOCALE_S2359: return TimeText(posix, PM_STR);
    case LOCALE_IFIRSTDAYOFWEEK: return FirstDayOfWeek(posix);
    case LOCALE_ILANGUAGE: {
      char text[8];
      std::snprintf(text, sizeof text, "%04x", LocaleIdOfName(posix.Name(LC_TIME)) & 0xFFFF);
      return text;
    }
    case LOCALE_SISO639LANGNAME: return LanguagePart(posix.Name(LC_TIME));
    case LOCALE_SISO3166CTRYNAME: return TerritoryPart(posix.Name(LC_TIME));
  }
  return std::nullopt;
}

std::optional<std::string> NumericText(const PosixLocale& posix, LCTYPE type) {
  const std::string decimal = posix.Text(RADIXCHAR, _NL_NUMERIC_CODESET);
  switch (type) {
    case LOCALE_SDECIMAL: return decimal;
    case LOCALE_STHOUSAND: return posix.Text(THOUSEP, _NL_NUMERIC_CODESET);
    // POSIX has no list separator: where the comma is the decimal sign,
    // lists take the semicolon, as Windows' locales do.
    case LOCALE_SLIST: return decimal == "," ? ";" : ",";
  }
  return std::nullopt;
}

// CRNCYSTR starts with where the symbol stands: "-" before, "+" after,
// "." in place of the decimal sign.
std::optional<std::string> MonetaryText(const PosixLocale& posix, LCTYPE type) {
  if (type != LOCALE_SCURRENCY) return std::nullopt;
  std::string symbol = posix.Text(CRNCYSTR, _NL_MONETARY_CODESET);
  if (!symbol.empty() && std::strchr("-+.", symbol[0]) != nullptr) symbol.erase(0, 1);
  return symbol;
}

// glibc: 1 metric, 2 US; Windows: 0 metric, 1 US.
std::optional<std::string> MeasurementText(const PosixLocale& posix, LCTYPE type) {
  if (type != LOCALE_IMEASURE) return std::nullopt;
  return posix.Byte(_NL_MEASUREMENT_MEASUREMENT) == 2 ? "1" : "0";
}

// The environment variables that choose the locale, as one text.
std::string EnvironmentKey() {
  std::string key;
  for (const char* name :
       {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_MEASUREMENT", "LANG", "LOCPATH"}) {
    const char* value = std::getenv(name);
    key += value == nullptr ? "-" : std::string("=") + value;
    key += '\0';
  }
  return key;
}

std::shared_ptr<const PosixLocale> CurrentLocale() {
  static std::mutex mutex;
  static std::string key;
  static std::shared_ptr<const PosixLocale> current;
  std::string now = EnvironmentKey();
  std::lock_guard lock(mutex);
  if (current == nullptr || now != key) {
    current = std::make_shared<const PosixLocale>();
    key = std::move(now);
  }
  return current;
}

}  // namespace

LCID PosixLocaleId() { return LocaleIdOfName(CurrentLocale()->Name(LC_TIME)); }

std::optional<std::string> PosixText(LCTYPE type) {
  const std::shared_ptr<const PosixLocale> current = CurrentLocale();
  const PosixLocale& posix = *current;
  if (!posix) return std::nullopt;
  struct Source {
    int category;
    std::optional<std::string> (*text)(const PosixLocale&, LCTYPE);
  };
  for (const Source& source : {Source{LC_TIME, TimeCategoryText}, Source{LC_NUMERIC, NumericText},
                               Source{LC_MONETARY, MonetaryText},
                               Source{LC_MEASUREMENT, MeasurementText}}) {
    // A type belongs to one category; a C category keeps the built-in data.
    if (posix.IsC(source.category)) continue;
    if (auto text = source.text(posix, type)) return text;
  }
  return std::nullopt;
}

}  // namespace mfd::locale::internal
