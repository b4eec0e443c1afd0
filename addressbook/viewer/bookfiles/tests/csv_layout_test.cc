// Which layout the first line of a CSV file selects, and how a text-mode
// stream's rules turn the file's bytes into lines.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "addressbook/viewer/bookfiles/csv_layout.h"
#include "addressbook/viewer/bookfiles/csv_text_reader.h"

namespace mfd::bookview {
namespace {

std::string Line(std::string_view text) { return std::string(text) + "\n"; }

TEST(CsvLayoutTest, FirstLineSelectsLayout) {
  const std::string commas29(29, ','), commas33(33, ','), commas28(28, ','), commas34(34, ',');
  struct Case {
    std::string line;
    std::optional<CsvLayout> layout;
  } cases[] = {
      {Line(kCsvFullHeader), CsvLayout::kFull},
      {Line(kCsvShortHeader), CsvLayout::kShort},
      {Line(kCsvShortQuotedHeader), CsvLayout::kShort},
      {Line(kCsvShortFuriganaHeader), CsvLayout::kShortWithFurigana},
      {Line(kCsvShortQuotedFuriganaHeader), CsvLayout::kShortWithFurigana},
      {"12345\n", CsvLayout::kCounted},
      {"0\n", CsvLayout::kCounted},
      {"1234" + commas33 + "\n", CsvLayout::kFull},
      {commas29 + "\n", CsvLayout::kFull},
      // The full header with anything after it.
      {std::string(kCsvFullHeader) + ",\n", std::nullopt},
      // Short headers must be whole lines in one form.
      {std::string(kCsvShortHeader) + ",Extra\n", std::nullopt},
      {std::string(kCsvShortHeader) + ",\"Furigana\"\n", std::nullopt},
      // Other programs' headers are known and refused.
      {Line(kCsvRefusedHeaders[0]), std::nullopt},
      {Line(kCsvRefusedHeaders[1]), std::nullopt},
      // Headers compare case-sensitively.
      {"group name,contact key\n", std::nullopt},
      {"1234" + commas28 + "\n", std::nullopt},  // too few commas
      {"1234" + commas34 + "\n", std::nullopt},  // too many
      {"12a\n", std::nullopt},                   // not only digits
      {"12,3" + commas29 + "\n", std::nullopt},  // a digit after a comma
      {"\n", std::nullopt},                      // a line of one byte
      {"12345", std::nullopt},                   // no line end
      {std::string(kCsvFullHeader), std::nullopt},  // a last line without its end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RecognizeCsvLayout(c.line), c.layout);
  }
}

std::vector<std::string> Pieces(std::string_view bytes, std::size_t limit) {
  CsvTextReader reader(bytes);
  std::vector<std::string> pieces;
  std::string piece;
  while (reader.ReadPiece(limit, piece)) pieces.push_back(piece);
  return pieces;
}

TEST(CsvLayoutTest, TextModeReadingOfLines) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(Pieces("a,b\r\nc\r\n", 100), (Lines{"a,b\n", "c\n"}));
  EXPECT_EQ(Pieces("a\rb\n", 100), (Lines{"a\rb\n"}));  // a lone CR stays
  EXPECT_EQ(Pieces("a\r", 100), (Lines{"a\r"}));
  EXPECT_EQ(Pieces("a\nb\x1A" "c\n", 100), (Lines{"a\n", "b"}));  // 0x1A ends the input
  EXPECT_EQ(Pieces("abcdefg\r\n", 3), (Lines{"abc", "def", "g\n"}));
  EXPECT_EQ(Pieces("", 3), Lines{});

  CsvTextReader reader("ab\r\ncd\x1A" "ef");
  std::string piece;
  ASSERT_TRUE(reader.ReadPiece(100, piece));
  EXPECT_EQ(reader.offset(), 4u);  // bytes of the file, CR included
  ASSERT_TRUE(reader.ReadPiece(100, piece));
  EXPECT_EQ(piece, "cd");
  EXPECT_TRUE(reader.at_end());
  EXPECT_FALSE(reader.ReadPiece(100, piece));
}

}  // namespace
}  // namespace mfd::bookview
