// String resources of language libraries, in place of the Windows string
// table and LoadString.
//
// A language library (e.g. "KVdmlang.dll", built as KVdmlang.so) exports
//   extern "C" const StringResource* MfdStringTable(std::size_t* count);
// returning its table of UTF-8 texts by id. MFD_EXPORT_RESOURCES below
// writes that function, and those of the other kinds (dialog templates,
// menus, bitmaps: platform/ui/resources.h; version: version.h).
//
// Differences from Windows: LoadString (the ANSI form) copies UTF-8, not the
// ANSI code page, because narrow text inside the system is UTF-8; convert
// with mfd::win32::ToAnsi where a byte stream in the ANSI page is needed.
// A capacity of 0 does not return a pointer to the resource (returns 0).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/win32/error.h"
#include "platform/win32/types.h"

struct StringResource {
  UINT id;
  const char* text;  // UTF-8, terminated
};

using MfdStringTableFunction = const StringResource* (*)(std::size_t* count);
inline constexpr char kMfdStringTableExport[] = "MfdStringTable";

// Exports the resource table `array` (a C array of <Kind>Resource) of a
// resource library as MfdStringTable, MfdDialogTable, MfdMenuTable or
// MfdBitmapTable or MfdVersionTable: MFD_EXPORT_RESOURCES(String, kStrings),
// MFD_EXPORT_RESOURCES(Dialog, kDialogs), ...
#define MFD_EXPORT_RESOURCES(Kind, array)                                    \
  extern "C" MFD_EXPORT const Kind##Resource* Mfd##Kind##Table(std::size_t* count) { \
    *count = sizeof(array) / sizeof((array)[0]);                             \
    return array;                                                            \
  }

// Copies text `id` of `instance` (NULL: the running program) into `buffer`
// of `capacity` units, terminated; a longer text is cut to capacity - 1
// units (never inside a UTF-8 sequence or surrogate pair). Returns the units
// copied without terminator. Returns 0 with the buffer set to "" when the
// text or the table is missing (ERROR_RESOURCE_NAME_NOT_FOUND,
// ERROR_RESOURCE_TYPE_NOT_FOUND) or the text is empty; 0 with the buffer
// untouched for a null buffer or a capacity of 0 (ERROR_INVALID_PARAMETER).
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int capacity);
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int capacity);
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity);

namespace mfd::win32 {

// Text `id` of `module`, or nullopt when it or the table is missing.
std::optional<std::string> LoadStringText(HMODULE module, UINT id);

}  // namespace mfd::win32
