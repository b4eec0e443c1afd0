// Device contexts: memory and window DCs, selection, and drawing.

#include <algorithm>
#include <map>

#include "platform/ui/gdi.h"
#include "platform/ui/internal/gdi_table.h"
#include "platform/ui/internal/window_background.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
namespace {

// Implements device contexts as entries in a table of GDI objects, drawing into pixel surfaces in
// memory. A memory DC draws on the surface of its selected bitmap, while a window DC draws on a
// surface kept per window, which outlives the DC and can be read back with ReadWindowPixels. The
// public functions take the GDI lock and look their handles up again on each call. PatBlt, BitBlt
// and StretchBlt all end in StretchSurface, the one pixel loop for raster operations. Giving a
// window DC back with ReleaseDC is what announces the new pixels.
constexpr int kScreenWidth = 1920;
// Reported by GetDeviceCaps for a DC without a surface, such as one from GetDC(nullptr).
constexpr int kScreenHeight = 1080;
constexpr int kDotsPerInch = 96;

// The conversion swaps the red and blue bytes, so it is its own inverse: red is 0x0000FF as a
// COLORREF and 0xFF0000 as RGB, and the same function goes both ways.
COLORREF ToColorref(std::uint32_t rgb) { return ToRgb(rgb); }

// Window surfaces, by window, for as long as the window lives.
std::map<HWND, std::shared_ptr<PixelSurface>>& WindowSurfaces() {
  // Allocated once and not destroyed at exit, so it stays usable while other statics are torn
  // down. Callers hold the GDI lock.
  static auto* surfaces = new std::map<HWND, std::shared_ptr<PixelSurface>>;
  return *surfaces;
}

// The surface of a window at its current client size, keeping what was
// drawn where the sizes overlap; the rest starts in `background` (0x00RRGGBB).
// Surfaces of gone windows are dropped.
std::shared_ptr<PixelSurface> WindowSurface(HWND hwnd, int width, int height, std::uint32_t background) {
  auto& surfaces = WindowSurfaces();
  std::erase_if(surfaces, [](const auto& entry) { return !IsWindow(entry.first); });
  // A reference into the map: a new window gets a null entry here, which the assignment at the end
  // fills in.
  auto& surface = surfaces[hwnd];
  // DCs taken at the same client size share one surface, so drawing through one is seen through
  // the others.
  if (surface && surface->width() == width && surface->height() == height) return surface;
  auto resized = std::make_shared<PixelSurface>(ScreenFormat(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Growing from 100 to 120 pixels wide copies columns 0 to 99 and gives columns 100 to 119
      // the background. A DC taken before the resize still holds the old surface.
      const bool kept = surface && x < surface->width() && y < surface->height();
      resized->Set(x, y, kept ? surface->Get(x, y) : background);
    }
  }
  surface = resized;
  return surface;
}

// The fill colour of a brush, or nothing for a null or unknown brush.
std::optional<std::uint32_t> BrushRgb(HGDIOBJ brush) {
  auto* object = Find<BrushObject>(brush);
  if (object == nullptr || object->null) return std::nullopt;
  return ToRgb(object->color);
}

// Fills [left, right) x [top, bottom), clipped; 64 bits so that edges
// computed from any int cannot overflow.
void Fill(PixelSurface* surface, std::int64_t left, std::int64_t top, std::int64_t right,
          std::int64_t bottom, std::uint32_t rgb) {
  // A DC may have no surface, and Rectangle and FillRect pass it on unchecked. An empty or
  // reversed range paints nothing, which Rectangle relies on when the pen takes up the whole
  // inside.
  if (surface == nullptr) return;
  auto x0 = static_cast<int>(std::max<std::int64_t>(left, 0));
  auto y0 = static_cast<int>(std::max<std::int64_t>(top, 0));
  auto x1 = static_cast<int>(std::min<std::int64_t>(right, surface->width()));
  auto y1 = static_cast<int>(std::min<std::int64_t>(bottom, surface->height()));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) surface->Set(x, y, rgb);
  }
}

// A ternary raster operation on 24-bit colours: bit i of the operation code
// is the result for pattern (i >> 2) & 1, source (i >> 1) & 1, dest i & 1.
std::uint32_t RasterOp(DWORD rop, std::uint32_t pattern, std::uint32_t source,
                       std::uint32_t dest) {
  // SRCCOPY has code 0xCC, bits 2, 3, 6 and 7, exactly the cases where the source bit is 1, so the
  // result equals the source. Each set bit adds one such case, worked out for the 24 colour bits
  // at once.
  unsigned code = (rop >> 16) & 0xFF;
  std::uint32_t out = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (((code >> i) & 1) == 0) continue;
    out |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? dest : ~dest);
  }
  // The complements above also set the top byte, which is not part of a colour.
  return out & 0xFFFFFF;
}

bool UsesSource(DWORD rop) {
  unsigned code = (rop >> 16) & 0xFF;
  // Compares each case with source 0 (bits 0, 1, 4, 5) with its twin with source 1, two bits
  // higher. PATCOPY, 0xF0, gives 0x3C ^ 0xF0 = 0xCC, and masking with 0x33 leaves 0: no source
  // needed. SRCCOPY, 0xCC, leaves 0x33.
  return (((code >> 2) ^ code) & 0x33) != 0;
}

struct Area {
  std::int64_t x, y, width, height;
};

// A rectangle whose negative width or height mirrors it, made positive: it
// spans [x + width, x), so (w, 0, -w, h) covers the same pixels as (0, 0, w, h).
Area Normalise(int x, int y, int width, int height) {
  Area a{x, y, width, height};  // 64 bits: x + width cannot overflow
  if (a.width < 0) {
    a.x += a.width;
    a.width = -a.width;
  }
  if (a.height < 0) {
    a.y += a.height;
    a.height = -a.height;
  }
  return a;
}

}  // namespace

// Blits `source` (null for operations without one) onto `dest`, picking
// source pixels for each destination pixel; both clip to their surfaces.
bool StretchSurface(DcObject& dest, int x, int y, int width, int height,
                    const PixelSurface* source, bool mono_by_dc_colors, COLORREF source_bk,
                    int src_x, int src_y,
                    int src_width, int src_height, DWORD rop) {
  PixelSurface* target = dest.surface.get();
  // Nothing to draw on or nothing to cover counts as success. This also keeps the divisions by the
  // destination size below from dividing by zero.
  if (target == nullptr || width == 0 || height == 0) return true;
  // Only a difference in sign mirrors the picture; two negative sizes cancel out. This must be
  // read before Normalise drops the signs.
  bool flip_x = (width < 0) != (src_width < 0);
  bool flip_y = (height < 0) != (src_height < 0);
  Area to = Normalise(x, y, width, height);
  Area from = Normalise(src_x, src_y, src_width, src_height);
  // With a null brush the pattern is taken as 0, black.
  std::uint32_t pattern = BrushRgb(dest.brush).value_or(0);
  std::uint32_t text = ToRgb(dest.text_color);
  std::uint32_t back = ToRgb(dest.bk_color);
  std::uint32_t source_back = ToRgb(source_bk);
  // Only the part of the destination inside its surface is visited.
  auto first = [](std::int64_t origin) { return origin < 0 ? -origin : 0; };
  // Limits the steps to the surface: a destination starting at -10, 50 high, on a surface 20 high,
  // visits rows 10 to 29, which land on 0 to 19.
  auto end = [](std::int64_t origin, std::int64_t size, int limit) {
    return std::min<std::int64_t>(size, limit - origin);
  };
  for (auto row = first(to.y); row < end(to.y, to.height, target->height()); ++row) {
    int ty = static_cast<int>(to.y + row);
    // Takes the source row under the centre of the destination row. Shrinking 4 rows to 2 picks
    // rows 1 and 3; stretching 2 to 4 picks 0, 0, 1, 1; equal sizes pick the same row.
    std::int64_t pick_y = (2 * row + 1) * from.height / (2 * to.height);
    std::int64_t sy = from.y + (flip_y ? from.height - 1 - pick_y : pick_y);
    // Destination pixels whose source lies outside its surface keep their old colour.
    if (source != nullptr && (sy < 0 || sy >= source->height())) continue;
    for (auto column = first(to.x); column < end(to.x, to.width, target->width()); ++column) {
      int tx = static_cast<int>(to.x + column);
      std::uint32_t s = 0;
      if (source != nullptr) {
        std::int64_t pick_x = (2 * column + 1) * from.width / (2 * to.width);
        std::int64_t sx = from.x + (flip_x ? from.width - 1 - pick_x : pick_x);
        if (sx < 0 || sx >= source->width()) continue;
        int px = static_cast<int>(sx), py = static_cast<int>(sy);
        // Monochrome to colour: index 0 takes the destination DC's text colour, and the other
        // index its background colour.
        if (mono_by_dc_colors && !target->monochrome()) {
          s = source->Index(px, py) != 0 ? back : text;
        } else if (!source->monochrome() && target->monochrome()) {
          // Colour to monochrome: only pixels exactly equal to the source DC's background colour
          // turn white, the rest black. This is how masks are made from a picture with a key
          // colour.
          s = source->Get(px, py) == source_back ? 0xFFFFFF : 0;
        } else {
          s = source->Get(px, py);
        }
      }
      target->Set(tx, ty, RasterOp(rop, pattern, s, target->Get(tx, ty)));
    }
  }
  return true;
}

}  // namespace mfd::ui::internal

using mfd::ui::internal::BitmapObject;
using mfd::ui::internal::DcObject;
using mfd::ui::internal::Find;
using mfd::ui::internal::LockGdi;
using mfd::ui::internal::PenObject;
using mfd::ui::internal::PixelSurface;
using mfd::ui::internal::StockHandle;

namespace {

// The surface is left unset; the caller attaches one, or the DC draws nothing.
DcObject NewDc() {
  DcObject dc;
  dc.pen = StockHandle(BLACK_PEN);
  dc.brush = StockHandle(WHITE_BRUSH);
  dc.font = StockHandle(SYSTEM_FONT);
  return dc;
}

DcObject* FindDc(HDC dc) { return Find<DcObject>(dc); }

}  // namespace

// The argument is ignored. The DC starts on the shared default bitmap, so a bitmap has to be
// selected before it has a drawing area of its own.
HDC CreateCompatibleDC(HDC) {
  auto lock = LockGdi();
  DcObject dc = NewDc();
  dc.memory = true;
  dc.bitmap = StockHandle(mfd::ui::internal::kDefaultBitmap);
  dc.surface = Find<BitmapObject>(dc.bitmap)->surface;
  return static_cast<HDC>(mfd::ui::internal::AddObject(std::move(dc)));
}

BOOL DeleteDC(HDC handle) {
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return FALSE;
  // Frees the bitmap for selection into another DC; without this SelectObject would go on refusing
  // it.
  if (auto* bitmap = Find<BitmapObject>(dc->bitmap)) bitmap->selected_into = nullptr;
  mfd::ui::internal::RemoveObject(handle);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  DcObject dc = NewDc();
  if (hwnd != nullptr) {
    CWnd* window = CWnd::FromHandle(hwnd);
    // A handle with no window object here gives no DC, unlike a null handle, which gives one
    // without a surface.
    if (window == nullptr) return nullptr;
    RECT client;
    window->GetClientRect(&client);
    int width = std::max(0, static_cast<int>(client.right - client.left));
    int height = std::max(0, static_cast<int>(client.bottom - client.top));
    // The client size and the background are asked of the window before the lock is taken, so that
    // window code does not run under it.
    const COLORREF background = mfd::ui::internal::WindowBackground(*window);
    auto lock = LockGdi();
    // A window with an empty client area still gets a valid DC, whose drawing has no effect.
    if (width > 0 && height > 0) {
      dc.surface = mfd::ui::internal::WindowSurface(hwnd, width, height,
                                                    mfd::ui::internal::ToRgb(background));
    }
    dc.window = hwnd;
    return static_cast<HDC>(mfd::ui::internal::AddObject(std::move(dc)));
  }
  auto lock = LockGdi();
  return static_cast<HDC>(mfd::ui::internal::AddObject(std::move(dc)));
}

// The window argument is ignored, since the DC knows its own window. Memory DCs are refused and
// belong to DeleteDC.
int ReleaseDC(HWND, HDC handle) {
  HWND drawn = nullptr;
  {
    auto lock = LockGdi();
    DcObject* dc = FindDc(handle);
    if (dc == nullptr || dc->memory) return 0;
    // Copied out before RemoveObject ends the DC's entry. The lock ends with this block, so
    // NotifyChanged runs without it.
    if (dc->surface) drawn = dc->window;
    mfd::ui::internal::RemoveObject(handle);
  }
  // What the window drew is shown once its DC is given back (EndPaint).
  if (CWnd* window = CWnd::FromHandle(drawn)) window->NotifyChanged(mfd::ui::WindowChange::kPixels);
  return 1;
}

int GetDeviceCaps(HDC handle, int index) {
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return 0;
  // With a surface the answers describe that surface: for a window DC, the client size at the time
  // of GetDC, not the screen.
  const auto* surface = dc->surface.get();
  switch (index) {
    case HORZRES:
      return surface != nullptr ? surface->width() : mfd::ui::internal::kScreenWidth;
    case VERTRES:
      return surface != nullptr ? surface->height() : mfd::ui::internal::kScreenHeight;
    case BITSPIXEL:
      return surface != nullptr ? surface->format().bits_per_pixel : 32;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return mfd::ui::internal::kDotsPerInch;
  }
  return 0;
}

// Chooses the slot by the kind of object and answers the handle it replaced, which callers select
// back when they are done. Null means nothing changed.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  mfd::ui::internal::GdiObject* found = mfd::ui::internal::FindObject(object);
  if (dc == nullptr || found == nullptr) return nullptr;
  if (auto* bitmap = std::get_if<BitmapObject>(found)) {
    // Only memory DCs take bitmaps; a window DC stays on its window's surface.
    if (!dc->memory) return nullptr;
    // Must come before the ownership test below, which would refuse a bitmap already selected into
    // this same DC.
    if (dc->bitmap == object) return object;
    bool is_default = object == StockHandle(mfd::ui::internal::kDefaultBitmap);
    // A bitmap can be in one DC at a time. The default bitmap is exempt and is not marked as
    // owned, because many DCs hold it at once.
    if (bitmap->selected_into != nullptr && !is_default) return nullptr;
    if (auto* old = Find<BitmapObject>(dc->bitmap)) old->selected_into = nullptr;
    if (!is_default) bitmap->selected_into = handle;
    // Surface and bitmap handle change together, as drawing uses the one and GetCurrentObject
    // reports the other.
    dc->surface = bitmap->surface;
    return std::exchange(dc->bitmap, object);
  }
  if (std::holds_alternative<PenObject>(*found)) return std::exchange(dc->pen, object);
  if (std::holds_alternative<mfd::ui::internal::BrushObject>(*found)) {
    return std::exchange(dc->brush, object);
  }
  if (std::holds_alternative<mfd::ui::internal::FontObject>(*found)) {
    return std::exchange(dc->font, object);
  }
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return dc->pen;
    case OBJ_BRUSH:
      return dc->brush;
    case OBJ_FONT:
      return dc->font;
    case OBJ_BITMAP:
      return dc->bitmap;
  }
  return nullptr;
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  if (width < 0 || height < 0 || width > 32767 || height > 32767) return nullptr;
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return nullptr;
  // An empty size still gives a valid handle, to a 1 by 1 monochrome bitmap.
  if (width == 0 || height == 0) {
    return mfd::ui::internal::AddBitmap(mfd::ui::internal::MonochromeFormat(1, 1), false);
  }
  // The format follows what a memory DC currently holds: with a monochrome bitmap selected the new
  // one is monochrome too. Other DCs give the screen format.
  bool mono = dc->memory && dc->surface && dc->surface->monochrome();
  return mfd::ui::internal::AddBitmap(mono ? mfd::ui::internal::MonochromeFormat(width, height)
                                           : mfd::ui::internal::ScreenFormat(width, height),
                                      false);
}

namespace {

// Runs `apply` on the DC under the lock, or answers `fallback` for an unknown handle, so the
// getters and setters below share one failure path.
template <class Value, class Apply>
Value SwapDcValue(HDC handle, Value fallback, Apply apply) {
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  return dc != nullptr ? apply(*dc) : fallback;
}

}  // namespace

COLORREF SetBkColor(HDC dc, COLORREF color) {
  // Keeps 24 bits, so a stored colour cannot be mistaken for CLR_INVALID when it is returned
  // later.
  return SwapDcValue(dc, CLR_INVALID, [&](DcObject& d) { return std::exchange(d.bk_color, color & 0xFFFFFF); });
}
COLORREF GetBkColor(HDC dc) {
  return SwapDcValue(dc, CLR_INVALID, [](DcObject& d) { return d.bk_color; });
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
  return SwapDcValue(dc, CLR_INVALID, [&](DcObject& d) { return std::exchange(d.text_color, color & 0xFFFFFF); });
}
COLORREF GetTextColor(HDC dc) {
  return SwapDcValue(dc, CLR_INVALID, [](DcObject& d) { return d.text_color; });
}
int SetBkMode(HDC dc, int mode) {
  // Real modes are not 0, so 0 can stand for failure.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return SwapDcValue(dc, 0, [&](DcObject& d) { return std::exchange(d.bk_mode, mode); });
}
int SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return SwapDcValue(dc, 0, [&](DcObject& d) { return std::exchange(d.stretch_mode, mode); });
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || !dc->surface || !dc->surface->Contains(x, y)) return CLR_INVALID;
  dc->surface->Set(x, y, mfd::ui::internal::ToRgb(color));
  // Read back rather than echoed, since a surface with fewer colours may store another colour than
  // the one asked for.
  return mfd::ui::internal::ToColorref(dc->surface->Get(x, y));
}

COLORREF GetPixel(HDC handle, int x, int y) {
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || !dc->surface || !dc->surface->Contains(x, y)) return CLR_INVALID;
  return mfd::ui::internal::ToColorref(dc->surface->Get(x, y));
}

BOOL Rectangle(HDC handle, int left_in, int top_in, int right_in, int bottom_in) {
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return FALSE;
  // Corners may come in any order; right and bottom are exclusive.
  std::int64_t left = std::min(left_in, right_in), right = std::max(left_in, right_in);
  std::int64_t top = std::min(top_in, bottom_in), bottom = std::max(top_in, bottom_in);
  auto* pen = Find<PenObject>(dc->pen);
  auto fill = mfd::ui::internal::BrushRgb(dc->brush);
  PixelSurface* surface = dc->surface.get();
  using mfd::ui::internal::Fill;
  if (pen == nullptr || pen->style == PS_NULL) {
    // Without an outline the filled area is one pixel smaller at the right and bottom.
    if (fill) Fill(surface, left, top, right - 1, bottom - 1, *fill);
    return TRUE;
  }
  std::int64_t w = pen->width;
  std::uint32_t ink = mfd::ui::internal::ToRgb(pen->color);
  // The outline lies wholly inside the rectangle: from (0, 0) to (10, 8) with a pen of 1, the fill
  // covers columns 1 to 8 and rows 1 to 6.
  if (fill) Fill(surface, left + w, top + w, right - w, bottom - w, *fill);
  // Keeps the bands from overlapping or leaving the rectangle under a thick pen. With height 4 and
  // width 3, the top band takes rows 0 to 2, the bottom band row 3, and the sides nothing.
  std::int64_t inner_top = std::min(top + w, bottom);
  std::int64_t inner_bottom = std::max(bottom - w, inner_top);
  Fill(surface, left, top, right, inner_top, ink);
  Fill(surface, left, inner_bottom, right, bottom, ink);
  Fill(surface, left, inner_top, std::min(left + w, right), inner_bottom, ink);
  Fill(surface, std::max(right - w, left), inner_top, right, inner_bottom, ink);
  return TRUE;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || rect == nullptr || Find<mfd::ui::internal::BrushObject>(brush) == nullptr) {
    return 0;
  }
  // A null brush is a valid one that paints nothing, so the call still answers 1.
  if (auto fill = mfd::ui::internal::BrushRgb(brush)) {
    mfd::ui::internal::Fill(dc->surface.get(), rect->left, rect->top, rect->right, rect->bottom,
                            *fill);
  }
  return 1;
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  auto lock = LockGdi();
  DcObject* dc = FindDc(handle);
  // There is no source DC here, so operations that read one are refused.
  if (dc == nullptr || mfd::ui::internal::UsesSource(rop)) return FALSE;
  return mfd::ui::internal::StretchSurface(*dc, x, y, width, height, nullptr, false, 0, 0, 0, width,
                                           height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop) {
  auto lock = LockGdi();
  DcObject* to = FindDc(dest);
  if (to == nullptr) return FALSE;
  // Decided before `src` is looked at, so a null source DC is fine for operations such as PATCOPY.
  if (!mfd::ui::internal::UsesSource(rop)) {
    return mfd::ui::internal::StretchSurface(*to, x, y, width, height, nullptr, false, 0, 0, 0, width,
                                             height, rop);
  }
  DcObject* from = FindDc(src);
  if (from == nullptr || src_width == 0 || src_height == 0) return FALSE;
  // Keep the source alive even if it is the destination's own surface.
  std::shared_ptr<PixelSurface> source = from->surface;
  // A source DC without a surface has no pixels to give, and the call succeeds without drawing.
  if (!source) return TRUE;
  auto* bitmap = Find<BitmapObject>(from->bitmap);
  // Plain monochrome bitmaps take their two colours from the destination DC; a DIB section is read
  // with its own colours.
  bool by_dc_colors = source->monochrome() && (bitmap == nullptr || !bitmap->dib_section);
  return mfd::ui::internal::StretchSurface(*to, x, y, width, height, source.get(), by_dc_colors,
                                           from->bk_color, src_x, src_y, src_width, src_height,
                                           rop);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop) {
  // Passing the same size for both sides makes the scaling pick pixels one to one, and a negative
  // size has the same sign on both sides, so nothing is mirrored.
  return StretchBlt(dest, x, y, width, height, src, src_x, src_y, width, height, rop);
}

namespace mfd::ui {

std::optional<Bitmap> ReadWindowPixels(HWND hwnd) {
  auto lock = LockGdi();
  auto& surfaces = internal::WindowSurfaces();
  auto it = surfaces.find(hwnd);
  // Entries of gone windows stay until the next WindowSurface call, hence the IsWindow test. A
  // window that has not been drawn through GetDC has no entry and gives no pixels.
  if (it == surfaces.end() || !IsWindow(hwnd)) return std::nullopt;
  return internal::ReadPixels(*it->second);
}

}  // namespace mfd::ui
