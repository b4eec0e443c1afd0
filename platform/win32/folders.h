// The user's profile folder, documents folder, the temporary folder and the
// system folder, in place of %USERPROFILE%, the personal folder of
// SHGetSpecialFolderLocation, GetTempPath, GetSystemDirectory and
// GetWindowsDirectory.
//
// Profile: USERPROFILE when set, else HOME, else the password database's home
// folder. Documents: XDG_DOCUMENTS_DIR of the desktop's user-dirs.dirs (in
// XDG_CONFIG_HOME, else the profile's .config) when it names an absolute
// folder or one under $HOME, else the profile folder. Temporary: TMPDIR, else TMP, else TEMP, else /tmp (GetTempPath
// reads TMP, TEMP, then the profile; TMPDIR is the Linux name for it).
// System: SYSTEM_FOLDER when set, else the folder of the deliverables (the
// one this layer's library sits in); the Windows folder is the same folder.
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

// The system folder without a trailing "/", with the buffer rules of
// GetTempPath (length without terminator; the size needed when too small).
UINT GetSystemDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

namespace mfd::win32 {

// Without a trailing "/".
std::string ProfileFolder();
std::string DocumentsFolder();
std::string TempFolder();
std::string SystemFolder();

}  // namespace mfd::win32
