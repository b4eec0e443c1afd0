// What the servers' fill rules share: rows that turn a device code into a
// driver code and its language text, and the second family's model rule.
// Each server keeps its own rows beside its conversion tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "mgmtshared/printerconfig/conversions.h"

namespace mfd::mgmt {

// A device code's driver code and language text (0: no text), the rows of
// the servers' fill rules.
struct CodeText {
  std::int32_t device;
  std::int32_t code;
  UINT text_id;
};
// The row of `device`, else `other`.
const CodeText& FindCode(std::span<const CodeText> rows, const CodeText& other,
                         std::int32_t device);
// The row's text cut as an option text; "" for a row without one.
std::string CodeTextOf(const ConfigTables& tables, const CodeText& row, const TextSource& texts);
// The second family's model by its description: first match of 65, 55,
// 45, 80, else 3.
std::int32_t SecondFamilyModel(const std::string& description);

}  // namespace mfd::mgmt
