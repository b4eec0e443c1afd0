#include "mgmtshared/discoveryui/last_discovered.h"

#include <optional>

#include "platform/win32/ascii.h"

namespace mfd::discoveryui {

std::string LastDiscoveredKeyPath(std::string_view family_root) {
  return std::string(family_root) + "\\Discovery\\LastDiscovered";
}

void LastDiscoveredList::Load(const std::string& key_path) {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, key_path, KEY_QUERY_VALUE);
  if (!key) return;
  for (int n = 0; n < kLastDiscoveredNames; ++n) {
    std::optional<std::string> address = key.GetString(std::to_string(n));
    if (!address) break;
    records_.push_back({n, std::move(*address)});
  }
}

void LastDiscoveredList::Save(const std::string& key_path) {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, key_path, KEY_ALL_ACCESS);
  if (key) {
    for (const std::string& name : key.ValueNames()) {
      if (key.DeleteValue(name) != ERROR_SUCCESS) break;
    }
    for (const LastDiscoveredRecord& record : records_) AddLastDiscoveredValue(key, record.address);
  }
  records_.clear();
}

LONG AddLastDiscoveredValue(const registry::Key& key, std::string_view address) {
  for (int n = 0; n < kLastDiscoveredNames; ++n) {
    const std::string name = std::to_string(n);
    if (!key.GetType(name)) return key.SetString(name, address);
    std::optional<std::string> stored = key.GetString(name);
    if (stored && win32::EqualsNoCase(*stored, address)) return ERROR_SUCCESS;
  }
  return key.SetString(std::to_string(kLastDiscoveredNames - 1), address);
}

}  // namespace mfd::discoveryui
