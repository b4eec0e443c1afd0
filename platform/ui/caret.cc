// One caret per UI thread.

#include "platform/ui/caret.h"

#include "platform/ui/wnd.h"

namespace {

// Holds the calling thread's caret in one thread-local optional, so no locking is needed. Creating
// fills it, destroying empties it, and moving, showing or hiding fails while it is empty. These
// calls store the new state first and then notify the owner window.
thread_local std::optional<mfd::ui::CaretState> t_caret;

bool Owns(HWND hwnd) {
  return t_caret && (hwnd == nullptr || hwnd == t_caret->owner);
}

// Tells the backend that the caret of `owner` changed.
void Announce(HWND owner) {
  if (CWnd* window = CWnd::FromHandle(owner)) window->NotifyChanged(mfd::ui::WindowChange::kCaret);
}

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (CWnd::FromHandle(hwnd) == nullptr) return FALSE;
  mfd::ui::CaretState caret;
  caret.owner = hwnd;
  caret.rect = RECT{0, 0, width > 0 ? width : 1, height > 0 ? height : 1};
  // Read before the overwrite, so a different previous owner also hears that it lost the caret.
  const HWND before = t_caret ? t_caret->owner : nullptr;
  t_caret = caret;
  if (before != hwnd) Announce(before);
  Announce(hwnd);
  return TRUE;
}

BOOL DestroyCaret() {
  if (!t_caret) return FALSE;
  const HWND owner = t_caret->owner;
  t_caret.reset();
  Announce(owner);
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!t_caret) return FALSE;
  RECT& r = t_caret->rect;
  // Keeps the size: a 2 x 16 caret moved to (10, 5) becomes {10, 5, 12, 21}.
  r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
  Announce(t_caret->owner);
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  if (!t_caret || point == nullptr) return FALSE;
  *point = POINT{t_caret->rect.left, t_caret->rect.top};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (!Owns(hwnd)) return FALSE;
  t_caret->visible = true;
  Announce(t_caret->owner);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!Owns(hwnd)) return FALSE;
  t_caret->visible = false;
  Announce(t_caret->owner);
  return TRUE;
}

namespace mfd::ui {

std::optional<CaretState> CurrentCaret() {
  // A caret whose owner is gone is dropped here, on reading.
  if (t_caret && !IsWindow(t_caret->owner)) t_caret.reset();
  return t_caret;
}

}  // namespace mfd::ui
