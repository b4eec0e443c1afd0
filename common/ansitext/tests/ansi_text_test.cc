// Cutting outside texts to a buffer's size without splitting a character.

#include "common/ansitext/ansi_text.h"

#include <gtest/gtest.h>

#include <string>

namespace mfd::ansitext {
namespace {

TEST(CutText, CutsAtTheLimitButNeverInsideADoubleByteCharacter) {
  const std::string japanese = "ab\x82\xa0" "cd";  // a double-byte character at 2
  struct Row {
    UINT code_page;
    std::string text;
    std::size_t max_bytes;
    std::string expected;
    const char* reason;
  } rows[] = {
      {1252, "abcdef", 4, "abcd", "single-byte: cut at the limit"},
      {1252, "abc", 4, "abc", "shorter than the limit: whole"},
      {1252, "abcd", 4, "abcd", "exactly the limit"},
      {1252, "abc", 0, "", "no room"},
      {932, japanese, 3, "ab", "the limit falls inside the character: it goes whole"},
      {932, japanese, 4, "ab\x82\xa0", "the character ends at the limit"},
      {932, japanese, 5, "ab\x82\xa0" "c", "after the character"},
      {1252, japanese, 3, "ab\x82", "a single-byte page has no lead bytes"},
      {932, "ab\x82", 3, "ab\x82", "a lone lead byte at the end stays: nothing is split"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(CutText(row.code_page, row.text, row.max_bytes), row.expected);
  }
}

}  // namespace
}  // namespace mfd::ansitext
