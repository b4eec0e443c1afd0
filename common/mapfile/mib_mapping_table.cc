/*
 * Lets the shared parser fill a schema table, then copies each new record into a flat list that
 * lookups scan in file order.
 */
#include "common/mapfile/mib_mapping_table.h"

#include "common/mapfile/map_file.h"

namespace mfd::snmpelem {

std::string MIBMappingEntry::GetOidText() const {
  std::string text = record_.FormatOid();
  if (text.size() > kMaxOidText) return {};
  return text;
}

bool MIBMappingTable::LoadFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (!LoadFile(path)) return false;
  }
  return true;
}

bool MIBMappingTable::LoadFile(const std::string& path) {
  const std::size_t first = schema_.size();
  const bool loaded = ParseMapFile(path, schema_).ok();
  // Runs after a failed load too, so the entries stay level with the schema and the next file
  // starts at the right index.
  for (std::size_t n = first; n < schema_.size(); ++n) entries_.emplace_back(schema_[n]);
  return loaded;
}

// The pointer refers into entries_, so a later load that grows the vector can invalidate it.
const MIBMappingEntry* MIBMappingTable::FindElement(int element_id) const {
  for (const MIBMappingEntry& entry : entries_) {
    if (entry.element_id() == element_id) return &entry;
  }
  return nullptr;
}

}  // namespace mfd::snmpelem
