// Column values both ways: keys and blanks as the import reads them, and
// the export's quoting read back by the splitter.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "addressbook/viewer/bookfiles/csv_records.h"
#include "addressbook/viewer/bookfiles/csv_splitter.h"

namespace mfd::bookview {
namespace {

TEST(CsvRecordsTest, KeysReadAsDecimalPrefixes) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"12", 12}, {"  +12abc", 12}, {"-7", -7}, {"", 0}, {"abc", 0}, {"-", 0},
      {"\t 3", 3}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CsvKeyValue(c.text), c.value);
  }
}

TEST(CsvRecordsTest, BlankImportText) {
  struct Case {
    std::string text;
    bool blank;
  } cases[] = {
      {" ", true},
      {"\x81\x40\x81\x40", true},  // two double-byte blanks
      {" \x81\xC0", true},
      {"", false},
      {"\t", false},           // a tab is no blank
      {"\x81", false},         // a lead byte without its trail byte
      {"\x81\x41", false},     // another double-byte character
      {" a ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsBlankImportText(c.text), c.blank);
  }
}

// A group record's furigana is its last field: the export's quoting alone.
std::string Written(const std::string& value) {
  std::string line = CsvGroupMemberLine("G", 1, 2, value);
  return line.substr(std::string("G,1,2,").size(), line.size() - 7);
}

TEST(CsvRecordsTest, ExportQuotingReadsBack) {
  struct Case {
    std::string value;
    std::string written;
    std::string read_back;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"a,\"b\"", "\"a,\"\"b\"\"\"", "a,\"b\""},
      {"a, b", "\"a, b\"", "a, b"},
      // Line breaks are quoted so the record stays whole; a CR LF pair is
      // written as LF, which the file holds as CR LF.
      {"a\r\nb", "\"a\nb\"", "a\nb"},
      {"a\nb", "\"a\nb\"", "a\nb"},
      {"a\rb", "\"a\rb\"", "a\rb"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Written(c.value), c.written);
    CsvSplitter splitter(CsvLayout::kFull);
    std::string read;
    ASSERT_TRUE(splitter
                    .Split(CsvGroupMemberLine("G", 1, 2, c.value),
                           [&](const CsvRecord& record) {
                             read = record.columns.at(3);
                             return true;
                           })
                    .ok());
    EXPECT_EQ(read, c.read_back);
  }
  EXPECT_EQ(ToCrLfText("a\nb\n"), "a\r\nb\r\n");
}

}  // namespace
}  // namespace mfd::bookview
