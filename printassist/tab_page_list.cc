/*
 * Converts a tab job's pages between text and a fixed array of rows, and tidies that array. Page 0
 * marks an empty row throughout. Sorting expects the filled rows at the front, so CompactRows has
 * to run before it.
 */
#include "printassist/tab_page_list.h"

#include <cstdlib>
#include <utility>

namespace mfd::printassist {

TabRows ParsePageList(std::string_view text) {
  TabRows rows{};
  std::size_t start = 0;
  // A start equal to the size still reads one last, empty entry: "3," fills a second row with page
  // 0.
  for (int row = 0; row < kTabRows && start <= text.size(); ++row) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    std::string entry(text.substr(start, end - start));
    const bool insert_before = entry.find('I') != std::string::npos;
    if (insert_before) entry.pop_back();
    rows[row] = TabRow{std::atoi(entry.c_str()), insert_before};
    start = end + 1;
  }
  return rows;
}

std::string BuildPageList(const TabRows& rows) {
  std::string list;
  for (const TabRow& row : rows) {
    if (row.page == 0) continue;
    if (!list.empty()) list += ',';
    list += std::to_string(row.page);
    if (row.insert_before) list += 'I';
  }
  return list;
}

int CompactRows(TabRows& rows) {
  // Empty rows after the last filled one are not counted: pages 3, 0, 5 answer 1.
  int last = -1;
  for (int i = 0; i < kTabRows; ++i) {
    if (rows[i].page != 0) last = i;
  }
  int kept = 0;
  for (int i = 0; i <= last; ++i) {
    if (rows[i].page != 0) rows[kept++] = rows[i];
  }
  for (int i = kept; i <= last; ++i) rows[i] = TabRow{};
  return last + 1 - kept;
}

int CountFilledRows(const TabRows& rows) {
  int count = 0;
  for (const TabRow& row : rows) count += row.page != 0 ? 1 : 0;
  return count;
}

bool ExchangeSortRows(TabRows& rows, int count) {
  bool swapped = false;
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      // An empty row within `count` would move to the front, as 0 is the lowest page.
      if (rows[j].page < rows[i].page) {
        std::swap(rows[i], rows[j]);
        swapped = true;
      }
    }
  }
  return swapped;
}

std::string CutPageList(std::string_view list, std::size_t size) {
  if (size == 0) return {};
  if (list.size() < size) return std::string(list);
  // A comma at the last index leaves room for the terminator: "3,5I,12" with size 5 gives "3,5I".
  const std::size_t comma = list.substr(0, size).rfind(',');
  return comma == std::string_view::npos ? std::string() : std::string(list.substr(0, comma));
}

}  // namespace mfd::printassist
