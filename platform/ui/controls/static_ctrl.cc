// Statics: image and click notification.

#include "platform/ui/controls/static_ctrl.h"

#include "platform/ui/gdi.h"
#include "platform/ui/internal/window_core.h"
#include "platform/ui/messages.h"

namespace mfd::ui::internal {
namespace {

// Backs a static control with one image handle and a record of how its text was last painted.
// Messages reach DefaultProc: the image messages swap or read the handle, WM_PAINT asks the parent
// for the text's look, and a released button can become STN_CLICKED. The CStatic wrappers hold no
// data and send those same messages, so a wrapper call and a plain SendMessage end in the same
// place. GetStaticTextLook reads the recorded look from outside, by window handle.
class StaticState final : public ControlState {
 public:
  void* image = nullptr;
  StaticTextLook look;

  // A text static asks its parent how to draw its text (WM_CTLCOLORSTATIC)
  // and keeps the answer for the backend. The question comes with a memory
  // DC: the static's own pixels stay untouched, so a backend keeps drawing
  // its text.
  // A look that changed is announced: a link turns purple once visited.
  void Paint(CWnd& self) {
    const StaticTextLook before = look;
    DrawLook(self);
    if (before.painted != look.painted || before.text_color != look.text_color ||
        before.font != look.font || before.brush != look.brush) {
      self.NotifyChanged(mfd::ui::WindowChange::kStyle);
    }
  }

  void DrawLook(CWnd& self) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Without a DC the earlier look stays, so Paint finds no difference and announces nothing.
    if (dc == nullptr) return;
    // The low byte carries the kind; SS_NOTIFY (0x0100) lies above it, so a clickable left-aligned
    // text still compares equal to SS_LEFT.
    const DWORD kind = self.GetStyle() & 0xFF;
    if ((kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) && self.GetParent() != nullptr) {
      // Set before the parent is asked, so a parent that leaves the DC alone yields black.
      SetTextColor(dc, RGB(0, 0, 0));
      look.brush = reinterpret_cast<HBRUSH>(self.GetParent()->SendMessage(
          WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(self.m_hWnd)));
      // The parent answers by changing the DC, so colour and font are read after the message and
      // before DeleteDC.
      look.text_color = GetTextColor(dc);
      look.font = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
      look.painted = true;
    }
    DeleteDC(dc);
  }

  bool DefaultProc(CWnd& self, UINT message, WPARAM, LPARAM lparam, LRESULT* result) override {
    switch (message) {
      // Bitmap and icon share one slot: setting either replaces the other and hands the old handle
      // back.
      case STM_SETIMAGE:
      case STM_SETICON: {
        void* old = image;
        image = reinterpret_cast<void*>(lparam);
        if (image != old) self.NotifyChanged(mfd::ui::WindowChange::kPixels);
        *result = reinterpret_cast<LRESULT>(old);
        return true;
      }
      case STM_GETIMAGE:
        *result = reinterpret_cast<LRESULT>(image);
        return true;
      case WM_NCHITTEST:
        *result = (self.GetStyle() & SS_NOTIFY) != 0 ? HTCLIENT : HTTRANSPARENT;
        return true;
      case WM_PAINT:
        Paint(self);
        *result = 0;
        return true;
      case WM_LBUTTONUP:
        if ((self.GetStyle() & SS_NOTIFY) != 0 && self.IsWindowEnabled()) {
          self.NotifyParent(STN_CLICKED);
        }
        *result = 0;
        return true;
      default:
        return false;
    }
  }
};

}  // namespace
}  // namespace mfd::ui::internal

namespace mfd::ui {

StaticTextLook GetStaticTextLook(HWND hwnd) {
  CWnd* window = CWnd::FromHandle(hwnd);
  // The cast gives null for another kind of control, which then gets the unpainted default look.
  auto* state = window != nullptr ? dynamic_cast<internal::StaticState*>(window->control_state())
                                  : nullptr;
  return state != nullptr ? state->look : StaticTextLook{};
}

}  // namespace mfd::ui

std::unique_ptr<mfd::ui::internal::ControlState> CStatic::NewState(DWORD) {
  return std::make_unique<mfd::ui::internal::StaticState>();
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CStatic::GetBitmap() const {
  return reinterpret_cast<HBITMAP>(const_cast<CStatic*>(this)->SendMessage(STM_GETIMAGE));
}

HICON CStatic::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, 0, reinterpret_cast<LPARAM>(icon)));
}
