// The user's profile folder and the temporary folder, in place of
// %USERPROFILE% and GetTempPath.
//
// Profile: USERPROFILE when set, else HOME, else the password database's home
// folder. Temporary: TMPDIR, else TMP, else TEMP, else /tmp (GetTempPath
// reads TMP, TEMP, then the profile; TMPDIR is the Linux name for it).
// Paths are UTF-8 with "/" separators.
#pragma once

#include <string>

#include "platform/win32/error.h"
#include "platform/win32/types.h"

// The temporary folder with a trailing "/". Returns its length without the
// terminator; when `size` is too small, the size needed with the terminator
// and `buffer` untouched; 0 on failure.
DWORD GetTempPath(DWORD size, LPSTR buffer);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
DWORD GetTempPathW(DWORD size, LPWSTR buffer);

namespace mfd::win32 {

// Without a trailing "/".
std::string ProfileFolder();
std::string TempFolder();

}  // namespace mfd::win32
