// The user's default printer, in place of the "device" entry of the
// "windows" section of the profile (GetProfileString), GetDefaultPrinter and
// SetDefaultPrinter. As on NT it is kept in HKEY_CURRENT_USER
// "Software\Microsoft\Windows NT\CurrentVersion\Windows", value "Device"
// (REG_SZ "name,driver,port"), set by installers and tests. When that value
// is missing or empty, the default is the CUPS default destination (the
// user's lpoptions default first, then the server's), as the spooler
// names its queue.
//
// Differences from Windows: GetProfileString knows only that entry (every
// other section or key answers the default); the default printer is not
// checked against the installed printers when read.
#pragma once

#include <string>

#include "platform/win32/types.h"

// Copies the entry (or `default_text` when it is missing) into `out` of
// `size` bytes, cut to fit and terminated; answers the number of characters
// copied, the terminator not counted.
DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR out, DWORD size);

// The default printer's name (the entry's text before its first ","). FALSE
// with ERROR_FILE_NOT_FOUND when there is none, or with
// ERROR_INSUFFICIENT_BUFFER and the needed size (terminator included) in
// *size when `buffer` is too small; the buffer is untouched on failure.
BOOL GetDefaultPrinter(LPSTR buffer, LPDWORD size);

// Makes `printer` (a printer of the spooler) the default: for a registry
// printer the registry entry "name,driver,port" from its settings; for a
// CUPS queue the "Default" line of the user's $HOME/.cups/lpoptions (as
// `lpoptions -d` sets it), the registry entry removed. FALSE with
// ERROR_INVALID_PRINTER_NAME when there is no such printer, with
// ERROR_ACCESS_DENIED when the lpoptions file cannot be written or is not
// a regular file of at most kCupsFileLimit bytes (left as it is). A null or
// empty name removes the registry entry (the CUPS default stays).
BOOL SetDefaultPrinter(LPCSTR printer);

namespace mfd::spooler {

inline constexpr char kWindowsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

}  // namespace mfd::spooler
