// What list boxes and combo boxes share.

#include "platform/ui/controls/string_list.h"

#include "platform/ui/controls/string_items.h"

using mfd::ui::internal::StringListState;

namespace {

// Runs the shared list operations on the StringListState that StateAs finds for the window,
// answering kError (or doing nothing, in ResetContent) when there is none. An edit first changes
// the items, then corrects `current` so that it still names the same item, then calls the state's
// hook if the current item was lost, and last announces the change. Keep that order: the hooks
// expect the list and `current` to be up to date.
constexpr int kError = -1;

}  // namespace

int CStringListWnd::AddString(std::string_view text) {
  auto* s = StateAs<StringListState>();
  if (s == nullptr) return kError;
  int at = s->items.Add(text, s->Sorted(*this));
  // An insertion at or before the current item pushes it down: current 2 and a new item at 2 give
  // 3. With no current item (-1) the test fails, because `at` is at least 0.
  if (s->current >= at) ++s->current;
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return at;
}

int CStringListWnd::InsertString(int index, std::string_view text) {
  auto* s = StateAs<StringListState>();
  if (s == nullptr) return kError;
  int at = s->items.Insert(index, text);
  if (at < 0) return kError;
  if (s->current >= at) ++s->current;
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return at;
}

int CStringListWnd::DeleteString(UINT index) {
  auto* s = StateAs<StringListState>();
  // An index too large for int turns negative in the cast and Delete refuses it.
  if (s == nullptr || !s->items.Delete(static_cast<int>(index))) return kError;
  if (s->current == static_cast<int>(index)) {
    s->current = -1;
    s->CurrentDeleted(*this);
  } else if (s->current > static_cast<int>(index)) {
    // Current 3 becomes 2 when item 1 goes.
    --s->current;
  }
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return s->items.count();
}

void CStringListWnd::ResetContent() {
  auto* s = StateAs<StringListState>();
  if (s == nullptr) return;
  s->items.Clear();
  s->current = -1;
  s->Reset(*this);
  NotifyChanged(mfd::ui::WindowChange::kItems);
}

int CStringListWnd::GetCount() const {
  auto* s = StateAs<StringListState>();
  return s == nullptr ? kError : s->items.count();
}

int CStringListWnd::GetCurSel() const {
  auto* s = StateAs<StringListState>();
  return s == nullptr ? kError : s->current;
}

int CStringListWnd::SetItemData(int index, DWORD_PTR data) {
  auto* s = StateAs<StringListState>();
  if (s == nullptr || !s->items.valid(index)) return kError;
  s->items.at(index).data = data;
  return 0;
}

DWORD_PTR CStringListWnd::GetItemData(int index) const {
  auto* s = StateAs<StringListState>();
  // The return type is unsigned, so failure shows as a value with its bits all set.
  if (s == nullptr || !s->items.valid(index)) return static_cast<DWORD_PTR>(kError);
  return s->items.at(index).data;
}

int CStringListWnd::FindString(int start, std::string_view prefix) const {
  auto* s = StateAs<StringListState>();
  return s == nullptr ? kError : s->items.Find(start, prefix, false);
}

int CStringListWnd::FindStringExact(int start, std::string_view text) const {
  auto* s = StateAs<StringListState>();
  return s == nullptr ? kError : s->items.Find(start, text, true);
}

int CStringListWnd::ItemText(int index, std::string& text) const {
  auto* s = StateAs<StringListState>();
  if (s == nullptr || !s->items.valid(index)) return kError;
  text = s->items.at(index).text;
  return static_cast<int>(text.size());
}

int CStringListWnd::ItemTextLength(int index) const {
  auto* s = StateAs<StringListState>();
  if (s == nullptr || !s->items.valid(index)) return kError;
  return static_cast<int>(s->items.at(index).text.size());
}
