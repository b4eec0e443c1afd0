// The picks of deleted contacts and groups.

#include <algorithm>
#include <vector>

#include "addressbook/viewer/contactlist/selection_bookkeeping.h"

namespace mfd::bookview {
namespace {

namespace key = abfiles::selection_key;
using abfiles::SelectionFile;

}  // namespace

// Takes every live pick of the given contacts out of the counters and the picks file, then
// refreshes the group each pick came through. The first failed write ends the walk and is
// returned.
Result<void> SelectionBookkeeping::DropDeletedContacts(SelectionFile& picks, SelectionFile& groups,
                                                       std::string_view book, std::span<const std::int32_t> ids) {
  // The ids may come in any order, and the binary search below needs them sorted.
  std::vector<std::int32_t> deleted(ids.begin(), ids.end());
  std::ranges::sort(deleted);
  for (int index = 0; index < *counters_.contact_sections; ++index) {
    const abfiles::ContactPick pick = picks.ReadContact(index);
    // A pick already marked as removed is passed over, so it is not subtracted from the counters a
    // second time.
    if (pick.book != book || pick.removal_status == 1 || !std::ranges::binary_search(deleted, pick.contact_id)) {
      continue;
    }
    --*counters_.selected_contacts;
    CountDropped(pick.image);
    auto marked = picks.SetNumber(index, key::kRemovalStatus, 1);
    if (!marked.ok()) return marked;
    // The loop goes on with the next index and an unchanged bound, so it relies on later entries
    // keeping their numbers.
    picks.DeleteEntry(index);
    // Key 0 means the pick belongs to no group, so there is no group entry to refresh.
    if (pick.group_key == 0) continue;
    auto refreshed = RefreshGroup(picks, groups, books_.private_book.name, pick.group_key);
    if (!refreshed.ok()) return refreshed.error();
    if (*refreshed) m_bGroupEntryReset = false;
  }
  return {};
}

// The contacts picked through the group stay picked: only their link to it is cut. The group's own
// entry, if there is one, is kept but reset to offer both kinds with nothing selected.
Result<void> SelectionBookkeeping::ForgetDeletedGroup(SelectionFile& picks, SelectionFile& groups, int group_key) {
  const std::string& book = books_.private_book.name;
  const std::optional<int> entry = groups.FindGroup(*counters_.group_sections, [&](const abfiles::GroupState& state) {
    return state.book == book && state.group_key == group_key;
  });
  if (entry.has_value()) {
    for (auto [name, value] : {std::pair{key::kImage, int{abfiles::kOffersBoth}}, {key::kFaxSelected, 0},
                               {key::kMailSelected, 0}}) {
      auto written = groups.SetNumber(*entry, name, value);
      if (!written.ok()) return written;
    }
  }
  for (int index = 0; index < *counters_.contact_sections; ++index) {
    const abfiles::ContactPick pick = picks.ReadContact(index);
    if (pick.book != book || pick.group_key != group_key) continue;
    auto moved = picks.SetNumber(index, key::kGroupKey, 0);
    if (moved.ok()) moved = picks.SetText(index, key::kGroupName, " ");
    if (!moved.ok()) return moved;
  }
  return {};
}

}  // namespace mfd::bookview
