// The item list shared by list boxes and combo boxes (internal).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/internal/window_core.h"
#include "platform/win32/types.h"

namespace mfd::ui::internal {

struct StringItem {
  std::string text;
  DWORD_PTR data = 0;
  bool selected = false;
};

class StringItems {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  bool valid(int index) const { return index >= 0 && index < count(); }
  StringItem& at(int index) { return items_[static_cast<std::size_t>(index)]; }
  const StringItem& at(int index) const { return items_[static_cast<std::size_t>(index)]; }

  // Appends, or inserts at its sorted place; answers the index.
  int Add(std::string_view text, bool sorted);
  // -1 appends; answers the index or -1 when out of range.
  int Insert(int index, std::string_view text);
  bool Delete(int index);
  void Clear() { items_.clear(); }
  // Case-insensitive search after `start`, wrapping around; -1 when none.
  int Find(int start, std::string_view text, bool exact) const;

 private:
  std::vector<StringItem> items_;
};

// The state of a control over a StringItems list (CStringListWnd).
class StringListState : public ControlState {
 public:
  // `sort_style`: the style bit that keeps the control's items sorted.
  explicit StringListState(DWORD sort_style) : sort_style_(sort_style) {}

  bool Sorted(const CWnd& self) const { return (self.GetStyle() & sort_style_) != 0; }
  // The current item was deleted; `current` is already -1.
  virtual void CurrentDeleted(CWnd& self) { (void)self; }
  // All items were removed; `current` is already -1.
  virtual void Reset(CWnd& self) { (void)self; }

  StringItems items;
  int current = -1;

 private:
  DWORD sort_style_;
};

}  // namespace mfd::ui::internal
