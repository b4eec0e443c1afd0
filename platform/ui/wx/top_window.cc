// Top-level windows (dialogs, message boxes, property sheets, plain frames)
// and plain child windows (custom windows, child dialogs such as property
// pages, hosted COM controls, which have no drawing of their own).

#include "platform/ui/wx/top_window.h"

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "platform/ui/automation.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

long FrameStyle(DWORD style) {
  long out = wxDIALOG_NO_PARENT;
  if ((style & WS_CAPTION) == WS_CAPTION) out |= wxCAPTION;
  if ((style & WS_SYSMENU) != 0) out |= wxSYSTEM_MENU | wxCLOSE_BOX;
  if ((style & WS_THICKFRAME) != 0) out |= wxRESIZE_BORDER;
  return out;
}

class TopWindow final : public Mirror {
 public:
  explicit TopWindow(const WindowInfo& info) : Mirror(info) {
    frame_ = new wxDialog(nullptr, wxID_ANY, ToWx(info.shown.text), wxDefaultPosition,
                          wxDefaultSize, FrameStyle(info.shown.style));
    frame_->Bind(wxEVT_CLOSE_WINDOW, &TopWindow::OnClose, this);
    frame_->Bind(wxEVT_CHAR_HOOK, &TopWindow::OnCharHook, this);
  }

  wxWindow* widget() const override { return frame_; }

 protected:
  void ShowText(const std::string& text, bool) override { frame_->SetTitle(ToWx(text)); }

  void Place(const RECT& rect) override {
    frame_->SetPosition(wxPoint(rect.left, rect.top));
    frame_->SetClientSize(rect.right - rect.left, rect.bottom - rect.top);
  }

 private:
  // The close box: WM_CLOSE to the model, which decides.
  void OnClose(wxCloseEvent& event) {
    if (!event.CanVeto()) return;
    event.Veto();
    Send([](const ControlRef& r) { (void)automation::Close(r.top); });
  }

  // Escape and Return follow the dialog manager's rules in the model (the
  // focused push button, the default one, IDCANCEL); other keys are the
  // toolkit's (typing, Tab, Space on a focused button).
  void OnCharHook(wxKeyEvent& event) {
    UINT key = 0;
    switch (event.GetKeyCode()) {
      case WXK_ESCAPE: key = VK_ESCAPE; break;
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER: key = VK_RETURN; break;
      default: break;
    }
    if (key == VK_RETURN && WantsReturn(wxWindow::FindFocus())) key = 0;
    if (key == 0) {
      event.Skip();
      return;
    }
    Send([key](const ControlRef& r) { (void)automation::PressKey(r.top, 0, key); });
  }

  static bool WantsReturn(wxWindow* focus) {
    return focus != nullptr && (focus->GetWindowStyle() & wxTE_MULTILINE) != 0 &&
           focus->IsKindOf(wxCLASSINFO(wxTextCtrl));
  }

  wxDialog* frame_;
};

class PlainChild final : public Mirror {
 public:
  PlainChild(const WindowInfo& info, wxWindow* parent, bool framed) : Mirror(info) {
    panel_ = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         framed ? wxBORDER_SIMPLE : wxBORDER_NONE);
  }
  wxWindow* widget() const override { return panel_; }

 protected:
  void ShowText(const std::string&, bool) override {}

 private:
  wxPanel* panel_;
};

}  // namespace

std::unique_ptr<Mirror> MakeTopWindow(const WindowInfo& info) {
  return std::make_unique<TopWindow>(info);
}

std::unique_ptr<Mirror> MakePlainChild(const WindowInfo& info, wxWindow* parent, bool framed) {
  return std::make_unique<PlainChild>(info, parent, framed);
}

}  // namespace mfd::ui::wx
