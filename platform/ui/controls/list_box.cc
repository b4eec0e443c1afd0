// List boxes.

#include "platform/ui/controls/list_box.h"

#include <algorithm>

#include "platform/ui/controls/string_items.h"
#include "platform/ui/internal/window_core.h"

namespace mfd::ui::internal {
namespace {

// `current` is the caret; with single selection the selected item.
class ListBoxState final : public StringListState {
 public:
  // LBS_SORT is the style bit that asks for sorting in a list box, so it is the one given to the
  // base.
  ListBoxState() : StringListState(LBS_SORT) {}

  // The horizontal extent is left as it is.
  void Reset(CWnd&) override { top = 0; }

  // LB_SETHORIZONTALEXTENT and SetHorizontalExtent both go through SetExtent, so a message and a
  // call clamp and notify alike.
  bool DefaultProc(CWnd& self, UINT message, WPARAM wparam, LPARAM, LRESULT* result) override {
    if (message == LB_SETHORIZONTALEXTENT) {
      SetExtent(self, static_cast<int>(wparam));
      *result = 0;
      return true;
    }
    if (message == LB_GETHORIZONTALEXTENT) {
      *result = horizontal_extent;
      return true;
    }
    return false;
  }

  void SetExtent(CWnd& self, int extent) {
    extent = std::max(extent, 0);
    // The clamp comes first, so -5 on an extent of 0 counts as no change and sends no
    // notification.
    if (horizontal_extent == extent) return;
    horizontal_extent = extent;
    self.NotifyChanged(mfd::ui::WindowChange::kStyle);
  }

  int top = 0;
  int horizontal_extent = 0;
};

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::ListBoxState;

std::unique_ptr<mfd::ui::internal::ControlState> CListBox::NewState(DWORD) {
  return std::make_unique<ListBoxState>();
}

int CListBox::SetCurSel(int index) {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || IsMultiSelect()) return LB_ERR;
  // An index outside the list matches no item, so this loop then clears the whole selection.
  for (int i = 0; i < s->items.count(); ++i) s->items.at(i).selected = i == index;
  s->current = s->items.valid(index) ? index : -1;
  NotifyChanged(mfd::ui::WindowChange::kSelection);
  // With three items, SetCurSel(7) clears the selection and answers LB_ERR. SetCurSel(-1) also
  // clears it and answers -1, the same value, so the result does not tell the two apart.
  return s->current == -1 && index != -1 ? LB_ERR : s->current;
}

std::string CListBox::GetText(int index) const {
  std::string text;
  GetText(index, text);
  return text;
}

int CListBox::SelectString(int start, std::string_view prefix) {
  int found = FindString(start, prefix);
  if (found == LB_ERR) return LB_ERR;
  // The result depends on the mode: the found index with single selection, 0 with several.
  return IsMultiSelect() ? SetSel(found, TRUE) : SetCurSel(found);
}

int CListBox::SetSel(int index, BOOL select) {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || !IsMultiSelect()) return LB_ERR;
  // Selecting or clearing the whole list leaves the caret where it was; a single index moves it.
  if (index == -1) {
    for (int i = 0; i < s->items.count(); ++i) s->items.at(i).selected = select != FALSE;
  } else {
    if (!s->items.valid(index)) return LB_ERR;
    s->items.at(index).selected = select != FALSE;
    s->current = index;
  }
  NotifyChanged(mfd::ui::WindowChange::kSelection);
  return 0;
}

int CListBox::GetSel(int index) const {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || !s->items.valid(index)) return LB_ERR;
  return s->items.at(index).selected ? 1 : 0;
}

// LB_ERR with single selection, although GetSelItems itself works in either mode.
int CListBox::GetSelCount() const {
  if (!IsMultiSelect()) return LB_ERR;
  return static_cast<int>(GetSelItems().size());
}

std::vector<int> CListBox::GetSelItems() const {
  std::vector<int> out;
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr) return out;
  for (int i = 0; i < s->items.count(); ++i) {
    if (s->items.at(i).selected) out.push_back(i);
  }
  return out;
}

int CListBox::SetTopIndex(int index) {
  auto* s = StateAs<ListBoxState>();
  // Index 0 is accepted on an empty list too, so a caller can reset the scroll position without
  // checking the count.
  if (s == nullptr || (!s->items.valid(index) && index != 0)) return LB_ERR;
  s->top = index;
  return 0;
}

int CListBox::GetTopIndex() const {
  auto* s = StateAs<ListBoxState>();
  return s == nullptr ? 0 : s->top;
}

void CListBox::SetHorizontalExtent(int extent) {
  auto* s = StateAs<ListBoxState>();
  if (s != nullptr) s->SetExtent(*this, extent);
}

int CListBox::GetHorizontalExtent() const {
  auto* s = StateAs<ListBoxState>();
  return s == nullptr ? 0 : s->horizontal_extent;
}
