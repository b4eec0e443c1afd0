// The objects behind GDI handles: bitmaps, pens, brushes, fonts and DCs, in
// one table under one lock. Handles are numbers, never pointers, so a
// stale handle finds nothing instead of freed memory.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "platform/fonts/gdi_font.h"
#include "platform/ui/gdi.h"
#include "platform/ui/internal/pixel_surface.h"

namespace mfd::ui::internal {

// An icon's picture fitted to width x height (nearest pixel), row by row,
// with kTransparentImagePixel where it shows what lies behind; empty for a
// handle that is no icon.
std::vector<std::uint32_t> IconImage(HICON icon, int width, int height);

struct BitmapObject {
  std::shared_ptr<PixelSurface> surface;
  bool dib_section = false;
  HDC selected_into = nullptr;
};

struct PenObject {
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct BrushObject {
  bool null = false;
  COLORREF color = 0;
};

struct FontObject {
  mfd::fonts::LogFont log_font;
  std::shared_ptr<mfd::fonts::GdiFont> loaded;  // made on first use
};

struct DcObject {
  std::shared_ptr<PixelSurface> surface;  // null: draws nothing
  HWND window = nullptr;                  // a window DC's window
  bool memory = false;
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  COLORREF bk_color = 0xFFFFFF;
  COLORREF text_color = 0;
  int bk_mode = OPAQUE;
  UINT text_align = 0;  // TA_TOP | TA_LEFT
  int stretch_mode = BLACKONWHITE;
  POINT position;  // MoveToEx/LineTo
};

using GdiObject = std::variant<BitmapObject, PenObject, BrushObject, FontObject, DcObject>;

// COLORREF is 0x00BBGGRR; surfaces hold 0x00RRGGBB.
inline std::uint32_t ToRgb(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The lock every GDI call holds while it looks at objects.
std::unique_lock<std::recursive_mutex> LockGdi();

// Adds an object and answers its new handle.
void* AddObject(GdiObject object);
// The object of a handle (stock objects included), or null. Call with the
// lock held; the pointer is valid until the object is removed.
GdiObject* FindObject(const void* handle);
template <class T>
T* Find(const void* handle) {
  GdiObject* object = FindObject(handle);
  return object != nullptr ? std::get_if<T>(object) : nullptr;
}
bool IsStockObject(const void* handle);
// GetStockObject's handles; index kDefaultBitmap is the 1 by 1 monochrome
// bitmap a memory DC starts with.
inline constexpr int kDefaultBitmap = 64;
HGDIOBJ StockHandle(int index);
HBITMAP AddBitmap(dib::DibFormat format, bool dib_section);
void RemoveObject(const void* handle);

// Calls `visit` for every DC (lock held).
void ForEachDc(const std::function<void(const DcObject&)>& visit);

// The pixels of a surface, top row first.
Bitmap ReadPixels(const PixelSurface& surface);

// Draws `source` (null for raster operations without one) stretched onto
// the DC's surface; `source_bk` is the source DC's background colour. A
// monochrome device bitmap (`mono_by_dc_colors`) takes the destination's
// text and background colours; a DIB's bits take its colour table.
bool StretchSurface(DcObject& dest, int x, int y, int width, int height,
                    const PixelSurface* source, bool mono_by_dc_colors, COLORREF source_bk,
                    int src_x, int src_y,
                    int src_width, int src_height, DWORD rop);

// The font a DC draws text with (its selected font, or the system font),
// loaded on first use; null when no font can be loaded.
mfd::fonts::GdiFont* DcFont(DcObject& dc);

}  // namespace mfd::ui::internal
