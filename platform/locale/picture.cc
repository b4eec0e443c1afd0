// Date and time pictures: splitting them into elements, and making them
// from the strftime formats of a POSIX locale.

#include <algorithm>

#include "platform/locale/locale_internal.h"

namespace mfd::locale::internal {
namespace {

// Converts between picture strings and token lists, where a token is either an element (a letter
// and its repeat count) or literal text with letter 0. PictureFromStrftime has Convert build the
// tokens and Render write them out. The long date, year-month and separator functions start from a
// finished picture instead: they Tokenize it, then look at the tokens or edit them. Both ways of
// building a list merge neighbouring literals into one token, and code that looks only at the
// token after an element depends on that.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Empty text adds no token; an empty literal would otherwise stand between two elements as if it
// separated them.
void AddLiteral(std::vector<Token>& tokens, std::string_view text) {
  if (text.empty()) return;
  if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({});
  tokens.back().text += text;
}

void AddElement(std::vector<Token>& tokens, char letter, int count) {
  tokens.push_back({letter, count, {}});
}

// The strftime conversions that are whole formats of their own.
std::string_view Expansion(char conversion, std::string_view ampm_format) {
  switch (conversion) {
    case 'r':
      return ampm_format.empty() ? "%I:%M:%S %p" : ampm_format;
    case 'T':
      return "%H:%M:%S";
    case 'R':
      return "%H:%M";
    case 'D':
      return "%m/%d/%y";
    case 'F':
      return "%Y-%m-%d";
  }
  return {};
}

// Appends the tokens of `format`; `depth` stops a %r that names itself.
void Convert(std::string_view format, std::string_view ampm_format, int depth,
             std::vector<Token>& tokens) {
  std::size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      // Without another % find gives npos, which min turns into the end of the format.
      std::size_t next = std::min(format.find('%', i), format.size());
      AddLiteral(tokens, format.substr(i, next - i));
      i = next;
      continue;
    }
    ++i;
    bool unpadded = false;
    // Of the flags only '-' changes the result: %d becomes "dd" and %-d becomes "d". The other
    // flags and a width are skipped.
    while (i < format.size() && std::string_view("_-0^#").find(format[i]) != std::string_view::npos) {
      unpadded = unpadded || format[i] == '-';
      ++i;
    }
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    // The E and O modifiers are dropped, so %Ey becomes a plain "yy".
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i >= format.size()) break;
    const char conversion = format[i++];
    const int two = unpadded ? 1 : 2;
    switch (conversion) {
      case 'd': AddElement(tokens, 'd', two); break;
      case 'e': AddElement(tokens, 'd', 1); break;
      case 'a': AddElement(tokens, 'd', 3); break;
      case 'A': AddElement(tokens, 'd', 4); break;
      case 'm': AddElement(tokens, 'M', two); break;
      case 'b':
      case 'h': AddElement(tokens, 'M', 3); break;
      case 'B': AddElement(tokens, 'M', 4); break;
      case 'Y': AddElement(tokens, 'y', 4); break;
      case 'y': AddElement(tokens, 'y', 2); break;
      case 'H': AddElement(tokens, 'H', two); break;
      case 'k': AddElement(tokens, 'H', 1); break;
      case 'I': AddElement(tokens, 'h', two); break;
      case 'l': AddElement(tokens, 'h', 1); break;
      case 'M': AddElement(tokens, 'm', two); break;
      case 'S': AddElement(tokens, 's', two); break;
      case 'p':
      case 'P': AddElement(tokens, 't', 2); break;
      case 'n': AddLiteral(tokens, " "); break;
      case 't': AddLiteral(tokens, "\t"); break;
      case '%': AddLiteral(tokens, "%"); break;
      default: {
        std::string_view whole = Expansion(conversion, ampm_format);
        // Nesting ends at depth 2: with "%r" as its own 12-hour format, the calls at depths 0 and
        // 1 expand it and the one at 2 adds nothing. Conversions without an expansion, such as %Z,
        // vanish too.
        if (!whole.empty() && depth < 2) Convert(whole, ampm_format, depth + 1, tokens);
        break;
      }
    }
  }
}

std::vector<Token> Elements(std::vector<Token> tokens) {
  std::erase_if(tokens, [](const Token& token) { return token.letter == 0; });
  return tokens;
}

bool HasNonAsciiText(const std::vector<Token>& tokens) {
  return std::any_of(tokens.begin(), tokens.end(), [](const Token& token) {
    // Plain char may be signed, so without the cast the bytes of a UTF-8 sign could be negative
    // and fail the comparison.
    return std::any_of(token.text.begin(), token.text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  });
}

// The order of day, month and year in a date picture ("dMy", "Mdy", "ydM", ...).
std::string DateOrder(const std::vector<Token>& tokens) {
  std::string order;
  for (const Token& token : tokens) {
    // A letter counts once, at its first place, and the era letter g is ignored: "dddd, MMMM d,
    // yyyy" gives "dMy".
    if (token.letter != 0 && token.letter != 'g' && order.find(token.letter) == std::string::npos) {
      order += token.letter;
    }
  }
  return order;
}

}  // namespace

// Only characters in `letters` form elements; others become literal text even when unquoted. With
// the date letters, "d. MMMM" gives d with count 1, the literal ". " and M with count 4.
std::vector<Token> Tokenize(std::string_view picture, std::string_view letters) {
  std::vector<Token> tokens;
  auto literal = [&tokens]() -> std::string& {
    if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({});
    return tokens.back().text;
  };
  std::size_t i = 0;
  while (i < picture.size()) {
    char c = picture[i];
    if (c == '\'') {
      // A doubled quote outside quoted text is one literal quote and opens nothing.
      if (i + 1 < picture.size() && picture[i + 1] == '\'') {
        literal() += '\'';
        i += 2;
        continue;
      }
      // Quoted text up to the closing quote (or the end); '' inside is a quote.
      ++i;
      while (i < picture.size()) {
        if (picture[i] == '\'') {
          if (i + 1 < picture.size() && picture[i + 1] == '\'') {
            literal() += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal() += picture[i++];
      }
      continue;
    }
    if (letters.find(c) == std::string_view::npos) {
      literal() += c;
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < picture.size() && picture[i] == c) ++i;
    tokens.push_back({c, static_cast<int>(i - start), {}});
  }
  return tokens;
}

// Quotes a literal if it holds any ASCII letter, not just picture letters, so the result reads
// back the same whichever letter set is used. Signs such as 年 stay bare.
std::string Render(const std::vector<Token>& tokens) {
  std::string picture;
  for (const Token& token : tokens) {
    if (token.letter != 0) {
      picture.append(static_cast<std::size_t>(token.count), token.letter);
      continue;
    }
    bool quote = std::any_of(token.text.begin(), token.text.end(),
                             [](char c) { return IsAsciiLetter(c) || c == '\''; });
    if (!quote) {
      picture += token.text;
      continue;
    }
    // The whole literal goes into one pair of quotes. Two quoted literals side by side would read
    // back with a quote character between them, so the tokens must arrive merged.
    picture += '\'';
    for (char c : token.text) {
      if (c == '\'') picture += '\'';
      picture += c;
    }
    picture += '\'';
  }
  return picture;
}

std::string PictureFromStrftime(std::string_view format, std::string_view ampm_format) {
  std::vector<Token> tokens;
  Convert(format, ampm_format, 0, tokens);
  return Render(tokens);
}

// Only the first element whose letter is in `first_letters` decides; later ones are not tried. For
// "yyyy年MM月dd日" and "dMy" that is the year, giving "年".
std::string SeparatorAfter(std::string_view picture, std::string_view letters,
                           std::string_view first_letters) {
  std::vector<Token> tokens = Tokenize(picture, letters);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].letter == 0 || first_letters.find(tokens[i].letter) == std::string_view::npos) {
      continue;
    }
    // Text after the last element is no separator, hence the need for a further token beyond the
    // literal. In "ddMMyyyy" an element follows directly and the result is empty.
    const bool between_elements = i + 2 < tokens.size() && tokens[i + 1].letter == 0;
    return between_elements ? tokens[i + 1].text : std::string();
  }
  return {};
}

std::string LongDatePicture(std::string_view short_date) {
  std::vector<Token> tokens = Tokenize(short_date, kDateLetters);
  if (HasNonAsciiText(tokens)) {
    // East Asian pictures carry their own signs (year, month, day): keep
    // them and drop the zeros.
    for (Token& token : tokens) {
      // Only a count of 2 is shortened, so names (counts 3 and 4) survive: "yyyy年MM月dd日" becomes
      // "yyyy年M月d日".
      if ((token.letter == 'd' || token.letter == 'M') && token.count == 2) token.count = 1;
    }
    return Render(tokens);
  }
  const std::string order = DateOrder(tokens);
  if (order.rfind("Md", 0) == 0) return "dddd, MMMM d, yyyy";
  if (order.rfind("y", 0) == 0) return "yyyy MMMM d";
  // A lone dot after the day marks the style that also writes the dot in the long date:
  // "dd.MM.yyyy" gives "dddd, d. MMMM yyyy".
  if (SeparatorAfter(short_date, kDateLetters, "d") == ".") return "dddd, d. MMMM yyyy";
  return "dddd d MMMM yyyy";
}

std::string YearMonthPicture(std::string_view short_date) {
  std::vector<Token> tokens = Tokenize(short_date, kDateLetters);
  if (HasNonAsciiText(tokens)) {
    // The picture up to the month and the sign after it.
    std::vector<Token> kept;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].letter == 'd') break;
      Token token = tokens[i];
      if (token.letter == 'M' && token.count == 2) token.count = 1;
      kept.push_back(token);
      if (token.letter == 'M') {
        // Takes the month's own sign along, so "yyyy年MM月dd日" ends as "yyyy年M月".
        if (i + 1 < tokens.size() && tokens[i + 1].letter == 0) kept.push_back(tokens[i + 1]);
        break;
      }
    }
    // If the day comes first, the loop stops before keeping an element; the fixed pictures below
    // then answer.
    if (!Elements(kept).empty()) return Render(kept);
  }
  return DateOrder(tokens).rfind("y", 0) == 0 ? "yyyy MMMM" : "MMMM yyyy";
}

}  // namespace mfd::locale::internal
