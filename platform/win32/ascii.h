// ASCII case folding for names and keywords (ProgIDs, registry hive names,
// file extensions, map-file keywords, member names) that compare without
// regard to case the way the Windows functions compare them for ASCII text,
// and the blanks trimmed around such names.
// Independent of the C locale: only 'A'-'Z' and 'a'-'z' fold, every other
// byte (UTF-8 and DBCS bytes included) compares as it is.
#pragma once

#include <string>
#include <string_view>

namespace mfd::win32 {

constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

inline std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// `text` without the blanks around it (spaces, tabs and the carriage return
// of a CRLF line), as profile files and the names in them are read: any
// other byte, DBCS and UTF-8 bytes included, is kept.
constexpr std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Orders by the folded bytes taken as unsigned, then by length: negative,
// zero or positive as `a` sorts before, with or after `b`.
constexpr int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace mfd::win32
