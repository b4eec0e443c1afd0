// Combo boxes.

#include "platform/ui/controls/combo_box.h"

#include <algorithm>

#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/string_items.h"
#include "platform/ui/internal/window_core.h"
#include "platform/ui/text_metrics.h"

namespace mfd::ui::internal {
namespace {

// Adds a typing limit, the open flag and the list width to the items and selection of
// StringListState. The visible text is the window text, not a field here: typing edits it in
// editable boxes, SetCurSel copies the chosen item into it, and Reset clears it. Code that changes
// the selection therefore has to set the text as well. Selecting from code raises only a change
// notice, while typing, opening and closing also notify the parent.
class ComboState final : public StringListState {
 public:
  ComboState() : StringListState(CBS_SORT) {}

  // Counted in characters, not bytes, as it is compared with Utf8Length.
  UINT limit = 0x7FFFFFFE;
  bool dropped = false;
  int dropped_width = 0;  // 0: as wide as the box

  bool DefaultProc(CWnd& self, UINT message, WPARAM wparam, LPARAM, LRESULT* result) override {
    if (message != WM_CHAR) return false;
    // Typing goes to the edit part of an editable combo box.
    if ((self.GetStyle() & 0x3) == CBS_DROPDOWNLIST || !self.IsWindowEnabled()) return false;
    std::string& text = self.core()->text;
    auto c = static_cast<char32_t>(wparam);
    // Backspace removes a whole UTF-8 character: first the continuation bytes (10xxxxxx), then the
    // lead byte. For C3 A9, A9 goes in the loop and C3 after it; removing one byte would leave a
    // broken sequence.
    if (c == VK_BACK) {
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
    } else if (c >= 0x20 && c < 0x80 && Utf8Length(text) < limit) {
      // A character outside this range or past the limit is swallowed below, with no change and no
      // notice.
      text += static_cast<char>(c);
    } else {
      *result = 0;
      return true;
    }
    self.NotifyChanged(mfd::ui::WindowChange::kText);
    self.NotifyParent(CBN_EDITUPDATE);
    self.NotifyParent(CBN_EDITCHANGE);
    *result = 0;
    return true;
  }

  // A drop-down list shows the selected item's text, so it goes with it.
  void CurrentDeleted(CWnd& self) override {
    if ((self.GetStyle() & 0x3) == CBS_DROPDOWNLIST) self.core()->text.clear();
  }
  void Reset(CWnd& self) override { self.core()->text.clear(); }
};

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::ComboState;

std::unique_ptr<mfd::ui::internal::ControlState> CComboBox::NewState(DWORD) {
  return std::make_unique<ComboState>();
}

int CComboBox::SetCurSel(int index) {
  auto* s = StateAs<ComboState>();
  if (s == nullptr) return CB_ERR;
  if (!s->items.valid(index)) {
    // Worked out before the fields are reset, so clearing an already empty box raises no notice.
    // Clearing with -1 also answers CB_ERR.
    const bool cleared = s->current != -1 || !core()->text.empty();
    s->current = -1;
    core()->text.clear();
    if (cleared) NotifyChanged(mfd::ui::WindowChange::kSelection);
    return CB_ERR;
  }
  s->current = index;
  core()->text = s->items.at(index).text;
  NotifyChanged(mfd::ui::WindowChange::kSelection);
  return index;
}

std::string CComboBox::GetLBText(int index) const {
  std::string text;
  GetLBText(index, text);
  return text;
}

int CComboBox::SelectString(int start, std::string_view prefix) {
  int found = FindString(start, prefix);
  // No match returns early, since SetCurSel(CB_ERR) would clear the present selection.
  return found == CB_ERR ? CB_ERR : SetCurSel(found);
}

void CComboBox::LimitText(int max_chars) {
  if (auto* s = StateAs<ComboState>()) s->limit = max_chars <= 0 ? 0x7FFFFFFE : static_cast<UINT>(max_chars);
}

void CComboBox::ShowDropDown(BOOL show) {
  auto* s = StateAs<ComboState>();
  // Asking for the state it already has sends nothing, so the parent gets one notice per opening
  // or closing.
  if (s == nullptr || s->dropped == (show != FALSE)) return;
  if (show) SendMessage(WM_CTLCOLOR, 0, CTLCOLOR_LISTBOX);
  // Set before the parent is told, so a handler calling GetDroppedState sees the new state.
  s->dropped = show != FALSE;
  NotifyParent(show ? CBN_DROPDOWN : CBN_CLOSEUP);
}

BOOL CComboBox::GetDroppedState() const {
  auto* s = StateAs<ComboState>();
  return s != nullptr && s->dropped ? TRUE : FALSE;
}

int CComboBox::SetDroppedWidth(UINT width) {
  auto* s = StateAs<ComboState>();
  if (s == nullptr || width > 0x7FFF) return CB_ERR;
  s->dropped_width = static_cast<int>(width);
  NotifyChanged(mfd::ui::WindowChange::kStyle);
  return GetDroppedWidth();
}

int CComboBox::GetDroppedWidth() const {
  auto* s = StateAs<ComboState>();
  if (s == nullptr) return CB_ERR;
  RECT r{};
  GetWindowRect(&r);
  // A box 120 wide with a stored width of 80 answers 120; with 200 it answers 200.
  return std::max(s->dropped_width, static_cast<int>(r.right - r.left));
}

int CComboBox::GetClosedHeight() const {
  constexpr int kEditUnits = 13;
  // A vertical dialog unit is an eighth of the font's base height, and adding 4 rounds to the
  // nearest pixel: for a height of 14, (182 + 4) / 8 = 23.
  return (kEditUnits * mfd::ui::DialogBaseUnits(mfd::ui::GetWindowFont(m_hWnd)).cy + 4) / 8;
}
