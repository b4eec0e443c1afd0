// Cutting outside texts to a buffer's size without splitting a character.

#include "common/ansitext/ansi_text.h"

#include <gtest/gtest.h>

#include <string>

namespace mfd::ansitext {
namespace {

// Each row fixes one position of the limit relative to a character. The same bytes appear under
// 932 and 1252 to show that the code page alone decides whether 0x82 and 0xA0 belong together.
TEST(CutText, CutsAtTheLimitButNeverInsideADoubleByteCharacter) {
  // The literal is split because a hex escape takes in every hex digit that follows: "\xa0cd"
  // would be read as a single escape.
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
    // The reason is added to a failure's message, and EXPECT_EQ lets the remaining rows run.
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(CutText(row.code_page, row.text, row.max_bytes), row.expected);
  }
}

// Rooms are counted in characters, not bytes. For "Letters" and "Invoice" the full line has 15:
// room 14 gives an excess of 1 and keeps six folder characters, while room 8 gives 7, the whole
// folder, and moves the cut to the name.
TEST(ShortenFolderAndName, FitsTheRoomByCuttingTheFolderFirstThenTheName) {
  // With the 31-character name the line has 40 + 1 + 31 = 72 characters, 10 over the room of 62.
  const std::string folder40(40, 'f');
  // The last trail byte, 0x9A, is itself in the lead range, so a walk that started in the middle
  // of a character would pair the bytes wrongly.
  const std::string kanji = "\x8a\xbf\x8e\x9a";  // two double-byte characters
  struct Row {
    UINT code_page;
    std::string folder, name;
    std::size_t room;
    std::string expected;
    const char* reason;
  } rows[] = {
      {1252, "Letters", "Invoice", 20, "Letters\\Invoice", "fits: folder, backslash, name"},
      {1252, "", "Invoice", 7, "Invoice", "no folder: the name alone, exactly the room"},
      {1252, "", "", 0, "", "nothing to show"},
      {1252, folder40, "0123456789012345678901234567890", 62, std::string(30, 'f') + "...\\" +
           "0123456789012345678901234567890", "over by 10 of a 40-character folder: 30 of it kept"},
      {1252, "Letters", "Invoice", 14, "Letter...\\Invoice", "over by 1: one folder character goes"},
      {1252, "Letters", "Invoice", 9, "L...\\Invoice", "over by 6 of a 7-character folder"},
      {1252, "Letters", "Invoice", 8, "...\\Invoi...",
       "over by the folder's length: the folder goes and the name keeps room - 3"},
      {1252, "", "Invoice of March", 10, "Invoice...", "no folder: room - 3 of the name and dots"},
      {1252, "", "Invoice", 2, "...", "less room than the dots: the dots alone"},
      {932, kanji + kanji, "ab", 5, kanji + "...\\ab",
       "double-byte folder: cut between characters, counted as one each"},
      {932, "", kanji + kanji + "xy", 5, kanji + "...", "double-byte name: two characters kept whole"},
      {932, "", "a\x8a", 1, "...", "a lone lead byte counts as a character"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(ShortenFolderAndName(row.code_page, row.folder, row.name, row.room), row.expected);
  }
}

TEST(CharacterCount, CountsADoubleByteCharacterOnceAndCutsOnlyBetweenCharacters) {
  // 'b' is a hex digit, so it needs its own literal. The text is four bytes: three characters
  // under 932, four under 1252.
  const std::string text = "a\x82\xa0" "b";
  EXPECT_EQ(CharacterCount(932, text), 3u);
  EXPECT_EQ(CharacterCount(1252, text), 4u);
  EXPECT_EQ(FirstCharacters(932, text, 2), "a\x82\xa0");
  EXPECT_EQ(FirstCharacters(1252, text, 2), "a\x82");
  // Asking for more characters than there are stops at the end of the text and returns it whole.
  EXPECT_EQ(FirstCharacters(932, text, 9), text);
}

// The rows with 0x83 0x41 and 0x83 0x61 differ only in code page. Under 932 they compare as 0x8341
// against 0x8361; under 1252 the second bytes are the letters 'A' and 'a' and fold together.
TEST(CompareIgnoringCase, SingleByteLettersFoldAndDoubleByteCharactersCompareWhole) {
  struct Row {
    UINT code_page;
    std::string a, b;
    int sign;
    const char* reason;
  } rows[] = {
      {1252, "berg", "BERG", 0, "ASCII letters fold"},
      {1252, "Anna", "anne", -1, "first difference decides"},
      {1252, "Ann", "anna", -1, "a prefix comes first"},
      {1252, "", "", 0, "both empty"},
      {1252, "_a", "Za", -1, "letters fold to lower case: '_' (0x5F) sorts before 'z' (0x7A)"},
      {1252, "\xc4", "\xe4", -1, "only ASCII letters fold"},
      {932, "\x82\x60", "\x82\x81", -1, "full-width letters are not folded: compared as units"},
      {932, "\x83\x41", "\x83\x61", -1, "a trail byte that looks like a letter is not folded"},
      {932, "\x83\x41", "z", 1, "a double-byte character sorts after any single byte"},
      {932, "\xb1", "\x83\x41", -1, "half-width katakana are single-byte"},
      {1252, "\x83\x41", "\x83\x61", 0, "a single-byte page folds the second byte"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    const int got = CompareIgnoringCase(row.code_page, row.a, row.b);
    // Reduces the result to -1, 0 or 1, since the interface promises only its sign.
    EXPECT_EQ((got > 0) - (got < 0), row.sign);
    // Swapping the arguments must flip the sign, which also covers the case of the first text
    // being the longer one.
    const int back = CompareIgnoringCase(row.code_page, row.b, row.a);
    EXPECT_EQ((back > 0) - (back < 0), -row.sign);
  }
}

}  // namespace
}  // namespace mfd::ansitext
