// The texts of tab jobs: page lists and image shifts.

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/registry.h"
#include "printassist/printassist.h"
#include "printassist/tab_page_list.h"
#include "printassist/tab_units.h"

namespace mfd::printassist {
namespace {

// Checks the text forms tab jobs use, calling the library's functions directly with no dialog.
// Page lists go from text to a fixed array of rows and back, with rows compacted, sorted and
// counted in between; image shifts go from text to a value with its unit and back. Rows left at
// page 0 count as empty, so a short list fills only the front of the array. The array has kTabRows
// entries and the helper does no bounds check, so its list must not be longer.
TabRows Rows(std::initializer_list<int> pages) {
  TabRows rows{};
  int i = 0;
  for (int page : pages) rows[i++] = TabRow{page, false};
  return rows;
}

TEST(TabPageList, ParseBuildCompactAndSort) {
  EXPECT_EQ(BuildPageList(ParsePageList("3,5I,12")), "3,5I,12");
  const TabRows parsed = ParsePageList("3,5I,12");
  EXPECT_FALSE(parsed[0].insert_before);
  EXPECT_TRUE(parsed[1].insert_before);
  EXPECT_EQ(parsed[1].page, 5);

  // The result is 1 although many empty rows follow the 9: just the gap between filled rows
  // counts.
  TabRows gaps = Rows({4, 0, 9});
  EXPECT_EQ(CompactRows(gaps), 1);
  EXPECT_EQ(BuildPageList(gaps), "4,9");
  EXPECT_EQ(CountFilledRows(gaps), 2);

  TabRows unsorted = Rows({12, 3, 7});
  // The result tells whether rows had to move, hence false for the list already in order.
  EXPECT_TRUE(ExchangeSortRows(unsorted, 3));
  EXPECT_EQ(BuildPageList(unsorted), "3,7,12");
  TabRows sorted = Rows({3, 7, 12});
  EXPECT_FALSE(ExchangeSortRows(sorted, 3));
}

TEST(TabPageList, BoundedAtEightyEntries) {
  std::string longest;
  // Ninety five-character entries; the 80 kept make 80 * 5 + 79 commas = 479 characters.
  for (int i = 0; i < 90; ++i) longest += (i ? "," : "") + std::to_string(9000 + i) + "I";
  const std::string built = BuildPageList(ParsePageList(longest));
  EXPECT_EQ(CountFilledRows(ParsePageList(longest)), kTabRows) << "at most 80 entries";
  EXPECT_LT(built.size(), static_cast<std::size_t>(PRINTASSIST_PAGE_LIST_SIZE));
  EXPECT_EQ(kPageListSize, static_cast<std::size_t>(PRINTASSIST_PAGE_LIST_SIZE));

  const std::string cut = CutPageList(longest, PRINTASSIST_PAGE_LIST_SIZE);
  EXPECT_LT(cut.size(), static_cast<std::size_t>(PRINTASSIST_PAGE_LIST_SIZE));
  EXPECT_EQ(cut.back(), 'I') << "cut at an entry's end";
  // The size includes the terminating null: five characters fit in 6. With 5, four would fit, but
  // "1,2," ends in a comma, so the cut falls back to "1,2".
  EXPECT_EQ(CutPageList("1,2,3", 6), "1,2,3");
  EXPECT_EQ(CutPageList("1,2,3", 5), "1,2");
}

TEST(TabImageShift, ParsedAndFormatted) {
  struct Row {
    const char* input;
    double value;
    ShiftUnit unit;
    const char* formatted;
  };
  // A bare number is in millimetres. Empty or out-of-range input gives the 13 mm default, kept in
  // the unit typed: "1.5in" becomes 0.507in. After the comma comes the shift in thousandths of a
  // millimetre, at 0.039 inch per millimetre: 0.5 / 0.039 = 12.820513.
  const Row rows[] = {
      {"0.500in,12820.513", 0.5, ShiftUnit::kInches, "0.500in,12820.513"},
      {"13mm,13000.000", 13, ShiftUnit::kMillimetres, "13.000mm,13000.000"},
      {"12.5", 12.5, ShiftUnit::kMillimetres, "12.500mm,12500.000"},
      {"1.5in", 0.507, ShiftUnit::kInches, "0.507in,13000.000"},
      {"31", 13, ShiftUnit::kMillimetres, "13.000mm,13000.000"},
      {"-2", 13, ShiftUnit::kMillimetres, "13.000mm,13000.000"},
      {"", 13, ShiftUnit::kMillimetres, "13.000mm,13000.000"},
      {"1.19in", 1.19, ShiftUnit::kInches, "1.190in,30000.000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const ImageShift shift = ParseImageShift(row.input);
    EXPECT_DOUBLE_EQ(shift.value, row.value);
    EXPECT_EQ(shift.unit, row.unit);
    EXPECT_EQ(FormatImageShift(shift), row.formatted);
  }
}

TEST(TabImageShift, UnitChangesAndTheUsersSeparator) {
  // The upper limits map to each other, since plain conversion would give 30 * 0.039 = 1.17, and
  // 1.19 / 0.039 = 30.51, above the limit.
  EXPECT_DOUBLE_EQ(ConvertShift(30, ShiftUnit::kInches), 1.19);
  EXPECT_DOUBLE_EQ(ConvertShift(1.19, ShiftUnit::kMillimetres), 30) << "limited";
  EXPECT_NEAR(ConvertShift(13, ShiftUnit::kInches), 0.507, 1e-9);
  EXPECT_EQ(ShowNumber("%f", ConvertShift(0.507, ShiftUnit::kMillimetres)), "13.000000");
  EXPECT_EQ(RangeText(ShiftUnit::kInches, "inches"), "( 0.0 - 1.19 in )");
  // The first two letters of the word given become the unit.
  EXPECT_EQ(RangeText(ShiftUnit::kInches, "Zoll"), "( 0.0 - 1.19 Zo )");

  // The checks above expect a dot, so this must come after them.
  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, "Control Panel\\International");
  ASSERT_EQ(key.SetString("sDecimal", ","), ERROR_SUCCESS);
  EXPECT_EQ(ShowNumber("%0.3f", 12.7), "12,700");
  EXPECT_EQ(WithDot("12,700"), "12.700");
  EXPECT_EQ(RangeText(ShiftUnit::kMillimetres, "inches"), "( 0,0 - 30,0 mm )");
  EXPECT_TRUE(IsShiftTyping("12,5", ','));
  EXPECT_FALSE(IsShiftTyping("1,2,5", ',')) << "a second separator";
  EXPECT_FALSE(IsShiftTyping("12.5", ',')) << "not the user's separator";
}

}  // namespace
}  // namespace mfd::printassist
