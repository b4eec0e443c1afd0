// Dialog templates, menus, bitmaps, accelerator tables, tool bars, animation
// clips and icons as resources, in place of the Windows resource functions
// for them (FindResource/LoadResource of RT_DIALOG, LoadMenu, LoadBitmap,
// LoadAccelerators, RT_TOOLBAR, AVI clips, LoadIcon). String tables are platform/win32's (resource.h); this header
// adds the other kinds the same way.
//
// A resource library (a language library such as KVdmlang.dll, or any
// component) is a shared library that exports C tables:
//   extern "C" const DialogResource* MfdDialogTable(std::size_t* count);
//   extern "C" const MenuResource*   MfdMenuTable(std::size_t* count);
//   extern "C" const BitmapResource* MfdBitmapTable(std::size_t* count);
// and likewise MfdAcceleratorTable, MfdToolBarTable, MfdAnimationTable and
// MfdIconTable, each answering a static array and its length (MFD_EXPORT_RESOURCES of
// platform/win32/resource.h writes them). A component may also
// register tables compiled into itself (RegisterResourceTables). Lookups
// search, in order: the module given, the module set by AfxSetResourceHandle,
// the registered tables. Each table is plain data, so a library built from a
// component's resources/*.cc carries strings, dialogs, menus and bitmaps.
//
// Dialog units: positions and sizes are in dialog units, as in the
// templates; windows get pixels from the dialog font's base units (a unit is
// a quarter of its average character width across and an eighth of its
// height down, CDialog::MapDialogRect; text_metrics.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"
#include "platform/win32/resource.h"

extern "C" {

// Written with designated initializers; fields left out are zero:
//   {.id = IDOK, .class_name = "Button", .text = "OK", .x = 4, .y = 50,
//    .cx = 40, .cy = 14, .style = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
struct ControlResource {
  int id = 0;                        // control id (IDC_STATIC = -1 for decorations)
  const char* class_name = nullptr;  // "Button", "Edit", "SysListView32", ..., "ActiveX"
  const char* text = nullptr;        // template text, or null
  UINT string_id = 0;                // when non-zero: text from the string table instead
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;                   // WS_* | kind-specific styles
  const char* clsid = nullptr;       // "ActiveX" slots: the control's class id, "{...}"
};

struct DialogResource {
  UINT id = 0;
  const char* caption = nullptr;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  const char* font_name = nullptr;
  WORD font_size = 0;
  UINT menu_id = 0;  // 0: none
  const ControlResource* controls = nullptr;
  std::size_t control_count = 0;
};

struct MenuItemResource {
  int depth;         // 0 for items of the bar, 1 for their items, ...
  UINT id;           // command id (0 for popups and separators)
  const char* text;  // null for a separator
  UINT flags;        // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
};

struct MenuResource {
  UINT id;
  const MenuItemResource* items;
  std::size_t item_count;
};

// Pixels row by row from the top, 0x00RRGGBB.
struct BitmapResource {
  UINT id;
  int width;
  int height;
  const std::uint32_t* pixels;
};

// One key of an accelerator table (accelerators.h): `key` is a virtual key
// with FVIRTKEY; FCONTROL, FSHIFT and FALT say which modifiers it needs.
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

struct AcceleratorResource {
  UINT id;
  const ACCEL* entries;
  std::size_t entry_count;
};

// A tool bar: its buttons' command ids in order (0: a separator) and the
// size of one button image. The images are the bitmap resource of the same
// id, side by side, one per button that is not a separator.
struct ToolBarResource {
  UINT id;
  int width;
  int height;
  const UINT* items;
  std::size_t item_count;
};

// An animation clip (the AVI resources of a module): `frame_count` frames of
// width x height pixels (0x00RRGGBB, rows from the top), one after the other,
// shown `frame_ms` apart.
struct AnimationResource {
  UINT id;
  int width;
  int height;
  int frame_count;
  int frame_ms;
  const std::uint32_t* pixels;
};

// An icon of a module: pixels as BitmapResource, 0xFF000000 for a
// transparent one.
struct IconResource {
  UINT id;
  int width;
  int height;
  const std::uint32_t* pixels;
};

using MfdDialogTableFn = const DialogResource* (*)(std::size_t* count);
using MfdMenuTableFn = const MenuResource* (*)(std::size_t* count);
using MfdBitmapTableFn = const BitmapResource* (*)(std::size_t* count);
using MfdAcceleratorTableFn = const AcceleratorResource* (*)(std::size_t* count);
using MfdToolBarTableFn = const ToolBarResource* (*)(std::size_t* count);
using MfdAnimationTableFn = const AnimationResource* (*)(std::size_t* count);
using MfdIconTableFn = const IconResource* (*)(std::size_t* count);

}  // extern "C"

inline constexpr const char kMfdDialogTableSymbol[] = "MfdDialogTable";
inline constexpr const char kMfdMenuTableSymbol[] = "MfdMenuTable";
inline constexpr const char kMfdBitmapTableSymbol[] = "MfdBitmapTable";
inline constexpr const char kMfdAcceleratorTableSymbol[] = "MfdAcceleratorTable";
inline constexpr const char kMfdToolBarTableSymbol[] = "MfdToolBarTable";
inline constexpr const char kMfdAnimationTableSymbol[] = "MfdAnimationTable";
inline constexpr const char kMfdIconTableSymbol[] = "MfdIconTable";

// Tables compiled into the caller (any may be empty).
void RegisterResourceTables(std::span<const DialogResource> dialogs,
                            std::span<const MenuResource> menus = {},
                            std::span<const BitmapResource> bitmaps = {});
// The other kinds compiled into the caller.
struct MoreResourceTables {
  std::span<const AcceleratorResource> accelerators;
  std::span<const ToolBarResource> tool_bars;
  std::span<const AnimationResource> animations;
  std::span<const IconResource> icons;
};
void RegisterResourceTables(const MoreResourceTables& tables);

// The module searched before the registered tables (a library handle from
// LoadLibrary; null: none).
void AfxSetResourceHandle(HMODULE module);
HMODULE AfxGetResourceHandle();

// Makes the library that holds `address` (any object of that library, such
// as a static of the caller's own) the resource handle for the object's
// life, and puts back the handle it found. For libraries whose code runs
// on their caller's thread while their own dialogs and tables are wanted.
class ScopedOwnResources {
 public:
  explicit ScopedOwnResources(const void* address);
  ~ScopedOwnResources();
  ScopedOwnResources(const ScopedOwnResources&) = delete;
  ScopedOwnResources& operator=(const ScopedOwnResources&) = delete;

 private:
  HMODULE previous_;
};

// Null when there is no such resource.
const DialogResource* FindDialogResource(UINT id, HMODULE module = nullptr);
const MenuResource* FindMenuResource(UINT id, HMODULE module = nullptr);
const BitmapResource* FindBitmapResource(UINT id, HMODULE module = nullptr);
// These answer only entries whose sizes fit their data: a table with
// entries missing, an image without pixels, a size that is not positive or
// larger than kMaxResourcePixels pixels is taken as absent.
inline constexpr std::size_t kMaxResourcePixels = std::size_t{1} << 24;
const AcceleratorResource* FindAcceleratorResource(UINT id, HMODULE module = nullptr);
const ToolBarResource* FindToolBarResource(UINT id, HMODULE module = nullptr);
const AnimationResource* FindAnimationResource(UINT id, HMODULE module = nullptr);
const IconResource* FindIconResource(UINT id, HMODULE module = nullptr);

// A bitmap as the framework holds it (CBitmap, image list strips).
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
std::optional<Bitmap> LoadBitmapResource(UINT id, HMODULE module = nullptr);
