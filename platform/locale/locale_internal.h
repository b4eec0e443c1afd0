// Pieces shared by the files of the locale layer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale/locale.h"

namespace mfd::locale::internal {

// Copies `text` and its terminator into `out` as the Get*A calls answer:
// with size 0 the size needed, else the size written, or 0 with
// ERROR_INSUFFICIENT_BUFFER (nothing written) when it does not fit, or 0
// with ERROR_INVALID_PARAMETER for a negative size or a missing buffer.
int CopyOut(std::string_view text, LPSTR out, int size);

// One piece of a picture: an element (a letter repeated `count` times) or,
// with letter 0, text copied as it stands (quotes already removed).
struct Token {
  char letter = 0;
  int count = 0;
  std::string text;
};

inline constexpr std::string_view kDateLetters = "dMyg";
inline constexpr std::string_view kTimeLetters = "hHmst";

// Splits `picture` into elements made of `letters` and literal text.
std::vector<Token> Tokenize(std::string_view picture, std::string_view letters);

// The picture of `tokens`, literal text quoted where it holds a letter or
// a quote.
std::string Render(const std::vector<Token>& tokens);

// Pictures made from the POSIX locale's strftime formats: `format` with
// %r standing for `ampm_format`. Conversions without a picture element
// (%Z, %j, ...) are left out; %E and %O read as the plain conversion.
std::string PictureFromStrftime(std::string_view format, std::string_view ampm_format);

// The literal text after the first element made of `first_letters` in
// `picture`, up to the next element; empty when there is none.
std::string SeparatorAfter(std::string_view picture, std::string_view letters,
                           std::string_view first_letters);

// The long date and year-month pictures that go with a short date picture.
std::string LongDatePicture(std::string_view short_date);
std::string YearMonthPicture(std::string_view short_date);

// The Windows locale id of a POSIX locale name ("de_DE.UTF-8@euro"):
// language and territory as Windows numbers them, the language's default
// when only the territory is unknown, LOCALE_CUSTOM_DEFAULT when the
// language is unknown; 0x0409 for "C", "POSIX" and "C.<codeset>".
LCID LocaleIdOfName(std::string_view name);

// Whether `name` is the C or POSIX locale (any codeset).
bool IsCLocaleName(std::string_view name);

// The process's POSIX locale (the one its environment names: LC_ALL,
// LC_<category>, LANG; LOCPATH honoured), read anew on every call.
// PosixLocaleId: LocaleIdOfName of its LC_TIME category. PosixText: the
// value of `type` taken from it, nothing where the category that holds it
// is the C locale or the type has no POSIX counterpart.
LCID PosixLocaleId();
std::optional<std::string> PosixText(LCTYPE type);

}  // namespace mfd::locale::internal
