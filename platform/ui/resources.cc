// Lookup of dialog, menu and bitmap resources in resource libraries and in
// tables registered by the process.

#include "platform/ui/resources.h"

#include <dlfcn.h>

#include <mutex>

namespace {

struct Registered {
  std::mutex mu;
  std::vector<std::span<const DialogResource>> dialogs;
  std::vector<std::span<const MenuResource>> menus;
  std::vector<std::span<const BitmapResource>> bitmaps;
  HMODULE resource_handle = nullptr;
};

Registered& registered() {
  static auto* r = new Registered;
  return *r;
}

template <class T, class Fn>
std::span<const T> ModuleTable(HMODULE module, const char* symbol) {
  if (module == nullptr) return {};
  auto fn = reinterpret_cast<Fn>(::dlsym(module, symbol));
  if (fn == nullptr) return {};
  std::size_t count = 0;
  const T* table = fn(&count);
  if (table == nullptr) return {};
  return {table, count};
}

template <class T>
const T* FindIn(std::span<const T> table, UINT id) {
  for (const T& entry : table) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

template <class T, class Fn>
const T* Find(UINT id, HMODULE module, const char* symbol,
              std::vector<std::span<const T>> Registered::*tables) {
  Registered& r = registered();
  HMODULE handle;
  {
    std::lock_guard lock(r.mu);
    handle = r.resource_handle;
  }
  for (HMODULE m : {module, handle}) {
    if (const T* found = FindIn(ModuleTable<T, Fn>(m, symbol), id)) return found;
  }
  std::lock_guard lock(r.mu);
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

std::optional<Bitmap> LoadBitmapResource(UINT id, HMODULE module) {
  const BitmapResource* res = FindBitmapResource(id, module);
  if (res == nullptr || res->width <= 0 || res->height <= 0 || res->pixels == nullptr) {
    return std::nullopt;
  }
  Bitmap bitmap;
  bitmap.width = res->width;
  bitmap.height = res->height;
  bitmap.pixels.assign(res->pixels,
                       res->pixels + static_cast<std::size_t>(res->width) *
                                         static_cast<std::size_t>(res->height));
  return bitmap;
}
