// The user and computer names of the Windows API as the components use them:
// GetUserNameA (advapi32) and GetComputerNameA (kernel32).
//
// Differences from Windows: the user name is the login name of the
// process's effective user (the password database); the computer name is
// the host name up to its first "." cut to MAX_COMPUTERNAME_LENGTH (15)
// characters, its case kept (no NetBIOS upper-casing). Texts are UTF-8.
//
// Sizes count characters (bytes) and, as on Windows, the two calls count
// differently:
// - GetUserName: `*size` is the buffer's size with the terminator; on
//   success it becomes the length copied with the terminator; a buffer too
//   small fails with ERROR_INSUFFICIENT_BUFFER and `*size` the size needed
//   (terminator included), the buffer untouched.
// - GetComputerName: on success `*size` becomes the length without the
//   terminator; a buffer too small fails with ERROR_BUFFER_OVERFLOW and
//   `*size` the size needed with the terminator, the buffer untouched.
// A null buffer or size fails with ERROR_INVALID_PARAMETER. Safe on any
// thread.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/types.h"

inline constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
inline constexpr DWORD UNLEN = 256;
inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;

BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
inline BOOL GetUserName(LPSTR buffer, LPDWORD size) { return GetUserNameA(buffer, size); }
inline BOOL GetComputerName(LPSTR buffer, LPDWORD size) { return GetComputerNameA(buffer, size); }

namespace mfd::net {

// The same names as texts; nullopt when the system cannot tell.
std::optional<std::string> UserName();
std::optional<std::string> ComputerName();

}  // namespace mfd::net
