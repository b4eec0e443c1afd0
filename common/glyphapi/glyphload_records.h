// The records glyphload's FNDLFontDownloadW / FNDLFontDownloadA take, for
// glyphload's export header and for its callers, which bind the exports by
// name. One declaration in the global namespace, so that a call through a
// pointer bound by name has the export's own type (the sanitizer's function
// check compares types by name).
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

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
static_assert(sizeof(PAGEINFOW) == 1104 && offsetof(PAGEINFOW, nFontId) == 1024 &&
              offsetof(PAGEINFOW, lfHeight) == 1044 && offsetof(PAGEINFOW, bTTE) == 1096 &&
              offsetof(PAGEINFOW, chFont) == 1100);
