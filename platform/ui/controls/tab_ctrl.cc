// Tab controls.

#include "platform/ui/controls/tab_ctrl.h"

#include <vector>

#include "platform/ui/internal/window_core.h"

namespace mfd::ui::internal {
namespace {

// Keeps a row of tabs, each a text and a caller's value, with one selected index or -1. Inserting
// and deleting shift that index so that it stays on the same tab. SetCurSel changes the selection
// without telling the parent, while UserSelect wraps it in the two notifications that a user's
// choice sends. GetItemRect works out positions from the texts, so nothing about the layout is
// stored.
struct Tab {
  std::string text;
  LPARAM data = 0;
};

class TabState final : public ControlState {
 public:
  std::vector<Tab> tabs;
  int selected = -1;
  bool Valid(int i) const { return i >= 0 && i < static_cast<int>(tabs.size()); }
};

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::TabState;

std::unique_ptr<mfd::ui::internal::ControlState> CTabCtrl::NewState(DWORD) {
  return std::make_unique<TabState>();
}

int CTabCtrl::InsertItem(int index, std::string_view text, LPARAM data) {
  auto* s = StateAs<TabState>();
  if (s == nullptr || index < 0) return -1;
  // An index past the end appends: 9 with two tabs becomes 2.
  std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(index), s->tabs.size());
  s->tabs.insert(s->tabs.begin() + static_cast<std::ptrdiff_t>(at),
                 mfd::ui::internal::Tab{std::string(text), data});
  // This applies whenever nothing is selected, not just for the first tab: tab 0 is then selected,
  // even if the new tab lands elsewhere.
  if (s->selected == -1) {
    s->selected = 0;
  } else if (s->selected >= static_cast<int>(at)) {
    ++s->selected;
  }
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return static_cast<int>(at);
}

BOOL CTabCtrl::DeleteItem(int index) {
  auto* s = StateAs<TabState>();
  if (s == nullptr || !s->Valid(index)) return FALSE;
  s->tabs.erase(s->tabs.begin() + index);
  // No neighbour takes over from a deleted selected tab, and the parent gets no TCN_SELCHANGE.
  if (s->selected == index) {
    s->selected = -1;
  } else if (s->selected > index) {
    --s->selected;
  }
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

BOOL CTabCtrl::DeleteAllItems() {
  auto* s = StateAs<TabState>();
  if (s == nullptr) return FALSE;
  s->tabs.clear();
  s->selected = -1;
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

int CTabCtrl::GetItemCount() const {
  auto* s = StateAs<TabState>();
  return s == nullptr ? 0 : static_cast<int>(s->tabs.size());
}

std::string CTabCtrl::GetItemText(int index) const {
  auto* s = StateAs<TabState>();
  return s != nullptr && s->Valid(index) ? s->tabs[static_cast<std::size_t>(index)].text : std::string();
}

BOOL CTabCtrl::SetItemText(int index, std::string_view text) {
  auto* s = StateAs<TabState>();
  if (s == nullptr || !s->Valid(index)) return FALSE;
  s->tabs[static_cast<std::size_t>(index)].text = std::string(text);
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

LPARAM CTabCtrl::GetItemData(int index) const {
  auto* s = StateAs<TabState>();
  return s != nullptr && s->Valid(index) ? s->tabs[static_cast<std::size_t>(index)].data : 0;
}

int CTabCtrl::GetCurSel() const {
  auto* s = StateAs<TabState>();
  return s == nullptr ? -1 : s->selected;
}

int CTabCtrl::SetCurSel(int index) {
  auto* s = StateAs<TabState>();
  if (s == nullptr || !s->Valid(index)) return -1;
  int old = s->selected;
  s->selected = index;
  NotifyChanged(mfd::ui::WindowChange::kSelection);
  return old;
}

BOOL CTabCtrl::UserSelect(int index) {
  auto* s = StateAs<TabState>();
  if (s == nullptr || !s->Valid(index)) return FALSE;
  if (index == s->selected) return TRUE;
  NMHDR changing;
  // Asked while GetCurSel still answers the old tab, so a refusal has nothing to undo.
  if (NotifyParent(&changing, TCN_SELCHANGING) != 0) return FALSE;
  // SetCurSel answers -1 both for an invalid index and when no tab was selected before, so
  // GetCurSel decides which it was. The index can have become invalid if the TCN_SELCHANGING
  // handler removed tabs.
  if (SetCurSel(index) == -1 && GetCurSel() != index) return FALSE;
  NMHDR changed;
  NotifyParent(&changed, TCN_SELCHANGE);
  return TRUE;
}

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const {
  constexpr int kMargin = 2;
  constexpr int kHeight = 20;
  auto* s = StateAs<TabState>();
  if (s == nullptr || !s->Valid(index) || rect == nullptr) return FALSE;
  // An estimate from the text's length in bytes, not a font measurement: "Files" gives 12 + 6 * 5
  // = 42.
  auto width = [](const std::string& text) { return 12 + 6 * static_cast<int>(text.size()); };
  int left = kMargin;
  // With tabs "A" and "Files", tab 1 starts at 2 + 18 = 20 and ends at 62.
  for (int i = 0; i < index; ++i) left += width(s->tabs[static_cast<std::size_t>(i)].text);
  rect->left = left;
  rect->top = kMargin;
  rect->right = left + width(s->tabs[static_cast<std::size_t>(index)].text);
  rect->bottom = kMargin + kHeight;
  return TRUE;
}
