// List views in the icon and small icon views (LVS_ICON, LVS_SMALLICON),
// shown by the backend's own grid (icon_grid.h): rows of pictures that wrap
// at the view's right edge, labels below or beside them. The
// rows' texts, images and selection are the model's; the selection a
// person's clicks and keys leave goes to the model whole (a plain click on
// a row is the model's click on it), a double click is its double click,
// a right click its right click, and a drag out of the grid the model's
// own (view_drag.h).

#include <wx/event.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/wx/controls.h"
#include "platform/ui/wx/icon_grid.h"
#include "platform/ui/wx/images.h"
#include "platform/ui/wx/view_drag.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

class IconView final : public Mirror {
 public:
  IconView(const WindowInfo& info, wxWindow* parent) : Mirror(info), view_(info.shown.style & LVS_TYPEMASK) {
    grid_ = new IconGrid(parent,
                         IconGrid::Person{
                             [this](int plain_click_row) { SyncSelection(plain_click_row); },
                             [this](int row) {
                               Send([row](const ControlRef& r) { (void)automation::DoubleClickItem(r.top, r.id, row); });
                             }},
                         view_ == LVS_SMALLICON ? IconGrid::Labels::kBeside : IconGrid::Labels::kBelow);
    grid_->SetSingleSelection((info.shown.style & LVS_SINGLESEL) != 0);
    grid_->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) {
      e.Skip();
      const int row = grid_->HitTest(e.GetPosition());
      Send([row](const ControlRef& r) { (void)automation::RightClickItem(r.top, r.id, row); });
    });
    drag_ = std::make_unique<ViewDrag>(
        grid_, ref().top, [this](ModelAction action) { Send(std::move(action)); },
        [this](wxPoint at) -> ModelAction {
          const int row = grid_->HitTest(at);
          return row >= 0 ? PressListRow(row) : nullptr;
        });
  }
  wxWindow* widget() const override { return grid_; }
  bool Outgrown(const ShownState& now) const override { return (now.style & LVS_TYPEMASK) != view_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    const WindowDetails& d = details();
    if (d.image_list != previous_details().image_list || !shown_once_) ShowPictures(d.image_list);
    if (((now.style ^ before.style) & LVS_SINGLESEL) != 0) grid_->SetSingleSelection((now.style & LVS_SINGLESEL) != 0);
    const bool rows_changed = now.items != before.items || d.images != previous_details().images || !shown_once_;
    if (rows_changed) {
      const std::size_t headers = std::min(d.columns.size(), now.items.size());
      std::vector<wxString> labels;
      for (std::size_t i = headers; i < now.items.size(); ++i) {
        const std::string& line = now.items[i];
        labels.push_back(ToWx(line.substr(0, line.find('\t'))));
      }
      grid_->ShowItems(std::move(labels), d.images);
    }
    // The model's focus too: rows it moved (sorted, filled again) leave
    // Shift and the arrow keys going on from its focused row.
    if (!InputPending() && (resync || rows_changed || now.selection != before.selection ||
                            d.focused_row != previous_details().focused_row)) {
      grid_->ShowSelection(now.selection, d.focused_row);
    }
    shown_once_ = true;
  }

 private:
  // The pictures that changed are made again, the others kept.
  void ShowPictures(const ImageStrip& strip) {
    const ImageStrip& before = previous_details().image_list;
    const bool same_kind = shown_once_ && strip.width == before.width && strip.height == before.height &&
                           strip.mask == before.mask;
    pictures_.resize(strip.images.size());
    for (std::size_t i = 0; i < strip.images.size(); ++i) {
      if (same_kind && i < before.images.size() && strip.images[i] == before.images[i] && pictures_[i].IsOk()) continue;
      pictures_[i] = ToWxBitmap(strip.width, strip.height, *strip.images[i], strip.mask);
    }
    grid_->ShowPictures(pictures_, wxSize(strip.width, strip.height));
  }

  // A plain click that left its row alone selected is the model's click on
  // that row (NM_CLICK too); any other selection goes over as it stands.
  void SyncSelection(int plain_click_row) {
    const std::vector<int> rows = grid_->Selection();
    if (plain_click_row >= 0 && rows == std::vector<int>{plain_click_row}) {
      Send([plain_click_row](const ControlRef& r) { (void)automation::Select(r.top, r.id, plain_click_row); });
      return;
    }
    const int focus = grid_->focused();
    Send([rows, focus](const ControlRef& r) { (void)automation::SelectRows(r.top, r.id, rows, focus); });
  }

  DWORD view_;  // LVS_ICON or LVS_SMALLICON, as the grid was made
  IconGrid* grid_;
  std::vector<wxBitmap> pictures_;
  std::unique_ptr<ViewDrag> drag_;
  bool shown_once_ = false;
};

}  // namespace

std::unique_ptr<Mirror> MakeIconViewMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<IconView>(info, parent);
}

}  // namespace mfd::ui::wx
