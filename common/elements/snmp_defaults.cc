/*
 * Looks up both default communities through one helper that opens the settings key afresh on each
 * call, so a changed setting shows at the next call without a restart.
 */
#include "common/elements/snmp_defaults.h"

#include <optional>

#include "platform/registry/registry.h"

namespace mfd::elements {
namespace {

std::string CommunitySetting(const char* value_name) {
  mfd::registry::Key key =
      mfd::registry::Key::Open(HKEY_LOCAL_MACHINE, kSnmpSettingsKey, KEY_READ);
  if (key) {
    std::optional<std::string> text = key.GetString(value_name);
    if (text && !text->empty()) return *text;
  }
  return kFactoryCommunity;
}

}  // namespace

std::string DefaultReadCommunity() { return CommunitySetting(kReadCommunityValue); }
std::string DefaultWriteCommunity() { return CommunitySetting(kWriteCommunityValue); }

}  // namespace mfd::elements
