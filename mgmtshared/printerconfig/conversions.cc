// The look-ups over a server's conversion and text tables.

#include "mgmtshared/printerconfig/conversions.h"

#include <algorithm>

#include "platform/locale/locale.h"

namespace mfd::mgmt {
namespace {

// Users whose default paper is index 0 (Letter).
constexpr LANGID kLetterLanguages[] = {0x0409, 0x0C0C, 0x1009};

// The first row with the index wins. The suffix is appended to whatever `texts` returns, even an
// empty text, while the fallback text goes out without one.
std::string TextOf(std::span<const TextRow> rows, UINT fallback, std::int32_t index,
                   const TextSource& texts) {
  const auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const TextRow& r) { return r.index == index; });
  if (row == rows.end()) return texts(fallback);
  return texts(row->text_id) + row->suffix;
}

}  // namespace

std::int32_t ConvertPaperSize(const ConfigTables& tables, std::int32_t device_code,
                              int location) {
  for (const PaperRow& row : tables.paper) {
    // Only location 13 reads the separate column; the other locations share `driver`.
    if (row.device == device_code) return location == 13 ? row.driver_at_13 : row.driver;
  }
  // Reached only for a code without a row. With the flag set, a user language of 0x0409 gives 0
  // and 0x0407 gives 2; without it the language is not asked for.
  if (!tables.paper_default_by_language) return 0;
  const LANGID language = GetUserDefaultLangID();
  return std::find(std::begin(kLetterLanguages), std::end(kLetterLanguages), language) !=
                 std::end(kLetterLanguages)
             ? 0
             : 2;
}

std::int32_t ConvertMediaType(const ConfigTables& tables, std::int32_t device_code) {
  for (const CodeRow& row : tables.media) {
    if (row.code == device_code) return row.value;
  }
  // An unlisted code and a row whose value is 0 look the same to the caller.
  return 0;
}

std::string MediaText(const ConfigTables& tables, std::int32_t index, const TextSource& texts) {
  return TextOf(tables.media_texts, tables.media_text_default, index, texts);
}

std::string PaperText(const ConfigTables& tables, std::int32_t index, const TextSource& texts) {
  return TextOf(tables.paper_texts, tables.paper_text_default, index, texts);
}

}  // namespace mfd::mgmt
