// List boxes.

#include "platform/ui/controls/list_box.h"

#include "platform/ui/controls/string_items.h"
#include "platform/ui/internal/window_core.h"

namespace mfd::ui::internal {
namespace {

class ListBoxState final : public ControlState {
 public:
  StringItems items;
  int caret = -1;  // single selection: the selected item
  int top = 0;
};

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::ListBoxState;

std::unique_ptr<mfd::ui::internal::ControlState> CListBox::NewState(DWORD) {
  return std::make_unique<ListBoxState>();
}

int CListBox::AddString(std::string_view text) {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr) return LB_ERR;
  int at = s->items.Add(text, (GetStyle() & LBS_SORT) != 0);
  if (s->caret >= at) ++s->caret;
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return at;
}

int CListBox::InsertString(int index, std::string_view text) {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr) return LB_ERR;
  int at = s->items.Insert(index, text);
  if (at < 0) return LB_ERR;
  if (s->caret >= at) ++s->caret;
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return at;
}

int CListBox::DeleteString(UINT index) {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || !s->items.Delete(static_cast<int>(index))) return LB_ERR;
  if (s->caret == static_cast<int>(index)) {
    s->caret = -1;
  } else if (s->caret > static_cast<int>(index)) {
    --s->caret;
  }
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return s->items.count();
}

void CListBox::ResetContent() {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr) return;
  s->items.Clear();
  s->caret = -1;
  s->top = 0;
  NotifyChanged(mfd::ui::WindowChange::kItems);
}

int CListBox::GetCount() const {
  auto* s = StateAs<ListBoxState>();
  return s == nullptr ? LB_ERR : s->items.count();
}

int CListBox::GetCurSel() const {
  auto* s = StateAs<ListBoxState>();
  return s == nullptr ? LB_ERR : s->caret;
}

int CListBox::SetCurSel(int index) {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || IsMultiSelect()) return LB_ERR;
  for (int i = 0; i < s->items.count(); ++i) s->items.at(i).selected = i == index;
  s->caret = s->items.valid(index) ? index : -1;
  NotifyChanged(mfd::ui::WindowChange::kSelection);
  return s->caret == -1 && index != -1 ? LB_ERR : s->caret;
}

int CListBox::GetText(int index, std::string& text) const {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || !s->items.valid(index)) return LB_ERR;
  text = s->items.at(index).text;
  return static_cast<int>(text.size());
}

std::string CListBox::GetText(int index) const {
  std::string text;
  GetText(index, text);
  return text;
}

int CListBox::GetTextLen(int index) const {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || !s->items.valid(index)) return LB_ERR;
  return static_cast<int>(s->items.at(index).text.size());
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || !s->items.valid(index)) return LB_ERR;
  s->items.at(index).data = data;
  return 0;
}

DWORD_PTR CListBox::GetItemData(int index) const {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || !s->items.valid(index)) return static_cast<DWORD_PTR>(LB_ERR);
  return s->items.at(index).data;
}

int CListBox::FindString(int start, std::string_view prefix) const {
  auto* s = StateAs<ListBoxState>();
  return s == nullptr ? LB_ERR : s->items.Find(start, prefix, false);
}

int CListBox::FindStringExact(int start, std::string_view text) const {
  auto* s = StateAs<ListBoxState>();
  return s == nullptr ? LB_ERR : s->items.Find(start, text, true);
}

int CListBox::SelectString(int start, std::string_view prefix) {
  int found = FindString(start, prefix);
  if (found == LB_ERR) return LB_ERR;
  return IsMultiSelect() ? SetSel(found, TRUE) : SetCurSel(found);
}

int CListBox::SetSel(int index, BOOL select) {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || !IsMultiSelect()) return LB_ERR;
  if (index == -1) {
    for (int i = 0; i < s->items.count(); ++i) s->items.at(i).selected = select != FALSE;
  } else {
    if (!s->items.valid(index)) return LB_ERR;
    s->items.at(index).selected = select != FALSE;
    s->caret = index;
  }
  NotifyChanged(mfd::ui::WindowChange::kSelection);
  return 0;
}

int CListBox::GetSel(int index) const {
  auto* s = StateAs<ListBoxState>();
  if (s == nullptr || !s->items.valid(index)) return LB_ERR;
  return s->items.at(index).selected ? 1 : 0;
}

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
  if (s == nullptr || (!s->items.valid(index) && index != 0)) return LB_ERR;
  s->top = index;
  return 0;
}

int CListBox::GetTopIndex() const {
  auto* s = StateAs<ListBoxState>();
  return s == nullptr ? 0 : s->top;
}
