// The rules of the viewer's two pick commands, Select Fax Number and Select
// E-Mail: how one row's selection code toggles and what that changes in the
// counters, the pass flags and the new code of a group picked as a whole,
// and the check against the caller's limit on destinations.
//
// Every rule is written for fax; Select E-Mail is its mirror, with the codes
// exchanged 0 with 1, 2 with 3 and 5 with 6 (4 and 7 stay), the member
// kinds 0 with 1, and the group's fax and mail flags exchanged.
#pragma once

#include <optional>
#include <span>

namespace mfd::bookview {

enum class PickKind { kFax, kMail };

// The code as the other command sees it (the mirror).
int MirrorCode(int code);

// Flags of a pass over all members of one group.
struct PassFlags {
  bool no_new_picks = false;  // do not add picks
  bool drop_picks = false;    // remove existing picks
};

// A row's new code and what it changes; nullopt leaves the row as it is.
struct RowToggle {
  int code = 0;
  int contacts_change = 0;  // the pass's m_nSelectedContacts
  int picks_change = 0;     // the command's own counter
};
// Outside a whole-group pass (`pass` null) every row toggles; in one, a row
// is added only without no_new_picks and dropped only with drop_picks.
std::optional<RowToggle> ToggleRow(PickKind kind, int code, const PassFlags* pass);

// A group's entry in TempGrpSel.dat as the commands read it.
struct GroupEntry {
  int code = 0;
  int fax_selected = 0;
  int mail_selected = 0;
};

// The whole-group path: the pass flags and the group's new code from its
// entry, or from the kinds its members offer (GetGroupMemberKinds) when it
// has none. An entry whose code contradicts its flags counts as missing.
// The new code is nullopt when the members cannot be read (kinds -1).
struct GroupPass {
  PassFlags flags;
  std::optional<int> new_code;
};
GroupPass WholeGroupPass(PickKind kind, const std::optional<GroupEntry>& entry, int member_kinds);

// The groups-list path: the pass flags for a group row of `code` whose entry
// (if any) carries `entry`'s flags; an entry that contradicts them counts as
// missing.
PassFlags GroupRowPass(PickKind kind, int code, const std::optional<GroupEntry>& entry);
// The group row's new code after its pass completed; nullopt when no rule
// gives one (the code is then left as it is).
std::optional<int> GroupRowNewCode(PickKind kind, int code, const PassFlags& pass);

// The destinations a pick would leave beyond the caller's limit: 0 when it
// fits.
int ExcessDestinations(int fax_picks, int mail_picks, int change, int limit);

// The rows of the row path, each with its contact id and code.
struct PickRow {
  int contact_id = 0;
  int code = 0;
};
// What toggling `rows` changes in the counters. Each contact id counts once
// however often, and wherever, it is listed.
struct PickChange {
  int contacts = 0;
  int picks = 0;
};
PickChange CountToggles(PickKind kind, std::span<const PickRow> rows, const PassFlags* pass);

}  // namespace mfd::bookview
