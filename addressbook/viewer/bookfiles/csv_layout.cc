/*
 * Chooses a layout from a file's first line by comparing it with the known headers first and
 * measuring it as digits and commas only when none of them matches its beginning. A line that
 * merely begins like a known header is refused and never reaches the headerless test.
 */
#include "addressbook/viewer/bookfiles/csv_layout.h"

#include <string>

namespace mfd::bookview {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `line` is `text` and its line end.
bool IsLineOf(std::string_view line, std::string_view text) {
  return line.size() == text.size() + 1 && line.starts_with(text) && line.back() == '\n';
}

std::optional<CsvLayout> HeaderlessLayout(std::string_view line) {
  // A bare LF has to stop here: with no digits and nothing after them it would otherwise pass the
  // next test as kCounted.
  if (line.size() <= 1 || line.back() != '\n') return std::nullopt;
  line.remove_suffix(1);
  std::size_t digits = 0;
  while (digits < line.size() && IsDigit(line[digits])) ++digits;
  if (digits == line.size()) return CsvLayout::kCounted;
  const std::string_view rest = line.substr(digits);
  if (rest.find_first_not_of(',') != std::string_view::npos) return std::nullopt;
  if (rest.size() >= 29 && rest.size() <= 33) return CsvLayout::kFull;
  return std::nullopt;
}

}  // namespace

std::optional<CsvLayout> RecognizeCsvLayout(std::string_view line) {
  if (line.starts_with(kCsvFullHeader)) {
    if (IsLineOf(line, kCsvFullHeader)) return CsvLayout::kFull;
    return std::nullopt;
  }
  // Each short header is a prefix of its Furigana form, so this one test admits all four.
  if (line.starts_with(kCsvShortHeader) || line.starts_with(kCsvShortQuotedHeader)) {
    if (IsLineOf(line, kCsvShortHeader) || IsLineOf(line, kCsvShortQuotedHeader)) {
      return CsvLayout::kShort;
    }
    if (IsLineOf(line, kCsvShortFuriganaHeader) ||
        IsLineOf(line, kCsvShortQuotedFuriganaHeader)) {
      return CsvLayout::kShortWithFurigana;
    }
    return std::nullopt;
  }
  for (std::string_view refused : kCsvRefusedHeaders) {
    if (line.starts_with(refused)) return std::nullopt;
  }
  return HeaderlessLayout(line);
}

}  // namespace mfd::bookview
