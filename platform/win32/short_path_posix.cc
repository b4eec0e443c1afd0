/*
 * Returns an existing path as its own short form; stat follows links, so a dangling link counts as
 * missing.
 */
#include "platform/win32/short_path.h"

#include <sys/stat.h>

#include <cstring>

DWORD GetShortPathNameA(LPCSTR long_path, LPSTR short_path, DWORD size) {
  if (long_path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  struct stat info;
  if (::stat(long_path, &info) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const std::size_t length = std::strlen(long_path);
  // The terminator needs a byte too: a 10-byte path with size 10 returns 11 and copies nothing.
  if (short_path == nullptr || size <= length) return static_cast<DWORD>(length + 1);
  std::memmove(short_path, long_path, length + 1);  // the two may be one buffer
  return static_cast<DWORD>(length);
}

DWORD GetShortPathName(LPCSTR long_path, LPSTR short_path, DWORD size) {
  return GetShortPathNameA(long_path, short_path, size);
}
