// Registered window classes, one table for the process.

#include "platform/ui/window_class.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/internal/control_factory.h"
#include "platform/win32/ascii.h"

namespace {

// Keeps window classes in one mutex-guarded map keyed by lower-case name, so lookups ignore case
// while the registered spelling is kept. Each entry owns its name, and the stored WNDCLASS points
// at that copy. AfxRegisterWndClass turns attributes into a name and goes through RegisterClass
// like any other caller.
struct Registered {
  WNDCLASS info;
  std::string name;
  ATOM atom = 0;
};

struct ClassTable {
  std::mutex mu;
  std::map<std::string, std::unique_ptr<Registered>> by_key;  // lower-case name
  ATOM next_atom = 0xC000;
};

// Allocated once and not destroyed, so the table still works while static objects are being torn
// down.
ClassTable& Table() {
  static auto* table = new ClassTable;
  return *table;
}

}  // namespace

ATOM RegisterClass(const WNDCLASS* window_class) {
  if (window_class == nullptr || window_class->lpszClassName == nullptr) return 0;
  std::string name = window_class->lpszClassName;
  if (name.empty() || mfd::ui::internal::IsControlClass(name)) return 0;
  auto& table = Table();
  std::lock_guard lock(table.mu);
  auto [it, added] = table.by_key.try_emplace(mfd::win32::LowerAscii(name));
  if (!added) return 0;
  it->second = std::make_unique<Registered>();
  Registered& entry = *it->second;
  entry.info = *window_class;
  entry.name = std::move(name);
  // The caller's string may be short-lived, as the local buffer in AfxRegisterWndClass is, so the
  // entry points at its own copy.
  entry.info.lpszClassName = entry.name.c_str();
  entry.info.lpszMenuName = nullptr;
  entry.atom = table.next_atom++;
  return entry.atom;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR class_name, WNDCLASS* window_class) {
  if (class_name == nullptr || window_class == nullptr) return FALSE;
  auto& table = Table();
  std::lock_guard lock(table.mu);
  auto it = table.by_key.find(mfd::win32::LowerAscii(class_name));
  if (it == table.by_key.end()) return FALSE;
  *window_class = it->second->info;
  return TRUE;
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE) {
  if (class_name == nullptr) return FALSE;
  auto& table = Table();
  std::lock_guard lock(table.mu);
  return table.by_key.erase(mfd::win32::LowerAscii(class_name)) > 0 ? TRUE : FALSE;
}

HCURSOR LoadCursor(HINSTANCE, UINT id) {
  // The handle is the id itself: IDC_ARROW, 32512, becomes the pointer value 0x7F00.
  return id == IDC_ARROW || id == IDC_IBEAM || id == IDC_HAND || id == IDC_SIZEWE || id == IDC_NO
             ? reinterpret_cast<HCURSOR>(std::uintptr_t{id})
             : nullptr;
}

LPCSTR AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon) {
  char name[96];
  // The name spells out all four attributes, so equal attributes meet in the same entry; style 3
  // starts it with "Afx:3:".
  std::snprintf(name, sizeof(name), "Afx:%x:%p:%p:%p", style, cursor, background, icon);
  WNDCLASS wc;
  wc.style = style;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  RegisterClass(&wc);  // fails harmlessly when it exists
  auto& table = Table();
  // RegisterClass has let go of this non-recursive mutex by now; holding it across that call would
  // deadlock.
  std::lock_guard lock(table.mu);
  auto it = table.by_key.find(mfd::win32::LowerAscii(name));
  return it != table.by_key.end() ? it->second->name.c_str() : nullptr;
}

namespace mfd::ui {

std::optional<UINT> RegisteredClassStyle(std::string_view class_name) {
  auto& table = Table();
  std::lock_guard lock(table.mu);
  auto it = table.by_key.find(mfd::win32::LowerAscii(class_name));
  if (it == table.by_key.end()) return std::nullopt;
  return it->second->info.style;
}

}  // namespace mfd::ui
