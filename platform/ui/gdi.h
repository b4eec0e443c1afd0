// Device contexts over pixel surfaces, in place of the GDI calls the
// dialogs make: memory DCs (CreateCompatibleDC), bitmaps (CreateBitmap,
// CreateCompatibleBitmap, CreateDIBSection, CreateDIBitmap from a DIB,
// LoadBitmap from the resource tables), pens, brushes and fonts selected
// with SelectObject, Rectangle, FillRect, SetPixel/GetPixel, BitBlt and
// StretchBlt with any raster operation, StretchDIBits, DrawIcon with the
// system icons, and GetDC/ReleaseDC of a window.
//
// Everything is headless: a window's DC draws into a surface of the size of
// its client area, which starts in the window's background colour (its
// class's brush, else the ground of its kind), that tests (and a rendering
// backend) read with ReadWindowPixels; any bitmap reads back with ReadBitmapPixels. Drawing
// clips to the surface. Colours follow GDI: a monochrome source drawn onto
// colour takes the destination's text colour for 0 bits and background
// colour for 1 bits; a colour source drawn onto monochrome gives 1 where
// it has the source DC's background colour and 0 elsewhere, so the
// transparent-mask idiom works as on Windows.
//
// Differences from Windows: no mapping modes, clipping regions, paths or
// palettes (DIB_PAL_COLORS fails); every stretch mode acts as COLORONCOLOR;
// pens draw solid and inside the frame whatever their style (PS_NULL draws
// nothing); brushes are solid or null; text output is not here. A screen
// DC (GetDC(nullptr)) has no pixels: drawing on it does nothing, and it
// serves for compatible DCs and bitmaps (32 bits per pixel) and for
// GetDeviceCaps (96 dots per inch).
//
// Objects and DCs may be used from any thread (calls are serialised); a
// DIB section's rows may be written directly between calls.
#pragma once

#include <optional>

#include "platform/dib/dib.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_types.h"

struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = void*;
using HPEN = void*;
using HBRUSH = void*;
using HFONT = void*;

// Stock objects (GetStockObject).
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Stretch modes.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// GetDeviceCaps indexes.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// System colours (GetSysColor; a brush handle COLOR_x + 1 fills with one).
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;

// System icons (LoadIcon with a null instance), 32 by 32 pixels.
inline constexpr UINT IDI_APPLICATION = 32512;
inline constexpr UINT IDI_HAND = 32513;
inline constexpr UINT IDI_ERROR = IDI_HAND;
inline constexpr UINT IDI_QUESTION = 32514;
inline constexpr UINT IDI_EXCLAMATION = 32515;
inline constexpr UINT IDI_WARNING = IDI_EXCLAMATION;
inline constexpr UINT IDI_ASTERISK = 32516;
inline constexpr UINT IDI_INFORMATION = IDI_ASTERISK;

inline constexpr DWORD CLR_INVALID = 0xFFFFFFFF;

// GetObject of a bitmap.
struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  LPVOID bmBits = nullptr;  // a DIB section's rows, else null
};

struct LOGPEN {
  UINT lopnStyle = PS_SOLID;
  POINT lopnWidth;
  COLORREF lopnColor = 0;
};

constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }

COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// DCs. A memory DC starts with a 1 by 1 monochrome bitmap selected, white
// background, black text, a black pen and a white brush. Null on failure.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// The DC of a window's client area (null: the screen), made on the
// window's thread; release it with ReleaseDC. Null for a window of another
// thread or none.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Objects. SelectObject answers the object it replaced, or null when `dc`
// or `object` is unknown (the selection is then unchanged). A bitmap can
// be selected into one memory DC at a time; a window DC takes no bitmap.
// DeleteObject fails for an object still selected into a DC; stock
// objects are never deleted.
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, LPVOID out);  // BITMAP, LOGPEN or LOGFONT
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
inline constexpr UINT OBJ_PEN = 1;
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_FONT = 6;
inline constexpr UINT OBJ_BITMAP = 7;

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);

// Bitmaps. CreateBitmap takes 1 plane and 1 or 32 bits per pixel, with
// `bits` (rows of WORD-aligned bytes, or null for zeroes). A compatible
// bitmap of a memory DC has that DC's bitmap's depth only when it is
// monochrome, else 32 bits, as on Windows.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel,
                     const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// `*bits` gets the rows, which live until the bitmap is deleted. `info`
// must hold its header and colour table (or masks) as the header says.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
inline constexpr DWORD CBM_INIT = 0x04;
// A 32-bit bitmap with the pixels of a DIB; `bits` must hold as many rows
// as the header says. Null when the header is refused.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// A bitmap resource of `module` (null: the resource handle, then the
// registered tables; resources.h), or null when there is none.
HBITMAP LoadBitmap(HINSTANCE module, UINT id);

// Drawing. Colours and modes answer the previous value.
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int SetStretchBltMode(HDC dc, int mode);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the surface
// The frame with the pen and the inside with the brush; right and bottom
// are exclusive (one less each way with a null pen).
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop);
// Negative widths or heights mirror; pixels are picked, never blended.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop);
// As StretchBlt from a DIB; for a bottom-up DIB `src_y` counts from the
// bottom row, as on Windows. Answers the rows drawn, 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int src_x, int src_y,
                  int src_width, int src_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop);
// The system icons for a null module; otherwise, or for an id that is no
// system icon, the module's icon (IconResource); null when there is none.
// DrawIcon draws either at its own size, clipped to the surface.
HICON LoadIcon(HINSTANCE module, UINT id);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

namespace mfd::ui {

// The pixels of a bitmap or of a window's surface, top row first.
std::optional<Bitmap> ReadBitmapPixels(HBITMAP bitmap);
std::optional<Bitmap> ReadWindowPixels(HWND hwnd);
// A 32-bit bitmap holding `pixels` (resources, image lists).
HBITMAP CreateBitmapFromPixels(const Bitmap& pixels);

// Draws all of `bitmap` with its top left at (x, y) of `dest`, leaving out
// its pixels of colour `key`: what lies under those stays. The mask
// technique: a monochrome mask made against the key, a copy of the image
// with the key blacked out, the target ANDed with the mask, then ORed with
// the copy. The bitmap, its selection and the target's colours are left as
// they were. FALSE, drawing nothing, when `dest` or `bitmap` is unknown or
// the bitmap is selected into a DC.
BOOL DrawTransparentBitmap(HDC dest, int x, int y, HBITMAP bitmap, COLORREF key);

}  // namespace mfd::ui
