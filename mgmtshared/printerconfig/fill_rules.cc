#include "mgmtshared/printerconfig/fill_rules.h"

#include <algorithm>

#include "mgmtshared/printerconfig/config_results.h"

namespace mfd::mgmt {

const CodeText& FindCode(std::span<const CodeText> rows, const CodeText& other,
                         std::int32_t device) {
  const auto row = std::find_if(rows.begin(), rows.end(),
                                [device](const CodeText& r) { return r.device == device; });
  return row == rows.end() ? other : *row;
}

std::string CodeTextOf(const ConfigTables& tables, const CodeText& row, const TextSource& texts) {
  return row.text_id == 0 ? std::string() : OptionText(tables, texts(row.text_id));
}

std::int32_t SecondFamilyModel(const std::string& description) {
  static constexpr struct {
    const char* part;
    std::int32_t model;
  } kModels[] = {{"65", 3}, {"55", 2}, {"45", 1}, {"80", 4}};
  for (const auto& row : kModels) {
    if (description.find(row.part) != std::string::npos) return row.model;
  }
  return 3;
}

}  // namespace mfd::mgmt
