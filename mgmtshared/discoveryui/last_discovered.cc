/*
 * Keeps a list of found addresses in numbered registry values under the current user. Load and
 * AddLastDiscoveredValue both count names up from "0", so the values must stay without gaps. Save
 * empties the key and rewrites it from the list in memory, or merges record by record when the key
 * cannot be emptied.
 */
#include "mgmtshared/discoveryui/last_discovered.h"

#include <algorithm>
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
    // The first gap ends the list: with "0", "1" and "3" stored, "3" is not read.
    if (!address) break;
    records_.push_back({n, std::move(*address)});
  }
}

namespace {

bool RemoveAllValues(const registry::Key& key) {
  for (const std::string& name : key.ValueNames()) {
    // One failed delete stops the removal and leaves the remaining values in place, so the caller
    // can no longer treat the key as empty.
    if (key.DeleteValue(name) != ERROR_SUCCESS) return false;
  }
  return true;
}

// What AddLastDiscoveredValue does record by record on an emptied key,
// with the stored values kept in memory: asking the registry for every
// earlier name made saving a full list quadratic in registry reads.
void StoreIntoEmptyKey(const registry::Key& key, const std::vector<LastDiscoveredRecord>& records) {
  std::vector<std::string> stored;
  for (const LastDiscoveredRecord& record : records) {
    const bool known = std::any_of(stored.begin(), stored.end(), [&](const std::string& s) {
      return win32::EqualsNoCase(s, record.address);
    });
    if (known) continue;
    const bool full = stored.size() == static_cast<std::size_t>(kLastDiscoveredNames);
    // While there is room, the next free number equals the count stored so far. Once all 1028
    // names are used, each new address overwrites slot 1027.
    const std::size_t slot = full ? stored.size() - 1 : stored.size();
    // A failed write leaves the stored list as it was, so the next record tries the same slot and
    // no gap appears.
    if (key.SetString(std::to_string(slot), record.address) != ERROR_SUCCESS) continue;
    if (full) {
      stored.back() = record.address;
    } else {
      stored.push_back(record.address);
    }
  }
}

}  // namespace

void LastDiscoveredList::Save(const std::string& key_path) {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, key_path, KEY_ALL_ACCESS);
  if (key) {
    if (RemoveAllValues(key)) {
      StoreIntoEmptyKey(key, records_);
    } else {
      for (const LastDiscoveredRecord& record : records_) AddLastDiscoveredValue(key, record.address);
    }
  }
  records_.clear();
}

LONG AddLastDiscoveredValue(const registry::Key& key, std::string_view address) {
  for (int n = 0; n < kLastDiscoveredNames; ++n) {
    const std::string name = std::to_string(n);
    if (!key.GetType(name)) return key.SetString(name, address);
    std::optional<std::string> stored = key.GetString(name);
    // A value that cannot be read as text still occupies its name; the search moves on to the next
    // number.
    if (stored && win32::EqualsNoCase(*stored, address)) return ERROR_SUCCESS;
  }
  return key.SetString(std::to_string(kLastDiscoveredNames - 1), address);
}

}  // namespace mfd::discoveryui
