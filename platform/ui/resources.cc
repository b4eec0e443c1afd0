// Lookup of resources (dialogs, menus, bitmaps, accelerator tables, tool
// bars, animation clips, icons) in resource libraries and in tables
// registered by the process.

#include "platform/ui/resources.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/win32/module.h"

namespace {

// Resolves a resource id to an entry of a static table. Each public Find function instantiates
// Find with an entry type, an exported function type, its symbol name and the matching member of
// Registered. Find then tries the given module, the current resource handle and the registered
// tables, in that order. One process-wide Registered, guarded by its mutex, holds the handle and
// the tables. Registered tables are kept as spans, not copies, so the arrays must outlive every
// later lookup and every pointer a lookup returned.
struct Registered {
  std::mutex mu;
  std::vector<std::span<const DialogResource>> dialogs;
  std::vector<std::span<const MenuResource>> menus;
  std::vector<std::span<const BitmapResource>> bitmaps;
  std::vector<std::span<const AcceleratorResource>> accelerators;
  std::vector<std::span<const ToolBarResource>> tool_bars;
  std::vector<std::span<const AnimationResource>> animations;
  std::vector<std::span<const IconResource>> icons;
  HMODULE resource_handle = nullptr;
};

// Built on first use, so static initializers elsewhere can register tables, and not deleted, so
// lookups still work during static destruction.
Registered& registered() {
  static auto* r = new Registered;
  return *r;
}

template <class T, class Fn>
std::span<const T> ModuleTable(HMODULE module, const char* symbol) {
  // On Linux a null handle is RTLD_DEFAULT, with which dlsym would search the whole process
  // instead of one library.
  if (module == nullptr) return {};
  auto fn = reinterpret_cast<Fn>(::dlsym(module, symbol));
  if (fn == nullptr) return {};
  // Starts at zero so that a function which leaves the count unset yields an empty span.
  std::size_t count = 0;
  const T* table = fn(&count);
  if (table == nullptr) return {};
  return {table, count};
}

// Whether width x height x frames pixels are given and within the limit.
bool PixelsFit(int width, int height, int frames, const void* pixels) {
  if (width <= 0 || height <= 0 || frames <= 0 || pixels == nullptr) return false;
  const auto total = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                     static_cast<std::uint64_t>(frames);
  // The limit is inclusive: one frame of 4096 x 4096 is exactly 1 << 24 pixels and passes, two
  // such frames do not.
  return total <= kMaxResourcePixels;
}

// FindIn picks the overload by entry type. Bitmaps pass unchecked here, so a caller of
// FindBitmapResource must test size and pixels itself, as LoadBitmapResource does.
bool Sound(const DialogResource&) { return true; }
bool Sound(const MenuResource&) { return true; }
bool Sound(const BitmapResource&) { return true; }
bool Sound(const AcceleratorResource& r) { return r.entry_count == 0 || r.entries != nullptr; }
bool Sound(const ToolBarResource& r) {
  return (r.item_count == 0 || r.items != nullptr) && r.width > 0 && r.height > 0 &&
         r.width <= 256 && r.height <= 256;
}
// The limit covers all frames together: at 640 x 480, 54 frames (16588800 pixels) pass and 55 do
// not.
bool Sound(const AnimationResource& r) {
  return PixelsFit(r.width, r.height, r.frame_count, r.pixels) && r.frame_ms >= 0;
}
bool Sound(const IconResource& r) { return PixelsFit(r.width, r.height, 1, r.pixels); }

// The first entry with the id; an unsound one counts as absent.
template <class T>
const T* FindIn(std::span<const T> table, UINT id) {
  for (const T& entry : table) {
    // The null for an unsound entry ends the search of this table, but Find still goes on to the
    // next one.
    if (entry.id == id) return Sound(entry) ? &entry : nullptr;
  }
  return nullptr;
}

template <class T, class Fn>
const T* Find(UINT id, HMODULE module, const char* symbol,
              std::vector<std::span<const T>> Registered::*tables) {
  Registered& r = registered();
  HMODULE handle;
  {
    // Held only to copy the handle. The mutex is not recursive, so an exported table function that
    // registers tables would deadlock if it were called under the lock.
    std::lock_guard lock(r.mu);
    handle = r.resource_handle;
  }
  // Either may be null; ModuleTable then gives an empty table and the search moves on.
  for (HMODULE m : {module, handle}) {
    if (const T* found = FindIn(ModuleTable<T, Fn>(m, symbol), id)) return found;
  }
  // Registration may reallocate these vectors, so the walk needs the lock. The result points into
  // the registrant's array, not the vector, and stays valid after unlocking.
  std::lock_guard lock(r.mu);
  // Tables are tried in registration order, so the earliest sound entry wins.
  for (const auto& table : r.*tables) {
    if (const T* found = FindIn(table, id)) return found;
  }
  return nullptr;
}

}  // namespace

void RegisterResourceTables(std::span<const DialogResource> dialogs,
                            std::span<const MenuResource> menus,
                            std::span<const BitmapResource> bitmaps) {
  Registered& r = registered();
  std::lock_guard lock(r.mu);
  if (!dialogs.empty()) r.dialogs.push_back(dialogs);
  if (!menus.empty()) r.menus.push_back(menus);
  if (!bitmaps.empty()) r.bitmaps.push_back(bitmaps);
}

void RegisterResourceTables(const MoreResourceTables& tables) {
  Registered& r = registered();
  std::lock_guard lock(r.mu);
  if (!tables.accelerators.empty()) r.accelerators.push_back(tables.accelerators);
  if (!tables.tool_bars.empty()) r.tool_bars.push_back(tables.tool_bars);
  if (!tables.animations.empty()) r.animations.push_back(tables.animations);
  if (!tables.icons.empty()) r.icons.push_back(tables.icons);
}

// The handle is shared by all threads; null leaves out this step of the search.
void AfxSetResourceHandle(HMODULE module) {
  Registered& r = registered();
  std::lock_guard lock(r.mu);
  r.resource_handle = module;
}

HMODULE AfxGetResourceHandle() {
  Registered& r = registered();
  std::lock_guard lock(r.mu);
  return r.resource_handle;
}

ScopedOwnResources::ScopedOwnResources(const void* address) : previous_(AfxGetResourceHandle()) {
  HMODULE own = nullptr;
  // FROM_ADDRESS makes the second argument an address instead of a name, hence the cast.
  // UNCHANGED_REFCOUNT takes no reference, so the destructor has none to release.
  GetModuleHandleEx(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCSTR>(address), &own);
  AfxSetResourceHandle(own);
}

// Nested objects must end in reverse order of creation, or an older handle is put back too early.
ScopedOwnResources::~ScopedOwnResources() { AfxSetResourceHandle(previous_); }

const DialogResource* FindDialogResource(UINT id, HMODULE module) {
  return Find<DialogResource, MfdDialogTableFn>(id, module, kMfdDialogTableSymbol,
                                                &Registered::dialogs);
}

const MenuResource* FindMenuResource(UINT id, HMODULE module) {
  return Find<MenuResource, MfdMenuTableFn>(id, module, kMfdMenuTableSymbol,
                                            &Registered::menus);
}

const BitmapResource* FindBitmapResource(UINT id, HMODULE module) {
  return Find<BitmapResource, MfdBitmapTableFn>(id, module, kMfdBitmapTableSymbol,
                                                &Registered::bitmaps);
}

const AcceleratorResource* FindAcceleratorResource(UINT id, HMODULE module) {
  return Find<AcceleratorResource, MfdAcceleratorTableFn>(id, module, kMfdAcceleratorTableSymbol,
                                                          &Registered::accelerators);
}

const ToolBarResource* FindToolBarResource(UINT id, HMODULE module) {
  return Find<ToolBarResource, MfdToolBarTableFn>(id, module, kMfdToolBarTableSymbol,
                                                  &Registered::tool_bars);
}

const AnimationResource* FindAnimationResource(UINT id, HMODULE module) {
  return Find<AnimationResource, MfdAnimationTableFn>(id, module, kMfdAnimationTableSymbol,
                                                      &Registered::animations);
}

const IconResource* FindIconResource(UINT id, HMODULE module) {
  return Find<IconResource, MfdIconTableFn>(id, module, kMfdIconTableSymbol, &Registered::icons);
}

std::optional<Bitmap> LoadBitmapResource(UINT id, HMODULE module) {
  const BitmapResource* res = FindBitmapResource(id, module);
  if (res == nullptr || res->width <= 0 || res->height <= 0 || res->pixels == nullptr) {
    return std::nullopt;
  }
  Bitmap bitmap;
  bitmap.width = res->width;
  bitmap.height = res->height;
  // Copies the pixels, so the bitmap does not depend on the library staying loaded.
  bitmap.pixels.assign(res->pixels,
                       res->pixels + static_cast<std::size_t>(res->width) *
                                         static_cast<std::size_t>(res->height));
  return bitmap;
}
