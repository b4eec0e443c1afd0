/*
 * Reads the numbered device values under the current user's device-list key and rewrites single
 * addresses there. Every function opens the key anew and nothing is cached, so an index only means
 * something while the stored numbering stays as it was when the names were listed.
 */
#include "addressbook/viewer/device_list.h"

#include "addressbook/viewer/viewer_registry.h"
#include "platform/registry/registry.h"

namespace mfd::bookview {
namespace {

std::string Indexed(const char* value, int index) { return value + std::to_string(index); }

}  // namespace

std::optional<std::vector<std::string>> RegisteredDeviceNames() {
  const registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kDeviceListKey);
  if (!key) return std::nullopt;
  std::vector<std::string> names;
  // Names 0 and 2 without 1 give a list of one name. A key that opens but has no first name gives
  // an empty vector, not nullopt.
  for (int index = 0;; ++index) {
    std::optional<std::string> name = key.GetString(Indexed("Name", index));
    if (!name) break;
    names.push_back(std::move(*name));
  }
  return names;
}

std::string LastSelectedDeviceName() {
  const registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kDeviceListKey);
  return key ? key.GetString("Last Selected Name").value_or("") : std::string();
}

std::optional<RegisteredDevice> ReadRegisteredDevice(int index) {
  if (index < 0) return std::nullopt;
  const registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kDeviceListKey);
  if (!key) return std::nullopt;
  // Looks up this index directly, so an entry beyond a gap in the numbering can still be read.
  std::optional<std::string> name = key.GetString(Indexed("Name", index));
  std::optional<std::string> address = key.GetString(Indexed("Address", index));
  if (!name || !address) return std::nullopt;
  return RegisteredDevice{std::move(*name), std::move(*address)};
}

bool WriteRegisteredAddress(int index, const std::string& address) {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kDeviceListKey, KEY_QUERY_VALUE | KEY_SET_VALUE);
  return key && key.SetString(Indexed("Address", index), address) == ERROR_SUCCESS;
}

}  // namespace mfd::bookview
