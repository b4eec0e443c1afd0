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
  if (IsAscii(bytes)) return false;
  bool ill_formed = false;
  win32::FromCodePage(CP_UTF8, bytes, &ill_formed);
  return !ill_formed;
}

CsvText CsvTextInCodePage(std::string_view bytes, UINT code_page) {
  if (!IsUtf8Csv(bytes)) return {std::string(bytes), false};
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  CsvText text;
  text.bytes = win32::ToCodePage(code_page, bytes, &text.lossy).value_or(std::string(bytes));
  return text;
}

}  // namespace mfd::bookview
