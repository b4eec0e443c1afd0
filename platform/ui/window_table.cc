// Table of the process's windows; see internal/window_table.h.

#include "platform/ui/internal/window_table.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
namespace {

// Maps each window handle to its CWnd, its thread's queue and a description for searches, all
// behind one mutex. Adding, removing and updating a window signal a condition variable, on which
// WaitForTopLevel sleeps between looks at a fresh snapshot. Lookups copy their result out and
// release the lock, so window code runs without it. The table does not own the CWnd, but it does
// share ownership of the queue.
struct Entry {
  CWnd* wnd = nullptr;
  std::shared_ptr<ThreadQueue> queue;
  bool top_level = false;
  TopLevelInfo info;
};

struct Table {
  std::mutex mu;
  std::condition_variable changed;
  std::unordered_map<std::uintptr_t, Entry> entries;
  std::uintptr_t next = 0x10000;
};

Table& table() {
  static auto* t = new Table;  // outlives every window, even static ones
  return *t;
}

std::uintptr_t Key(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

}  // namespace

HWND AddWindow(CWnd* wnd, std::shared_ptr<ThreadQueue> queue, bool top_level,
               const std::string& class_name) {
  Table& t = table();
  HWND hwnd;
  {
    std::lock_guard lock(t.mu);
    // Handles only count up, 0x10002 first and then 0x10004, so a removed window's handle is not
    // handed out again and numeric order is creation order.
    t.next += 2;
    hwnd = reinterpret_cast<HWND>(t.next);
    Entry entry;
    entry.wnd = wnd;
    // Read before the next line moves the queue away.
    entry.info.thread_id = queue->thread_id();
    entry.queue = std::move(queue);
    entry.top_level = top_level;
    entry.info.hwnd = hwnd;
    entry.info.class_name = class_name;
    t.entries.emplace(Key(hwnd), std::move(entry));
  }
  t.changed.notify_all();
  return hwnd;
}

void RemoveWindow(HWND hwnd) {
  Table& t = table();
  {
    std::lock_guard lock(t.mu);
    t.entries.erase(Key(hwnd));
  }
  t.changed.notify_all();
}

// Waiters are not woken, because the snapshots they search do not carry the CWnd pointer.
void RebindWindow(HWND hwnd, CWnd* wnd) {
  Table& t = table();
  std::lock_guard lock(t.mu);
  auto it = t.entries.find(Key(hwnd));
  if (it != t.entries.end()) it->second.wnd = wnd;
}

// A null argument leaves its field unchanged, so callers can update one property at a time. An
// unknown handle changes nothing and wakes nobody.
void UpdateTopLevel(HWND hwnd, const std::string* title, const bool* visible,
                    const UINT* template_id, const WindowKind* kind) {
  Table& t = table();
  {
    std::lock_guard lock(t.mu);
    auto it = t.entries.find(Key(hwnd));
    if (it == t.entries.end()) return;
    TopLevelInfo& info = it->second.info;
    if (title != nullptr) info.title = *title;
    if (visible != nullptr) info.visible = *visible;
    if (template_id != nullptr) info.template_id = *template_id;
    if (kind != nullptr) info.kind = *kind;
  }
  t.changed.notify_all();
}

bool IsLocalWindow(HWND hwnd) {
  Table& t = table();
  std::lock_guard lock(t.mu);
  return t.entries.count(Key(hwnd)) != 0;
}

CWnd* LookUpWindow(HWND hwnd) {
  Table& t = table();
  std::lock_guard lock(t.mu);
  auto it = t.entries.find(Key(hwnd));
  return it == t.entries.end() ? nullptr : it->second.wnd;
}

// The returned share keeps the queue alive even if the window is removed straight afterwards.
std::shared_ptr<ThreadQueue> QueueOf(HWND hwnd) {
  Table& t = table();
  std::lock_guard lock(t.mu);
  auto it = t.entries.find(Key(hwnd));
  return it == t.entries.end() ? nullptr : it->second.queue;
}

namespace {
// The caller holds t.mu. Entries are copied, so the result stays usable after unlocking, and
// sorted because the hash map has no useful order.
std::vector<TopLevelInfo> SnapshotLocked(Table& t) {
  std::vector<TopLevelInfo> out;
  for (const auto& [key, entry] : t.entries) {
    if (entry.top_level) out.push_back(entry.info);
  }
  // Oldest first, so that searches find windows in creation order.
  std::sort(out.begin(), out.end(), [](const TopLevelInfo& a, const TopLevelInfo& b) {
    return Key(a.hwnd) < Key(b.hwnd);
  });
  return out;
}
}  // namespace

std::vector<TopLevelInfo> TopLevelWindows() {
  Table& t = table();
  std::lock_guard lock(t.mu);
  return SnapshotLocked(t);
}

std::vector<HWND> TopLevelWindowsOfThread(DWORD thread_id) {
  std::vector<HWND> out;
  for (const TopLevelInfo& info : TopLevelWindows()) {
    if (info.thread_id == thread_id) out.push_back(info.hwnd);
  }
  return out;
}

HWND WaitForTopLevel(
    const std::function<HWND(const std::vector<TopLevelInfo>&)>& accept,
    Clock::time_point deadline) {
  Table& t = table();
  std::unique_lock lock(t.mu);
  for (;;) {
    // `accept` runs with the table locked, so it must decide from the snapshot alone; calling back
    // into this table would deadlock. It runs at least once, even when the deadline has already
    // passed.
    HWND found = accept(SnapshotLocked(t));
    if (found != nullptr || Clock::now() >= deadline) return found;
    // Any change or spurious wake-up just leads to another look, and after the deadline there is
    // one last try.
    t.changed.wait_until(lock, deadline);
  }
}

LRESULT DispatchToWindow(const MSG& msg) {
  CWnd* wnd = LookUpWindow(msg.hwnd);
  if (wnd == nullptr) return 0;
  // The lock was released inside LookUpWindow, so the handler may itself create, update or remove
  // windows.
  return wnd->WindowProc(msg.message, msg.wParam, msg.lParam);
}

}  // namespace mfd::ui::internal
