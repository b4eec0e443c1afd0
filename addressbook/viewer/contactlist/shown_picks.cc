// Picks shown by the list fills.

#include "addressbook/viewer/contactlist/shown_picks.h"

namespace mfd::bookview {

// Turns the numbered entries of a selection file into maps. Each Read walks the sections from 0,
// skips entries of other books and keeps the first entry per key; CodeFor and SectionOf then
// answer from those maps alone. They show the file as it was at Read, so a changed file needs a
// new Read.
ShownContactPicks ShownContactPicks::Read(const abfiles::SelectionFile& picks, int sections,
                                          std::string_view contact_file, std::optional<int> group_key) {
  ShownContactPicks shown;
  for (int index = 0; index < sections; ++index) {
    const abfiles::ContactPick pick = picks.ReadContact(index);
    if (pick.db_file != contact_file) continue;  // gaps have no file and never match
    if (group_key.has_value() && pick.group_key != *group_key) continue;
    shown.first_.try_emplace({pick.contact_id, pick.group_key}, Kept{pick.image, pick.removal_status});
  }
  return shown;
}

int ShownContactPicks::CodeFor(int contact_id, int group_key, int fallback) const {
  auto it = first_.find({contact_id, group_key});
  // Only the first entry counts: while it is being removed the row shows `fallback`, even if a
  // later section holds a live pick for the same key.
  if (it == first_.end() || it->second.removal_status != 0) return fallback;
  // A code that names no picture (an edited file) shows the plain one.
  const int image = it->second.image;
  return image >= 0 && image <= 7 ? image : fallback;
}

ShownGroupStates ShownGroupStates::Read(const abfiles::SelectionFile& groups, int sections,
                                        std::string_view book) {
  ShownGroupStates shown;
  for (int index = 0; index < sections; ++index) {
    const abfiles::GroupState state = groups.ReadGroup(index);
    if (state.book != book) continue;
    // With sections 2 and 5 both for one group, 2 stays.
    shown.first_.try_emplace(state.group_key, index);
  }
  return shown;
}

std::optional<int> ShownGroupStates::SectionOf(int group_key) const {
  auto it = first_.find(group_key);
  if (it == first_.end()) return std::nullopt;
  return it->second;
}

}  // namespace mfd::bookview
