// Item lists of list boxes and combo boxes.

#include "platform/ui/controls/string_items.h"

#include "platform/win32/ascii.h"

namespace mfd::ui::internal {
namespace {

using win32::CompareNoCase;

}  // namespace

// Edits and searches the item list behind list boxes and combo boxes. Positions are plain indexes,
// so an insertion or deletion shifts the items after it and callers must adjust the indexes they
// keep.
int StringItems::Add(std::string_view text, bool sorted) {
  std::size_t at = items_.size();
  if (sorted) {
    // The scan passes items that compare equal, so a duplicate lands after them: "B" added to "a",
    // "b", "c" gets index 2.
    at = 0;
    while (at < items_.size() && CompareNoCase(items_[at].text, text) <= 0) ++at;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), StringItem{std::string(text)});
  return static_cast<int>(at);
}

int StringItems::Insert(int index, std::string_view text) {
  if (index < -1 || index > count()) return -1;
  std::size_t at = index == -1 ? items_.size() : static_cast<std::size_t>(index);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), StringItem{std::string(text)});
  return static_cast<int>(at);
}

bool StringItems::Delete(int index) {
  if (!valid(index)) return false;
  items_.erase(items_.begin() + index);
  return true;
}

int StringItems::Find(int start, std::string_view text, bool exact) const {
  int n = count();
  if (n == 0) return -1;
  // The item at `start` is tried last: with three items and start 1, the order is 2, 0, 1.
  int first = valid(start) ? start + 1 : 0;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    std::string_view item = at(i).text;
    if (exact) {
      if (CompareNoCase(item, text) == 0) return i;
    } else if (item.size() >= text.size() && CompareNoCase(item.substr(0, text.size()), text) == 0) {
      return i;
    }
  }
  return -1;
}

}  // namespace mfd::ui::internal
