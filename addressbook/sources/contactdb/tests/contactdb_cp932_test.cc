// The database under the Japanese code page 932 (Shift-JIS): case folding
// must leave double-byte characters alone, searches must not start on a trail
// byte, and text is never cut inside a character.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bookapi/contactdb.h"
#include "addressbook/sources/contactdb/tests/book_fixture.h"

namespace contactdb_test {
namespace {

// The code page is read once per process, before the first test touches it.
const bool kCodePageSet = setenv("ANSI_CODEPAGE", "932", 1) == 0;

// Shift-JIS texts. The trail byte of "a" (0x83 0x41) is an ASCII "A", the one
// of "dji" (0x83 0x61) an ASCII "a".
const std::string kKatakanaA = "\x83\x41";                 // katakana A
const std::string kKatakanaDi = "\x83\x61";                // katakana DI
const std::string kYamadaTaro = "\x8e\x52\x93\x63\x91\xbe\x98\x59";  // Yamada Taro
const std::string kYamadaTaroKana = "\x83\x84\x83\x7d\x83\x5f\x83\x5e\x83\x8d\x83\x45";
const std::string kYamada = "\x83\x84\x83\x7d\x83\x5f";    // ya-ma-da
const std::string kTaro = "\x83\x5e\x83\x8d\x83\x45";      // ta-ro-u
const std::string kMadaTa = "\x83\x7d\x83\x5f\x83\x5e";    // ma-da-ta

class ContactDbCp932Test : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kCodePageSet);
    WriteBook("KVConDB",
              ContactFile(3, {
                                 {.id = 1, .first_name = kKatakanaA, .display_name = kKatakanaA},
                                 {.id = 2, .first_name = kKatakanaDi,
                                  .display_name = kKatakanaDi},
                                 {.id = 3, .first_name = "Taro", .display_name = kYamadaTaro,
                                  .furigana = kYamadaTaroKana},
                             }));
  }
};

std::vector<int> Find(const char* field, int mode, const std::string& value) {
  SearchCriterion node{};
  std::strcpy(node.field_name, field);
  std::strcpy(node.value, value.c_str());
  node.match_mode = mode;
  auto result = std::make_unique<ContactSearchResult>();
  std::vector<int> ids;
  OpenBook("KVConDB", 'r');
  while (FindDetailContact(&node, 1, result.get(), "KVConDB") == 1 && ids.size() < 5) {
    ids.push_back(result->contact_id);
    result->contact_id = 0;
  }
  Close();
  return ids;
}

TEST_F(ContactDbCp932Test, SearchesAreDoubleByteAware) {
  const struct {
    const char* field;
    int mode;
    std::string value;
    std::vector<int> expected;
  } kCases[] = {
      {"Name", kMatchContains, kKatakanaA, {1}},  // folding its trail byte would find 2 too
      {"Name", kMatchContains, kKatakanaDi, {2}},
      {"Name", kMatchEquals, kYamadaTaro, {3}},
      {"Furigana", kMatchBeginsWith, kYamada, {3}},
      {"Furigana", kMatchEndsWith, kTaro, {3}},
      {"Furigana", kMatchContains, kMadaTa, {3}},
      {"First Name", kMatchEquals, "TARO", {3}},  // single-byte letters still fold
      // Failing rows:
      {"Name", kMatchContains, "a", {}},          // only a trail byte of 1 is an "A"
      {"Name", kMatchContains, "c", {}},          // only a trail byte of 3 is a "c"
      {"Name", kMatchEndsWith, "y", {}},          // 3 ends in a trail byte "Y"
      {"Furigana", kMatchBeginsWith, kTaro, {}},  // occurs, but not at the start
  };
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Find(kCases[i].field, kCases[i].mode, kCases[i].value), kCases[i].expected);
  }
}

TEST_F(ContactDbCp932Test, FoldingTheCallersValueLeavesDoubleByteCharactersAlone) {
  SearchCriterion node{};
  std::strcpy(node.field_name, "Name");
  std::strcpy(node.value, (kKatakanaA + "B").c_str());
  node.match_mode = kMatchContains;
  auto result = std::make_unique<ContactSearchResult>();
  OpenBook("KVConDB", 'r');
  EXPECT_EQ(FindDetailContact(&node, 1, result.get(), "KVConDB"), 0);
  Close();
  EXPECT_EQ(std::string(node.value), kKatakanaA + "b");
}

TEST_F(ContactDbCp932Test, SearchByPersonComparesDoubleByteCharactersExactly) {
  auto result = std::make_unique<ContactSearchResult>();
  std::vector<int> ids;
  OpenBook("KVConDB", 'r');
  while (FindByPerson(kKatakanaA.c_str(), nullptr, nullptr, result.get(), "KVConDB") == 1) {
    ids.push_back(result->contact_id);
  }
  Close();
  EXPECT_EQ(ids, (std::vector<int>{1}));
}

TEST_F(ContactDbCp932Test, TextIsNeverCutInsideACharacter) {
  // A stored display name without terminator: "x" and 50 katakana fill all
  // 101 bytes; the last character that fits ends at byte 99.
  std::string display = "x";
  for (int i = 0; i < 50; ++i) display += kKatakanaA;
  Bytes file = ContactFile(1, {{.id = 1, .first_name = "x"}});
  std::memcpy(file.data() + 2004 + 84, display.data(), 101);
  WriteBook("KVConDB", file);
  ContactEntry back{};
  back.contact_id = 1;
  OpenBook("KVConDB", 'r');
  ASSERT_EQ(GetContact(&back), 1);
  Close();
  EXPECT_EQ(std::string(back.display_name), display.substr(0, 99));

  // A group name longer than its field is cut at a character boundary.
  std::string long_name = "x";
  for (int i = 0; i < 40; ++i) long_name += kKatakanaA;
  OpenBook("KVGrpDB", 'w');
  const char code[8] = "";
  ASSERT_EQ(AddNewGroup(long_name.c_str(), 1, "KVGrpDB", kAddGroupCreate, "", code), 1);
  Close();
  EXPECT_EQ(TextAt(ReadBook("KVGrpDB"), 204), long_name.substr(0, 63));
}

}  // namespace
}  // namespace contactdb_test
