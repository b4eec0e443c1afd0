// List boxes and combo boxes. A row the person picks is automation's Select
// (LBN_SELCHANGE, CBN_SELCHANGE as the model sends them); the widget then
// shows the model's selection.

#include <dlfcn.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/event.h>
#include <wx/listbox.h>

#include <optional>

#include "platform/ui/automation.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/wx/controls.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

wxArrayString ToWxItems(const std::vector<std::string>& items) {
  wxArrayString out;
  out.reserve(items.size());
  for (const std::string& item : items) out.push_back(ToWx(item));
  return out;
}

int FirstSelected(const ShownState& s) { return s.selection.empty() ? -1 : s.selection.front(); }

// With WS_HSCROLL and a horizontal extent, the list box's GTK scrolled
// window scrolls sideways and the one column of the GTK list inside it is
// at least `extent` pixels wide; otherwise the column is as wide as its
// rows and the scrolled window keeps the toolkit's own policy
// (`own_policy`, read at the first call). GTK's calls are found at run
// time, as elsewhere here.
void ShowHorizontalExtent(const wxListBox& list, DWORD style, int extent, int* own_policy) {
  using ChildFn = void* (*)(void*);
  using ColumnFn = void* (*)(void*, int);
  using MinWidthFn = void (*)(void*, int);
  using AutosizeFn = void (*)(void*);
  using GetPolicyFn = void (*)(void*, int*, int*);
  using SetPolicyFn = void (*)(void*, int, int);
  constexpr int kGtkPolicyAutomatic = 1;
  static const auto child = reinterpret_cast<ChildFn>(::dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
  static const auto column = reinterpret_cast<ColumnFn>(::dlsym(RTLD_DEFAULT, "gtk_tree_view_get_column"));
  static const auto min_width =
      reinterpret_cast<MinWidthFn>(::dlsym(RTLD_DEFAULT, "gtk_tree_view_column_set_min_width"));
  static const auto autosize =
      reinterpret_cast<AutosizeFn>(::dlsym(RTLD_DEFAULT, "gtk_tree_view_columns_autosize"));
  static const auto get_policy =
      reinterpret_cast<GetPolicyFn>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_policy"));
  static const auto set_policy =
      reinterpret_cast<SetPolicyFn>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_policy"));
  void* scrolled = list.GetHandle();
  if (scrolled == nullptr || child == nullptr || column == nullptr || min_width == nullptr ||
      autosize == nullptr || get_policy == nullptr || set_policy == nullptr) {
    return;
  }
  const bool sideways = (style & WS_HSCROLL) != 0 && extent > 0;
  int across = 0, down = 0;
  get_policy(scrolled, &across, &down);
  if (*own_policy < 0) *own_policy = across;
  set_policy(scrolled, sideways ? kGtkPolicyAutomatic : *own_policy, down);
  void* rows = child(scrolled);
  void* only_column = rows != nullptr ? column(rows, 0) : nullptr;
  if (only_column == nullptr) return;
  min_width(only_column, sideways ? extent : -1);
  autosize(rows);  // a column narrowed again takes its rows' width
}

class ListBox final : public Mirror {
 public:
  ListBox(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    const DWORD style = info.shown.style;
    multiple_ = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    // An extended list takes Ctrl+click and Shift+click; a multiple one
    // toggles a row at each click.
    const long kind = (style & LBS_EXTENDEDSEL) != 0 ? wxLB_EXTENDED : multiple_ ? wxLB_MULTIPLE : wxLB_SINGLE;
    list_ = new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, kind);
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
      if (multiple_) {
        SyncSoon();
        return;
      }
      const int index = event.GetInt();
      Send([index](const ControlRef& r) { (void)automation::Select(r.top, r.id, index); });
    });
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& event) {
      const int index = event.GetInt();
      Send([index](const ControlRef& r) { (void)automation::DoubleClickItem(r.top, r.id, index); });
    });
  }
  wxWindow* widget() const override { return list_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    const int extent = details().horizontal_extent;
    if (resync || extent != previous_details().horizontal_extent) {
      ShowHorizontalExtent(*list_, now.style, extent, &own_sideways_policy_);
    }
    const bool items_changed = now.items != before.items;
    if (items_changed) list_->Set(ToWxItems(now.items));
    if (InputPending() || (!resync && !items_changed && now.selection == before.selection)) return;
    if (!multiple_) {
      list_->SetSelection(FirstSelected(now));
      return;
    }
    const wxEventBlocker quiet(list_, wxEVT_LISTBOX);
    for (unsigned i = 0; i < list_->GetCount(); ++i) {
      const bool selected =
          std::find(now.selection.begin(), now.selection.end(), static_cast<int>(i)) != now.selection.end();
      if (list_->IsSelected(static_cast<int>(i)) != selected) {
        if (selected) {
          list_->SetSelection(static_cast<int>(i));
        } else {
          list_->Deselect(static_cast<int>(i));
        }
      }
    }
  }

 private:
  // The rows a person's clicks and keys left selected go to the model
  // whole, once the toolkit has reported every change they made.
  void SyncSoon() {
    if (sync_due_) return;
    sync_due_ = true;
    list_->CallAfter([this] {
      sync_due_ = false;
      wxArrayInt chosen;
      list_->GetSelections(chosen);
      std::vector<int> rows(chosen.begin(), chosen.end());
      std::sort(rows.begin(), rows.end());
      if (rows == (InputPending() ? sent_ : shown().selection)) return;
      sent_ = rows;
      Send([rows](const ControlRef& r) { (void)automation::SelectRows(r.top, r.id, rows, -1); });
    });
  }

  bool sync_due_ = false;
  std::vector<int> sent_;  // the selection last sent to the model
  wxListBox* list_;
  bool multiple_ = false;
  int own_sideways_policy_ = -1;  // the toolkit's, before any extent
};

// A drop-down list (wxChoice) or a combo box with an edit field.
class ComboBox final : public Mirror {
 public:
  ComboBox(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    if ((info.shown.style & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST) {
      choice_ = new wxChoice(parent, wxID_ANY);
      choice_->Bind(wxEVT_CHOICE, &ComboBox::OnSelect, this);
      items_ = choice_;
    } else {
      combo_ = new wxComboBox(parent, wxID_ANY);
      combo_->Bind(wxEVT_COMBOBOX, &ComboBox::OnSelect, this);
      combo_->Bind(wxEVT_TEXT, &ComboBox::OnText, this);
      items_ = combo_;
    }
  }
  wxWindow* widget() const override {
    return choice_ != nullptr ? static_cast<wxWindow*>(choice_) : combo_;
  }

 protected:
  // The toolkit reports the program's own changes of the items or the
  // selection as typed text; they are not the person's.
  void ShowText(const std::string& text, bool) override {
    if (combo_ == nullptr || InputPending()) return;
    const wxEventBlocker quiet(combo_, wxEVT_TEXT);
    const wxString shown = ToWx(text);
    if (combo_->GetValue() != shown) combo_->ChangeValue(shown);
  }

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    if (placed_ && details().closed_height != previous_details().closed_height) Place(*placed_);
    const bool items_changed = now.items != before.items;
    std::optional<wxEventBlocker> quiet;
    if (combo_ != nullptr) quiet.emplace(combo_, wxEVT_TEXT);
    if (items_changed) items_->Set(ToWxItems(now.items));
    if (InputPending() || (!resync && !items_changed && now.selection == before.selection)) return;
    const int selected = FirstSelected(now);
    if (combo_ == nullptr) {
      if (items_->GetSelection() != selected) items_->SetSelection(selected);
      return;
    }
    ShowTypedText(now, selected);
  }

  // The model's combo box is as tall as its open list; closed, it is as
  // tall as the model says, so it covers none of the controls below.
  void Place(const RECT& rect) override {
    const int closed = details().closed_height > 0 ? details().closed_height : widget()->GetBestSize().y;
    widget()->SetSize(rect.left, rect.top, rect.right - rect.left, closed);
    placed_ = rect;
  }

 private:
  // An editable combo box's field shows the model's text, and its list's
  // item only when that is the text (the toolkit shows an item by putting
  // it in the field); the caret stays where the person was typing.
  void ShowTypedText(const ShownState& now, int selected) {
    const wxString text = ToWx(now.text);
    const long caret = combo_->GetInsertionPoint();
    bool replaced = false;
    if (combo_->GetSelection() != selected && (selected < 0 || combo_->GetString(selected) == text)) {
      combo_->SetSelection(selected);
      replaced = true;
    }
    if (combo_->GetValue() != text) {
      combo_->ChangeValue(text);
      replaced = true;
    }
    if (replaced) combo_->SetInsertionPoint(std::min(caret, combo_->GetLastPosition()));
  }

  void OnSelect(wxCommandEvent& event) {
    const int index = event.GetInt();
    Send([index](const ControlRef& r) { (void)automation::Select(r.top, r.id, index); });
  }

  void OnText(wxCommandEvent&) {
    // Picking an item also changes the text; that is the selection's change.
    const int selected = combo_->GetSelection();
    if (selected != wxNOT_FOUND && combo_->GetString(selected) == combo_->GetValue()) return;
    const std::string text = FromWx(combo_->GetValue());
    Send([text](const ControlRef& r) { (void)automation::SetText(r.top, r.id, text); });
  }

  wxChoice* choice_ = nullptr;
  wxComboBox* combo_ = nullptr;
  wxItemContainer* items_ = nullptr;
  std::optional<RECT> placed_;
};

}  // namespace

std::unique_ptr<Mirror> MakeListBoxMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<ListBox>(info, parent);
}

std::unique_ptr<Mirror> MakeComboBoxMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<ComboBox>(info, parent);
}

}  // namespace mfd::ui::wx
