// Wait cursor count.

#include "platform/ui/cursor.h"

#include <atomic>

namespace {
std::atomic<int> g_wait_count{0};
std::atomic<HCURSOR> g_cursor{nullptr};
}  // namespace

HCURSOR SetCursor(HCURSOR cursor) { return g_cursor.exchange(cursor); }

HCURSOR GetCursor() { return g_cursor.load(); }

void BeginWaitCursor() { ++g_wait_count; }

void EndWaitCursor() {
  int count = g_wait_count.load();
  while (count > 0 && !g_wait_count.compare_exchange_weak(count, count - 1)) {
  }
}

bool IsWaitCursorShown() { return g_wait_count.load() > 0; }
