// The picker's pure parts: the time picker's format and the writing of the
// caller's buffers.

#include "driverhelpers/whenbox/schedule_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace mfd::whenbox {
namespace {

// Formats and separators are passed as literals, so the rows need no installed locale and can
// include odd separators.
TEST(WhenboxTexts, PickerFormatKeepsHoursAndMinutes) {
  struct Row {
    const char* time_format;
    const char* separator;
    const char* picker;
  };
  // Seconds are dropped in each row that has them, and "tt h:mm" shows the marker moving to the
  // end. In the last row the quote is doubled and then wrapped, which gives four quotes between
  // "HH" and "mm".
  const Row rows[] = {
      {"HH:mm:ss", ":", "HH:mm"},
      {"h:mm:ss tt", ":", "h:mm tt"},
      {"hh:mm:ss tt", ":", "hh:mm tt"},
      {"tt h:mm", ":", "h:mm tt"},
      {"H.m.s", ".", "H.m"},
      {"HH時mm分ss秒", "時", "HH時mm"},
      {"HH'h'mm", "h", "HH'h'mm"},       // a separator with a letter is quoted
      {"'h' H:mm", ":", "H:mm"},         // quoted text is no hour
      {"HH:mm", "'", "HH''''mm"},        // a quote as separator
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time_format);
    EXPECT_EQ(PickerTimeFormat(row.time_format, row.separator), row.picker);
  }
}

TEST(WhenboxTexts, BuffersAreWrittenWithinTheirSize) {
  // Eight units hold seven characters and the terminator, so "abc" leaves room for "0123".
  constexpr std::size_t kCapacity = 8;
  struct Row {
    const char* why;
    std::u16string before;  // the buffer's text (all kCapacity units when unterminated)
    const char* text;
    std::u16string after;
  };
  // In the surrogate row "abcde" leaves two units for text. "f" takes one, and the emoji needs
  // two, so its first half is dropped as well.
  const Row rows[] = {
      {"appended", u"ab", "cd", u"abcd"},
      {"cut to fit with its terminator", u"abc", "0123456789", u"abc0123"},
      {"full buffer: nothing added", u"abcdefg", "x", u"abcdefg"},
      {"no terminator: written from the start", u"XXXXXXXX", "new", u"new"},
      {"a surrogate pair is not split", u"abcde", "f\xF0\x9F\x98\x80", u"abcdef"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    char16_t buffer[kCapacity + 2];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    std::copy(row.before.begin(), row.before.end(), buffer);
    // The row of eight "X" fills the capacity and deliberately gets no terminator.
    if (row.before.size() < kCapacity) buffer[row.before.size()] = u'\0';
    AppendText(buffer, kCapacity, row.text);
    EXPECT_EQ(std::u16string(buffer), row.after);
    EXPECT_EQ(buffer[kCapacity], u'#') << "nothing beyond the buffer";
  }

  char16_t buffer[kCapacity + 1];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // Of the 13 characters seven fit before the terminator.
  WriteText(buffer, kCapacity, "20260305 1304");
  EXPECT_EQ(std::u16string(buffer), u"2026030");
  EXPECT_EQ(buffer[kCapacity], u'#');
  ClearText(buffer, kCapacity);
  // Compares all eight units, since a zero in the first alone would already read as empty text.
  EXPECT_EQ(std::u16string(buffer, kCapacity), std::u16string(kCapacity, u'\0'));
  EXPECT_EQ(buffer[kCapacity], u'#');
}

}  // namespace
}  // namespace mfd::whenbox
