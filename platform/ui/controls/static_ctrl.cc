// Statics: image and click notification.

#include "platform/ui/controls/static_ctrl.h"

#include "platform/ui/internal/window_core.h"

namespace mfd::ui::internal {
namespace {

class StaticState final : public ControlState {
 public:
  void* image = nullptr;

  bool DefaultProc(CWnd& self, UINT message, WPARAM, LPARAM lparam, LRESULT* result) override {
    switch (message) {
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
