// The sheet's vocabulary of choices: the value tables behind its combos
// (resolution, paper, orientation, send time, file format, cover type).
// Each row names its text by a string id of the resource library and
// carries the value stored in the DEVMODE; the combo index column is
// filled when a combo is filled from the table. Each sheet fills its own
// copy (CopyValueTable), so the constant tables stay as they are.
#pragma once

#include <vector>

#include "platform/ui/ui_types.h"
#include "platform/win32/types.h"

namespace mfd::faxui {

struct ValueRow {
  int comboIndex;
  int mask;
  WORD stringId;  // 0 ends a table
  int value;
};
using ValueTable = std::vector<ValueRow>;

inline constexpr int kAlwaysShown = -1;
inline constexpr int kNotShown = -1;  // combo index of a row left out

// The six tables, each ended by a row whose string id is 0.
enum class ValueTableKind { kResolution, kPaper, kOrientation, kSendTime, kFileFormat, kCoverType };
inline constexpr int kValueTableCount = 6;

// A fresh copy of a constant table, its end row included.
ValueTable CopyValueTable(ValueTableKind kind);

// Empties the combo `combo_id` of `dialog`, then appends the text of each
// row shown under `mask` (a row's mask -1, the given mask -1, or a common
// bit) and records its index; other rows get index -1. Texts come from
// `resources` (empty when missing). Nothing happens without such a combo.
void FillComboFromTable(HWND dialog, HMODULE resources, int combo_id, ValueTable* table, int mask);

// The combo index of the first shown row with `value`, else 0 (the first
// entry).
int ComboIndexFromValue(int value, const ValueTable& table);
// The value of the row with combo index `index`, else 0.
int ValueFromComboIndex(int index, const ValueTable& table);
// The string id of the row with combo index `index` (rows left out never
// match), else 0.
WORD StringIdFromComboIndex(int index, const ValueTable& table);

}  // namespace mfd::faxui
