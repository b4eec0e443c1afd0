// Redirections read from HKEY_CURRENT_USER\Network (layout in
// network_connection.h).

#include "platform/spooler/network_connection.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

// Looks up a device's redirection in the registry and hands it back by the usual two calls, one
// for the size and one for the text. One trailing ':' is dropped, so "LPT1:" reads "Network\LPT1",
// while "LPT1::" is a bad device. A missing key, a missing value and an empty value all count as
// not connected. A null buffer counts as too small: "\\server\queue" has 14 bytes, so *length
// becomes 15.
DWORD WNetGetConnection(LPCSTR local_name, LPSTR remote_name, LPDWORD length) {
  if (length == nullptr) return ERROR_INVALID_PARAMETER;
  std::string_view device = local_name != nullptr ? local_name : "";
  if (!device.empty() && device.back() == ':') device.remove_suffix(1);
  // A device name is one key name: no path separators, nothing empty.
  if (device.empty() || device.find_first_of("\\:") != std::string_view::npos) {
    return ERROR_BAD_DEVICE;
  }
  mfd::registry::Key key = mfd::registry::Key::Open(
      HKEY_CURRENT_USER, std::string(mfd::spooler::kNetworkKey) + "\\" + std::string(device),
      KEY_QUERY_VALUE);
  std::optional<std::string> remote =
      key ? key.GetString(mfd::spooler::kRemotePathValue) : std::nullopt;
  if (!remote || remote->empty()) return ERROR_NOT_CONNECTED;
  const DWORD needed = static_cast<DWORD>(remote->size() + 1);
  if (remote_name == nullptr || *length < needed) {
    *length = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(remote_name, remote->c_str(), needed);
  return NO_ERROR;
}

DWORD WNetGetConnectionA(LPCSTR local_name, LPSTR remote_name, LPDWORD length) {
  return WNetGetConnection(local_name, remote_name, length);
}
