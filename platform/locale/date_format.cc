// Date and time pictures (GetDateFormatA, GetTimeFormatA).

#include <cstdio>
#include <vector>

#include "platform/locale/locale.h"
#include "platform/locale/locale_internal.h"
#include "platform/win32/error.h"

namespace {

using mfd::locale::internal::Token;
using mfd::locale::internal::Tokenize;

// `digits` is a minimum width, not a limit: 5 with 2 gives "05", while 2024 with 1 still gives
// "2024".
std::string Number(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*u", digits, value);
  return buffer;
}

// A type LocaleText has no value for becomes empty text, so the element vanishes from the output
// instead of failing the call.
std::string Text(LCID locale, LCTYPE type) {
  return mfd::locale::LocaleText(locale, type).value_or(std::string());
}

// The day of the week of `date` (0 = Sunday), whatever its wDayOfWeek says.
WORD DayOfWeek(const SYSTEMTIME& date) {
  // The time of day is cleared first because callers may pass a date whose time fields are out of
  // range, which would make the conversion fail.
  SYSTEMTIME midnight = date;
  midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
  FILETIME ticks;
  SYSTEMTIME full;
  // Going to ticks and back recomputes wDayOfWeek from year, month and day. If either step fails
  // the answer is 0, the same as Sunday.
  if (!SystemTimeToFileTime(&midnight, &ticks) || !FileTimeToSystemTime(&ticks, &full)) return 0;
  return full.wDayOfWeek;
}

std::string DateElement(LCID locale, const Token& token, const SYSTEMTIME& when) {
  switch (token.letter) {
    case 'd':
      if (token.count <= 2) return Number(when.wDay, token.count);
      {
        // LOCALE_SDAYNAME1 is Monday; wDayOfWeek counts from Sunday.
        unsigned from_monday = (DayOfWeek(when) + 6) % 7;
        // The seven name types are consecutive, so the offset picks the day: Wednesday (3) gives
        // (3 + 6) % 7 = 2 and type 0x002C, Sunday (0) gives 6 and 0x0030. Exactly three letters
        // take the short name, more take the full one.
        return Text(locale, (token.count == 3 ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) +
                                from_monday);
      }
    case 'M':
      if (token.count <= 2) return Number(when.wMonth, token.count);
      // Needs wMonth from 1 to 12, as the month types are consecutive too: January adds 0,
      // December adds 11 and reaches 0x0043. FormatDate does not check this itself; GetDateFormatA
      // validates the date beforehand.
      return Text(locale, (token.count == 3 ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1) +
                              when.wMonth - 1u);
    case 'y':
      // 2005 comes out as "5" for y and "05" for yy; three or more letters print the whole year
      // without padding.
      if (token.count <= 2) return Number(when.wYear % 100, token.count);
      return Number(when.wYear, 1);
    case 'g':
      return "A.D.";
  }
  return {};
}

// The first character (UTF-8 sequence) of `text`.
std::string FirstCharacter(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so they are taken along with the first
  // byte; cutting after one byte would split a marker such as "午前". Empty text stays empty.
  std::size_t end = text.empty() ? 0 : 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return text.substr(0, end);
}

std::string TimeElement(LCID locale, DWORD flags, const Token& token, const SYSTEMTIME& when) {
  // Three or more letters count as two.
  int digits = token.count >= 2 ? 2 : 1;
  switch (token.letter) {
    case 'h':
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      return Number(when.wHour % 12 == 0 ? 12 : when.wHour % 12, digits);
    case 'H':
      return Number(when.wHour, digits);
    case 'm':
      return Number(when.wMinute, digits);
    case 's':
      return Number(when.wSecond, digits);
    case 't': {
      // Only the override bit may be or'ed into the type. The TIME_ flags use low bits that would
      // select another type: 0x0028 with TIME_NOSECONDS (0x0002) is 0x002A, the name of Monday.
      std::string marker = Text(locale, (when.wHour < 12 ? LOCALE_S1159 : LOCALE_S2359) |
                                             (flags & LOCALE_NOUSEROVERRIDE));
      return token.count == 1 ? FirstCharacter(marker) : marker;
    }
  }
  return {};
}

// Hours have no flag that drops them, so h and H fall through to false.
bool Dropped(char letter, DWORD flags) {
  switch (letter) {
    case 'm':
      return (flags & TIME_NOMINUTESORSECONDS) != 0;
    case 's':
      return (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) != 0;
    case 't':
      return (flags & TIME_NOTIMEMARKER) != 0;
  }
  return false;
}

// Literal text and elements that `flags` drops do not count, so the answer does not depend on how
// far DropElements has got.
bool KeptElementAfter(const std::vector<Token>& tokens, std::size_t at, DWORD flags) {
  for (std::size_t i = at + 1; i < tokens.size(); ++i) {
    if (tokens[i].letter != 0 && !Dropped(tokens[i].letter, flags)) return true;
  }
  return false;
}

// Removes the dropped elements with the text that separates each from the
// element before it, or from the one after it when it comes first.
std::vector<Token> DropElements(std::vector<Token> tokens, DWORD flags) {
  // Tokens are only marked here and removed at the end, so indexes stay valid and the searches for
  // neighbours still see the whole picture. With TIME_NOSECONDS, "h:mm:ss tt" loses ss and the ":"
  // before it, leaving "h:mm tt".
  std::vector<bool> keep(tokens.size(), true);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].letter == 0 || !Dropped(tokens[i].letter, flags)) continue;
    keep[i] = false;
    // A sign glued to the element's end with nothing kept after it is the
    // element's unit (the hour, minute and second signs of East Asian
    // pictures) and goes with it.
    const bool glued_sign = i + 1 < tokens.size() && tokens[i + 1].letter == 0 &&
                            !tokens[i + 1].text.empty() && tokens[i + 1].text[0] != ' ';
    // In "H時m分s秒" without seconds, s goes with 秒 and the loop moves on, so 分 stays with its
    // minutes.
    if (glued_sign && !KeptElementAfter(tokens, i + 1, flags)) {
      keep[i + 1] = false;
      continue;
    }
    std::size_t before = i;
    while (before > 0 && tokens[before - 1].letter == 0) --before;
    // `before` is now the start of the literal text in front of the element; 0 means no element
    // precedes it. "tt h:mm" without its marker therefore loses the space after tt and becomes
    // "h:mm".
    if (before > 0) {
      for (std::size_t j = before; j < i; ++j) keep[j] = false;
    } else {
      for (std::size_t j = i + 1; j < tokens.size() && tokens[j].letter == 0; ++j) keep[j] = false;
    }
  }
  std::vector<Token> kept;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (keep[i]) kept.push_back(std::move(tokens[i]));
  }
  return kept;
}

// Clearing the time fields keeps a bad hour or minute from rejecting a good date, since
// GetDateFormatA ignores them.
bool IsValidDate(const SYSTEMTIME& t) {
  SYSTEMTIME date_only = t;
  date_only.wHour = date_only.wMinute = date_only.wSecond = date_only.wMilliseconds = 0;
  return mfd::win32::IsValidSystemTime(date_only);
}

// The date fields are not looked at, and a second of 60 is refused.
bool IsValidTime(const SYSTEMTIME& t) {
  return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

SYSTEMTIME NowIfNull(const SYSTEMTIME* when) {
  SYSTEMTIME now;
  if (when != nullptr) return *when;
  GetLocalTime(&now);
  return now;
}

// Returns the 0 that both calls answer on failure, so setting the error and leaving fit in one
// statement.
int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

namespace mfd::locale {

std::string FormatDate(LCID locale, const SYSTEMTIME& when, std::string_view picture) {
  std::string out;
  for (const Token& token : Tokenize(picture, mfd::locale::internal::kDateLetters)) {
    out += token.letter == 0 ? token.text : DateElement(locale, token, when);
  }
  return out;
}

std::string FormatTime(LCID locale, DWORD flags, const SYSTEMTIME& when,
                       std::string_view picture) {
  std::string out;
  for (Token& token : DropElements(Tokenize(picture, mfd::locale::internal::kTimeLetters), flags)) {
    // Only the letter changes, so "hh" at 13 o'clock gives "13". A time marker stays unless
    // TIME_NOTIMEMARKER is given as well.
    if (token.letter == 'h' && (flags & TIME_FORCE24HOURFORMAT) != 0) token.letter = 'H';
    out += token.letter == 0 ? token.text : TimeElement(locale, flags, token, when);
  }
  return out;
}

}  // namespace mfd::locale

int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format,
                   LPSTR out, int size) {
  constexpr DWORD kPictures = DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH;
  DWORD pictures = flags & kPictures;
  // `pictures & (pictures - 1)` clears the lowest set bit, so it is nonzero only when two or more
  // pictures are asked for: 1 | 2 = 3 leaves 2 and fails, 8 alone leaves 0.
  if ((flags & ~(kPictures | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP)) != 0 ||
      (pictures & (pictures - 1)) != 0 || (format != nullptr && pictures != 0)) {
    return Fail(ERROR_INVALID_FLAGS);
  }
  SYSTEMTIME when = NowIfNull(date);
  if (!IsValidDate(when)) return Fail(ERROR_INVALID_PARAMETER);
  std::string picture;
  if (format != nullptr) {
    picture = format;
  } else {
    LCTYPE type = pictures == DATE_LONGDATE    ? LOCALE_SLONGDATE
                  : pictures == DATE_YEARMONTH ? LOCALE_SYEARMONTH
                                               : LOCALE_SSHORTDATE;
    // The dereference relies on LocaleText knowing all three picture types.
    picture = *mfd::locale::LocaleText(locale, type | (flags & LOCALE_NOUSEROVERRIDE));
  }
  return mfd::locale::internal::CopyOut(mfd::locale::FormatDate(locale, when, picture), out,
                                        size);
}

int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out,
                   int size) {
  // Unlike the picture flags of GetDateFormatA, the TIME_ flags may be combined with a caller's
  // own `format` and act on it too.
  constexpr DWORD kKnown = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER |
                           TIME_FORCE24HOURFORMAT | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
  if ((flags & ~kKnown) != 0) return Fail(ERROR_INVALID_FLAGS);
  SYSTEMTIME when = NowIfNull(time);
  if (!IsValidTime(when)) return Fail(ERROR_INVALID_PARAMETER);
  std::string picture =
      format != nullptr
          ? std::string(format)
          : *mfd::locale::LocaleText(locale, LOCALE_STIMEFORMAT | (flags & LOCALE_NOUSEROVERRIDE));
  return mfd::locale::internal::CopyOut(mfd::locale::FormatTime(locale, flags, when, picture),
                                        out, size);
}
