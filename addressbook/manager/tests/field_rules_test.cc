// The text rules and checks of the manager's pages as tables, on ANSI bytes
// of code pages 1252 and 932, and the display-name composition.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "addressbook/manager/sheets/display_names.h"
#include "addressbook/manager/sheets/field_checks.h"
#include "common/ansitext/ansi_text.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;
namespace ansitext = mfd::ansitext;

// Runs the text rules, the field checks and the display-name composition over tables of cases.
// Each test declares a local Case type, lists its rows and passes them through one loop, where
// SCOPED_TRACE names the failing row. The strings are raw bytes, so a row means something only
// together with its code page: the same bytes can be a blank or katakana under 932 and unrelated
// single characters under 1252. The field checks return an optional failure, and no value means
// that the input passed.
const std::string kWideBlank = "\x81\x40";         // ideographic space
// 0xC0 & 0x7F is 0x40, and the double-byte row below expects this pair to count as blank just like
// 0x81 0x40.
const std::string kWideBlankHigh = "\x81\xC0";     // 0x40 in the low seven bits too
// The second and third trail bytes, 0x7D and 0x5F, are '}' and '_' in ASCII, so only a reader that
// steps over whole characters sees three katakana here.
const std::string kKatakanaYaMaDa = "\x83\x84\x83\x7D\x83\x5F";
const std::string kKatakanaVu = "\x83\x94";
const std::string kHiraganaYa = "\x82\xE2";
const std::string kYamada = "\x8E\x52\x93\x63";    // kanji

// The two answers are independent: three spaces satisfy both, the empty text passes only as
// katakana and hiragana fails both. A caller that must refuse missing input can't rely on
// IsBlankText alone, because it is false for the empty text.
TEST(TextRules, BlankAndKatakanaOnAnsiBytes) {
  struct Case {
    const char* what;
    UINT code_page;
    std::string text;
    bool blank;
    bool katakana;
  };
  // An ASCII space is accepted among katakana, but the double-byte blank is not, which is why the
  // row of wide blanks is blank and yet fails the katakana rule.
  const Case cases[] = {
      {"empty: not blank, passes katakana", 932, "", false, true},
      {"ASCII spaces", 1252, "   ", true, true},
      {"double-byte blanks", 932, kWideBlank + " " + kWideBlankHigh, true, false},
      // Without lead bytes 0x81 0x40 are two characters, neither a space.
      {"the same bytes under 1252", 1252, kWideBlank, false, false},
      {"katakana with spaces", 932, kKatakanaYaMaDa + " " + kKatakanaVu, false, true},
      // Hiragana and kanji are not katakana; nor is any letter.
      {"hiragana", 932, kHiraganaYa, false, false},
      {"kanji", 932, kYamada, false, false},
      {"a letter", 932, "a", false, false},
      {"katakana under 1252", 1252, kKatakanaYaMaDa, false, false},
      // A lead byte without its trail byte is no blank.
      {"cut lead byte", 932, " \x81", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ansitext::IsBlankText(c.code_page, c.text), c.blank);
    EXPECT_EQ(ansitext::IsKatakanaText(c.code_page, c.text), c.katakana);
  }
}

TEST(TextRules, CutsNeverSplitACharacter) {
  const std::string wide69 = std::string(69, 'a') + kYamada;  // kanji at bytes 69-72
  // The first kanji takes bytes 69 and 70. A limit of 70 bytes would keep its lead byte 0x8E and
  // drop 0x52, so the cut falls back to 69 bytes.
  EXPECT_EQ(ansitext::CutText(932, wide69, 70), std::string(69, 'a'));
  // Code page 1252 has no lead bytes, so every byte is a character and the full 70 bytes stay,
  // 0x8E included.
  EXPECT_EQ(ansitext::CutText(1252, wide69, 70), wide69.substr(0, 70));
  EXPECT_EQ(ansitext::CutText(932, "short", 70), "short");
}

TEST(FieldChecks, PersonalChecksInTheirOrder) {
  struct Case {
    const char* what;
    UINT code_page;
    PersonalFields fields;
    // Without a value the fields must pass, and the loop then ignores field and clear.
    std::optional<UINT> message;
    int field;
    // True in the rows where the text is blank or the furigana is not katakana; false where a
    // value is missing or a fax number has a wrong character or no digit.
    bool clear;
  };
  // Starts from empty fields, for rows about missing input; changed below starts from valid
  // fields, so that a row spoils just one thing.
  auto with = [](auto change) {
    PersonalFields f;
    change(f);
    return f;
  };
  // One name and one fax number are enough to pass. Other rows show that a last name can stand in
  // for the first name and an e-mail address for the fax number.
  const PersonalFields valid = with([](auto& f) {
    f.first_name = "Anna";
    f.fax1 = "1";
  });
  auto changed = [&](auto change) {
    PersonalFields f = valid;
    change(f);
    return f;
  };
  // Blank is not the same as missing: a blank first name gives 200 and not 466, though the last
  // name is empty too, and a blank fax gives 204 and not 331. Fax numbers fail separately for a
  // wrong character (89) and for having no digit (256); the second fax has its own messages, 90
  // and 257.
  const Case cases[] = {
      {"valid", 1252, valid, std::nullopt, 0, false},
      {"only a last name", 1252, with([](auto& f) { f.last_name = "Berg"; f.fax1 = "1"; }), std::nullopt, 0, false},
      {"hiragana furigana", 932, changed([](auto& f) { f.furigana = kHiraganaYa; }), 468, 13, true},
      {"blank furigana", 932, changed([](auto& f) { f.furigana = kWideBlank; }), 468, 13, true},
      {"katakana furigana", 932, changed([](auto& f) { f.furigana = kKatakanaYaMaDa + " " + kKatakanaVu; }),
       std::nullopt, 0, false},
      // Under 1252 the furigana is not looked at.
      {"furigana under 1252", 1252, changed([](auto& f) { f.furigana = "x"; }), std::nullopt, 0, false},
      {"no name", 1252, with([](auto& f) { f.fax1 = "1"; }), 466, 1, false},
      {"double-byte blank first name", 932, changed([](auto& f) { f.first_name = kWideBlank; }), 200, 1, true},
      {"blank last name", 1252, changed([](auto& f) { f.last_name = " "; }), 201, 2, true},
      {"blank display name", 1252, changed([](auto& f) { f.display_name = "  "; }), 312, 3, true},
      {"blank company", 932, changed([](auto& f) { f.company = kWideBlank; }), 202, 4, true},
      {"blank department", 1252, changed([](auto& f) { f.department = " "; }), 203, 5, true},
      {"no fax, no e-mail", 1252, with([](auto& f) { f.first_name = "A"; }), 331, 6, false},
      {"e-mail instead of fax", 1252, with([](auto& f) { f.first_name = "A"; f.email = "a@b"; }), std::nullopt, 0, false},
      {"blank fax", 1252, changed([](auto& f) { f.fax1 = "  "; }), 204, 6, true},
      {"fax with a parenthesis", 1252, changed([](auto& f) { f.fax1 = "(0)1"; }), 89, 6, false},
      {"double-byte digit in a fax", 932, changed([](auto& f) { f.fax1 = "\x82\x50"; }), 89, 6, false},
      {"fax of signs only", 1252, changed([](auto& f) { f.fax1 = "+-*#"; }), 256, 6, false},
      {"every fax sign", 1252, changed([](auto& f) { f.fax1 = "+1-2,3 *#"; }), std::nullopt, 0, false},
      {"blank second fax", 1252, changed([](auto& f) { f.fax2 = " "; }), 205, 7, true},
      {"second fax with a letter", 1252, changed([](auto& f) { f.fax2 = "1x"; }), 90, 7, false},
      {"second fax without digit", 1252, changed([](auto& f) { f.fax2 = "#"; }), 257, 7, false},
      {"blank e-mail", 932, changed([](auto& f) { f.email = kWideBlank; }), 206, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<CheckFailure> failure = CheckPersonal(c.code_page, c.fields);
    // Fatal on purpose: the lines below dereference both optionals, which is valid only when they
    // agree on holding a value.
    ASSERT_EQ(failure.has_value(), c.message.has_value());
    if (!failure) continue;
    EXPECT_EQ(failure->message, *c.message);
    EXPECT_EQ(failure->field, c.field);
    EXPECT_EQ(failure->clear, c.clear);
  }
}

TEST(FieldChecks, SendingOptionAndGroupChecks) {
  struct Case {
    const char* what;
    SendingFields fields;
    std::optional<UINT> message;
    int field;
  };
  // The sub-address accepts '*' and '#' but refuses '+', unlike the fax numbers above. Fields that
  // a row does not name stay empty, and empty sending fields pass.
  const Case cases[] = {
      {"empty", {}, std::nullopt, 0},
      {"digits and signs", {.sub_address = "12*#", .sender_id = "3"}, std::nullopt, 0},
      {"blank sub-address", {.sub_address = "  "}, 198, 9},
      {"sub-address with a plus", {.sub_address = "+1"}, 96, 9},
      {"blank SID", {.sender_id = " "}, 199, 10},
      {"SID with a space", {.sender_id = "1 2"}, 97, 10},
      {"blank SEP", {.sep = " "}, 207, 11},
      {"blank password", {.password = " "}, 208, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<CheckFailure> failure = CheckSendingOptions(932, c.fields);
    ASSERT_EQ(failure.has_value(), c.message.has_value());
    if (failure) {
      EXPECT_EQ(failure->message, *c.message);
      EXPECT_EQ(failure->field, c.field);
    }
  }
  // A blank group name gives 255 and is to be cleared, while an empty one gives 131 and is left
  // alone. The third argument follows the katakana rule and shares message 468 with the personal
  // furigana.
  EXPECT_EQ(CheckGroup(932, kWideBlank, "")->message, 255u);
  EXPECT_TRUE(CheckGroup(932, kWideBlank, "")->clear);
  EXPECT_EQ(CheckGroup(932, "", "")->message, 131u);
  EXPECT_FALSE(CheckGroup(932, "", "")->clear);
  EXPECT_EQ(CheckGroup(932, "G", kHiraganaYa)->message, 468u);
  EXPECT_FALSE(CheckGroup(932, "G", kKatakanaYaMaDa).has_value());
}

TEST(DisplayNames, CompositionRows) {
  struct Case {
    const char* what;
    UINT code_page;
    // The order is prefix, suffix, first name box, second name box. Which box holds the last name
    // depends on the code page.
    NameParts parts;
    // current is the name in use before composing, and composed is what the page itself had put
    // together earlier. When the two are equal, as with "Anna", the old name gives way to the new
    // entries.
    std::string current, composed;
    std::vector<std::string> entries;
    // Index of current among the entries: "Berg Anna" is second of three, so 1. It is -1 when
    // nothing matches, and 0 for a retained name, which is put on top.
    int selected;
    bool retained;
  };
  const std::string long_name = std::string(68, 'a');
  // 68 letters and a space fill 69 bytes, so the first kanji would straddle the 70-byte limit and
  // the entry ends after the space. With a leading comma the same text fills exactly 70 bytes and
  // the kanji falls wholly outside.
  const std::string long_first = long_name + " " + kYamada;  // the kanji at bytes 69-70
  const Case cases[] = {
      {"prefix and both names", 1252, {"Dr", "", "Anna", "Berg"}, "", "",
       {"Dr Anna Berg", "Dr Berg Anna", "Dr Berg,Anna"}, -1, false},
      {"second box empty", 1252, {"Dr", "", "Anna", ""}, "", "", {"Dr Anna"}, -1, false},
      {"suffix joins each entry", 1252, {"", "Jr.", "Anna", "Berg"}, "", "",
       {"Anna Berg Jr.", "Berg Anna Jr.", "Berg,Anna Jr."}, -1, false},
      {"suffix alone", 1252, {"", "Jr.", "", ""}, "", "", {"Jr."}, -1, false},
      // Under 932 the last name is the first box: only it gives E2 and E3.
      {"932: first box empty", 932, {" ", "", "", "Taro"}, "", "", {"Taro"}, -1, false},
      {"current among them", 1252, {"", "", "Anna", "Berg"}, "Berg Anna", "",
       {"Anna Berg", "Berg Anna", "Berg,Anna"}, 1, false},
      {"stored name kept on top", 1252, {"", "", "Anna", "Berg"}, "Boss", "",
       {"Boss", "Anna Berg", "Berg Anna", "Berg,Anna"}, 0, true},
      // The page's own earlier composition is replaced, not kept.
      {"own composition replaced", 1252, {"", "", "Anna", "Berg"}, "Anna", "Anna",
       {"Anna Berg", "Berg Anna", "Berg,Anna"}, -1, false},
      // Under 932 the first box is the last name: E3 is ",<first box>".
      {"70-byte cut before a kanji", 932, {"", "", long_first, ""}, "", "",
       {long_name + " ", "," + long_name + " "}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DisplayNameChoices choices = ComposeDisplayNames(c.code_page, c.parts, c.current, c.composed);
    EXPECT_EQ(choices.entries, c.entries);
    EXPECT_EQ(choices.selected, c.selected);
    EXPECT_EQ(choices.retained, c.retained);
  }
}

}  // namespace
}  // namespace bookmgr_test
