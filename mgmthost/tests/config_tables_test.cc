// mgmthost's conversion tables: device paper and media codes to driver
// indexes (the paper default by the user's language), indexes to texts,
// and its option texts' length.

#include "mgmthost/config_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "mgmtshared/printerconfig/config_results.h"
#include "mgmtshared/printerconfig/tests/config_table_rules.h"
#include "platform/registry/registry.h"

namespace mfd::mgmt {
namespace {

const ConfigTables& Tables() { return MgmthostConfigTables(); }

// Sets the user's locale ("Locale" under Control Panel\International), or
// removes it when `locale` is null.
void SetUserLocale(const char* locale) {
  auto key = mfd::registry::Key::Create(HKEY_CURRENT_USER, "Control Panel\\International");
  ASSERT_TRUE(key);
  if (locale == nullptr) {
    key.DeleteValue("Locale");
  } else {
    ASSERT_EQ(key.SetString("Locale", locale), ERROR_SUCCESS);
  }
}

TEST(PrinterConfigConversions, TablesKeepTheirRules) { EXPECT_TRUE(test::TablesKeepTheirRules(Tables())); }

TEST(PrinterConfigConversions, PaperSizesByLocation) {
  struct Row {
    std::int32_t device;
    int location;
    std::int32_t expected;
  } rows[] = {
      {3, 3, 6},   {11, 3, 2},  {11, 13, 1}, {15, 3, 11},  // 11 and 15 convert apart at location 13
      {15, 13, 2}, {15, 15, 11}, {23, 13, 23},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.device) + " at " + std::to_string(row.location));
    EXPECT_EQ(ConvertPaperSize(Tables(), row.device, row.location), row.expected);
  }
}

// An unknown paper code gives the default paper of the user's language; each
// row with a registry of its own.
struct LanguageRow {
  const char* locale;  // null: no value (United States English)
  std::int32_t expected;
};

class UnknownPaper : public testing::TestWithParam<LanguageRow> {};

TEST_P(UnknownPaper, FollowsTheUsersLanguage) {
  const LanguageRow& row = GetParam();
  SetUserLocale(row.locale);
  for (std::int32_t code : {0, 2, 24, 99, -1}) {
    EXPECT_EQ(ConvertPaperSize(Tables(), code, 3), row.expected) << code;
  }
  EXPECT_EQ(ConvertPaperSize(Tables(), 6, 3), 0) << "a known code is never the default";
}

INSTANTIATE_TEST_SUITE_P(PrinterConfigConversions, UnknownPaper,
                         testing::Values(LanguageRow{"00000409", 0},  // English (United States): Letter
                                         LanguageRow{"00000C0C", 0},  // French (Canada)
                                         LanguageRow{"00001009", 0},  // English (Canada)
                                         LanguageRow{"00000407", 2},  // German: A4
                                         LanguageRow{"00000809", 2},  // English (United Kingdom)
                                         LanguageRow{nullptr, 0}));

TEST(PrinterConfigConversions, MediaTypes) {
  const std::pair<std::int32_t, std::int32_t> rows[] = {
      {3, 3}, {4, 107}, {12, 1}, {106, 4}, {108, 108},
      {9, 0}, {99, 0},  {109, 0}, {0, 0},  {-3, 0},  // no row: 0
  };
  for (const auto& [device, expected] : rows) {
    EXPECT_EQ(ConvertMediaType(Tables(), device), expected) << device;
  }
}

TEST(PrinterConfigConversions, TextsOfTheDriverIndexes) {
  const TextSource texts = [](UINT id) { return "t" + std::to_string(id); };
  const std::pair<std::int32_t, UINT> media[] = {
      {3, 361}, {10, 88}, {107, 309}, {9, 360}, {0, 360}, {108, 360},  // no row: the default
  };
  for (const auto& [index, id] : media) {
    EXPECT_EQ(MediaText(Tables(), index, texts), "t" + std::to_string(id)) << index;
  }
  const std::pair<std::int32_t, UINT> paper[] = {
      {3, 351}, {4, 351}, {17, 434}, {23, 370}, {0, 433}, {5, 433},  // no row: the default
  };
  for (const auto& [index, id] : paper) {
    EXPECT_EQ(PaperText(Tables(), index, texts), "t" + std::to_string(id)) << index;
  }
}

TEST(PrinterConfigResults, OptionTextsAreCutToFiftyNineAnsiBytes) {
  EXPECT_EQ(OptionText(MgmthostConfigTables(), std::string(80, 'x')), std::string(59, 'x'));
  EXPECT_EQ(OptionText(MgmthostConfigTables(), "Stra\xC3\x9F" "e"), "Stra\xDF" "e")
      << "UTF-8 to the ANSI page";
}

}  // namespace
}  // namespace mfd::mgmt
