// Reading and writing the settings under a family's key. The key is only
// opened, never created: the installer or the document monitor creates it.

#include <cstring>
#include <optional>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "platform/registry/registry.h"

namespace mfd::docmon {

namespace {

constexpr char kSettingsSubKey[] = "\\QV-DocMon";

// The table's name for `id`; the key's unnamed value for an id outside it.
const char* ValueName(int id) {
  const char* name = GetDocMonSettingName(id);
  return name != nullptr ? name : "";
}

registry::Key OpenSettings(int family, REGSAM sam) {
  return registry::Key::Open(HKEY_CURRENT_USER, DocMonKeyPath(family), sam);
}

}  // namespace

const char* FamilyRootKey(int family) {
  switch (family) {
    case 1:
      return "Software\\ZELMARCH\\Vandrix ZELMARCH Client";
    case 2:
      return "Software\\QUELT\\Vandrix QUELT Client";
    default:
      return "Software\\Corvantis-vesk\\Corvantis-vesk Client";
  }
}

std::string DocMonKeyPath(int family) {
  return std::string(FamilyRootKey(family)) + kSettingsSubKey;
}

std::int32_t GetDocMonSetting(int id, int family) {
  registry::Key key = OpenSettings(family, KEY_QUERY_VALUE);
  if (key) {
    // Any type is taken as long as it is exactly 4 bytes.
    std::optional<std::vector<BYTE>> bytes = key.GetBinary(ValueName(id));
    if (bytes && bytes->size() == sizeof(std::int32_t)) {
      std::int32_t value = 0;
      std::memcpy(&value, bytes->data(), sizeof value);
      return value;
    }
  }
  return GetDocMonSettingDefault(id);
}

void SetDocMonSetting(int id, std::int32_t value, int family) {
  registry::Key key = OpenSettings(family, KEY_SET_VALUE);
  if (key) key.SetDword(ValueName(id), static_cast<DWORD>(value));
}

void SetDocMonSettingText(int id, std::string_view text, int family) {
  registry::Key key = OpenSettings(family, KEY_SET_VALUE);
  if (key) key.SetString(ValueName(id), text);
}

std::string GetDocMonString(int id, int family) {
  registry::Key key = OpenSettings(family, KEY_QUERY_VALUE);
  if (!key && family == 1) key = OpenSettings(3, KEY_QUERY_VALUE);
  if (!key) return {};
  std::optional<std::string> text = key.GetString(ValueName(id));
  if (!text || text->size() > kDocMonStringMax) return {};
  return *text;
}

}  // namespace mfd::docmon
