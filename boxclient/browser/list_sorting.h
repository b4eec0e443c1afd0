// The order of list 4005: the comparison the list calls for each pair of
// rows, by the browser's level and a sort code.
//
// Sort codes: 0 name, 1 type, 2 size, 3 date (the View menu's, always
// ascending); 4 the collection order (used after a load while the list is
// unsorted); 10 x L + 1 + column for a click on a column header, L being 1
// at the box list, 2 at a box's top level or a folder, 3 at the pages. The
// header codes are inverted when the list is sorted descending.
#pragma once

#include <span>

#include "platform/boxaccess/box_access.h"
#include "platform/win32/types.h"

inline constexpr int kSortCodeName = 0;
inline constexpr int kSortCodeType = 1;
inline constexpr int kSortCodeSize = 2;
inline constexpr int kSortCodeDate = 3;
inline constexpr int kSortCodeCollectionOrder = 4;

// What one sort of list 4005 compares by; the comparison's sort data.
struct BoxListSort {
  int level = 0;  // BrowserLevel
  int code = kSortCodeName;
  bool ascending = true;
  std::span<const BOX_RECORD> boxes;  // the box list, for the box rows' data
};

// The list's comparison callback (PFNLVCOMPARE): `item1` and `item2` are two
// rows' item data (item_data.h), `sort` a `const BoxListSort*`. Negative,
// 0 or positive; equal values compare as 0, so the order is consistent.
// Colour modes, protections and paper sizes compare as decimal text ("10"
// sorts before "2"); rows the level does not know compare as 0.
int CompareBoxListItems(LPARAM item1, LPARAM item2, LPARAM sort);

// -1, 0 or 1 as `a` is earlier than, equal to or later than `b`; 0 when
// either is not a valid date and time.
int CompareSystemTimes(const SYSTEMTIME& a, const SYSTEMTIME& b);

// The sort code a click on header column `column` gives at `level`; -1
// when that column does not sort.
int HeaderSortCode(int level, int column);
