// Wait cursor count.

#include "platform/ui/cursor.h"

#include <atomic>

#include "platform/ui/ui_backend.h"

namespace {
std::atomic<int> g_wait_count{0};
std::atomic<HCURSOR> g_cursor{nullptr};
}  // namespace

HCURSOR SetCursor(HCURSOR cursor) { return g_cursor.exchange(cursor); }

HCURSOR GetCursor() { return g_cursor.load(); }

// A rendering backend shows the wait cursor when the count leaves or
// reaches 0; a backend not yet fixed shows nothing yet.
void NoteWaitCursorChanged() {
  if (mfd::ui::UiBackend* backend = mfd::ui::FixedBackend()) backend->WaitCursorChanged();
}

void BeginWaitCursor() {
  if (g_wait_count++ == 0) NoteWaitCursorChanged();
}

void EndWaitCursor() {
  int count = g_wait_count.load();
  while (count > 0 && !g_wait_count.compare_exchange_weak(count, count - 1)) {
  }
  if (count == 1) NoteWaitCursorChanged();
}

bool IsWaitCursorShown() { return g_wait_count.load() > 0; }
