// Accelerator tables: a process-wide registry of tables by handle.

#include "platform/ui/accelerators.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/ui/keyboard.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"
#include "platform/win32/thread.h"

namespace {

// Keeps accelerator tables behind numeric handles and turns matching key-downs into WM_COMMAND.
// The free functions wrap one process-wide Registry, whose mutex guards the tables, the marks of
// who used them and the index of resource tables. TranslateAccelerator first records the calling
// thread and the window on the table, then matches a snapshot of the entries against the keys
// held. The two queries in mfd::ui read those marks, so a window's keys count as accelerators once
// a loop has translated with the table for that window.
struct Table {
  std::vector<ACCEL> entries;
  bool from_resource = false;
  std::set<DWORD> threads;  // that loaded, made or translated with it
  std::set<HWND> windows;   // translated for (handles are never reused)
};

class Registry {
 public:
  // `source` identifies a resource and is null for a table made by hand. A source seen before adds
  // the calling thread to the existing table and drops `entries`, so loading twice gives one
  // handle; a null source gets a new handle each time.
  HACCEL Add(std::vector<ACCEL> entries, bool from_resource, const void* source) {
    std::lock_guard lock(mu_);
    if (source != nullptr) {
      if (auto it = by_source_.find(source); it != by_source_.end()) {
        tables_[it->second].threads.insert(GetCurrentThreadId());
        return it->second;
      }
    }
    // The counter only grows, so the handle of a destroyed table stays unknown instead of naming a
    // later table.
    auto handle = reinterpret_cast<HACCEL>(next_++);
    tables_[handle] = Table{std::move(entries), from_resource, {GetCurrentThreadId()}, {}};
    if (source != nullptr) by_source_[source] = handle;
    return handle;
  }

  bool Remove(HACCEL handle) {
    std::lock_guard lock(mu_);
    auto it = tables_.find(handle);
    // Resource tables must stay: Add follows by_source_ into tables_ without checking that the
    // handle still exists.
    if (it == tables_.end() || it->second.from_resource) return false;
    tables_.erase(it);
    return true;
  }

  // A copy, so no lock is held while a command runs.
  std::optional<std::vector<ACCEL>> Entries(HACCEL handle) {
    std::lock_guard lock(mu_);
    auto it = tables_.find(handle);
    if (it == tables_.end()) return std::nullopt;
    return it->second.entries;
  }

  // A null window marks the thread alone; an unknown handle leaves no mark.
  void NoteUse(HACCEL handle, HWND window) {
    std::lock_guard lock(mu_);
    auto it = tables_.find(handle);
    if (it == tables_.end()) return;
    it->second.threads.insert(GetCurrentThreadId());
    if (window != nullptr) it->second.windows.insert(window);
  }

  // Whether a table that `claims` has an entry for the key.
  template <typename Claims>
  bool AnyHas(const Claims& claims, WORD key, BYTE modifiers) {
    std::lock_guard lock(mu_);
    for (const auto& [handle, table] : tables_) {
      if (!claims(table)) continue;
      for (const ACCEL& a : table.entries) {
        // FVIRTKEY is masked out before comparing: an entry with FVIRTKEY | FCONTROL (0x09) gives
        // 0x08, which equals Control alone but not Control with Shift (0x0C).
        if ((a.fVirt & FVIRTKEY) != 0 && a.key == key && (a.fVirt & kModifiers) == modifiers) return true;
      }
    }
    return false;
  }

  static constexpr BYTE kModifiers = FSHIFT | FCONTROL | FALT;

 private:
  std::mutex mu_;
  std::uintptr_t next_ = 0xACC0001;  // handles are numbers, never pointers
  std::map<HACCEL, Table> tables_;
  std::map<const void*, HACCEL> by_source_;  // resource tables already loaded
};

Registry& registry() {
  // Not deleted, so destructors of static objects that run at exit can still use it.
  static auto* r = new Registry;
  return *r;
}

BYTE Modifiers(bool shift, bool control, bool alt) {
  return static_cast<BYTE>((shift ? FSHIFT : 0) | (control ? FCONTROL : 0) | (alt ? FALT : 0));
}

// The high bit of GetKeyState means down; the low bit is the toggle state and must not count.
bool Down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

HACCEL LoadAccelerators(HINSTANCE module, UINT id) {
  const AcceleratorResource* res = FindAcceleratorResource(id, static_cast<HMODULE>(module));
  if (res == nullptr) return nullptr;
  std::vector<ACCEL> entries(res->entries, res->entries + res->entry_count);
  return registry().Add(std::move(entries), true, res);
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (entries == nullptr || count < 1) return nullptr;
  return registry().Add(std::vector<ACCEL>(entries, entries + count), false, nullptr);
}

BOOL DestroyAcceleratorTable(HACCEL table) { return registry().Remove(table) ? TRUE : FALSE; }

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) {
  auto found = registry().Entries(table);
  if (!found) return 0;
  if (entries == nullptr) return static_cast<int>(found->size());
  // With 3 entries, a count of -1 copies 0, 2 copies 2 and 10 copies 3.
  const int copied = std::clamp(count, 0, static_cast<int>(found->size()));
  std::copy_n(found->begin(), copied, entries);
  return copied;
}

int TranslateAccelerator(HWND window, HACCEL table, MSG* msg) {
  // Any message: a loop that translates with a table claims its keys from
  // the first one on.
  registry().NoteUse(table, window);
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
  auto entries = registry().Entries(table);
  if (!entries) return 0;
  const BYTE held = Modifiers(Down(VK_SHIFT), Down(VK_CONTROL), Down(VK_MENU));
  for (const ACCEL& a : *entries) {
    if ((a.fVirt & FVIRTKEY) == 0 || a.key != msg->wParam || (a.fVirt & Registry::kModifiers) != held) {
      continue;
    }
    // Tested after a match, so a key aimed at a missing window answers 0 and stays untranslated
    // for the caller.
    if (!IsWindow(window)) return 0;
    SendMessage(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    // The first match wins, and the answer is 1 whatever the command's handler returned.
    return 1;
  }
  return 0;
}

namespace mfd::ui {

bool IsAcceleratorKey(DWORD thread_id, UINT virtual_key, bool shift, bool control, bool alt) {
  // The key is narrowed to a WORD below; without this test 0x10041 would become 0x41 and match the
  // entry for A.
  if (virtual_key > 0xFFFF || thread_id == 0) return false;
  return registry().AnyHas([thread_id](const Table& t) { return t.threads.count(thread_id) != 0; },
                           static_cast<WORD>(virtual_key), Modifiers(shift, control, alt));
}

bool IsWindowAcceleratorKey(HWND window, UINT virtual_key, bool shift, bool control, bool alt) {
  if (virtual_key > 0xFFFF || window == nullptr) return false;
  return registry().AnyHas([window](const Table& t) { return t.windows.count(window) != 0; },
                           static_cast<WORD>(virtual_key), Modifiers(shift, control, alt));
}

}  // namespace mfd::ui
