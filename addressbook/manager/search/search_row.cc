// The result list's columns (furigana under code page 932) and the order its
// rows sort in.

#include "addressbook/manager/search/search_row.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace mfd::bookmgr {

// Maps column numbers to the text fields of a result row and orders rows by those texts.
// CompareSearchResults handles one pair and SortSearchRows a whole span, both by folded text from
// ResultColumnText. The cp932 flag moves the later columns, so count, text and sort order must be
// given the same one.
int ResultColumnCount(bool cp932) { return cp932 ? 7 : 6; }

const char* ResultColumnText(const SearchResultRow& row, int column, bool cp932) {
  if (cp932 && column == 4) return row.furigana;
  // Furigana occupies column 4, so later columns step back by one: 6 becomes 5, the company, and 7
  // ends as null.
  if (cp932 && column > 4) --column;
  switch (column) {
    case 0: return row.groupName;
    case 1: return row.displayName;
    case 2: return row.faxNumber;
    case 3: return row.emailAddress;
    case 4: return row.department;
    case 5: return row.company;
    default: return nullptr;
  }
}

int CompareSearchResults(LPARAM first, LPARAM second, LPARAM sort_order) {
  const auto* order = reinterpret_cast<const SortOrder*>(sort_order);
  const auto* a = reinterpret_cast<const SearchResultRow*>(first);
  const auto* b = reinterpret_cast<const SearchResultRow*>(second);
  if (order == nullptr || a == nullptr || b == nullptr) return 0;
  if (order->descending) std::swap(a, b);
  const char* left = ResultColumnText(*a, order->column, order->cp932);
  const char* right = ResultColumnText(*b, order->column, order->cp932);
  if (left == nullptr || right == nullptr) return 0;
  const UINT code_page = ansitext::ProcessCodePage();
  return ansitext::FoldedCopy(code_page, left).compare(ansitext::FoldedCopy(code_page, right));
}

void SortSearchRows(std::span<SearchResultRow*> rows, const SortOrder& order) {
  const UINT code_page = ansitext::ProcessCodePage();
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  for (const SearchResultRow* row : rows) {
    const char* text = ResultColumnText(*row, order.column, order.cp932);
    if (text == nullptr) return;  // a column without a field: every row compares equal
    keys.push_back(ansitext::FoldedCopy(code_page, text));
  }
  // Sorts places instead of rows, so each key stays matched to its row.
  std::vector<std::size_t> sorted(rows.size());
  std::iota(sorted.begin(), sorted.end(), std::size_t{0});
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
    // Descending swaps the operands rather than reversing the result, so equal rows keep their
    // incoming order either way.
    return order.descending ? keys[b] < keys[a] : keys[a] < keys[b];
  });
  // rows is overwritten in place, so the old order is copied first.
  const std::vector<SearchResultRow*> found(rows.begin(), rows.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) rows[i] = found[sorted[i]];
}

}  // namespace mfd::bookmgr
