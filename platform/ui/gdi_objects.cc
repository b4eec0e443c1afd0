// The GDI handle table, stock objects, pens, brushes and bitmaps.

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/ui/gdi.h"
#include "platform/ui/internal/gdi_table.h"
#include "platform/ui/text_metrics.h"

namespace mfd::ui::internal {
namespace {

// Keeps the GDI objects in one process-wide map from integer handle to object, and implements the
// calls that create, describe and delete pens, brushes and bitmaps on top of it. Public calls that
// touch the map take LockGdi first and hold it while they use what FindObject or Find returned;
// the internal helpers take no lock themselves. A handle's range tells its origin: 1 to 31 are
// system colour brushes, 0x100 plus an index are stock objects, and 0x10000 upwards are handed out
// by AddObject. Bitmaps hold their pixels in a PixelSurface, which CreateBitmap and
// CreateBitmapFromPixels fill and ReadPixels copies out.
constexpr std::uintptr_t kStockBase = 0x100;
constexpr std::uintptr_t kFirstHandle = 0x10000;
constexpr int kSysColorCount = 31;

// Indexed by COLOR_x, so the order must not change: entry 15 is COLOR_BTNFACE, RGB(240, 240, 240).
constexpr COLORREF kSysColors[kSysColorCount] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
    RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(67, 78, 84),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
    RGB(215, 228, 242), RGB(0, 120, 215),   RGB(240, 240, 240)};

// The mutex is recursive, so a thread that already holds it can call a function that locks again.
// A std::map keeps its elements in place, so a pointer to one object survives adding others or
// erasing others.
struct Table {
  std::recursive_mutex mutex;
  std::map<std::uintptr_t, GdiObject> objects;
  std::uintptr_t next = kFirstHandle;

  Table() {
    // System colour brushes answer to COLOR_x + 1, as FillRect accepts them.
    for (int i = 0; i < kSysColorCount; ++i) {
      objects.emplace(static_cast<std::uintptr_t>(i + 1), BrushObject{false, kSysColors[i]});
    }
    // The base keeps index 0 from becoming a null handle and keeps stock handles clear of the
    // colour brushes: WHITE_BRUSH is 0x100, DEFAULT_GUI_FONT 0x111.
    auto stock = [this](int index, GdiObject object) {
      objects.emplace(kStockBase + static_cast<std::uintptr_t>(index), std::move(object));
    };
    stock(WHITE_BRUSH, BrushObject{false, RGB(255, 255, 255)});
    stock(LTGRAY_BRUSH, BrushObject{false, RGB(192, 192, 192)});
    stock(GRAY_BRUSH, BrushObject{false, RGB(128, 128, 128)});
    stock(DKGRAY_BRUSH, BrushObject{false, RGB(64, 64, 64)});
    stock(BLACK_BRUSH, BrushObject{false, RGB(0, 0, 0)});
    stock(NULL_BRUSH, BrushObject{true, 0});
    stock(WHITE_PEN, PenObject{PS_SOLID, 1, RGB(255, 255, 255)});
    stock(BLACK_PEN, PenObject{PS_SOLID, 1, RGB(0, 0, 0)});
    stock(NULL_PEN, PenObject{PS_NULL, 0, 0});
    FontObject system_font;
    system_font.log_font.lfHeight = 16;
    system_font.log_font.lfWeight = 700;
    system_font.log_font.lfFaceName = "System";
    stock(SYSTEM_FONT, std::move(system_font));
    FontObject gui_font;
    // 8 * 96 / 72 is 10.67, rounded to 11; the negative sign asks for character height rather than
    // cell height.
    gui_font.log_font.lfHeight = -11;  // 8 points at 96 dots per inch
    gui_font.log_font.lfWeight = 400;
    gui_font.log_font.lfFaceName = "MS Shell Dlg";
    stock(DEFAULT_GUI_FONT, std::move(gui_font));
    // The bitmap a memory DC starts with.
    stock(kDefaultBitmap, BitmapObject{std::make_shared<PixelSurface>(MonochromeFormat(1, 1))});
  }
};

// The table is never destroyed, so destructors of static objects that run at exit can still use
// handles.
Table& GetTable() {
  static Table* table = new Table;  // used until the process ends
  return *table;
}

}  // namespace

// The caller must keep the result in a named variable; a discarded one unlocks at once.
std::unique_lock<std::recursive_mutex> LockGdi() {
  return std::unique_lock<std::recursive_mutex>(GetTable().mutex);
}

// Handles only count up and are not reused, so a stale handle does not come to name a newer
// object.
void* AddObject(GdiObject object) {
  Table& table = GetTable();
  std::uintptr_t handle = table.next++;
  table.objects.emplace(handle, std::move(object));
  return reinterpret_cast<void*>(handle);
}

// The pointer is good only while the object stays in the table, so hold the lock for as long as it
// is used.
GdiObject* FindObject(const void* handle) {
  auto& objects = GetTable().objects;
  auto it = objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it != objects.end() ? &it->second : nullptr;
}

// Tests the range alone, without a lookup: it is also true for system colour brushes and for null.
bool IsStockObject(const void* handle) {
  return reinterpret_cast<std::uintptr_t>(handle) < kFirstHandle;
}

void RemoveObject(const void* handle) {
  GetTable().objects.erase(reinterpret_cast<std::uintptr_t>(handle));
}

HGDIOBJ StockHandle(int index) {
  return reinterpret_cast<HGDIOBJ>(kStockBase + static_cast<std::uintptr_t>(index));
}

// A DC whose font handle names no font falls back to the system font. The font is loaded on first
// use and kept in the font object, so DCs that share the handle share the loaded font. After a
// failed load nothing is kept, and the next call tries again. The font object owns the result.
mfd::fonts::GdiFont* DcFont(DcObject& dc) {
  auto* font = Find<FontObject>(dc.font);
  if (font == nullptr) font = Find<FontObject>(StockHandle(SYSTEM_FONT));
  if (!font->loaded) {
    auto created = mfd::fonts::GdiFont::Create(font->log_font);
    if (!created) return nullptr;
    font->loaded = std::move(created.value());
  }
  return font->loaded.get();
}

// `visit` must not add or remove objects in a way that erases the entry being visited, since the
// loop still stands on it.
void ForEachDc(const std::function<void(const DcObject&)>& visit) {
  for (auto& [handle, object] : GetTable().objects) {
    if (auto* dc = std::get_if<DcObject>(&object)) visit(*dc);
  }
}

// Pixels go out row by row, so (x, y) lands at y * width + x, the layout CreateBitmapFromPixels
// expects.
Bitmap ReadPixels(const PixelSurface& surface) {
  Bitmap out;
  out.width = surface.width();
  out.height = surface.height();
  out.pixels.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(surface.Get(x, y));
  }
  return out;
}

HBITMAP AddBitmap(dib::DibFormat format, bool dib_section) {
  return AddObject(BitmapObject{std::make_shared<PixelSurface>(std::move(format)), dib_section});
}

}  // namespace mfd::ui::internal

using mfd::ui::internal::AddBitmap;
using mfd::ui::internal::AddObject;
using mfd::ui::internal::BitmapObject;
using mfd::ui::internal::BrushObject;
using mfd::ui::internal::DcObject;
using mfd::ui::internal::Find;
using mfd::ui::internal::FontObject;
using mfd::ui::internal::LockGdi;
using mfd::ui::internal::PenObject;

// An index out of range gives 0, which cannot be told from a black entry.
COLORREF GetSysColor(int index) {
  return index >= 0 && index < mfd::ui::internal::kSysColorCount
             ? mfd::ui::internal::kSysColors[index]
             : 0;
}

// Needs no lock, because the handle is computed rather than looked up: COLOR_BTNFACE (15) gives
// handle 16, which the table holds from its construction.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= mfd::ui::internal::kSysColorCount) return nullptr;
  return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1));
}

// The starting bitmap of memory DCs lives among the stock entries but is withheld here. An index
// without an entry, such as 9, gives null.
HGDIOBJ GetStockObject(int index) {
  auto lock = LockGdi();
  HGDIOBJ handle = mfd::ui::internal::StockHandle(index);
  return index != mfd::ui::internal::kDefaultBitmap && mfd::ui::internal::FindObject(handle)
             ? handle
             : nullptr;
}

// A width below 1 becomes 1, and the mask drops the top byte of the colour: 0x02FF0000 is stored
// as 0xFF0000.
HPEN CreatePen(int style, int width, COLORREF color) {
  auto lock = LockGdi();
  return AddObject(PenObject{style, width < 1 ? 1 : width, color & 0xFFFFFF});
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto lock = LockGdi();
  return AddObject(BrushObject{false, color & 0xFFFFFF});
}

BOOL DeleteObject(HGDIOBJ object) {
  auto lock = LockGdi();
  if (mfd::ui::internal::FindObject(object) == nullptr) return FALSE;
  // Reports success but removes nothing, as other DCs may rely on the shared object. This must
  // come before the in-use scan, which would answer FALSE for a selected stock object.
  if (mfd::ui::internal::IsStockObject(object)) return TRUE;
  // A DC shares the handle table but is not an object to delete here; DeleteDC is the call for it.
  if (Find<DcObject>(object) != nullptr) return FALSE;
  if (auto* bitmap = Find<BitmapObject>(object); bitmap != nullptr && bitmap->selected_into) {
    return FALSE;
  }
  // Pens, brushes and fonts in use by a DC stay until it lets them go.
  // (Windows also refuses those; so do we, by looking at every DC.)
  bool in_use = false;
  mfd::ui::internal::ForEachDc([&](const DcObject& dc) {
    in_use = in_use || dc.pen == object || dc.brush == object || dc.font == object;
  });
  if (in_use) return FALSE;
  mfd::ui::internal::RemoveObject(object);
  return TRUE;
}

// Tries each kind in turn. A null `out` asks for the size needed, a buffer that is too small gets
// 0 and is left untouched, and brushes and DCs also answer 0.
int GetObject(HGDIOBJ object, int size, LPVOID out) {
  auto lock = LockGdi();
  if (auto* bitmap = Find<BitmapObject>(object)) {
    if (out == nullptr) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    const auto& f = bitmap->surface->format();
    BITMAP info;
    info.bmWidth = f.width;
    info.bmHeight = f.height;
    info.bmWidthBytes = static_cast<LONG>(f.stride);
    info.bmPlanes = 1;
    info.bmBitsPixel = static_cast<WORD>(f.bits_per_pixel);
    // Only a DIB section exposes its rows; the pointer dies with the surface.
    info.bmBits = bitmap->dib_section ? bitmap->surface->bits() : nullptr;
    std::memcpy(out, &info, sizeof info);
    return sizeof(BITMAP);
  }
  if (auto* font = Find<FontObject>(object)) {
    if (out == nullptr) return sizeof(LOGFONT);
    if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
    const mfd::fonts::LogFont& from = font->log_font;
    LOGFONT info{};
    info.lfHeight = from.lfHeight;
    info.lfWidth = from.lfWidth;
    info.lfEscapement = from.lfEscapement;
    info.lfOrientation = from.lfOrientation;
    info.lfWeight = from.lfWeight;
    info.lfItalic = from.lfItalic;
    info.lfUnderline = from.lfUnderline;
    info.lfStrikeOut = from.lfStrikeOut;
    info.lfCharSet = from.lfCharSet;
    info.lfOutPrecision = from.lfOutPrecision;
    info.lfClipPrecision = from.lfClipPrecision;
    info.lfQuality = from.lfQuality;
    info.lfPitchAndFamily = from.lfPitchAndFamily;
    // string::copy writes no terminator, so the last element is left as the zero that `info{}` put
    // there; longer names are cut.
    from.lfFaceName.copy(info.lfFaceName, LF_FACESIZE - 1);
    std::memcpy(out, &info, sizeof info);
    return sizeof(LOGFONT);
  }
  if (auto* pen = Find<PenObject>(object)) {
    if (out == nullptr) return sizeof(LOGPEN);
    if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
    LOGPEN info;
    info.lopnStyle = static_cast<UINT>(pen->style);
    info.lopnWidth.x = pen->width;
    info.lopnColor = pen->color;
    std::memcpy(out, &info, sizeof info);
    return sizeof(LOGPEN);
  }
  return 0;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || planes != 1 ||
      (bits_per_pixel != 1 && bits_per_pixel != 32)) {
    return nullptr;
  }
  auto format = bits_per_pixel == 1 ? mfd::ui::internal::MonochromeFormat(width, height)
                                    : mfd::ui::internal::ScreenFormat(width, height);
  auto lock = LockGdi();
  // `format` is copied, not moved, because its stride is needed below. The lock stays held until
  // the rows are filled, so other callers cannot reach a half-filled bitmap.
  HBITMAP handle = AddBitmap(format, false);
  if (bits != nullptr) {
    // Rows of the caller are WORD-aligned; ours are DWORD-aligned.
    auto* surface = Find<BitmapObject>(handle)->surface.get();
    // Rounds the bits up to whole 16-bit words: 33 monochrome pixels take (33 + 15) / 16 * 2 = 6
    // bytes, while a DWORD-aligned row takes 8. Hence rows are copied one at a time, each side
    // with its own step. `bits` must hold height times this many bytes.
    std::size_t row_bytes = (static_cast<std::size_t>(width) * bits_per_pixel + 15) / 16 * 2;
    const auto* from = static_cast<const std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
      std::memcpy(surface->bits() + static_cast<std::size_t>(y) * format.stride,
                  from + static_cast<std::size_t>(y) * row_bytes,
                  std::min(row_bytes, format.stride));
    }
  }
  return handle;
}

namespace mfd::ui {

// The size check keeps the indexing below within the vector; empty or mismatched input gives null.
HBITMAP CreateBitmapFromPixels(const Bitmap& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.pixels.size() != static_cast<std::size_t>(pixels.width) *
                                  static_cast<std::size_t>(pixels.height)) {
    return nullptr;
  }
  auto lock = LockGdi();
  HBITMAP handle = AddBitmap(internal::ScreenFormat(pixels.width, pixels.height), false);
  auto* surface = Find<BitmapObject>(handle)->surface.get();
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      surface->Set(x, y, pixels.pixels[static_cast<std::size_t>(y) *
                                           static_cast<std::size_t>(pixels.width) +
                                       static_cast<std::size_t>(x)]);
    }
  }
  return handle;
}

// Returns a copy taken under the lock, so later drawing does not alter it. An unknown handle, or
// one that is not a bitmap, gives nullopt.
std::optional<Bitmap> ReadBitmapPixels(HBITMAP handle) {
  auto lock = LockGdi();
  auto* bitmap = Find<BitmapObject>(handle);
  if (bitmap == nullptr) return std::nullopt;
  return internal::ReadPixels(*bitmap->surface);
}

}  // namespace mfd::ui

// Each successful call makes a new bitmap, which the caller releases with DeleteObject.
HBITMAP LoadBitmap(HINSTANCE module, UINT id) {
  auto pixels = LoadBitmapResource(id, module);
  return pixels ? mfd::ui::CreateBitmapFromPixels(*pixels) : nullptr;
}
