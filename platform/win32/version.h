// Version resources, in place of the VERSIONINFO resource and the version
// API (GetFileVersionInfoSize, GetFileVersionInfo, VerQueryValue).
//
// A library that carries a version resource exports its table the way it
// exports its other resources (resource.h):
//   const VersionString kStrings[] = {{"FileVersion", "2, 3, 53, 3"},
//                                     {"OLESelfRegister", ""}};
//   const VersionResource kVersions[] = {
//       {.id = 1, .file_version = {2, 3, 53, 3}, .product_version = {2, 3, 53, 3},
//        .strings = kStrings, .string_count = 2}};
//   MFD_EXPORT_RESOURCES(Version, kVersions)
// and GetFileVersionInfo reads the first entry of that table.
//
// The block GetFileVersionInfo fills is this layer's own layout, read only
// through VerQueryValue, which knows the sub-blocks
//   "\"                                  the VS_FIXEDFILEINFO
//   "\VarFileInfo\Translation"           one language/code-page pair
//                                        (0x0409, 1200: US English, Unicode)
//   "\StringFileInfo\040904B0\<name>"    a string entry (UTF-8, terminated;
//                                        the length counts the terminator,
//                                        so an empty entry gives 1)
// with the hexadecimal language part compared ignoring case.
//
// Differences from Windows: the file is loaded as a library (its
// initialisers run) to read the table; one language only; narrow texts are
// UTF-8. Failures set the last error: ERROR_FILE_NOT_FOUND when the library
// does not load, ERROR_RESOURCE_TYPE_NOT_FOUND when it has no version table,
// ERROR_INSUFFICIENT_BUFFER when the block is too small (then untouched).
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

extern "C" {

struct VersionString {
  const char* name;
  const char* value;  // UTF-8
};

struct VersionResource {
  UINT id = 1;
  WORD file_version[4] = {0, 0, 0, 0};     // major, minor, build, revision
  WORD product_version[4] = {0, 0, 0, 0};
  DWORD file_flags = 0;
  DWORD file_type = 2;                      // VFT_DLL
  const VersionString* strings = nullptr;
  std::size_t string_count = 0;
};

using MfdVersionTableFn = const VersionResource* (*)(std::size_t* count);

}  // extern "C"

inline constexpr char kMfdVersionTableSymbol[] = "MfdVersionTable";

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;
inline constexpr DWORD VOS__WINDOWS32 = 4;

// The bytes the version block of `filename` (a library name or path, as
// LoadLibrary takes it) needs; 0 on failure. *handle (optional) is set to 0.
DWORD GetFileVersionInfoSize(LPCSTR filename, DWORD* handle);
DWORD GetFileVersionInfoSizeA(LPCSTR filename, DWORD* handle);
// Fills `data` (`size` bytes) with the block; FALSE on failure.
BOOL GetFileVersionInfo(LPCSTR filename, DWORD handle, DWORD size, void* data);
BOOL GetFileVersionInfoA(LPCSTR filename, DWORD handle, DWORD size, void* data);
// Points *buffer into `block` at `sub_block` (see the top) and sets *length
// (bytes for the fixed part and the translation, characters for strings);
// FALSE, with both untouched, when there is no such entry or the block is
// not one of ours.
BOOL VerQueryValue(const void* block, LPCSTR sub_block, void** buffer, UINT* length);
BOOL VerQueryValueA(const void* block, LPCSTR sub_block, void** buffer, UINT* length);
