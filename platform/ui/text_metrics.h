// Fonts and text measurement of the GDI calls the dialogs make:
// CreateFontIndirect/CreateFont, GetTextExtentPoint32 (A and W),
// GetTabbedTextExtent, GetTextMetrics, EnumFontFamilies and EnumFonts over
// the installed TrueType faces, and the dialog base units of a dialog font
// (MapDialogRect). Faces are found and measured through platform/fonts
// (fontconfig and FreeType); a name no installed font carries gets the
// closest match, as the GDI font mapper gives one.
//
// Differences from Windows: narrow text is UTF-8 (counts are in bytes;
// a byte that is not UTF-8 counts as the Latin-1 character of that value);
// extents add the rounded advance of each character, without kerning or
// overhang; mapping modes do not apply (sizes are pixels at 96 dots per
// inch); EnumFontFamilies lists each face in ANSI_CHARSET only.
// Text output (TextOut, DrawText) is not here.
#pragma once

#include "platform/ui/gdi.h"

inline constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  CHAR lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LOGFONTA;

struct TEXTMETRICA {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 0;
  LONG tmDigitizedAspectY = 0;
  BYTE tmFirstChar = 0;
  BYTE tmLastChar = 0;
  BYTE tmDefaultChar = 0;
  BYTE tmBreakChar = 0;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};
using TEXTMETRIC = TEXTMETRICA;

inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
// tmPitchAndFamily bits (set: variable pitch, TrueType).
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// Stores the LOGFONT; the face is found when the font is first measured.
HFONT CreateFontIndirect(const LOGFONT* log_font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 DWORD italic, DWORD underline, DWORD strike_out, DWORD char_set,
                 DWORD out_precision, DWORD clip_precision, DWORD quality,
                 DWORD pitch_and_family, LPCSTR face);

// The extent of `count` characters in the DC's font: the sum of advances
// and the font's cell height. FALSE, `size` untouched, for an unknown DC, a
// negative count or no font.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
inline BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, SIZE* size) {
  return GetTextExtentPoint32A(dc, text, count, size);
}
// As GetTextExtentPoint32A with tabs expanded: with no stops every eight
// average character widths, with one stop every that many pixels, else
// to the listed positions (a tab beyond the last one counts as a blank).
// MAKELONG(width, height), 0 on failure.
DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int tab_count, const int* tabs);
inline DWORD GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tab_count,
                                 const int* tabs) {
  return GetTabbedTextExtentA(dc, text, count, tab_count, tabs);
}
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);

// One call per family (`family` null) or per style of `family`, with the
// face's LOGFONT and metrics at 16 pixels em height; stops when `proc`
// answers 0. Answers the last answer of `proc`, or 1 when none was called.
using FONTENUMPROCA = int (*)(const LOGFONTA* log_font, const TEXTMETRICA* metrics, DWORD type,
                              LPARAM data);
using FONTENUMPROC = FONTENUMPROCA;
int EnumFontFamilies(HDC dc, LPCSTR family, FONTENUMPROC proc, LPARAM data);
int EnumFonts(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data);

namespace mfd::ui {

// The font of a window (WM_SETFONT/WM_GETFONT without the messages): set
// for dialogs from their template, inherited by their controls; the
// default GUI font (8 point "MS Shell Dlg") when none is set.
void SetWindowFont(HWND hwnd, HFONT font);
HFONT GetWindowFont(HWND hwnd);

// The font a dialog template names (null or empty: "MS Shell Dlg"; size
// in points, 0: 8), as a font handle that lives for the process.
HFONT DialogFont(const char* face, WORD point_size);

// Dialog base units of a font: the average width of "A".."Z", "a".."z"
// rounded as Windows does ((width / 26 + 1) / 2) and the cell height.
// A horizontal dialog unit is cx / 4 pixels, a vertical one cy / 8.
SIZE DialogBaseUnits(HFONT font);

}  // namespace mfd::ui
