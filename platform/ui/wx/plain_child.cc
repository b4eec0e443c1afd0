// Plain child windows: custom (self-drawn) windows, child dialogs such as
// property pages, hosted COM controls (which have no drawing of their own).
//
// A self-drawn window shows what it drew and its caret, blinking. The left
// button reaches it as automation's pointer calls (a press, moves while
// pressed, a release; the second press of a double-click as one), keys that
// type no character as key presses and typed characters as its typing, all
// addressed to the window itself, so a window without an id takes input
// too. The focus the toolkit gives it (a press, the model's Tab) becomes the
// model window's focus, so keys reach it as they would on Windows. While
// the model's window holds the mouse capture, the widget holds the pointer
// too, so a drag that leaves it still reaches it.

#include <wx/event.h>

#include "platform/ui/automation.h"
#include "platform/ui/messages.h"
#include "platform/ui/wx/controls.h"
#include "platform/ui/wx/pixel_panel.h"
#include "platform/ui/wx/top_window.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

class PlainChild final : public Mirror {
 public:
  PlainChild(const WindowInfo& info, wxWindow* parent, bool framed) : Mirror(info) {
    // A child dialog leaves arrows and Tab to its controls' navigation.
    const bool dialog = info.class_name == "#32770";
    panel_ = new PixelPanel(parent, (framed ? wxBORDER_SIMPLE : wxBORDER_NONE) |
                                        (dialog ? 0 : wxWANTS_CHARS));
    panel_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    if (!dialog) FollowFocus(panel_, ref());
    panel_->Bind(wxEVT_LEFT_DOWN, &PlainChild::OnPress, this);
    panel_->Bind(wxEVT_MOTION, &PlainChild::OnMove, this);
    panel_->Bind(wxEVT_LEFT_UP, &PlainChild::OnRelease, this);
    // The toolkit reports a double-click's second press as the double-click
    // alone, as Windows does.
    panel_->Bind(wxEVT_LEFT_DCLICK, &PlainChild::OnDoubleClick, this);
    panel_->Bind(wxEVT_KEY_DOWN, &PlainChild::OnKeyDown, this);
    panel_->Bind(wxEVT_CHAR, &PlainChild::OnChar, this);
  }
  wxWindow* widget() const override { return panel_; }

 protected:
  void ShowText(const std::string&, bool) override {}
  void ShowState(const ShownState&, const ShownState&, bool) override {
    if (PixelsChanged()) panel_->ShowPixels(details().pixels);
    if (details().caret != previous_details().caret) panel_->ShowCaret(details().caret);
    if (details().captured && !panel_->HasCapture()) panel_->CaptureMouse();
    if (!details().captured && panel_->HasCapture()) panel_->ReleaseMouse();
  }

 private:
  void OnPress(wxMouseEvent& e) {
    panel_->SetFocus();
    const POINT at{e.GetX(), e.GetY()};
    const automation::Modifiers keys = ModifiersOf(e);
    Send([at, keys](const ControlRef& r) { (void)automation::PointerPress(r.hwnd, 0, at, keys); });
  }

  void OnDoubleClick(wxMouseEvent& e) {
    const POINT at{e.GetX(), e.GetY()};
    const automation::Modifiers keys = ModifiersOf(e);
    Send([at, keys](const ControlRef& r) { (void)automation::PointerSecondPress(r.hwnd, 0, at, keys); });
  }

  void OnMove(wxMouseEvent& e) {
    if (!e.LeftIsDown()) return;
    const POINT at{e.GetX(), e.GetY()};
    Send([at](const ControlRef& r) { (void)automation::PointerMove(r.hwnd, 0, at); });
  }

  void OnRelease(wxMouseEvent& e) {
    const POINT at{e.GetX(), e.GetY()};
    Send([at](const ControlRef& r) { (void)automation::PointerRelease(r.hwnd, 0, at); });
  }

  // Keys that type nothing; Backspace also types its character, as a
  // translated key does.
  void OnKeyDown(wxKeyEvent& e) {
    const UINT key = VirtualKeyOf(e.GetKeyCode());
    if (key == 0) {
      e.Skip();
      return;
    }
    const automation::Modifiers keys = ModifiersOf(e);
    Send([key, keys](const ControlRef& r) {
      (void)automation::PressKey(r.hwnd, 0, key, keys);
      if (key == VK_BACK) (void)automation::TypeText(r.hwnd, 0, "\b", keys);
    });
  }

  void OnChar(wxKeyEvent& e) {
    const wxChar typed = e.GetUnicodeKey();
    if (typed < ' ' || typed == WXK_NONE) {
      e.Skip();
      return;
    }
    const std::string text = FromWx(wxString(typed));
    const automation::Modifiers keys = ModifiersOf(e);
    Send([text, keys](const ControlRef& r) { (void)automation::TypeText(r.hwnd, 0, text, keys); });
  }

  PixelPanel* panel_;
};

}  // namespace

std::unique_ptr<Mirror> MakePlainChild(const WindowInfo& info, wxWindow* parent, bool framed) {
  return std::make_unique<PlainChild>(info, parent, framed);
}

}  // namespace mfd::ui::wx
