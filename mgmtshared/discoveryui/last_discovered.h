// The addresses the discovery dialogs found, kept under a family root's
// key "Discovery\LastDiscovered" (HKEY_CURRENT_USER) as REG_SZ values named
// "0" to "1027", no two equal ignoring case.
//
// A dialog loads the stored list when it opens, appends what a search finds
// and, at the end of each search, replaces the stored values with the list
// and empties it, so that a later search saves only its own addresses.
// Values are read whole, whatever their length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace mfd::discoveryui {

inline constexpr int kLastDiscoveredNames = 1028;

// "<root>\Discovery\LastDiscovered".
std::string LastDiscoveredKeyPath(std::string_view family_root);

struct LastDiscoveredRecord {
  int state = -1;  // value number it was loaded from; -1 for an address found now
  std::string address;
};

class LastDiscoveredList {
 public:
  // LoadLastDiscovered: appends values "0", "1", ... of the key (opened for
  // reading) up to the first missing or non-text one. A missing key adds
  // nothing.
  void Load(const std::string& key_path);
  // An address found by the running search.
  void Append(std::string address) { records_.push_back({-1, std::move(address)}); }
  // SaveLastDiscovered: when the key exists, removes all its values and
  // stores each record with AddLastDiscoveredValue; in any case the list is
  // emptied. Keys are never created.
  void Save(const std::string& key_path);

  const std::vector<LastDiscoveredRecord>& records() const { return records_; }

 private:
  std::vector<LastDiscoveredRecord> records_;
};

// Stores `address` under the first free name "0".."1027" unless a value
// met before it equals it ignoring case; with all names taken by other
// texts, "1027" is overwritten. Answers the registry status of the write
// (ERROR_SUCCESS also when nothing needed writing).
LONG AddLastDiscoveredValue(const registry::Key& key, std::string_view address);

}  // namespace mfd::discoveryui
