// The calling thread's last-error code, as the Windows API keeps it
// (GetLastError/SetLastError). Functions of platform/ that fail in Windows
// shape set it; functions that succeed leave it alone unless they say so.
#pragma once

#include "platform/win32/types.h"

DWORD GetLastError();
void SetLastError(DWORD error);
