// The item list shared by list boxes and combo boxes (internal).
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace mfd::ui::internal
