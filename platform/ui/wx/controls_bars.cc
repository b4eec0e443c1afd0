// Tab controls, tool bars and status bars. A tab control is only its row of
// tabs (its pages are sibling windows the model shows and hides), so the
// toolkit's notebook gets empty pages. A tab or tool button a person picks
// is automation's Select or ClickToolButton. Tool buttons show the images of
// the bar's bitmaps.

#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>


#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/ui/automation.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/wx/controls.h"
#include "platform/ui/wx/gtk_toplevels.h"
#include "platform/ui/wx/images.h"
#include "platform/ui/wx/window_mirrors.h"
#include "platform/ui/wx/wx_backend.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

class TabStrip final : public Mirror {
 public:
  TabStrip(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    tabs_ = new wxNotebook(parent, wxID_ANY);
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
      if (applying_) return;
      const int index = e.GetSelection();
      Send([index](const ControlRef& r) { (void)automation::Select(r.top, r.id, index); });
    });
  }
  wxWindow* widget() const override { return tabs_; }
  // The pages a dialog puts on a tab control are its children; inside the
  // toolkit's notebook its own page panels would cover them, so they go
  // beside the notebook, over it.
  wxWindow* client() const override { return tabs_->GetParent(); }
  wxPoint ChildOrigin() const override { return tabs_->GetPosition(); }
  // Tab goes from the tab strip into its page and on to the dialog's own
  // controls after it, as through a property sheet's page.
  void OrderChild(wxWindow* page) override { page->MoveAfterInTabOrder(tabs_); }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    applying_ = true;
    const bool items_changed = now.items != before.items;
    if (items_changed) {
      tabs_->DeleteAllPages();
      for (const std::string& text : now.items) tabs_->AddPage(new wxPanel(tabs_), ToWx(text));
    }
    const int selected = now.selection.empty() ? -1 : now.selection.front();
    if (!InputPending() && (resync || items_changed || now.selection != before.selection) &&
        selected >= 0 && static_cast<std::size_t>(selected) < tabs_->GetPageCount()) {
      tabs_->ChangeSelection(static_cast<std::size_t>(selected));
    }
    applying_ = false;
  }

 private:
  wxNotebook* tabs_;
  bool applying_ = false;
};

// Buttons come as "<command>/<state>/<style>".
struct Button {
  int command = 0;
  int state = 0;
  int style = 0;
};

Button ParseButton(const std::string& item) {
  Button b;
  std::sscanf(item.c_str(), "%d/%d/%d", &b.command, &b.state, &b.style);
  return b;
}

// The buttons show their images when the model's bar has bitmaps, else
// their command ids as text.
class ToolBar final : public Mirror {
 public:
  ToolBar(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    bar_ = new wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kTextStyle);
    // The pointer on a button: the model's owner is asked for its tip (and
    // shows its help in its status bar), which comes back with the update.
    // Leaving the buttons, the owner is told (its idle text replaces the
    // button's help).
    bar_->Bind(wxEVT_TOOL_ENTER, [this](wxCommandEvent& e) {
      e.Skip();
      const int id = e.GetSelection();
      if (id < kFirstToolId && !on_button_) return;
      on_button_ = id >= kFirstToolId;
      clicked_ = false;
      const UINT command = on_button_ ? static_cast<UINT>(id - kFirstToolId) : 0;
      Send([command](const ControlRef& r) { (void)automation::HoverToolButton(r.top, r.id, command); });
    });
    // The tip goes with the click, as the command may open a window over it.
    bar_->Bind(wxEVT_TOOL, [this](wxCommandEvent& e) {
      clicked_ = true;
      ShowTips();
      if (applying_) return;
      const UINT command = static_cast<UINT>(e.GetId() - kFirstToolId);
      Send([command](const ControlRef& r) { (void)automation::ClickToolButton(r.top, r.id, command); });
    });
  }
  wxWindow* widget() const override { return bar_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    const WindowDetails& d = details();
    const bool images_changed =
        d.image_list != previous_details().image_list || d.images != previous_details().images;
    // The person's input answered (a hover asking for a tip as well)
    // leaves the buttons in place, the one under the pointer too: only a
    // check the model refused is shown again.
    if (now.items == before.items && !images_changed) {
      if (resync) ShowChecks(now);
      ShowTips();
      return;
    }
    applying_ = true;
    const ImageStrip& strip = d.image_list;
    const bool pictures = !strip.images.empty();
    if (images_changed) {
      bar_->SetWindowStyleFlag(pictures ? kPictureStyle : kTextStyle);
      if (pictures) bar_->SetToolBitmapSize(wxSize(strip.width, strip.height));
    }
    bar_->ClearTools();
    for (std::size_t i = 0; i < now.items.size(); ++i) {
      const Button b = ParseButton(now.items[i]);
      if ((b.style & TBSTYLE_SEP) != 0) {
        bar_->AddSeparator();
        continue;
      }
      if ((b.state & TBSTATE_HIDDEN) != 0) continue;
      const int id = kFirstToolId + b.command;
      const wxItemKind kind = (b.style & TBSTYLE_CHECK) != 0 ? wxITEM_CHECK : wxITEM_NORMAL;
      const int image = i < d.images.size() ? d.images[i] : -1;
      const wxBitmap picture =
          pictures && image >= 0 && static_cast<std::size_t>(image) < strip.images.size()
              ? ToWxBitmap(strip.width, strip.height, *strip.images[static_cast<std::size_t>(image)], strip.mask)
              : blank_;
      bar_->AddTool(id, wxString::Format("%d", b.command), picture, wxString(), kind);
      bar_->EnableTool(id, (b.state & TBSTATE_ENABLED) != 0);
      if (kind == wxITEM_CHECK) bar_->ToggleTool(id, (b.state & TBSTATE_CHECKED) != 0);
    }
    bar_->Realize();
    ShowTips();
    applying_ = false;
  }

 private:
  void ShowChecks(const ShownState& now) {
    applying_ = true;
    for (const std::string& item : now.items) {
      const Button b = ParseButton(item);
      const int id = kFirstToolId + b.command;
      if ((b.style & TBSTYLE_CHECK) != 0 && bar_->FindById(id) != nullptr) {
        bar_->ToggleTool(id, (b.state & TBSTATE_CHECKED) != 0);
      }
    }
    applying_ = false;
  }

  // The buttons' tips, without the menu texts' Alt marks; none from a click
  // until the pointer comes onto a button again, nor while a modal window is
  // over the bar's window (the toolkit would show a tip set meanwhile over
  // that window).
  void ShowTips() {
    const bool held = clicked_ || TopDisabled();
    for (const auto& [command, tip] : details().button_tips) {
      const int id = kFirstToolId + command;
      const wxString shown = held ? wxString() : ToWx(ToolTipText(tip));
      if (bar_->FindById(id) != nullptr && bar_->GetToolShortHelp(id) != shown) {
        bar_->SetToolShortHelp(id, shown);
      }
    }
    if (held) HideShownToolTip();
  }

  bool TopDisabled() const {
    const Mirror* window = InstalledWxBackend()->mirrors().Find(top());
    return window != nullptr && (window->shown().style & WS_DISABLED) != 0;
  }

  static constexpr long kPictureStyle = wxTB_HORIZONTAL | wxTB_FLAT;
  static constexpr long kTextStyle = kPictureStyle | wxTB_TEXT | wxTB_NOICONS;
  // Command ids are the model's, moved past the toolkit's own ids.
  static constexpr int kFirstToolId = 10000;
  wxToolBar* bar_;
  wxBitmap blank_{16, 16};  // buttons without an image
  bool applying_ = false;
  bool on_button_ = false;  // the pointer was last on a button
  bool clicked_ = false;    // a button was clicked, and the pointer stayed on it
};

// values: {width, style, has a bitmap} per pane; a pane's bitmap shows at
// its left edge, centred down, placed again whenever the bar's fields move
// (the first update comes before the bar has a size).
class StatusBar final : public Mirror {
 public:
  StatusBar(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    bar_ = new wxStatusBar(parent, wxID_ANY, 0);
    bar_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      e.Skip();
      bar_->CallAfter([this] { PlaceBitmaps(); });
    });
  }
  wxWindow* widget() const override { return bar_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    const bool bitmaps_changed = details().pane_bitmaps != previous_details().pane_bitmaps;
    if (now.items == before.items && now.values == before.values && !bitmaps_changed && !resync) return;
    const int panes = std::max<int>(1, static_cast<int>(now.items.size()));
    if (bar_->GetFieldsCount() != panes) bar_->SetFieldsCount(panes);
    if (now.values.size() == static_cast<std::size_t>(panes) * 3) {
      std::vector<int> widths;
      for (int i = 0; i < panes; ++i) widths.push_back(now.values[static_cast<std::size_t>(i) * 3]);
      bar_->SetStatusWidths(panes, widths.data());
    }
    for (int i = 0; i < panes; ++i) {
      const wxString text =
          i < static_cast<int>(now.items.size()) ? ToWx(now.items[static_cast<std::size_t>(i)]) : wxString();
      bar_->SetStatusText(BesideBitmap(i) + text, i);
    }
    if (bitmaps_changed || resync) ShowBitmaps();
    PlaceBitmaps();
  }

 private:
  struct PanePicture {
    int pane;
    wxStaticBitmap* shown;
  };

  // Spaces that move a pane's text past its bitmap, as the pane draws its
  // text after it.
  wxString BesideBitmap(int pane) const {
    const auto& panes = details().pane_bitmaps;
    if (pane >= static_cast<int>(panes.size()) || panes[static_cast<std::size_t>(pane)].images.empty()) return {};
    const int space = std::max(1, bar_->GetTextExtent(" ").x);
    const int width = panes[static_cast<std::size_t>(pane)].width + 2;
    return wxString(' ', static_cast<std::size_t>((width + space - 1) / space));
  }

  void ShowBitmaps() {
    for (const PanePicture& picture : bitmaps_) picture.shown->Destroy();
    bitmaps_.clear();
    const auto& panes = details().pane_bitmaps;
    for (std::size_t i = 0; i < panes.size(); ++i) {
      if (panes[i].images.empty()) continue;
      const wxBitmap picture = ToWxBitmap(panes[i].width, panes[i].height, *panes[i].images.front());
      bitmaps_.push_back({static_cast<int>(i), new wxStaticBitmap(bar_, wxID_ANY, picture)});
    }
  }

  void PlaceBitmaps() {
    for (const PanePicture& picture : bitmaps_) {
      wxRect field;
      const bool placed = picture.pane < bar_->GetFieldsCount() && bar_->GetFieldRect(picture.pane, field);
      if (placed) {
        const wxSize size = picture.shown->GetBestSize();
        picture.shown->SetSize(field.x, field.y + std::max(0, (field.height - size.y) / 2), size.x, size.y);
      }
      picture.shown->Show(placed);
    }
  }

  wxStatusBar* bar_;
  std::vector<PanePicture> bitmaps_;
};

}  // namespace

// GTK's tool tip is a window of its own outside the toolkit's list: the
// shown one is found among GTK's windows and hidden.
void HideShownToolTip() {
  const auto visible = GtkFunction<int (*)(void*)>("gtk_widget_get_visible");
  const auto hide = GtkFunction<void (*)(void*)>("gtk_widget_hide");
  if (visible == nullptr || hide == nullptr) return;
  ForEachGtkToplevel([&](void* window) {
    if (GtkTypeName(window) == "GtkTooltipWindow" && visible(window) != 0) hide(window);
    return false;
  });
}

std::unique_ptr<Mirror> MakeTabMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<TabStrip>(info, parent);
}

std::unique_ptr<Mirror> MakeToolBarMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<ToolBar>(info, parent);
}

std::unique_ptr<Mirror> MakeStatusBarMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<StatusBar>(info, parent);
}

}  // namespace mfd::ui::wx
