/*
 * Decides once for the whole file whether its bytes are UTF-8, strips the mark, and later converts
 * single records to the book's code page.
 */
#include "addressbook/viewer/bookfiles/csv_encoding.h"

#include <algorithm>

#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool IsUtf8Csv(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return true;
  // Pure ASCII goes on as code-page text, with no conversion of its records.
  if (IsAscii(bytes)) return false;
  bool ill_formed = false;
  // Only the verdict matters here: a code page 1252 "é" before a comma is E9 2C, which is
  // ill-formed UTF-8.
  win32::FromCodePage(CP_UTF8, bytes, &ill_formed);
  return !ill_formed;
}

CsvText ReadCsvText(std::string_view bytes) {
  if (!IsUtf8Csv(bytes)) return {std::string(bytes), false};
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  return {std::string(bytes), true};
}

CsvRecord CsvRecordInCodePage(const CsvRecord& record, UINT code_page, bool* lossy) {
  CsvRecord converted;
  converted.columns.reserve(record.columns.size());
  for (const std::string& value : record.columns) {
    // A value that cannot be converted at all is kept as read.
    converted.columns.push_back(win32::ToCodePage(code_page, value, lossy).value_or(value));
  }
  return converted;
}

}  // namespace mfd::bookview
