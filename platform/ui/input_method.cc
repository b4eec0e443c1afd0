// Input method contexts kept per window.

#include "platform/ui/input_method.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/ui/wnd.h"

namespace {

// Keeps the open flag and mode values requested for input methods in one process-wide table, which
// maps windows to context handles and handles to state. Functions given a window go through
// AttachedLocked, those given a context straight to FindLocked, and both lookups run under the
// table's mutex.
struct Context {
  bool open = false;
  DWORD conversion = 0;
  DWORD sentence = 0;
};

struct Table {
  std::mutex mutex;
  // Starts at 1 so that no handle made here equals null, which marks a detached window.
  std::uintptr_t next_id = 1;
  std::map<HIMC, Context> contexts;
  std::map<HWND, HIMC> attached;  // a window absent here has its own context
};

Table& TheTable() {
  static Table table;
  return table;
}

// The window's context, made on first use; null when detached. Caller
// holds the lock.
HIMC AttachedLocked(Table& table, HWND hwnd) {
  auto found = table.attached.find(hwnd);
  // A stored null is answered as it is, so a detached window does not get a fresh context.
  if (found != table.attached.end()) return found->second;
  HIMC context = reinterpret_cast<HIMC>(table.next_id++);
  table.contexts.emplace(context, Context{});
  table.attached.emplace(hwnd, context);
  return context;
}

// The result points into the map, so callers use it only under the lock. A null handle is never a
// key and finds nothing.
Context* FindLocked(Table& table, HIMC context) {
  auto found = table.contexts.find(context);
  return found != table.contexts.end() ? &found->second : nullptr;
}

}  // namespace

HIMC ImmGetContext(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  return AttachedLocked(table, hwnd);
}

BOOL ImmReleaseContext(HWND, HIMC context) { return context != nullptr ? TRUE : FALSE; }

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  Context* found = FindLocked(table, context);
  if (found == nullptr) return FALSE;
  found->open = open != FALSE;
  return TRUE;
}

BOOL ImmGetOpenStatus(HIMC context) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const Context* found = FindLocked(table, context);
  // FALSE means either closed or unknown.
  return found != nullptr && found->open ? TRUE : FALSE;
}

BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  Context* found = FindLocked(table, context);
  if (found == nullptr) return FALSE;
  found->conversion = conversion;
  found->sentence = sentence;
  return TRUE;
}

BOOL ImmGetConversionStatus(HIMC context, DWORD* conversion, DWORD* sentence) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const Context* found = FindLocked(table, context);
  if (found == nullptr) return FALSE;
  if (conversion != nullptr) *conversion = found->conversion;
  if (sentence != nullptr) *sentence = found->sentence;
  return TRUE;
}

HIMC ImmAssociateContext(HWND hwnd, HIMC context) {
  if (!IsWindow(hwnd)) return nullptr;
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  // Looked up before the change so that a window not seen yet still has a context to hand back:
  // detaching the first such window makes context 1, stores null and answers 1, and attaching 1
  // again later answers null and finds its modes kept.
  HIMC before = AttachedLocked(table, hwnd);
  // An unknown handle leaves the attachment unchanged.
  if (context != nullptr && FindLocked(table, context) == nullptr) return before;
  table.attached[hwnd] = context;
  return before;
}

namespace mfd::ui {

InputMethodState InputMethodStateOf(HWND hwnd) {
  InputMethodState state;
  if (!IsWindow(hwnd)) return state;
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  // Asking also creates, so a fresh window reports a closed context with zero modes.
  HIMC context = AttachedLocked(table, hwnd);
  const Context* found = FindLocked(table, context);
  if (found == nullptr) return state;
  state.has_context = true;
  state.open = found->open;
  state.conversion = found->conversion;
  state.sentence = found->sentence;
  return state;
}

}  // namespace mfd::ui
