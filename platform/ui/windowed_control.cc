/*
 * Gives a control a child window of its own and feeds that window's messages back into the
 * control. The nested CWnd keeps a plain pointer to the control and offers it every message
 * through ProcessWindowMessage, falling back to the default handling when the answer is FALSE.
 * window_ is filled in only after creation succeeded, so messages sent during creation find it
 * still empty, and while it is set a second creation is refused.
 */
#include "platform/ui/windowed_control.h"

#include "platform/ui/text_output.h"
#include "platform/win32/trace.h"

namespace mfd::ui {

// The control's window: every message goes to the control's message map 0.
class WindowedOleControl::Window final : public CWnd {
 public:
  explicit Window(WindowedOleControl* control) : control_(control) {}

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    LRESULT result = 0;
    if (control_->ProcessWindowMessage(m_hWnd, message, wparam, lparam, &result, 0)) {
      return result;
    }
    return DefWindowProc(message, wparam, lparam);
  }

 private:
  WindowedOleControl* control_;
};

WindowedOleControl::WindowedOleControl() = default;

// Derived parts are already gone here, so messages sent while the window closes reach this class's
// ProcessWindowMessage, not an override.
WindowedOleControl::~WindowedOleControl() { DestroyControlWindow(); }

HWND WindowedOleControl::CreateControlWindow(HWND parent, const RECT& position, DWORD style) {
  CWnd* parent_window = CWnd::FromHandle(parent);
  if (parent_window == nullptr || window_) return nullptr;
  auto window = std::make_unique<Window>(this);
  if (!window->CreateEx(0, "OleControlWindow", "", style != 0 ? style : kControlWindowStyle,
                        position, parent_window, 0)) {
    return nullptr;
  }
  window_ = std::move(window);
  return window_->m_hWnd;
}

void WindowedOleControl::DestroyControlWindow() {
  if (!window_) return;
  // The handle is already null when the window closed by itself, for example through the default
  // WM_CLOSE; then just the object is left to free.
  if (window_->m_hWnd != nullptr) window_->DestroyWindow();
  window_.reset();
}

void WindowedOleControl::MoveControlWindow(const RECT& position) {
  if (window_ && window_->m_hWnd != nullptr) window_->MoveWindow(position);
}

HWND WindowedOleControl::ControlWindow() const { return window_ ? window_->m_hWnd : nullptr; }

BOOL WindowedOleControl::ProcessWindowMessage(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam, LRESULT* result, DWORD map_id) {
  if (map_id != 0) {
    mfd::Trace("Invalid message map ID (%i)\n", static_cast<int>(map_id));
    return FALSE;
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc != nullptr) {
      RECT client;
      if (window_) window_->GetClientRect(&client);
      OnDraw(dc, RECTL{client.left, client.top, client.right, client.bottom});
      EndPaint(window, &paint);
    }
    *result = 0;
    return TRUE;
  }
  // The range is 0x2000 to 0x23FF: a reflected WM_COMMAND arrives as 0x2111 and is passed on as
  // 0x0111.
  if (message >= OCM__BASE && message < OCM__BASE + WM_USER && window_) {
    // A notification the parent reflected: the default handling of the original.
    *result = window_->DefWindowProc(message - OCM__BASE, wparam, lparam);
    return TRUE;
  }
  return FALSE;
}

}  // namespace mfd::ui
