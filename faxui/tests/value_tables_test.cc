// The sheet's value tables filled into a combo from the resource library's
// texts, looked up both ways, and the widening combo's drop-down list.

#include "faxui/value_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faxui/installed_fonts.h"
#include "faxui/wide_drop_combo.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/text.h"
#include "platform/ui/dialog.h"
#include "platform/win32/module.h"
#include "tests/support/ui_test_support.h"

namespace value_tables_test {

using namespace mfd::faxui;

constexpr int kCombo = 100;

// A modeless dialog holding one drop-down list `width` dialog units wide.
class ComboDialog {
 public:
  explicit ComboDialog(short width) : builder_(900, "Values", 240, 120) {
    builder_.Add(kCombo, "ComboBox", "", 4, 4, width, 80, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST);
    dialog_.CreateIndirect(builder_.get());
  }
  // The window is destroyed first, while both members still exist; they go after this body,
  // dialog_ before builder_.
  ~ComboDialog() { dialog_.DestroyWindow(); }
  HWND hwnd() const { return dialog_.m_hWnd; }
  // Null when the control is missing or its wrapper is not a CComboBox, so a test checks it before
  // use.
  CComboBox* combo() const { return dynamic_cast<CComboBox*>(dialog_.GetDlgItem(kCombo)); }
  CDialog& dialog() { return dialog_; }

 private:
  DialogTemplateBuilder builder_;
  // The cast picks the constructor that takes a DialogResource pointer; the template itself
  // arrives later through CreateIndirect.
  CDialog dialog_{static_cast<const DialogResource*>(nullptr)};
};

// Reads the texts in list order, so position i here is the combo index a fill records.
std::vector<std::string> Items(const CComboBox& combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo.GetCount(); ++i) items.push_back(combo.GetLBText(i));
  return items;
}

TEST(ValueTables, FilledFromTheResourceLibraryAndLookedUpBothWays) {
  const mfd::win32::Library resources("KVQFfxrc.dll");
  ASSERT_TRUE(resources);
  ComboDialog dialog(120);
  ASSERT_NE(dialog.combo(), nullptr);
  ValueTable paper = CopyValueTable(ValueTableKind::kPaper);
  FillComboFromTable(dialog.hwnd(), resources.get(), kCombo, &paper, kAlwaysShown);
  const std::vector<std::string> items = Items(*dialog.combo());
  // The paper table has twelve rows; the end row adds no item, which leaves 11.
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(items.front(), "Letter");
  EXPECT_EQ(items[5], "A4");

  struct ByValue {
    const char* why;
    int value;
    int index;
  };
  // Value 2 has no row and yields 0, the same index as Letter, so the result alone cannot tell a
  // miss from the first entry.
  const ByValue by_value[] = {
      {"A4 is the sixth row", 9, 5},
      {"Letter, the first", 1, 0},
      {"the driver's own paper code", 257, 4},
      {"a value the table lacks selects the first entry", 2, 0},
  };
  for (const ByValue& c : by_value) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ComboIndexFromValue(c.value, paper), c.index);
  }
  struct ByIndex {
    const char* why;
    int index;
    int value;
    WORD string_id;
  };
  // Index 11 is the end row's position, but the lookups stop at that row before comparing it.
  // CB_ERR matches nothing either, because this fill showed every row and gave them indexes 0 to
  // 10.
  const ByIndex by_index[] = {
      {"the first entry", 0, 1, 1011},
      {"A4", 5, 9, 1016},
      {"the last entry", 10, 14, 1021},
      {"out of range", 11, 0, 0},
      {"no selection", CB_ERR, 0, 0},
  };
  for (const ByIndex& c : by_index) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ValueFromComboIndex(c.index, paper), c.value);
    EXPECT_EQ(StringIdFromComboIndex(c.index, paper), c.string_id);
  }
  // Row 5 of the filled copy holds index 5, while a fresh copy still has the initial 0.
  EXPECT_EQ(CopyValueTable(ValueTableKind::kPaper)[5].comboIndex, 0)
      << "the constant table stays unfilled";

  // Refilling empties the combo first; a row outside the mask gets -1 and
  // is never found by its index or value.
  ValueTable resolution = CopyValueTable(ValueTableKind::kResolution);
  // The other rows keep mask -1 and show under either mask below; this one shares a bit with 0x2
  // but none with 0x1.
  resolution[1].mask = 0x2;
  FillComboFromTable(dialog.hwnd(), resources.get(), kCombo, &resolution, 0x1);
  EXPECT_EQ(dialog.combo()->GetCount(), 3);
  EXPECT_EQ(resolution[1].comboIndex, kNotShown);
  EXPECT_EQ(ComboIndexFromValue(1, resolution), 0);
  // With row 1 left out, rows 0, 2 and 3 take indexes 0, 1 and 2, so index 1 now means row 2,
  // whose value is 2.
  EXPECT_EQ(ValueFromComboIndex(1, resolution), 2);
  EXPECT_EQ(StringIdFromComboIndex(kNotShown, resolution), 0);
  FillComboFromTable(dialog.hwnd(), resources.get(), kCombo, &resolution, 0x2);
  EXPECT_EQ(dialog.combo()->GetCount(), 4);
  // The second fill overwrites the earlier -1: row 1 is back at index 1, and rows 2 and 3 move to
  // 2 and 3.
  EXPECT_EQ(ComboIndexFromValue(1, resolution), 1);

  // The fill returns before it empties or writes anything, so the four items remain.
  FillComboFromTable(dialog.hwnd(), resources.get(), 555, &resolution, kAlwaysShown);  // no such combo
  EXPECT_EQ(dialog.combo()->GetCount(), 4);
}

TEST(WideDropCombo, WidensANarrowListAndLeavesAWideOneAlone) {
  const std::string long_text(60, 'W');
  struct Case {
    const char* why;
    short combo_width;
    std::vector<std::string> items;
    bool widened;
    int scroll_bar;
  };
  // Four items do not exceed the limit of four, so only the margin of 3 is added; the fifth item
  // brings 17 more.
  const Case cases[] = {
      {"short texts in a wide list", 200, {"A", "B"}, false, 0},
      {"a long text, four items", 40, {"A", long_text, "B", "C"}, true, 0},
      {"a long text, five items: room for the scroll bar", 40,
       {"A", long_text, "B", "C", "D"}, true, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ComboDialog dialog(c.combo_width);
    CWideDropCombo combo;
    // Subclassing comes before the items are added, because only texts added through this object
    // are measured.
    ASSERT_TRUE(combo.SubclassDlgItem(kCombo, &dialog.dialog()));
    for (const std::string& item : c.items) combo.AddString(item);
    RECT box{};
    combo.GetWindowRect(&box);
    const int before = combo.GetDroppedWidth();
    // Showing the list triggers the widening, so the width is read once before this call and again
    // after it.
    combo.ShowDropDown(TRUE);
    if (!c.widened) {
      EXPECT_EQ(combo.GetDroppedWidth(), before);
      continue;
    }
    // Confirms that the text really is wider than the closed combo, so the case does need a wider
    // list.
    EXPECT_GT(combo.widest_item(), box.right - box.left);
    EXPECT_EQ(combo.GetDroppedWidth(), combo.widest_item() + 3 + c.scroll_bar);
  }
}

TEST(WideDropCombo, ItemsAddedAreNeverCountedDown) {
  ComboDialog dialog(40);
  CWideDropCombo combo;
  ASSERT_TRUE(combo.SubclassDlgItem(kCombo, &dialog.dialog()));
  for (const char* item : {"A", "B", "C", "D", "E"}) combo.AddString(item);
  combo.ResetContent();
  combo.InsertString(-1, std::string(60, 'W'));
  // Five adds and one insert make 6, although the list now holds a single item. As 6 is over four,
  // the expected width below still includes the 17.
  EXPECT_EQ(combo.items_added(), 6);
  combo.ShowDropDown(TRUE);
  EXPECT_EQ(combo.GetDroppedWidth(), combo.widest_item() + 3 + 17);
}

// Gathers names instead of counting: each TrueType face goes, as UTF-16, into the vector whose
// address is in `data`. Repeated faces are kept, and returning 1 continues the enumeration.
int CountFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data) {
  if ((type & TRUETYPE_FONTTYPE) != 0) {
    reinterpret_cast<std::vector<std::u16string>*>(data)->push_back(
        mfd::win32::Utf8ToUtf16(font->lfFaceName));
  }
  return 1;
}

TEST(InstalledFonts, EachTrueTypeFaceOnceWithItsKind) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  std::vector<std::u16string> listed;
  EnumFontFamilies(dc, nullptr, CountFace, reinterpret_cast<LPARAM>(&listed));
  // Uses the same DC as the listing above, so that the two orders can be compared.
  const auto table = EnumInstalledFontTable(dc);
  // Released ahead of the checks on the results, since a failing ASSERT leaves the test at once.
  ReleaseDC(nullptr, dc);
  ASSERT_NE(table, nullptr);
  ASSERT_FALSE(listed.empty()) << "the test fonts are installed";
  // The linear search keeps the order of first appearance, which the comparison with `names`
  // depends on; a sorted set would lose it.
  std::vector<std::u16string> unique;
  for (const std::u16string& face : listed) {
    if (std::find(unique.begin(), unique.end(), face) == unique.end()) unique.push_back(face);
  }
  EXPECT_EQ(table->names, unique) << "in enumeration order, no face twice";
  EXPECT_EQ(table->count, unique.size());
  ASSERT_EQ(table->kinds.size(), unique.size());
  ASSERT_EQ(table->charsets.size(), unique.size());
  for (DWORD kind : table->kinds) EXPECT_EQ(kind, kTrueTypeFace);
  EXPECT_EQ(EnumInstalledFontTable(nullptr), nullptr);
}

}  // namespace value_tables_test
