/*
 * Moves the discovery settings between the registry and DiscoverySettings, and reads the probe's
 * tuning values. Loading overwrites a field when its key or value can be read, so the caller's
 * defaults stand for whatever is absent. Saving deletes the list keys and writes them anew, and
 * takes the last-discovered addresses from the run's findings instead of from the settings' own
 * last_ip and last_ipx.
 */
#include "discovery/settings.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/registry/registry.h"

namespace mfd::discovery {
namespace {

using mfd::registry::Key;

std::string SubKeyPath(const char* sub_key) {
  return std::string(kDiscoveryKey) + "\\" + sub_key;
}

// Nine digits at most: 999999999 fits an unsigned long of 32 bits, so the conversion cannot
// overflow. A longer name counts as not decimal.
std::optional<unsigned long> DecimalName(const std::string& name) {
  if (name.empty() || name.size() > 9) return std::nullopt;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::strtoul(name.c_str(), nullptr, 10);
}

// The REG_SZ values of `sub_key` in list order; nullopt when the key does
// not open. The unnamed default value is skipped.
std::optional<std::vector<SettingEntry>> ReadList(const char* sub_key) {
  Key key = Key::Open(HKEY_CURRENT_USER, SubKeyPath(sub_key), KEY_ALL_ACCESS);
  if (!key) return std::nullopt;
  std::vector<std::string> names = key.ValueNames();
  // Decimal names come before the others, so "temp", "10", "2" becomes "2", "10", "temp". Names
  // that compare equal, such as "1" and "01" or two non-decimal ones, keep their enumeration order
  // because the sort is stable.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::optional<unsigned long> x = DecimalName(a);
    std::optional<unsigned long> y = DecimalName(b);
    if (x && y) return *x < *y;
    return x.has_value() && !y.has_value();
  });
  std::vector<SettingEntry> entries;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    std::optional<std::string> text = key.GetString(name);
    if (text) entries.push_back({name, *text});
  }
  return entries;
}

// The switch is the key's unnamed default value. Without the key or a DWORD there, the caller's
// value stays.
void ReadSwitch(const char* sub_key, int* value) {
  Key key = Key::Open(HKEY_CURRENT_USER, SubKeyPath(sub_key), KEY_ALL_ACCESS);
  if (!key) return;
  if (std::optional<DWORD> v = key.GetDword("")) *value = static_cast<int>(*v);
}

void LoadSide(const char* list_key, const char* last_key, const char* switch_key,
              std::vector<SettingEntry>* list, std::vector<SettingEntry>* last, int* on) {
  // A key that opens but holds no text gives an empty list, which replaces the old one; a key that
  // does not open leaves the old one in place.
  if (auto entries = ReadList(list_key)) *list = std::move(*entries);
  if (auto entries = ReadList(last_key)) *last = std::move(*entries);
  ReadSwitch(switch_key, on);
}

Key CreateKey(const char* sub_key) {
  return Key::Create(HKEY_CURRENT_USER, sub_key == nullptr ? std::string(kDiscoveryKey)
                                                           : SubKeyPath(sub_key));
}

// Deletes a list key and writes it again with a REG_DWORD default value and
// one value per entry named by its index.
void WriteList(const char* sub_key, const std::vector<SettingEntry>& entries) {
  // Deleting first drops leftovers: after a save of three entries, a save of one would otherwise
  // leave "1" and "2" behind. If the root does not open, CreateKey below still makes the whole
  // path.
  Key root = Key::Open(HKEY_CURRENT_USER, kDiscoveryKey, KEY_ALL_ACCESS);
  if (root) root.DeleteTree(sub_key);
  Key key = CreateKey(sub_key);
  if (!key) return;
  // The default value has an empty name, which ReadList skips, so it does not come back as an
  // entry.
  key.SetDword("", 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    key.SetString(std::to_string(i), entries[i].text);
  }
}

void WriteSwitch(const char* sub_key, int value) {
  if (Key key = CreateKey(sub_key)) key.SetDword("", static_cast<DWORD>(value));
}

}  // namespace

void LoadIpLists(DiscoverySettings* s) {
  LoadSide("IP\\Range", "IP\\LastDiscovered", "IP\\IPEnabled", &s->ip_ranges, &s->last_ip,
           &s->ip_enabled);
}

void LoadIpxLists(DiscoverySettings* s) {
  LoadSide("IPX\\Server", "IPX\\LastDiscovered", "IPX\\IPXEnabled", &s->ipx_servers,
           &s->last_ipx, &s->ipx_enabled);
}

void LoadDiscoverySettings(DiscoverySettings* s) {
  Key key = Key::Open(HKEY_CURRENT_USER, kDiscoveryKey, KEY_ALL_ACCESS);
  if (!key) return;
  if (std::optional<DWORD> v = key.GetDword("Timeout")) s->timeout = static_cast<int>(*v);
  if (std::optional<DWORD> v = key.GetDword("Local")) s->local = static_cast<int>(*v);
  if (std::optional<DWORD> v = key.GetDword("Network")) s->network = static_cast<int>(*v);
  LoadIpLists(s);
  LoadIpxLists(s);
}

void SaveDiscoverySettings(const DiscoverySettings& s,
                           const std::vector<NetworkDeviceAddress>& found) {
  WriteList("IP\\Range", s.ip_ranges);
  WriteSwitch("IP\\IPEnabled", s.ip_enabled);
  WriteList("IPX\\Server", s.ipx_servers);
  if (Key root = Key::Open(HKEY_CURRENT_USER, kDiscoveryKey, KEY_ALL_ACCESS)) {
    root.DeleteTree("IP\\LastDiscovered");
    root.DeleteTree("IPX\\LastDiscovered");
  }
  // Both keys exist even when empty, so the reload after a run empties the
  // engine's lists too.
  Key last_ip = CreateKey("IP\\LastDiscovered");
  Key last_ipx = CreateKey("IPX\\LastDiscovered");
  for (const NetworkDeviceAddress& device : found) {
    const Key& key = device.is_ipx ? last_ipx : last_ip;
    // The name is the index in the run's whole device list, so the names under one key can have
    // gaps: devices 0 and 2 give "0" and "2". Loading needs just their order.
    if (key) key.SetString(std::to_string(device.index), device.address);
  }
  WriteSwitch("IPX\\IPXEnabled", s.ipx_enabled);
  if (Key key = CreateKey(nullptr)) {
    key.SetDword("Local", static_cast<DWORD>(s.local));
    key.SetDword("Network", static_cast<DWORD>(s.network));
    key.SetDword("Timeout", static_cast<DWORD>(s.timeout));
  }
}

bool DiscoveryKeyExists() {
  // Asks for full access, so a key that exists but does not grant it counts as missing.
  return static_cast<bool>(Key::Open(HKEY_CURRENT_USER, kDiscoveryKey, KEY_ALL_ACCESS));
}

unsigned long ProbeTimeout(unsigned long fallback) {
  Key key = Key::Open(HKEY_CURRENT_USER, kProbeTimeoutKey, KEY_READ);
  if (!key) return fallback;
  return key.GetDword("TimeOut").value_or(fallback);
}

int ProbeRetries(int fallback) {
  Key key = Key::Open(HKEY_CURRENT_USER, kProbeTimeoutKey, KEY_READ);
  if (!key) return fallback;
  // The SNMP target bounds the count; a huge value must not turn negative.
  const std::optional<DWORD> retries = key.GetDword("Retries");
  return retries ? static_cast<int>(std::min<DWORD>(*retries, 100)) : fallback;
}

unsigned long ProbeSendRate(unsigned long fallback) {
  Key key = Key::Open(HKEY_CURRENT_USER, kProbeTimeoutKey, KEY_READ);
  if (!key) return fallback;
  // A missing SendRate reads as 0 and so takes the fallback. 1000000 is still accepted, 1000001 is
  // not.
  const DWORD rate = key.GetDword("SendRate").value_or(0);
  return rate == 0 || rate > kMaxSendRate ? fallback : rate;
}

bool LocalDiscoveryRequested() {
  Key key = Key::Open(HKEY_CURRENT_USER, kDiscoveryKey, KEY_READ);
  // A missing key, a missing value and a value other than 1 mean no.
  return key && key.GetDword("LocalDiscovery").value_or(0) == 1;
}

}  // namespace mfd::discovery
