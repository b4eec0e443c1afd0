// Text output, lines and focus rectangles on device contexts, and the paint
// calls of a window procedure: TextOut, ExtTextOut, DrawText, MoveToEx,
// LineTo, DrawFocusRect, BeginPaint/EndPaint.
//
// Text is drawn with the DC's font (text_metrics.h) in two levels, so every
// drawn pixel is exactly the text colour and tests can read it back; the
// pen advances by the same widths GetTextExtentPoint32 adds. TextOut and
// ExtTextOut place the text by the DC's alignment (SetTextAlign: its left,
// centre or right at x, its top, baseline or bottom at y; TA_TOP | TA_LEFT
// at first); DrawText places it in its rectangle. In OPAQUE background mode
// the text's cell is filled with the background colour first.
//
// Differences from Windows: narrow text is UTF-8; no mapping modes, so
// coordinates are pixels; DrawText knows the flags below (others are
// ignored) and treats "&" as a prefix unless DT_NOPREFIX (the marked
// character is not underlined); LineTo draws one pixel wide whatever the
// pen's width.
#pragma once

#include "platform/ui/gdi.h"

// ExtTextOut options.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// DrawText formats.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

// Text alignment (SetTextAlign answers the previous one, GDI_ERROR for an
// unknown DC; TA_UPDATECP is not kept).
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// `count` bytes of `text` at (x, y). FALSE for an unknown DC, a negative
// count or no font.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
// As TextOut; ETO_OPAQUE fills `rect` with the background colour first and
// ETO_CLIPPED keeps the text inside `rect` (either needs `rect`). `dx`, when
// given, holds the advance of each byte instead of the font's widths.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const INT* dx);
// Text in `rect`: lines end at "\n" (unless DT_SINGLELINE) and, with
// DT_WORDBREAK, after the last blank that fits the width (a word wider than
// the rectangle stands alone on its line). DT_CALCRECT draws nothing and
// sets rect->right and rect->bottom to the text's extent. `count` -1: up
// to the terminating NUL. Answers the height of the text, 0 on failure.
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);

// The current position and a line from it to (x, y), that point excluded,
// in the pen's colour (a null pen draws nothing); LineTo moves the position.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
// Inverts every other pixel of the frame of `rect` (right and bottom
// exclusive), so drawing it twice restores what was there.
BOOL DrawFocusRect(HDC dc, const RECT* rect);

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
};
// The window's DC for painting its client area, answering WM_PAINT;
// EndPaint releases it. Null for a window of another thread or none. The
// area invalidated with an erase since the last BeginPaint is erased first:
// WM_ERASEBKGND, whose default fills it with the window's background
// colour; fErase is TRUE when the window answered zero (it erases itself).
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
