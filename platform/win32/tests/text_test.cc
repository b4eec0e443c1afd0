/*
 * Checks the text conversions in both directions against fixed byte sequences, then through the
 * Windows-shaped calls with their counting and error rules. The code-page tests first compare the
 * C++ functions and then run MultiByteToWideChar and WideCharToMultiByte over the same data. Two
 * tests set environment variables to see which ANSI and OEM pages come out, so they depend on the
 * pages being worked out afresh at each call. The last three run tables of cases through the
 * cutting and trimming helpers.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/win32/ascii.h"
#include "platform/win32/text.h"
#include "tests/support/scoped_env.h"

namespace {

using mfd::win32::FromCodePage;
using mfd::win32::ToCodePage;

struct PageCase {
  UINT page;
  const char* utf8;
  // Held as a std::string because its size() is the byte count that the Windows-shaped calls must
  // return.
  std::string bytes;
};

// Known encodings: both directions must give exactly these bytes.
const PageCase kPageCases[] = {
    {932, "日本語テキスト ｶﾅ", "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67 \xB6\xC5"},
    {936, "中文简体", "\xD6\xD0\xCE\xC4\xBC\xF2\xCC\xE5"},
    {950, "中文繁體", "\xA4\xA4\xA4\xE5\xC1\x63\xC5\xE9"},
    {949, "한국어", "\xC7\xD1\xB1\xB9\xBE\xEE"},
    {1252, "Café €", "Caf\xE9 \x80"},
    {CP_UTF8, "Ünïcödé", "Ünïcödé"},
};

// Each row is encoded, decoded and then put through the Windows-shaped pair, so a disagreement
// between the two interfaces shows up as well as a wrong table.
TEST(CodePageTest, RoundTripsEastAsianAndWesternText) {
  for (const PageCase& c : kPageCases) {
    SCOPED_TRACE(c.page);
    bool lossy = true;
    std::optional<std::string> encoded = ToCodePage(c.page, c.utf8, &lossy);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(*encoded, c.bytes);
    // The conversions only ever raise the flag and leave it alone otherwise, so it has to be
    // cleared here for the check below to mean anything.
    lossy = false;
    std::optional<std::string> decoded = FromCodePage(c.page, c.bytes, &lossy);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, c.utf8);
    EXPECT_FALSE(lossy);

    // The Windows-shaped pair agrees with the C++ functions.
    std::u16string wide = mfd::win32::Utf8ToUtf16(c.utf8);
    // The usual two calls: capacity 0 asks for the size, then a buffer of just that size is
    // filled. The length is passed explicitly, so no terminator is counted; "中文简体" in page 936
    // must give 8.
    int bytes = WideCharToMultiByte(c.page, 0, wide.data(),
                                    static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
    ASSERT_EQ(bytes, static_cast<int>(c.bytes.size()));
    std::string out(bytes, '\0');
    ASSERT_EQ(WideCharToMultiByte(c.page, 0, wide.data(),
                                  static_cast<int>(wide.size()), out.data(),
                                  bytes, nullptr, nullptr),
              bytes);
    EXPECT_EQ(out, c.bytes);
    int units = MultiByteToWideChar(c.page, 0, c.bytes.data(),
                                    static_cast<int>(c.bytes.size()), nullptr, 0);
    ASSERT_EQ(units, static_cast<int>(wide.size()));
    // The buffer is sized by the count from the call above, which makes this also a test that an
    // exactly fitting buffer is accepted.
    std::u16string back(units, u'\0');
    ASSERT_EQ(MultiByteToWideChar(c.page, 0, c.bytes.data(),
                                  static_cast<int>(c.bytes.size()), back.data(),
                                  units),
              units);
    EXPECT_EQ(back, wide);
  }
}

TEST(CodePageTest, UnconvertibleAndInvalidText) {
  bool lossy = false;
  // Hangul has no place in Shift-JIS.
  EXPECT_EQ(ToCodePage(932, "a한b", &lossy), "a?b");
  EXPECT_TRUE(lossy);
  lossy = false;
  // A lone lead byte at the end is not a character.
  EXPECT_EQ(FromCodePage(932, "a\x93", &lossy), "a\xEF\xBF\xBD");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(ToCodePage(12345, "x"), std::nullopt);  // no such page

  // U+D55C has no place in page 1252, so the caller's "*" stands in for it: two units in, two
  // bytes out, and the flag is raised.
  std::u16string wide = u"x한";
  BOOL used_default = FALSE;
  char out[8] = {};
  EXPECT_EQ(WideCharToMultiByte(1252, 0, wide.data(), 2, out, sizeof out, "*",
                                &used_default),
            2);
  // Only two bytes are compared because an explicit source length yields no terminator.
  EXPECT_EQ(std::string(out, 2), "x*");
  EXPECT_TRUE(used_default);

  // Cleared first, so that the error checked below can only come from the call in between.
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "a\x93", 2, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // D800 is followed by the terminator instead of a second half, which makes it ill-formed. The
  // length -1 makes the call find the end itself.
  const char16_t lone[] = {u'a', 0xD800, 0};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, nullptr,
                                0, nullptr, nullptr),
            0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(mfd::win32::Utf16ToUtf8(lone), "a\xEF\xBF\xBD");
  // C0 80 decodes to 0, which one byte could hold, so C0 is refused and skipped alone; 80 is then
  // a stray continuation byte. That makes two replacements.
  EXPECT_EQ(mfd::win32::Utf8ToUtf16("\xC0\x80z"), u"\xFFFD\xFFFDz");  // overlong
}

TEST(CodePageTest, WindowsCountingRules) {
  // -1 counts the terminator; a short buffer fails and says so.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
  // One unit short: "abc" and its terminator need four.
  char16_t small[3];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char16_t exact[4];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, exact, 4), 4);
  EXPECT_EQ(std::u16string(exact), u"abc");
  // A length of 0 is refused as an argument error, even with a buffer that is large enough.
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, exact, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Two bytes for the character and one for the terminator.
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"中", -1, nullptr, 0, nullptr, nullptr), 3);
}

TEST(CodePageTest, AnsiCodePageComesFromTheEnvironment) {
  // With no page configured the locale decides, so the 1252 expected next holds under a locale
  // that is not Japanese, Korean or Chinese.
  mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", nullptr);
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  code_page.Set("932");
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(GetOEMCP(), 932u);
  EXPECT_EQ(mfd::win32::ToAnsi("日本"), "\x93\xFA\x96\x7B");
  EXPECT_EQ(mfd::win32::FromAnsi("\x93\xFA\x96\x7B"), "日本");
  code_page.Set("bogus");  // not a page: the default holds
  EXPECT_EQ(GetACP(), 1252u);
}

TEST(CodePageTest, AnsiAndOemPagesFollowTheUserLocaleUnlessSet) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    UINT ansi, oem;
  };
  // An empty value counts as unset, so the search moves on to the next variable; the last two rows
  // fill several at once to show which one wins.
  const Case cases[] = {
      {"", "", "ja_JP.UTF-8", 932, 932},
      {"", "", "zh_CN.UTF-8", 936, 936},
      {"", "", "zh_TW.UTF-8", 950, 950},
      {"", "", "zh_HK.UTF-8", 950, 950},
      {"", "", "ko_KR.UTF-8", 949, 949},
      {"", "", "de_DE.UTF-8", 1252, 437},
      {"", "", "C", 1252, 437},
      {"", "ko_KR.UTF-8", "ja_JP.UTF-8", 949, 949},            // LC_CTYPE before LANG
      {"en_US.UTF-8", "ko_KR.UTF-8", "ja_JP.UTF-8", 1252, 437},  // LC_ALL first
  };
  // A configured page would override every row, so ANSI_CODEPAGE comes into play only in the last
  // step.
  mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", nullptr);
  mfd::test::ScopedEnv lc_all("LC_ALL", nullptr), lc_ctype("LC_CTYPE", nullptr), lang("LANG", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all) + "|" + c.lc_ctype + "|" + c.lang);
    lc_all.Set(c.lc_all);
    lc_ctype.Set(c.lc_ctype);
    lang.Set(c.lang);
    EXPECT_EQ(GetACP(), c.ansi);
    EXPECT_EQ(GetOEMCP(), c.oem);
  }
  lang.Set("ja_JP.UTF-8");
  code_page.Set("1252");  // the setting wins over the locale
  EXPECT_EQ(GetACP(), 1252u);
}

// With "日" at bytes 2 to 4 and a limit of 4, byte 4 is a continuation byte, so the cut steps back
// over bytes 4 and 3 to 2 and leaves "ab". A limit of 5 lands on "z" and keeps the character.
TEST(CutUtf8Test, CutsAtTheLimitButNeverInsideACharacter) {
  // "é" takes two bytes, "日" three, "😀" four; each starts at byte 2.
  struct Case {
    std::string text;
    std::size_t limit;
    std::string cut;
  };
  const Case cases[] = {
      {"abcdef", 4, "abcd"},
      {"abc", 4, "abc"},
      {"abcd", 4, "abcd"},
      {"abc", 0, ""},
      {"ab\xC3\xA9z", 3, "ab"},
      {"ab\xC3\xA9z", 4, "ab\xC3\xA9"},
      {"ab\xE6\x97\xA5z", 3, "ab"},
      {"ab\xE6\x97\xA5z", 4, "ab"},
      {"ab\xE6\x97\xA5z", 5, "ab\xE6\x97\xA5"},
      {"ab\xF0\x9F\x98\x80z", 5, "ab"},
      {"ab\xF0\x9F\x98\x80z", 6, "ab\xF0\x9F\x98\x80"},
      {"\xE6\x97\xA5", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.limit));
    EXPECT_EQ(mfd::win32::CutUtf8(c.text, c.limit), c.cut);
  }
}

// A cut moves back one unit only if the unit before it is a first half and the one after it a
// second half. D83D followed by "z" therefore stays, although it is half of nothing.
TEST(CutUtf16Test, CutsAtTheLimitButNeverBetweenTheHalvesOfAPair) {
  // U+1F600 is the pair D83D DE00; each case puts it at unit 2.
  struct Case {
    std::u16string text;
    std::size_t limit;
    std::u16string cut;
  };
  const Case cases[] = {
      {u"abcdef", 4, u"abcd"},
      {u"abc", 4, u"abc"},
      {u"abc", 0, u""},
      {u"ab\xE9z", 3, u"ab\xE9"},  // a BMP character is one unit
      {u"ab\U0001F600z", 2, u"ab"},
      {u"ab\U0001F600z", 3, u"ab"},  // the limit falls inside the pair
      {u"ab\U0001F600z", 4, u"ab\U0001F600"},
      {u"ab\U0001F600", 4, u"ab\U0001F600"},
      {u"\U0001F600", 1, u""},
      {u"ab\xD83Dz", 3, u"ab\xD83D"},  // lone halves are no pair to keep whole
      {u"ab\xDE00z", 3, u"ab\xDE00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(mfd::win32::Utf16ToUtf8(c.text) + " at " + std::to_string(c.limit));
    EXPECT_EQ(mfd::win32::CutUtf16(c.text, c.limit), c.cut);
  }
}

TEST(AsciiTest, TrimBlanksCutsOnlySpacesTabsAndCarriageReturnsAtTheEnds) {
  struct Case {
    std::string_view text, trimmed;
  };
  const Case cases[] = {
      {"  Name \t\r", "Name"},
      {"\tkey = value\r", "key = value"},  // inner blanks stay
      {" \t\r ", ""},
      {"", ""},
      {"\nName\n", "\nName\n"},          // a line feed is not a blank here
      {" \x83\x65 ", "\x83\x65"},           // a DBCS character stays whole
      {"\xC3\xA9\xC2\xA0", "\xC3\xA9\xC2\xA0"},  // nor is a UTF-8 no-break space
  };
  for (const Case& c : cases) {
    // Printed in escaped form, since some cases hold control characters or bytes that are not
    // UTF-8.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(mfd::win32::TrimBlanks(c.text), c.trimmed);
  }
  // Checked when the test is compiled, so losing constexpr breaks the build and not a test run.
  static_assert(mfd::win32::TrimBlanks(" a ") == "a", "usable in constant expressions");
}

}  // namespace
