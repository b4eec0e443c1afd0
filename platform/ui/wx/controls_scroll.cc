// Spin buttons and scroll bars. An arrow a person presses is automation's
// Spin or Scroll (the model moves the position and notifies its parent); a
// dragged thumb is the scroll bar's own user scroll with the position.

#include <wx/scrolbar.h>
#include <wx/spinbutt.h>

#include <algorithm>

#include "platform/ui/automation.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/controls.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

// values: {low, high, position}.
class Spin final : public Mirror {
 public:
  Spin(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    spin_ = new wxSpinButton(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxSP_VERTICAL | wxSP_ARROW_KEYS);
    // The model decides where the position goes (wrap, bounds, buddy).
    spin_->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnSpin(e, +1); });
    spin_->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnSpin(e, -1); });
  }
  wxWindow* widget() const override { return spin_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    if (now.values.size() < 3 || (!resync && now.values == before.values)) return;
    // The bounds may arrive reversed, so they are sorted before use: {100, 0, 130} gives the range
    // 0 to 100 and the value 100.
    const int low = std::min(now.values[0], now.values[1]);
    const int high = std::max(now.values[0], now.values[1]);
    spin_->SetRange(low, high);
    spin_->SetValue(std::clamp(now.values[2], low, high));
  }

 private:
  void OnSpin(wxSpinEvent& e, int step) {
    // The veto stops the widget from moving by itself; its value changes only when ShowState
    // applies the model's values.
    e.Veto();
    Send([step](const ControlRef& r) { (void)automation::Spin(r.top, r.id, step); });
  }

  wxSpinButton* spin_;
};

// values: {low, high, position}. The widget counts from zero, so low is subtracted when showing a
// position and added back when a thumb position is sent.
class ScrollBar final : public Mirror {
 public:
  ScrollBar(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    // SBS_HORZ is zero, so a bar without the SBS_VERT bit is horizontal.
    const bool vertical = (info.shown.style & SBS_VERT) != 0;
    bar_ = new wxScrollBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL);
    // Horizontal bars use these handlers too: SB_LINELEFT, SB_PAGELEFT and the like have the same
    // values as the vertical codes.
    bar_->Bind(wxEVT_SCROLL_LINEUP, [this](wxScrollEvent&) { OnScroll(SB_LINEUP); });
    bar_->Bind(wxEVT_SCROLL_LINEDOWN, [this](wxScrollEvent&) { OnScroll(SB_LINEDOWN); });
    bar_->Bind(wxEVT_SCROLL_PAGEUP, [this](wxScrollEvent&) { OnScroll(SB_PAGEUP); });
    bar_->Bind(wxEVT_SCROLL_PAGEDOWN, [this](wxScrollEvent&) { OnScroll(SB_PAGEDOWN); });
    bar_->Bind(wxEVT_SCROLL_TOP, [this](wxScrollEvent&) { OnScroll(SB_TOP); });
    bar_->Bind(wxEVT_SCROLL_BOTTOM, [this](wxScrollEvent&) { OnScroll(SB_BOTTOM); });
    // Only the release is bound, so nothing is sent while the thumb is still being dragged. With
    // low 10, a release at widget position 20 sends 30.
    bar_->Bind(wxEVT_SCROLL_THUMBRELEASE, [this](wxScrollEvent& e) {
      if (applying_) return;
      const int thumb = Low() + e.GetPosition();
      Send([thumb](const ControlRef& r) {
        (void)automation::OnWindowThread(r.top, [hwnd = r.hwnd, thumb](CWnd&) {
          // The bar is looked up from its handle when the callback runs, not when the thumb is
          // released; if the handle gives no CScrollBar, or the bar is disabled by then, the
          // scroll is dropped.
          auto* bar = dynamic_cast<CScrollBar*>(CWnd::FromHandle(hwnd));
          if (bar != nullptr && bar->IsWindowEnabled()) bar->UserScroll(SB_THUMBPOSITION, thumb);
        });
      });
    });
  }
  wxWindow* widget() const override { return bar_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    // While input is pending the bar keeps the position it shows, even on a resync.
    if (now.values.size() < 3 || InputPending() || (!resync && now.values == before.values)) return;
    const int low = now.values[0], high = std::max(now.values[0], now.values[1]);
    applying_ = true;
    // The highest position a wxScrollBar reaches is its range minus its thumb size, hence the + 1:
    // {10, 50, 25} gives position 15 in a range of 41, so 0 to 40 can be reached.
    bar_->SetScrollbar(std::clamp(now.values[2], low, high) - low, 1, high - low + 1, 1);
    applying_ = false;
  }

 private:
  // Zero stands in until the shown state has values.
  int Low() const { return shown().values.empty() ? 0 : shown().values[0]; }

  void OnScroll(int code) {
    if (applying_) return;
    Send([code](const ControlRef& r) { (void)automation::Scroll(r.top, r.id, code); });
  }

  wxScrollBar* bar_;
  // True only during SetScrollbar, so that scroll events raised by that call are not sent to the
  // model as a person's input.
  bool applying_ = false;
};

}  // namespace

std::unique_ptr<Mirror> MakeSpinMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<Spin>(info, parent);
}

std::unique_ptr<Mirror> MakeScrollBarMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<ScrollBar>(info, parent);
}

}  // namespace mfd::ui::wx
