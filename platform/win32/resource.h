// String resources of language libraries, in place of the Windows string
// table and LoadString.
//
// A language library (e.g. "KVdmlang.dll", built as KVdmlang.so) exports
//   extern "C" const StringResource* MfdStringTable(std::size_t* count);
// returning its table of UTF-8 texts by id (MFD_EXPORT_STRING_TABLE below
// writes that function). Other resource kinds (dialog templates, bitmaps)
// are exported by the UI layer's own symbols.
//
// Differences from Windows: LoadString (the ANSI form) copies UTF-8, not the
// ANSI code page, because narrow text inside the system is UTF-8; convert
// with mfd::win32::ToAnsi where a byte stream in the ANSI page is needed.
// A capacity of 0 does not return a pointer to the resource (returns 0).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/win32/error.h"
#include "platform/win32/types.h"

struct StringResource {
  UINT id;
  const char* text;  // UTF-8, terminated
};

using MfdStringTableFunction = const StringResource* (*)(std::size_t* count);
inline constexpr char kMfdStringTableExport[] = "MfdStringTable";

// Defines the export for a table `array` (a C array of StringResource).
#define MFD_EXPORT_STRING_TABLE(array)                                    \
  extern "C" __attribute__((visibility("default"))) const StringResource* \
  MfdStringTable(std::size_t* count) {                                    \
    *count = sizeof(array) / sizeof((array)[0]);                          \
    return array;                                                         \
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
