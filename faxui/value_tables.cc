/*
 * Translates between stored values, combo positions and text ids through one table per choice. A
 * caller copies a constant table, fills a combo from that copy, and then passes the same copy to
 * the lookups, which rely on the indexes the fill wrote into it. Until a fill, the rows all hold
 * index 0, so lookups by value give 0. Loops stop at the row with string id 0.
 */
#include "faxui/value_tables.h"

#include <string>

#include "faxui/wide_drop_combo.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/wnd.h"
#include "platform/win32/resource.h"

namespace mfd::faxui {
namespace {

constexpr ValueRow kResolution[] = {
    {0, -1, 1036, 0}, {0, -1, 1037, 1}, {0, -1, 1038, 2}, {0, -1, 1039, 3}, {0, 0, 0, 0}};
// Values follow neither the row order nor a sequence: index 4 stands for 257 and index 5 for 9, so
// an index must go through the table to become a value.
constexpr ValueRow kPaper[] = {
    {0, -1, 1011, 1},   {0, -1, 1012, 4},  {0, -1, 1013, 5},  {0, -1, 1014, 6},
    {0, -1, 1015, 257}, {0, -1, 1016, 9},  {0, -1, 1017, 8},  {0, -1, 1018, 11},
    {0, -1, 1019, 12},  {0, -1, 1020, 13}, {0, -1, 1021, 14}, {0, 0, 0, 0}};
constexpr ValueRow kOrientation[] = {{0, -1, 1006, 1}, {0, -1, 1007, 2}, {0, 0, 0, 0}};
constexpr ValueRow kSendTime[] = {{0, -1, 1001, 0}, {0, -1, 1002, 1}, {0, 0, 0, 0}};
constexpr ValueRow kFileFormat[] = {{0, -1, 1076, 0}, {0, -1, 1077, 1}, {0, 0, 0, 0}};
constexpr ValueRow kCoverType[] = {
    {0, -1, 1101, 0}, {0, -1, 1102, 1}, {0, -1, 1103, 2}, {0, -1, 1104, 3}, {0, 0, 0, 0}};

template <std::size_t N>
ValueTable Copy(const ValueRow (&rows)[N]) {
  return ValueTable(rows, rows + N);
}

bool Shown(const ValueRow& row, int mask) {
  // The tests for -1 are not covered by the bit test: a row with mask -1 shows even under mask 0,
  // where the AND gives 0.
  return row.mask == kAlwaysShown || mask == kAlwaysShown || (row.mask & mask) != 0;
}

}  // namespace

ValueTable CopyValueTable(ValueTableKind kind) {
  switch (kind) {
    case ValueTableKind::kResolution: return Copy(kResolution);
    case ValueTableKind::kPaper: return Copy(kPaper);
    case ValueTableKind::kOrientation: return Copy(kOrientation);
    case ValueTableKind::kSendTime: return Copy(kSendTime);
    case ValueTableKind::kFileFormat: return Copy(kFileFormat);
    case ValueTableKind::kCoverType: return Copy(kCoverType);
  }
  return {};
}

void FillComboFromTable(HWND dialog, HMODULE resources, int combo_id, ValueTable* table,
                        int mask) {
  CWnd* window = CWnd::FromHandle(dialog);
  auto* combo = window != nullptr ? dynamic_cast<CComboBox*>(window->GetDlgItem(combo_id)) : nullptr;
  if (combo == nullptr) return;
  combo->ResetContent();
  for (ValueRow& row : *table) {
    if (row.stringId == 0) break;
    if (!Shown(row, mask)) {
      // Replaces any index left from an earlier fill, which would otherwise match another row's
      // item.
      row.comboIndex = kNotShown;
      continue;
    }
    const std::string text = win32::LoadStringText(resources, row.stringId).value_or("");
    // A widening combo measures what it is given.
    auto* wide = dynamic_cast<CWideDropCombo*>(combo);
    // Position -1 appends, so indexes rise in row order. A missing text still adds an empty item,
    // and an insert that returns CB_ERR marks the row as not shown.
    row.comboIndex = wide != nullptr ? wide->InsertString(-1, text) : combo->InsertString(-1, text);
  }
}

int ComboIndexFromValue(int value, const ValueTable& table) {
  for (const ValueRow& row : table) {
    if (row.stringId == 0) break;
    if (row.comboIndex != kNotShown && row.value == value) return row.comboIndex;
  }
  return 0;
}

int ValueFromComboIndex(int index, const ValueTable& table) {
  for (const ValueRow& row : table) {
    if (row.stringId == 0) break;
    if (row.comboIndex == index) return row.value;
  }
  // Not proof of a miss: 0 is also a real value, as in the first resolution row.
  return 0;
}

WORD StringIdFromComboIndex(int index, const ValueTable& table) {
  // Rows left out share the index -1, so without this test "no selection" would match the first of
  // them.
  if (index == kNotShown) return 0;
  for (const ValueRow& row : table) {
    if (row.stringId == 0) break;
    if (row.comboIndex == index) return row.stringId;
  }
  return 0;
}

}  // namespace mfd::faxui
