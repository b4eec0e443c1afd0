// Text conversion in place of the Windows code-page functions
// (MultiByteToWideChar, WideCharToMultiByte, GetACP, GetOEMCP).
//
// Text inside the system is UTF-8; UTF-16 is char16_t. Code pages covered:
// CP_UTF8 (65001), 1252 (Western), 932 (Japanese Shift-JIS), 936 (Simplified
// Chinese GBK), 949 (Korean UHC), 950 (Traditional Chinese Big5), 437 (the OEM
// page that goes with 1252) and any other page iconv knows as "CP<n>".
// The process's ANSI code page follows the user's locale as Windows' system
// locale does (LC_ALL, LC_CTYPE, then LANG: Japanese 932, Simplified Chinese
// 936, Korean 949, Traditional Chinese 950, anything else 1252); the
// environment variable ANSI_CODEPAGE (a supported page's number) overrides
// it. The OEM page is 437 for 1252 and the ANSI page itself for the East
// Asian pages, as on Windows.
//
// Differences from Windows: characters a code page cannot hold become "?"
// (WideCharToMultiByte's default) and undecodable input becomes U+FFFD unless
// MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS is given, which make the call
// fail with ERROR_NO_UNICODE_TRANSLATION; best-fit mappings are not made.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/error.h"
#include "platform/win32/types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
inline constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

UINT GetACP();
UINT GetOEMCP();

// Converts `source_length` bytes of `source` in `code_page` (-1: up to and
// including its terminator) to UTF-16. With `dest_capacity` 0 it returns the
// number of char16_t needed and writes nothing. Returns the number written,
// or 0 with GetLastError ERROR_INSUFFICIENT_BUFFER (dest too small; its
// contents are then unspecified), ERROR_INVALID_PARAMETER (bad code page or
// arguments) or ERROR_NO_UNICODE_TRANSLATION (with MB_ERR_INVALID_CHARS).
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR source,
                        int source_length, LPWSTR dest, int dest_capacity);

// Converts UTF-16 to `code_page`, same counting rules as above (bytes).
// `default_char` replaces unconvertible characters ("?" when null; must be
// null for CP_UTF8); `*used_default_char` says whether that happened.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR source,
                        int source_length, LPSTR dest, int dest_capacity,
                        LPCSTR default_char, LPBOOL used_default_char);

namespace mfd::win32 {

// UTF-8 <-> UTF-16. Ill-formed input (bad UTF-8, lone surrogates) becomes
// U+FFFD; these never fail.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The ANSI and OEM code pages of this process (see the top of this file).
UINT AnsiCodePage();
UINT OemCodePage();

// The ANSI code page of a POSIX locale name such as "ja_JP.UTF-8".
UINT CodePageOfLocale(std::string_view name);

// True when `code_page` (CP_ACP etc. resolved) can be converted.
bool IsCodePageSupported(UINT code_page);

// UTF-8 -> bytes in `code_page` (CP_ACP/CP_OEMCP allowed). Characters the
// page lacks become "?" and set `*lossy`. nullopt for an unsupported page.
std::optional<std::string> ToCodePage(UINT code_page, std::string_view utf8,
                                      bool* lossy = nullptr);

// Bytes in `code_page` -> UTF-8. Undecodable bytes become U+FFFD and set
// `*lossy`. nullopt for an unsupported page.
std::optional<std::string> FromCodePage(UINT code_page, std::string_view bytes,
                                        bool* lossy = nullptr);

// Shorthands for the ANSI code page; an unsupported page cannot happen there.
std::string ToAnsi(std::string_view utf8);
std::string FromAnsi(std::string_view ansi);

// The longest prefix of `utf8` of at most `limit` bytes that does not end
// inside a UTF-8 sequence: a character the limit would split goes whole.
// (Text in an ANSI or OEM code page is cut by ansitext::CutText.)
std::string_view CutUtf8(std::string_view utf8, std::size_t limit);

// The longest prefix of `utf16` of at most `limit` units that does not end
// between the two halves of a surrogate pair: a character outside the BMP
// that the limit would split goes whole.
std::u16string_view CutUtf16(std::u16string_view utf16, std::size_t limit);

}  // namespace mfd::win32
