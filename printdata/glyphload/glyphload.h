// Exports of glyphload: lines of Unicode text written into a PCL XL page
// file with TrueType fonts downloaded as PCL XL soft fonts. Callers bind the
// functions by name at run time.
#pragma once

#include "common/glyphapi/glyphload_records.h"
#include "platform/base/export.h"
#include "platform/win32/types.h"

// Result codes of FNDLFontDownloadW / FNDLFontDownloadA.
inline constexpr INT FNDL_SUCCESS = 0;
inline constexpr INT INVALID_GLYPH_HANDLE = 1;
inline constexpr INT PAGEEND = 2;
inline constexpr INT DOWNLOAD_FAILURE = 3;

extern "C" {
MFD_EXPORT INT FNDLFontDownloadW(TEXTINFOW* text, PAGEINFOW* page);
MFD_EXPORT INT FNDLFontDownloadA(TEXTINFOA* text, PAGEINFOA* page);
MFD_EXPORT INT FNDLSetCursor(INT* x, INT* y);
MFD_EXPORT INT FNDLGetCursor();
MFD_EXPORT INT FNDLRemoveFontW(INT* font_id);
MFD_EXPORT INT FNDLRemoveFontA(INT* font_id);
}
