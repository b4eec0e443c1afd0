// The settings table, the per-family keys and the family test on the
// language library, against this test's own registry.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_box.h"
#include "tests/support/ui_test_support.h"

namespace {

using mfd::registry::Key;
using namespace mfd::docmon;
namespace automation = mfd::ui::automation;

// Drives the settings through their public functions and also looks into the same keys directly,
// so a wrong path or value name shows even when a write and a read agree with each other. The
// paths are spelled out here instead of taken from DocMonKeyPath, which makes them a check on it.
// The two table-driven registry tests call ResetKeys before each row, because which families have
// a key is itself part of the case. The probe tests need no keys: one finds the real library, the
// other has its message box answered by a second function.
constexpr char kZelmarchKey[] = "Software\\ZELMARCH\\Vandrix ZELMARCH Client\\QV-DocMon";
constexpr char kQueltKey[] = "Software\\QUELT\\Vandrix QUELT Client\\QV-DocMon";
constexpr char kCorvantisKey[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client\\QV-DocMon";

// Starts from no settings keys, then creates the keys of `families`.
void ResetKeys(const std::vector<int>& families) {
  Key user = Key::Open(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS);
  // The vendor's whole tree goes, not just its QV-DocMon key, so no value from an earlier row or
  // test can be read by the next one.
  for (const char* vendor : {"ZELMARCH", "QUELT", "Corvantis-vesk"}) {
    if (user) user.DeleteTree(vendor);
  }
  for (int family : families) {
    // The functions under test never create a key, so the ones a row needs must be made here.
    ASSERT_TRUE(Key::Create(HKEY_CURRENT_USER, DocMonKeyPath(family)));
  }
}

// Gives a false Key when the path does not exist, which the first row below uses to show that no
// key was created.
Key Open(const char* path) { return Key::Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS); }

TEST(DocMonSettings, TableHoldsEveryIdInOrderWithUniqueNames) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < DocMonSettingsTable.size(); ++i) {
    const DocMonSetting& setting = DocMonSettingsTable[i];
    SCOPED_TRACE(setting.name);
    // Index 0 holds id 1 and index 120 holds id 121, so a skipped, repeated or swapped id fails
    // here.
    EXPECT_EQ(setting.id, static_cast<int>(i + 1));
    // Two ids with one name would share a registry value and overwrite each other.
    EXPECT_TRUE(names.insert(setting.name).second) << "name used twice";
  }
  EXPECT_EQ(names.count("BoxJobsCol6"), 0u);

  struct Row { int id; const char* name; int default_value; };
  const Row rows[] = {
      {1, "DocMonRefresh", 30000},
      {27, "PrinterInfoPosX", -1},
      {44, "CurrentJobsCol9", -1},
      {90, "BoxJobsCol5", -1},
      {91, "BoxJobsCol7", -1},   // the box-job columns skip 6
      {93, "BoxJobsCol9", -1},
      {94, "DiscoveryIsVirgin", 1},
      {104, "SNMPRetries", 3},
      {105, "SNMPNoConnnectTimeoutInHundredthOfASecond", 1000},  // as stored
      {111, "ConnectionFailureTicks", 2},
      {121, "BoxJobsCol9Zelmarch", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    ASSERT_NE(GetDocMonSettingName(row.id), nullptr);
    EXPECT_STREQ(GetDocMonSettingName(row.id), row.name);
    EXPECT_EQ(GetDocMonSettingDefault(row.id), row.default_value);
  }
  // 0 and 122 lie just past either end of the table.
  for (int outside : {0, 122, -1}) {
    EXPECT_EQ(GetDocMonSettingName(outside), nullptr) << outside;
    EXPECT_EQ(GetDocMonSettingDefault(outside), 0) << outside;
  }
}

TEST(DocMonSettings, FamiliesReadAndWriteOnlyTheirOwnExistingKey) {
  struct Row {
    const char* reason;
    std::vector<int> keys;  // families whose key exists
    std::function<void()> run;
  };
  const Row rows[] = {
      {"without its key family 2 reads the default and writes nothing", {1, 3},
       [] {
         EXPECT_EQ(GetDocMonSetting(104, 2), 3);
         SetDocMonSetting(104, 5, 2);
         SetDocMonSettingText(100, "10.0.0.1", 2);
         // Both writers ran before this, so it covers the number and the text path together.
         EXPECT_FALSE(Open(kQueltKey)) << "a writer created the key";
         EXPECT_EQ(GetDocMonSetting(104, 2), 3);
         EXPECT_TRUE(Open(kZelmarchKey).ValueNames().empty());
         // The neighbours' keys exist but stay empty, so the writes were dropped and not sent to
         // another family.
         EXPECT_TRUE(Open(kCorvantisKey).ValueNames().empty());
       }},
      {"a family-2 value leaves families 1 and 3 alone", {1, 2, 3},
       [] {
         // Written past the settings functions, so reading 9 back for id 104 also proves the value
         // name.
         ASSERT_EQ(Open(kZelmarchKey).SetDword("SNMPRetries", 9), ERROR_SUCCESS);
         SetDocMonSetting(104, 7, 2);
         EXPECT_EQ(Open(kQueltKey).GetDword("SNMPRetries"), 7u);
         EXPECT_EQ(GetDocMonSetting(104, 2), 7);
         EXPECT_EQ(GetDocMonSetting(104, 1), 9);
         // Family 3 has a key but no such value, so this is the default and neither 7 nor 9.
         EXPECT_EQ(GetDocMonSetting(104, 3), 3);
       }},
      {"families 0, 3 and 5 share the third family's key", {3},
       [] {
         SetDocMonSetting(104, 6, 0);
         EXPECT_EQ(Open(kCorvantisKey).GetDword("SNMPRetries"), 6u);
         EXPECT_EQ(GetDocMonSetting(104, 3), 6);
         EXPECT_EQ(GetDocMonSetting(104, 5), 6);
         // A negative number passes through the unsigned DWORD and comes back with its sign.
         SetDocMonSetting(27, -40, 5);
         EXPECT_EQ(GetDocMonSetting(27, 0), -40);
       }},
      {"a range text is longer than 4 bytes and reads as the default", {3},
       [] {
         // Eleven characters are already more than the 4 bytes a number must have.
         SetDocMonSettingText(100, "192.168.1.1", 3);
         EXPECT_EQ(Open(kCorvantisKey).GetString("DoIpDiscoveryRangeFrom"), "192.168.1.1");
         EXPECT_EQ(GetDocMonSetting(100, 3), 0);
         // Exactly 4 bytes of any type are taken as they are.
         SetDocMonSettingText(1, "abc", 3);
         // Three letters and the terminating zero make 4 bytes, 61 62 63 00, which read lowest
         // byte first as 0x00636261.
         EXPECT_EQ(GetDocMonSetting(1, 3), 0x00636261);
       }},
      {"ids 0 and 122 use the key's unnamed value, else 0", {3},
       [] {
         EXPECT_EQ(GetDocMonSetting(0, 3), 0);
         EXPECT_EQ(GetDocMonSetting(122, 3), 0);
         SetDocMonSetting(122, 42, 3);
         EXPECT_EQ(Open(kCorvantisKey).GetDword(""), 42u);
         // Both ids lead to the same unnamed value, so what was written as 122 is read as 0 too.
         EXPECT_EQ(GetDocMonSetting(0, 3), 42);
         EXPECT_EQ(GetDocMonSetting(122, 3), 42);
         EXPECT_EQ(GetDocMonSetting(104, 3), 3);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    ResetKeys(row.keys);
    row.run();
  }
}

TEST(DocMonSettings, RangeTextsReadBackFromEachFamilysKey) {
  struct Row {
    const char* reason;
    std::vector<int> keys;
    int write_family;
    int read_family;
    const char* expected;
  };
  const Row rows[] = {
      {"family 2 keeps its own range", {2, 3}, 2, 2, "10.1.2.3"},
      {"family 3 keeps its own range", {2, 3}, 3, 3, "10.1.2.3"},
      {"family 2 does not see family 3's range", {2, 3}, 3, 2, ""},
      {"family 1 falls back to the third family's key", {3}, 3, 1, "10.1.2.3"},
      {"family 1 reads its own key when it has one", {1, 3}, 3, 1, ""},
      {"nothing is written without a key", {}, 2, 2, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    ResetKeys(row.keys);
    // Rows that expect an empty answer still write a real address, so the emptiness comes from
    // where the reader looks and not from what was stored. With keys 1 and 3, family 1 opens its
    // own key, finds no value there and does not go on to the third family's: only a key that
    // fails to open causes the fallback.
    SetDocMonSettingText(kSettingRangeFrom, row.expected[0] ? row.expected : "10.1.2.3",
                         row.write_family);
    SetDocMonSettingText(kSettingRangeTo, "10.1.2.254", row.write_family);
    EXPECT_EQ(GetDocMonString(kSettingRangeFrom, row.read_family), row.expected);
    EXPECT_EQ(GetDocMonString(kSettingRangeTo, row.read_family),
              row.expected[0] ? "10.1.2.254" : "");
  }
}

TEST(DocMonSettings, TextsThatAreNotRangeTextsReadEmpty) {
  ResetKeys({3});
  SetDocMonSetting(kSettingRangeFrom, 7, 3);
  EXPECT_EQ(GetDocMonString(kSettingRangeFrom, 3), "") << "a DWORD is not a text";
  // One character over the limit gives an empty answer, not a shortened text; the write below, at
  // exactly 259, comes back whole.
  SetDocMonSettingText(kSettingRangeTo, std::string(kDocMonStringMax + 1, 'x'), 3);
  EXPECT_EQ(GetDocMonString(kSettingRangeTo, 3), "") << "longer than the callers' buffer";
  SetDocMonSettingText(kSettingRangeTo, std::string(kDocMonStringMax, 'x'), 3);
  EXPECT_EQ(GetDocMonString(kSettingRangeTo, 3).size(), kDocMonStringMax);
}

TEST(DocMonSettings, LanguageLibraryMarksTheThirdFamily) {
  // Beside this test program, as beside the servers.
  EXPECT_TRUE(ProbeLanguageDll());
}

TEST(DocMonSettings, MissingLanguageLibraryIsShownAndAnswersFalse) {
  // The message box holds up the probe until it is answered, so a second function presses OK and
  // checks its text, caption and buttons meanwhile.
  bool probed = mfd::ui::test::RunUi<bool>(
      [] { return ProbeLanguageDll("NoSuchLanguage.dll"); },
      [] {
        auto box = automation::AnswerMessageBox(IDOK);
        ASSERT_OK(box);
        EXPECT_EQ(box->text, "Could not Load Language Library");
        EXPECT_EQ(box->caption, "");
        EXPECT_EQ(box->type, MB_OK);
      });
  EXPECT_FALSE(probed);
}

}  // namespace
