// mgmthost3's conversion and text tables: where they part from mgmthost's.

#include "mgmthost3/config_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "mgmtshared/printerconfig/config_results.h"
#include "mgmtshared/printerconfig/tests/config_table_rules.h"
#include "platform/registry/registry.h"

namespace mfd::mgmt {
namespace {

const ConfigTables& Tables() { return Mgmthost3ConfigTables(); }

// Language text `id` as "<id>", so that a test sees which text was chosen.
std::string Named(UINT id) { return "<" + std::to_string(id) + ">"; }

TEST(Mgmthost3Conversions, TablesKeepTheirRules) { EXPECT_TRUE(test::TablesKeepTheirRules(Tables())); }

TEST(Mgmthost3Conversions, PaperSizesByLocation) {
  // A German user: mgmthost would give 2 for an unknown code, mgmthost3 0.
  auto international =
      mfd::registry::Key::Create(HKEY_CURRENT_USER, "Control Panel\\International");
  ASSERT_EQ(international.SetString("Locale", "00000407"), ERROR_SUCCESS);
  struct Row {
    std::int32_t device;
    int location;
    std::int32_t expected;
  } rows[] = {
      {3, 3, 6},   {11, 3, 2},  {11, 13, 1}, {11, 15, 2}, {15, 13, 2},
      {20, 3, 20}, {23, 3, 23},  // 20 to 23 convert apart from mgmthost's
      {2, 3, 0},   {99, 4, 0},   // unknown: 0 whatever the language
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.device) + " at " + std::to_string(row.location));
    EXPECT_EQ(ConvertPaperSize(Tables(), row.device, row.location), row.expected);
  }
}

TEST(Mgmthost3Conversions, MediaTypes) {
  const std::pair<std::int32_t, std::int32_t> rows[] = {
      {3, 3}, {4, 107}, {106, 4}, {108, 0},  // 108 has no row here
      {9, 0}, {2, 0},
  };
  for (const auto& [device, expected] : rows) {
    EXPECT_EQ(ConvertMediaType(Tables(), device), expected) << device;
  }
}

TEST(Mgmthost3Conversions, TextsOfTheStoredCodes) {
  const std::pair<std::int32_t, const char*> paper[] = {
      {3, "<351>"}, {4, "<350>"}, {5, "<433>-R"}, {6, "<433>"},  // rotated paper has its suffix
      {21, "<369>-R"}, {23, "<370>"}, {0, "<433>"},
  };
  for (const auto& [index, text] : paper) {
    EXPECT_EQ(PaperText(Tables(), index, &Named), text) << index;
  }
  const std::pair<std::int32_t, const char*> media[] = {
      {3, "<361>"}, {10, "<361>"}, {11, "<89>"}, {107, "<309>"}, {0, "<360>"},
  };
  for (const auto& [index, text] : media) {
    EXPECT_EQ(MediaText(Tables(), index, &Named), text) << index;
  }
}

// Its option buffers held 60 bytes and a terminator (mgmthost's one byte
// less).
TEST(Mgmthost3Conversions, OptionTextsAreCutToSixtyAnsiBytes) {
  EXPECT_EQ(OptionText(Tables(), std::string(60, 'x')), std::string(60, 'x'));
  EXPECT_EQ(OptionText(Tables(), std::string(61, 'x')), std::string(60, 'x'));
  EXPECT_EQ(OptionText(Tables(), std::string(59, 'x') + "\xC3\x9F"),
            std::string(59, 'x') + "\xDF")
      << "a two-byte UTF-8 character is one ANSI byte";
}

}  // namespace
}  // namespace mfd::mgmt
