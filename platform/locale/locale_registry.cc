// Locale values in three layers: the user's values under HKEY_CURRENT_USER
// "Control Panel\International", the process's POSIX locale, and the
// built-in English (United States) data.

#include <array>
#include <charconv>
#include <cstring>

#include "platform/locale/locale.h"
#include "platform/locale/locale_internal.h"
#include "platform/registry/registry.h"
#include "platform/win32/error.h"

namespace {

// Looks up a locale value by trying sources in turn: the user's registry value, the text of the
// POSIX locale, then the built-in names and table. LocaleText makes that choice, and
// GetLocaleInfoA passes its text to CopyOut, which applies the Win32 buffer rules. The locale id
// decides which of the first two sources may answer. The user's id itself comes from the registry
// and falls back to the system id, which is the POSIX locale's.
constexpr std::string_view kInternationalKey = "Control Panel\\International";

struct Entry {
  LCTYPE type;
  const char* user_value;  // name under the International key, or null
  const char* text;        // English (United States)
};

// A null user_value keeps the registry out of that type's answer: the user can override
// LOCALE_SDECIMAL but not LOCALE_SISO639LANGNAME.
constexpr Entry kEntries[] = {
    {LOCALE_ILANGUAGE, nullptr, "0409"},
    {LOCALE_SLANGUAGE, nullptr, "English (United States)"},
    {LOCALE_SABBREVLANGNAME, "sLanguage", "ENU"},
    {LOCALE_SNATIVELANGNAME, nullptr, "English"},
    {LOCALE_ICOUNTRY, "iCountry", "1"},
    {LOCALE_SCOUNTRY, "sCountry", "United States"},
    {LOCALE_SLIST, "sList", ","},
    {LOCALE_IMEASURE, "iMeasure", "1"},
    {LOCALE_SDECIMAL, "sDecimal", "."},
    {LOCALE_STHOUSAND, "sThousand", ","},
    {LOCALE_SCURRENCY, "sCurrency", "$"},
    {LOCALE_SDATE, "sDate", "/"},
    {LOCALE_STIME, "sTime", ":"},
    {LOCALE_SSHORTDATE, "sShortDate", "M/d/yyyy"},
    {LOCALE_SLONGDATE, "sLongDate", "dddd, MMMM d, yyyy"},
    {LOCALE_IDATE, "iDate", "0"},
    {LOCALE_ITIME, "iTime", "0"},
    {LOCALE_S1159, "s1159", "AM"},
    {LOCALE_S2359, "s2359", "PM"},
    {LOCALE_SENGLANGUAGE, nullptr, "English"},
    {LOCALE_SENGCOUNTRY, nullptr, "United States"},
    {LOCALE_STIMEFORMAT, "sTimeFormat", "h:mm:ss tt"},
    {LOCALE_IDEFAULTANSICODEPAGE, nullptr, "1252"},
    {LOCALE_SYEARMONTH, "sYearMonth", "MMMM yyyy"},
    {LOCALE_IFIRSTDAYOFWEEK, "iFirstDayOfWeek", "6"},
    {LOCALE_SISO639LANGNAME, nullptr, "en"},
    {LOCALE_SISO3166CTRYNAME, nullptr, "US"},
};

// Monday comes first to match LOCALE_SDAYNAME1, unlike SYSTEMTIME, which counts its days from
// Sunday.
constexpr std::array<const char*, 7> kDayNames = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Names: full ones, and the first three letters for the short forms.
std::optional<std::string> NameText(LCTYPE type) {
  // The constants of a group are consecutive, so the offset from the first one is the array index:
  // LOCALE_SDAYNAME1 + 2 gives "Wednesday".
  auto in = [type](LCTYPE first, std::size_t count) {
    return type >= first && type < first + count;
  };
  if (in(LOCALE_SDAYNAME1, 7)) return kDayNames[type - LOCALE_SDAYNAME1];
  if (in(LOCALE_SABBREVDAYNAME1, 7)) {
    return std::string(kDayNames[type - LOCALE_SABBREVDAYNAME1], 3);
  }
  if (in(LOCALE_SMONTHNAME1, 12)) return kMonthNames[type - LOCALE_SMONTHNAME1];
  if (in(LOCALE_SABBREVMONTHNAME1, 12)) {
    return std::string(kMonthNames[type - LOCALE_SABBREVMONTHNAME1], 3);
  }
  return std::nullopt;
}

std::optional<std::string> UserValue(const char* name) {
  auto key = mfd::registry::Key::Open(HKEY_CURRENT_USER, kInternationalKey, KEY_READ);
  if (!key) return std::nullopt;
  return key.GetString(name);
}

// Whether the POSIX locale's data answers for `locale`.
bool IsPosixLocale(LCID locale) {
  switch (locale) {
    case LOCALE_USER_DEFAULT:
    case LOCALE_NEUTRAL:
      // The user's id may name another locale than the POSIX one: with "Locale" set to 00000407
      // over fr_FR, 0x0407 is compared with 0x040C and the built-in data answers.
      locale = GetUserDefaultLCID();
      break;
    case LOCALE_SYSTEM_DEFAULT:
      locale = GetSystemDefaultLCID();
      break;
    case LOCALE_INVARIANT:
      return false;
    default:
      break;
  }
  // Only the language ids are compared; the sort order in the upper bits makes no difference.
  return (locale & 0xFFFF) == (mfd::locale::internal::PosixLocaleId() & 0xFFFF);
}

// Whether the user's values answer for `locale`.
bool IsUserLocale(LCID locale) {
  switch (locale) {
    case LOCALE_USER_DEFAULT:
    case LOCALE_NEUTRAL:
      return true;
    case LOCALE_INVARIANT:
      return false;
    case LOCALE_SYSTEM_DEFAULT:
      locale = GetSystemDefaultLCID();
      break;
    default:
      break;
  }
  return (locale & 0xFFFF) == GetUserDefaultLangID();
}

}  // namespace

namespace mfd::locale {

std::optional<std::string> LocaleText(LCID locale, LCTYPE type) {
  // The override flag has to be read before the next line strips it; the table and the name ranges
  // match only the bare type.
  bool user = (type & LOCALE_NOUSEROVERRIDE) == 0 && IsUserLocale(locale);
  type &= ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP);
  const Entry* entry = nullptr;
  for (const Entry& candidate : kEntries) {
    if (candidate.type == type) entry = &candidate;
  }
  if (user && entry != nullptr && entry->user_value != nullptr) {
    if (auto value = UserValue(entry->user_value)) return value;
  }
  if (IsPosixLocale(locale)) {
    // An empty text counts as an answer, so de_DE, which has no AM sign, gives "" and not the
    // built-in "AM".
    if (auto text = internal::PosixText(type)) return text;
  }
  if (auto name = NameText(type)) return name;
  if (entry != nullptr) return std::string(entry->text);
  return std::nullopt;
}

}  // namespace mfd::locale

namespace mfd::locale::internal {

// Size 0 only asks for the length, and the count includes the terminator. "Monday" needs 7, so
// size 6 sets ERROR_INSUFFICIENT_BUFFER and leaves the buffer untouched.
int CopyOut(std::string_view text, LPSTR out, int size) {
  if (size < 0 || (size > 0 && out == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto needed = static_cast<int>(text.size() + 1);
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return needed;
}

}  // namespace mfd::locale::internal

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size) {
  auto text = mfd::locale::LocaleText(locale, type);
  if (!text) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return mfd::locale::internal::CopyOut(*text, data, size);
}

// Reads the registry through UserValue and not LocaleText, because LocaleText calls back here to
// resolve the locale and would recurse.
LCID GetUserDefaultLCID() {
  auto text = UserValue("Locale");
  // Eight hex digits fill the 32 bits of an LCID, so the length limit rules out overflow.
  if (!text || text->empty() || text->size() > 8) return GetSystemDefaultLCID();
  LCID id = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), id, 16);
  // The digits must reach the end of the text: "0x409" stops at the x and falls back, as does an
  // id whose language part is zero.
  if (error != std::errc() || end != text->data() + text->size() || (id & 0xFFFF) == 0) {
    return GetSystemDefaultLCID();
  }
  return id;
}

LANGID GetUserDefaultLangID() { return static_cast<LANGID>(GetUserDefaultLCID() & 0xFFFF); }
LCID GetSystemDefaultLCID() { return mfd::locale::internal::PosixLocaleId(); }
LANGID GetSystemDefaultLangID() { return static_cast<LANGID>(GetSystemDefaultLCID() & 0xFFFF); }
