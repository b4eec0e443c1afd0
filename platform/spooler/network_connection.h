// The network connection a local device name (a printer port such as
// "LPT1:") is redirected to, in place of the network provider's
// WNetGetConnection, kept as registry data so that tests and installations
// describe redirections with a .reg file.
//
// Data: HKEY_CURRENT_USER "Network\<local name without its ':'>", value
// "RemotePath" (REG_SZ, e.g. "\\server\queue"), as Windows keeps persistent
// connections.
//
// Differences from Windows: only persistent connections exist (there is no
// session to hold others); no provider name or user; texts are UTF-8.
#pragma once

#include "platform/win32/types.h"

inline constexpr DWORD ERROR_BAD_DEVICE = 1200;
inline constexpr DWORD ERROR_CONNECTION_UNAVAIL = 1201;
inline constexpr DWORD ERROR_NOT_CONNECTED = 2250;

// `local_name` "LPT1:" or "LPT1" (case-insensitive). NO_ERROR with the
// remote name and its terminator in `remote_name` (`*length` unchanged);
// ERROR_MORE_DATA with `*length` = bytes needed (terminator counted) and
// `remote_name` untouched; ERROR_NOT_CONNECTED when the name is not
// redirected; ERROR_BAD_DEVICE for an empty or malformed local name;
// ERROR_INVALID_PARAMETER for a null `length`.
DWORD WNetGetConnection(LPCSTR local_name, LPSTR remote_name, LPDWORD length);
DWORD WNetGetConnectionA(LPCSTR local_name, LPSTR remote_name, LPDWORD length);

namespace mfd::spooler {

inline constexpr char kNetworkKey[] = "Network";
inline constexpr char kRemotePathValue[] = "RemotePath";

}  // namespace mfd::spooler
