// The pointer position of each UI thread.

#include "platform/ui/pointer_position.h"

#include "platform/ui/wnd.h"

namespace {

thread_local POINT t_position;
thread_local HWND t_top_level = nullptr;  // of the last input's window

bool Holds(const CWnd& w, POINT screen) {
  POINT origin{};
  w.ClientToScreen(&origin);
  RECT client{};
  w.GetClientRect(&client);
  // The right and bottom edges lie outside, so a point on the line where two windows meet belongs
  // to one of them.
  return screen.x >= origin.x && screen.y >= origin.y && screen.x < origin.x + client.right &&
         screen.y < origin.y + client.bottom;
}

// A hidden or disabled child is passed over with all its descendants, and the point falls to a
// later sibling or to w itself.
CWnd* Deepest(CWnd& w, POINT screen) {
  for (CWnd* child : w.GetChildren()) {
    if (child->IsWindowVisible() && child->IsWindowEnabled() && Holds(*child, screen)) {
      return Deepest(*child, screen);
    }
  }
  return &w;
}

}  // namespace

DWORD GetMessagePos() {
  // Each coordinate keeps its low 16 bits: -1 is packed as 0xFFFF, which GET_X_LPARAM reads back
  // as -1.
  return static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(t_position.x), static_cast<WORD>(t_position.y)));
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  *point = t_position;
  return TRUE;
}

HWND WindowFromPoint(POINT screen) {
  CWnd* top = CWnd::FromHandle(t_top_level);
  // The top-level window need not be enabled, unlike the children that Deepest searches.
  if (top == nullptr || !top->IsWindowVisible() || !Holds(*top, screen)) return nullptr;
  return Deepest(*top, screen)->m_hWnd;
}

namespace mfd::ui {

void SetPointerPosition(POINT screen, HWND window) {
  // The position moves even when the handle finds no window; t_top_level then keeps its value.
  t_position = screen;
  if (CWnd* w = CWnd::FromHandle(window)) t_top_level = w->GetTopLevelParent()->m_hWnd;
}

}  // namespace mfd::ui
