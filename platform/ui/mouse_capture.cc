// Mouse capture of each UI thread.

#include "platform/ui/mouse_capture.h"

#include "platform/ui/wnd.h"

namespace {

thread_local HWND t_capture = nullptr;

void Change(HWND to) {
  // The new holder is stored before anyone is told, so a handler that calls GetCapture during the
  // notices below already reads it.
  const HWND from = t_capture;
  t_capture = to;
  if (from == to) return;
  for (HWND changed : {from, to}) {
    if (CWnd* window = CWnd::FromHandle(changed)) window->NotifyChanged(mfd::ui::WindowChange::kCapture);
  }
  // ReleaseCapture gets here without GetCapture's check, so the old holder may already be
  // destroyed.
  if (from != nullptr && from != to && IsWindow(from)) {
    if (CWnd* loser = CWnd::FromHandle(from)) {
      loser->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(to));
    }
  }
}

}  // namespace

HWND SetCapture(HWND hwnd) {
  if (CWnd::FromHandle(hwnd) == nullptr) return nullptr;
  const HWND previous = GetCapture();
  Change(hwnd);
  return previous;
}

BOOL ReleaseCapture() {
  Change(nullptr);
  return TRUE;
}

HWND GetCapture() {
  // A holder that is no longer a window is forgotten at the next query.
  if (t_capture != nullptr && !IsWindow(t_capture)) t_capture = nullptr;
  return t_capture;
}
