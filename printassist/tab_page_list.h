// The pages of a tab job: up to 80 rows of a page number (0: empty) and a
// mode, and their text form "3,5I,12" (page 3 on a tab sheet, a blank tab
// sheet before page 5, page 12 on a tab sheet).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace mfd::printassist {

inline constexpr int kTabRows = 80;
// Four digits, "I" and "," per entry: the longest list and its terminator.
inline constexpr std::size_t kPageListSize = kTabRows * 6 + 1;

struct TabRow {
  int page = 0;
  bool insert_before = true;  // else "Use For"
};

using TabRows = std::array<TabRow, kTabRows>;

// Entries in order, at most 80; an entry holding an "I" anywhere inserts
// before the page of the entry without its last character.
TabRows ParsePageList(std::string_view text);

// The filled rows' entries, comma-separated.
std::string BuildPageList(const TabRows& rows);

// Removes empty rows among those up to the last filled one (the later rows
// move up); answers how many went.
int CompactRows(TabRows& rows);

int CountFilledRows(const TabRows& rows);

// Sorts the first `count` rows by page with an exchange sort (each later
// row lower than row i is swapped with it); true when any swap happened.
bool ExchangeSortRows(TabRows& rows, int count);

// `list` cut at the last whole entry that fits `size` bytes with the
// terminator.
std::string CutPageList(std::string_view list, std::size_t size);

}  // namespace mfd::printassist
