// mgmthost's conversion and text tables, and the look-ups over any tables.

#include "mgmtshared/printerconfig/conversions.h"

#include <algorithm>

#include "platform/locale/locale.h"

namespace mfd::mgmt {
namespace {

constexpr PaperRow kPaper[] = {
    {3, 6, 6},    {4, 4, 4},    {5, 1, 1},    {6, 0, 0},    {7, 13, 13},  {8, 5, 5},
    {9, 8, 8},    {10, 3, 3},   {11, 2, 1},   {12, 9, 9},   {13, 10, 10}, {14, 12, 12},
    {15, 11, 2},  {16, 7, 7},   {17, 15, 15}, {18, 14, 14}, {19, 19, 19}, {20, 18, 18},
    {21, 17, 17}, {22, 16, 16}, {23, 23, 23},
};

constexpr CodeRow kMedia[] = {
    {3, 3},     {4, 107},   {5, 108},   {6, 5},     {7, 6},     {8, 2},
    {10, 3},    {11, 7},    {12, 1},    {100, 100}, {101, 101}, {102, 102},
    {103, 103}, {104, 104}, {105, 105}, {106, 4},   {107, 107}, {108, 108},
};

constexpr TextRow kMediaTexts[] = {
    {3, 361, ""},   {4, 362, ""},   {5, 363, ""},   {6, 364, ""},   {7, 365, ""},
    {8, 366, ""},   {10, 88, ""},   {11, 89, ""},   {12, 90, ""},   {100, 53, ""},
    {101, 54, ""},  {102, 97, ""},  {103, 96, ""},  {104, 95, ""},  {105, 307, ""},
    {106, 308, ""}, {107, 309, ""},
};

constexpr TextRow kPaperTexts[] = {
    {3, 351, ""},  {4, 351, ""},  {7, 358, ""},  {8, 354, ""},  {9, 353, ""},
    {10, 349, ""}, {11, 349, ""}, {12, 352, ""}, {13, 356, ""}, {14, 357, ""},
    {15, 357, ""}, {16, 355, ""}, {17, 434, ""}, {18, 359, ""}, {19, 367, ""},
    {20, 368, ""}, {21, 369, ""}, {22, 369, ""}, {23, 370, ""},
};

// Users whose default paper is index 0 (Letter).
constexpr LANGID kLetterLanguages[] = {0x0409, 0x0C0C, 0x1009};

std::string TextOf(std::span<const TextRow> rows, UINT fallback, std::int32_t index,
                   const TextSource& texts) {
  const auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const TextRow& r) { return r.index == index; });
  if (row == rows.end()) return texts(fallback);
  return texts(row->text_id) + row->suffix;
}

}  // namespace

const ConfigTables& MgmthostConfigTables() {
  static const ConfigTables tables{.paper = kPaper,
                                   .paper_default_by_language = true,
                                   .media = kMedia,
                                   .media_texts = kMediaTexts,
                                   .media_text_default = 360,
                                   .paper_texts = kPaperTexts,
                                   .paper_text_default = 433,
                                   .max_option_text = 59};
  return tables;
}

std::int32_t ConvertPaperSize(const ConfigTables& tables, std::int32_t device_code,
                              int location) {
  for (const PaperRow& row : tables.paper) {
    if (row.device == device_code) return location == 13 ? row.driver_at_13 : row.driver;
  }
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
  return 0;
}

std::string MediaText(const ConfigTables& tables, std::int32_t index, const TextSource& texts) {
  return TextOf(tables.media_texts, tables.media_text_default, index, texts);
}

std::string PaperText(const ConfigTables& tables, std::int32_t index, const TextSource& texts) {
  return TextOf(tables.paper_texts, tables.paper_text_default, index, texts);
}

}  // namespace mfd::mgmt
