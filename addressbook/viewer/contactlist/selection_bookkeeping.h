// Keeps the selection files in step with the picks the list shows: the
// entries of picked contacts in TempSel.dat, one entry per group in
// TempGrpSel.dat recording whether the group as a whole is picked for fax
// or e-mail, a group's entry recomputed when its members' picks change, and
// the picks of a reloaded book or of a contact whose destinations changed
// dropped.
//
// The operations work on both files loaded in memory (abfiles::
// SelectionFile): the window loads them, runs one operation, and saves them
// once, so the nested steps of an operation see each other's changes as the
// one-key-at-a-time writes would. Nothing here shows a message; writes
// report their failure to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/abfiles/selection_files.h"
#include "platform/base/result.h"

namespace mfd::bookview {

// A book's display name and the names of its files (language texts).
struct BookFiles {
  std::string name;
  std::string contact_file;
  std::string group_file;  // empty for books without groups
};

// The six books the viewer shows.
struct ViewerBooks {
  BookFiles private_book;  // texts 59, 148, 149
  BookFiles device_book;   // 60, 150, 151
  BookFiles mapi_book;     // 61, 152
  BookFiles wab_book;      // 62, 154
  BookFiles search_book;   // 63, 156
  BookFiles import_book;   // 66, 157, 158

  // The book with groups whose name is `name` (letter case ignored), or null.
  const BookFiles* GroupBookByName(std::string_view name) const;
  // Picks in these books are told apart by (contact id, group key); in the
  // others by the contact id alone.
  bool KeysPicksByGroup(std::string_view name) const;
};

// The counters of the pick state that the bookkeeping lowers or raises.
struct PickCounters {
  int* selected_contacts;  // picked contacts in all
  int* fax_selections;
  int* mail_selections;
  int* contact_sections;   // indexes given out in TempSel.dat
  int* group_sections;     // indexes given out in TempGrpSel.dat
};

// What a pick command works on: the book of the selected node and, for a
// group node, the group.
struct PickContext {
  std::string book;          // display name
  std::string contact_file;
  std::string group_name;    // empty outside a group
  int group_key = 0;         // 0 outside a group
};

// One selected row, with its code already toggled by the pick command.
struct PickedRow {
  int contact_id = 0;
  int code = 0;
};

// Member kinds of a group: 0 fax numbers only, 1 e-mail addresses only, 4
// both (or neither), -1 the group cannot be read.
inline constexpr int kMemberKindsUnreadable = -1;

// Group states: what the group's entry needs after its members' picks
// changed.
enum GroupSelectionState : int {
  kGroupNothingToCorrect = 0,
  kGroupMailOnlyPicked = 1,  // members hold e-mail picks, no fax picks, the group offers fax
  kGroupFaxOnlyPicked = 2,   // the other way round
  kGroupNothingPicked = 3,
};

class SelectionBookkeeping {
 public:
  using MemberKindsFn = std::function<int(int group_key, const BookFiles& book)>;

  SelectionBookkeeping(const ViewerBooks& books, PickCounters counters, MemberKindsFn member_kinds)
      : books_(books), counters_(counters), member_kinds_(std::move(member_kinds)) {}

  // Set by UpdateGroupSelection: the next SelectGroup writes a new group
  // entry as not picked. Cleared by SelectGroup, by each pick command at its
  // start, and when a contact entry's group refresh applied a state.
  bool m_bGroupEntryReset = false;
  // The last UpdateGroupSelection took a fax / e-mail pick away from a group
  // entry; met no group entry with a picked code.
  bool m_bFaxPickCleared = false;
  bool m_bMailPickCleared = false;
  bool m_bNoPickedGroupEntry = false;

  // Writes the picks of `rows` (made in `context`) into TempSel.dat: a row
  // no longer picked has its entry marked, its group refreshed and its
  // section deleted; a picked row re-uses its entry or gets a new one.
  Result<void> SelectContacts(abfiles::SelectionFile& picks, abfiles::SelectionFile& groups,
                              const PickContext& context, std::span<const PickedRow> rows);
  // Records a group-level pick of group `key` of `book` with the group's new
  // code; `fax_command` / `mail_command` say which pick command runs.
  Result<void> SelectGroup(abfiles::SelectionFile& groups, std::string_view book, int key, int code,
                           bool fax_command, bool mail_command);
  // Adjusts the book's entries of group `key` to the group's current member
  // kinds; true when an entry was reset to not picked.
  Result<bool> SetGroupSelectionImage(abfiles::SelectionFile& groups, int key, int kinds,
                                      std::string_view book);
  // What group `key` of `book` needs, from its members' picks.
  Result<int> GetGroupSelectionState(const abfiles::SelectionFile& picks, abfiles::SelectionFile& groups,
                                     std::string_view book, int key);
  // Takes the picks that `state` says are gone away from the group's entry.
  Result<void> UpdateGroupSelection(abfiles::SelectionFile& groups, std::string_view book, int key, int state);
  // Drops every pick of `book` after its contents were replaced.
  Result<void> DropBookSelections(abfiles::SelectionFile& picks, abfiles::SelectionFile& groups,
                                  std::string_view book);
  // Drops every valid pick of private contact `contact_id`.
  Result<void> RemoveContactSelection(abfiles::SelectionFile& picks, abfiles::SelectionFile& groups,
                                      int contact_id);
  // After a private contact was stored: drops its picks when its
  // destinations no longer fit the code its row had.
  Result<void> DropEmptiedSelection(abfiles::SelectionFile& picks, abfiles::SelectionFile& groups,
                                    std::string_view fax, std::string_view mail, int code, int contact_id);
  // Before contacts `ids` of `book` are deleted: drops their valid picks
  // (the counters lowered once per entry) and refreshes the private groups
  // the picks were made in (deleted_picks.cc).
  Result<void> DropDeletedContacts(abfiles::SelectionFile& picks, abfiles::SelectionFile& groups,
                                   std::string_view book, std::span<const std::int32_t> ids);
  // After private group `key` was deleted: its entry shows no pick (code
  // 4, both flags 0) and the private book's picks made in it no longer
  // name it (group key 0, group name a single space).
  Result<void> ForgetDeletedGroup(abfiles::SelectionFile& picks, abfiles::SelectionFile& groups, int key);

 private:
  // GetGroupSelectionState and, when it is not 0, UpdateGroupSelection;
  // true when a state was applied.
  Result<bool> RefreshGroup(const abfiles::SelectionFile& picks, abfiles::SelectionFile& groups,
                            std::string_view book, int key);
  // Lowers the counters by one pick of `code`.
  void CountDropped(int code);

  const ViewerBooks& books_;
  PickCounters counters_;
  MemberKindsFn member_kinds_;
};

// The member kinds of a group from what its members offer.
struct MemberOffer {
  bool fax = false;
  bool mail = false;
};
int MemberKindsOf(std::span<const MemberOffer> members);

}  // namespace mfd::bookview
