// Exports of glyphload: lines of Unicode text written into a PCL XL page
// file with TrueType fonts downloaded as PCL XL soft fonts. Callers bind the
// functions by name at run time.
#pragma once

#include <cstddef>

#include "platform/base/export.h"
#include "platform/win32/types.h"

// Result codes of FNDLFontDownloadW / FNDLFontDownloadA.
inline constexpr INT FNDL_SUCCESS = 0;
inline constexpr INT INVALID_GLYPH_HANDLE = 1;
inline constexpr INT PAGEEND = 2;
inline constexpr INT DOWNLOAD_FAILURE = 3;

template <typename Char>
struct TextInfo {
  Char szText[516];
  INT FontHeight;
  INT bBold;
  INT bItalic;
  INT bUnderline;
  INT nReserved;
  INT nOffsetToText;
  INT nLeftMargin;
  INT bPageEnd;
};

template <typename Char>
struct PageInfo {
  Char szFaceName[256];
  Char szOutputPath[256];
  INT nFontId;
  INT nPaperWidth;
  INT nTextWidth;
  INT nResolution;
  INT nLineHeight;
  INT lfHeight;
  INT lfWidth;
  INT lfEscapement;
  INT lfOrientation;
  INT lfWeight;
  INT lfItalic;
  INT lfUnderline;
  INT lfStrikeOut;
  INT lfCharSet;
  INT lfOutPrecision;
  INT lfClipPrecision;
  INT lfQuality;
  INT lfPitchAndFamily;
  INT bTTE;
  INT chFont;
};

using TEXTINFOW = TextInfo<WCHAR>;
using TEXTINFOA = TextInfo<char>;
using PAGEINFOW = PageInfo<WCHAR>;
using PAGEINFOA = PageInfo<char>;

static_assert(sizeof(TEXTINFOW) == 1064 && offsetof(TEXTINFOW, nOffsetToText) == 1052);
static_assert(sizeof(PAGEINFOW) == 1104 && offsetof(PAGEINFOW, bTTE) == 1096 &&
              offsetof(PAGEINFOW, chFont) == 1100);

extern "C" {
MFD_EXPORT INT FNDLFontDownloadW(TEXTINFOW* text, PAGEINFOW* page);
MFD_EXPORT INT FNDLFontDownloadA(TEXTINFOA* text, PAGEINFOA* page);
MFD_EXPORT INT FNDLSetCursor(INT* x, INT* y);
MFD_EXPORT INT FNDLGetCursor();
MFD_EXPORT INT FNDLRemoveFontW(INT* font_id);
MFD_EXPORT INT FNDLRemoveFontA(INT* font_id);
}
