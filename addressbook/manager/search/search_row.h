// A row of the search dialog's result list: a book contact (once per group
// that holds it) or a directory entry. Texts are the ANSI code page's bytes,
// zero-terminated in fields whose widths include the terminator.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win32/types.h"

namespace mfd::bookmgr {

struct SearchResultRow {
  char groupName[65];
  char displayName[101];
  char faxNumber[129];
  char emailAddress[193];
  char furigana[65];
  char department[65];
  char company[65];
  char firstName[33];
  char lastName[33];
  char faxNumber2[129];
  char notes[257];
  char prefix[6];
  char suffix[6];
  char oneTouchId[6];
  std::int32_t contactId;
  std::int32_t groupKey;
};

// Result-list columns: group, name, fax, e-mail, (code page 932: furigana,)
// department, company.
int ResultColumnCount(bool cp932);
// The text of `column` of `row`; null for a column without a field.
const char* ResultColumnText(const SearchResultRow& row, int column, bool cp932);

struct SortOrder {
  int column = 1;
  bool descending = false;
  bool cp932 = false;
};

// The list's compare function over two rows (item data): the fields of the
// sort column, case-insensitive as text of the code page; descending swaps
// the rows. A missing row or a column without a field compares equal.
int CompareSearchResults(LPARAM first, LPARAM second, LPARAM sort_order);

// Puts `rows` (none null) in the order a stable sort with
// CompareSearchResults gives, folding each row's text once rather than
// twice per comparison.
void SortSearchRows(std::span<SearchResultRow*> rows, const SortOrder& order);

// Copies `text` into a row field, cut without splitting a character (of
// `code_page`; without it, of the process's code page).
template <std::size_t N>
void PutField(char (&field)[N], std::string_view text);
template <std::size_t N>
void PutField(UINT code_page, char (&field)[N], std::string_view text);

}  // namespace mfd::bookmgr

#include "common/ansitext/ansi_text.h"

template <std::size_t N>
void mfd::bookmgr::PutField(UINT code_page, char (&field)[N], std::string_view text) {
  const std::string_view cut = ansitext::CutText(code_page, text, N - 1);
  cut.copy(field, cut.size());
  field[cut.size()] = '\0';
}

template <std::size_t N>
void mfd::bookmgr::PutField(char (&field)[N], std::string_view text) {
  PutField(ansitext::ProcessCodePage(), field, text);
}
