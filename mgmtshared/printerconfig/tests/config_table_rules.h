// The rules every server's conversion tables keep, whatever their rows: no
// row hidden behind an earlier one of the same code, and every text they
// name in the server's language library.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <span>
#include <string>

#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmtshared/printerconfig/conversions.h"

namespace mfd::mgmt::test {

// Look-ups stop at the first matching row, so a second row with the same key could never be
// reached. The failure names the table and the first repeated key.
template <class Row, class Key>
testing::AssertionResult KeysUnique(std::span<const Row> rows, Key key, const char* table) {
  std::set<std::int32_t> seen;
  for (const Row& row : rows) {
    if (!seen.insert(key(row)).second) return testing::AssertionFailure() << table << " holds " << key(row) << " twice";
  }
  return testing::AssertionSuccess();
}

inline testing::AssertionResult TextsExist(std::span<const TextRow> rows, UINT fallback, const char* table) {
  // Loaded from the real language library, so the test fails, rather than skips, where that cannot
  // be loaded.
  const std::optional<discoveryui::LanguageTexts> language = discoveryui::LanguageTexts::Load();
  if (!language) return testing::AssertionFailure() << "the language library cannot be loaded";
  // An empty text counts as missing. The fallback is tested apart from the rows because no row
  // need name it.
  if ((*language)(fallback).empty()) return testing::AssertionFailure() << table << ": no text " << fallback;
  for (const TextRow& row : rows) {
    if ((*language)(row.text_id).empty()) {
      return testing::AssertionFailure() << table << ": index " << row.index << " names no text " << row.text_id;
    }
  }
  return testing::AssertionSuccess();
}

// Checks keys first and texts last, and returns the first failure, so later tables go unchecked
// until it is mended.
inline testing::AssertionResult TablesKeepTheirRules(const ConfigTables& tables) {
  // Only the device code must be unique; several codes may share one driver index.
  if (auto unique = KeysUnique(tables.paper, [](const PaperRow& r) { return r.device; }, "the paper table"); !unique) {
    return unique;
  }
  if (auto unique = KeysUnique(tables.media, [](const CodeRow& r) { return r.code; }, "the media table"); !unique) {
    return unique;
  }
  // Text rows are keyed by driver index, the value by which MediaText and PaperText search.
  if (auto unique = KeysUnique(tables.media_texts, [](const TextRow& r) { return r.index; }, "the media texts");
      !unique) {
    return unique;
  }
  if (auto unique = KeysUnique(tables.paper_texts, [](const TextRow& r) { return r.index; }, "the paper texts");
      !unique) {
    return unique;
  }
  if (auto texts = TextsExist(tables.media_texts, tables.media_text_default, "the media texts"); !texts) return texts;
  return TextsExist(tables.paper_texts, tables.paper_text_default, "the paper texts");
}

}  // namespace mfd::mgmt::test
