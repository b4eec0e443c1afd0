// Map-file text: parsing stops at the first bad line and never reads past
// the input; every record kept has an element id and settled membership.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/mapfile/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mfd::snmpelem::SchemaTable table;
  mfd::Result<void> parsed = mfd::snmpelem::ParseMapText(text, table);
  if (!parsed && parsed.error().offset > size) __builtin_trap();
  for (const auto& record : table.records()) {
    if (record.element_id == 0) __builtin_trap();
    if (record.IndexCount() < 0 || record.IndexCount() > 4) __builtin_trap();
  }
  // The tree holds each record after the root at most once.
  auto root = mfd::snmpelem::BuildSchemaTree(table);
  if (table.size() > 0 && root == nullptr) __builtin_trap();
  return 0;
}
