// GetShortPathName in place of the Windows function. Linux file systems have
// no 8.3 aliases, so the short form of an existing path is the path itself.
#pragma once

#include "platform/win32/error.h"
#include "platform/win32/types.h"

// Copies `long_path` into `short_path` (capacity `size` bytes, terminator
// included) when the file or folder exists, and returns its length without
// the terminator. When it does not fit, returns the size needed with the
// terminator and leaves the buffer untouched. 0 with ERROR_FILE_NOT_FOUND
// when nothing exists there, with ERROR_INVALID_PARAMETER for a null path.
DWORD GetShortPathNameA(LPCSTR long_path, LPSTR short_path, DWORD size);
DWORD GetShortPathName(LPCSTR long_path, LPSTR short_path, DWORD size);
