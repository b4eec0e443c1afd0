// The protocol choice and the FTP accounts read from and written to the
// viewer's ProtocolSetting key.

#include "addressbook/manager/settings/protocol_settings.h"

#include <array>

#include "platform/registry/registry.h"

namespace mfd::bookmgr {
namespace {

using registry::Key;

// Maps the protocol choice and the FTP accounts to values of one key under HKEY_CURRENT_USER.
// ReadProtocolSettings starts from the defaults and moves to FTP only when every check passes,
// while ReadFtpAccounts returns the accounts whatever protocol is selected. Both read through
// ReadAccounts, which gives all four texts or none.
constexpr char kIsIpx[] = "Is IPX";
constexpr char kProtocolSelected[] = "Protocol Selected";
constexpr std::array<const char*, 4> kAccountValues = {
    "Primary UserName", "Primary Password", "Secondary UserName", "Secondary Password"};

// The order must match kAccountValues, because the loops pair a value name with a field by index
// alone.
std::array<std::string*, 4> Fields(FtpAccounts& accounts) {
  return {&accounts.primary_user, &accounts.primary_password, &accounts.secondary_user,
          &accounts.secondary_password};
}

std::optional<FtpAccounts> ReadAccounts(const Key& key) {
  FtpAccounts accounts;
  const auto fields = Fields(accounts);
  for (std::size_t i = 0; i < kAccountValues.size(); ++i) {
    std::optional<std::string> text = key.GetString(kAccountValues[i]);
    if (!text) return std::nullopt;
    *fields[i] = std::move(*text);
  }
  return accounts;
}

}  // namespace

StoredProtocol ReadProtocolSettings() {
  StoredProtocol stored;
  LONG status = ERROR_SUCCESS;
  const Key key = Key::Open(HKEY_CURRENT_USER, kProtocolSettingKey, KEY_READ, &status);
  if (!key) {
    // A key that does not exist yet counts as readable, so a first use opens with the defaults and
    // no error.
    stored.readable = status == ERROR_FILE_NOT_FOUND;
    return stored;
  }
  // A missing `Is IPX` means IP; one of another type cannot be read.
  if (key.GetType(kIsIpx)) {
    const std::optional<DWORD> ipx = key.GetDword(kIsIpx);
    if (!ipx) {
      stored.readable = false;
      return stored;
    }
    if (*ipx == 1) {
      // Returning here leaves SNMP in place even if `Protocol Selected` holds 1.
      stored.ipx_only = true;
      return stored;
    }
  }
  const std::optional<DWORD> selected = key.GetDword(kProtocolSelected);
  // Any nonzero number selects FTP: 2 is treated like 1.
  if (!selected || *selected == 0) return stored;
  std::optional<FtpAccounts> accounts = ReadAccounts(key);
  if (!accounts) return stored;
  stored.protocol = Protocol::kFtp;
  stored.accounts = std::move(*accounts);
  return stored;
}

std::optional<FtpAccounts> ReadFtpAccounts() {
  const Key key = Key::Open(HKEY_CURRENT_USER, kProtocolSettingKey, KEY_READ);
  if (!key) return std::nullopt;
  return ReadAccounts(key);
}

bool WriteProtocolSettings(Protocol protocol, const FtpAccounts& accounts) {
  const Key key =
      Key::Create(HKEY_CURRENT_USER, kProtocolSettingKey, KEY_SET_VALUE | KEY_QUERY_VALUE);
  if (!key) return false;
  if (key.SetDword(kProtocolSelected, static_cast<DWORD>(protocol)) != ERROR_SUCCESS) return false;
  // Fields needs a non-const object, so the texts are written from a copy.
  FtpAccounts copy = accounts;
  const auto fields = Fields(copy);
  for (std::size_t i = 0; i < kAccountValues.size(); ++i) {
    if (key.SetString(kAccountValues[i], *fields[i]) != ERROR_SUCCESS) return false;
  }
  return true;
}

}  // namespace mfd::bookmgr
