// Range controls: progress bars.

#include <wx/gauge.h>

#include <algorithm>

#include "platform/ui/wx/controls.h"

namespace mfd::ui::wx {
namespace {

// values: {low, high, position}.
class Progress final : public Mirror {
 public:
  Progress(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    gauge_ = new wxGauge(parent, wxID_ANY, 100);
  }
  wxWindow* widget() const override { return gauge_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    // Fewer than three values leave the gauge as it is, and unchanged values are redrawn only on a
    // resync.
    if (now.values.size() < 3 || (!resync && now.values == before.values)) return;
    const int low = now.values[0], high = now.values[1], pos = now.values[2];
    // The gauge counts from zero, so low is subtracted: {20, 70, 45} gives range 50 and value 25.
    // An empty or reversed span becomes range 1. The range goes first because SetValue needs a
    // value within it.
    const int range = std::max(1, high - low);
    gauge_->SetRange(range);
    gauge_->SetValue(std::clamp(pos - low, 0, range));
  }

 private:
  wxGauge* gauge_;
};

}  // namespace

std::unique_ptr<Mirror> MakeProgressMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<Progress>(info, parent);
}

}  // namespace mfd::ui::wx
