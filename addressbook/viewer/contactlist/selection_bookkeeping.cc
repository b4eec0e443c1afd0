// Selection bookkeeping over the two selection files.

#include "addressbook/viewer/contactlist/selection_bookkeeping.h"

#include <optional>
#include <unordered_set>
#include <vector>

#include "common/ansitext/ansi_text.h"

namespace mfd::bookview {
namespace {

namespace key = abfiles::selection_key;
using abfiles::SelectionFile;

// Runs `step` when everything before it worked.
class Writes {
 public:
  // The step runs at once and is not stored, so callers may capture locals by reference. After the
  // first failure the remaining steps are skipped and that error is kept, but writes already made
  // are not undone.
  template <typename Step>
  Writes& Then(Step step) {
    if (result_.ok()) result_ = step();
    return *this;
  }
  Result<void> result() const { return result_; }

 private:
  // A default result is a success, so the first step always runs.
  Result<void> result_;
};

// The code of an entry whose picks are taken back: what it offers.
int NotPicked(int code) {
  // A contact or group that offers both kinds goes back to offering both, whichever of them was
  // picked. Codes that are not picked pass unchanged.
  switch (code) {
    case abfiles::kFaxPicked: return abfiles::kOffersFax;
    case abfiles::kMailPicked: return abfiles::kOffersMail;
    case abfiles::kFaxPickedOfBoth:
    case abfiles::kMailPickedOfBoth:
    case abfiles::kBothPicked: return abfiles::kOffersBoth;
    default: return code;
  }
}

// A group entry's new code for the group's member kinds: nullopt keeps it,
// -1 resets it.
constexpr int kReset = -1;
std::optional<int> AdjustedGroupCode(int code, int kinds) {
  const bool picked = abfiles::IsPickedCode(code);
  // An unpicked entry is reset whatever the kinds are, so that its picture is rewritten to what
  // the group offers now.
  if (!picked) return (code == 0 || code == 1 || code == 4) ? std::optional<int>(kReset) : std::nullopt;
  switch (kinds) {
    // The members now offer only fax. A fax pick survives in its single-kind form, so 5 and 7
    // become 2, while 3 and 6 lose the kind they were about or no longer fit and are reset.
    case 0:
      if (code == 2) return std::nullopt;
      if (code == 5 || code == 7) return 2;
      return kReset;  // 3, 6
    case 1:
      if (code == 3) return std::nullopt;
      if (code == 6 || code == 7) return 3;
      return kReset;  // 2, 5
    // The members now offer both kinds, so a single-kind pick moves to its counterpart: 2 becomes
    // 5 and 3 becomes 6.
    case 4:
      if (code == 2) return 5;
      if (code == 3) return 6;
      return std::nullopt;  // 5, 6, 7
    default:
      return std::nullopt;  // an unreadable group keeps its picks
  }
}

// What UpdateGroupSelection does with a group entry.
struct GroupUpdate {
  // Keeping is the default, which is why an empty initializer in UpdateFor leaves the entry alone.
  // In a drop, the code is the one written with the removal mark.
  enum Action { kKeep, kDrop, kRewrite } action = kKeep;
  int code = 0;
  bool fax_cleared = false;
  bool mail_cleared = false;
};

// The state tells which kinds the group's contacts still have picked, and the entry gives up a
// kind that no contact has any more. An entry left with no pick is dropped; one that keeps a pick
// is rewritten.
GroupUpdate UpdateFor(int code, int state) {
  using A = GroupUpdate;
  const bool mail_only = state == kGroupMailOnlyPicked, fax_only = state == kGroupFaxOnlyPicked;
  const bool nothing = state == kGroupNothingPicked;
  switch (code) {
    case 2:
      if (mail_only || nothing) return {A::kDrop, 0, true, false};
      return {};
    case 3:
      if (fax_only || nothing) return {A::kDrop, 1, false, true};
      return {};
    case 5:
      if (mail_only || nothing) return {A::kDrop, 4, true, false};
      return {};
    case 6:
      if (fax_only || nothing) return {A::kDrop, 4, false, true};
      return {};
    case 7:
      // Code 7 is the only one that can lose one kind and keep the other: with only e-mail picks
      // left it becomes 6 and reports the fax pick as cleared.
      if (mail_only) return {A::kRewrite, 6, true, false};
      if (fax_only) return {A::kRewrite, 5, false, true};
      if (nothing) return {A::kDrop, 4, false, false};
      return {};
    default:
      return {};
  }
}

}  // namespace

// The name is matched without regard to case under the process code page. The result points into
// this object, so it is valid only as long as the object is; null means the name is none of the
// three books that have groups.
const BookFiles* ViewerBooks::GroupBookByName(std::string_view name) const {
  const UINT code_page = ansitext::ProcessCodePage();
  for (const BookFiles* book : {&private_book, &device_book, &import_book}) {
    if (ansitext::EqualsIgnoringCase(code_page, book->name, name)) return book;
  }
  return nullptr;
}

// This decides how SelectContacts identifies an entry: by contact and group in these three books,
// by contact alone elsewhere. The comparison is exact, including case.
bool ViewerBooks::KeysPicksByGroup(std::string_view name) const {
  return name == private_book.name || name == device_book.name || name == import_book.name;
}

int MemberKindsOf(std::span<const MemberOffer> members) {
  bool fax = false, mail = false;
  for (const MemberOffer& member : members) {
    fax = fax || member.fax;
    mail = mail || member.mail;
    // Once both kinds are seen, further members cannot change the answer.
    if (fax && mail) break;
  }
  if (fax && !mail) return 0;
  if (mail && !fax) return 1;
  // An empty group, or one whose members offer nothing, is also reported as 4.
  return 4;
}

// The counters are reached through pointers, so the change shows at once to whoever owns them. The
// number of selected contacts is left to the caller, which lowers it once per contact and not per
// kind.
void SelectionBookkeeping::CountDropped(int code) {
  if (abfiles::CodePicksFax(code)) --*counters_.fax_selections;
  if (abfiles::CodePicksMail(code)) --*counters_.mail_selections;
}

// The entry is fitted to the kinds the members offer now. True means an entry was reset to
// unpicked; false means there was none to reset, even if a code was rewritten on the way.
Result<bool> SelectionBookkeeping::SetGroupSelectionImage(SelectionFile& groups, int group_key, int kinds,
                                                          std::string_view book) {
  for (int index = 0; index < *counters_.group_sections; ++index) {
    const abfiles::GroupState state = groups.ReadGroup(index);
    if (state.book != book || state.group_key != group_key) continue;
    const std::optional<int> adjusted = AdjustedGroupCode(state.image, kinds);
    if (!adjusted.has_value()) continue;
    if (*adjusted != kReset) {
      // Only the code changes here, because the pick itself survives; the two flags keep their
      // values. The search then goes on to later entries.
      auto written = groups.SetNumber(index, key::kImage, *adjusted);
      if (!written.ok()) return written.error();
      continue;
    }
    // An unreadable group shows as offering both kinds, as the groups list
    // shows it; -1 names no picture.
    const int offered = kinds == kMemberKindsUnreadable ? abfiles::kOffersBoth : kinds;
    // Code and flags are reset together, so that the entry does not keep a selected flag beside an
    // unpicked code.
    auto written = Writes()
                       .Then([&] { return groups.SetNumber(index, key::kImage, offered); })
                       .Then([&] { return groups.SetNumber(index, key::kFaxSelected, 0); })
                       .Then([&] { return groups.SetNumber(index, key::kMailSelected, 0); })
                       .result();
    if (!written.ok()) return written.error();
    return true;
  }
  return false;
}

Result<int> SelectionBookkeeping::GetGroupSelectionState(const SelectionFile& picks, SelectionFile& groups,
                                                         std::string_view book, int group_key) {
  // Key 0 stands for no group, so there is no entry to correct.
  if (group_key == 0) return kGroupNothingToCorrect;
  const BookFiles* files = books_.GroupBookByName(book);
  if (files == nullptr) return kGroupNothingToCorrect;  // a book without groups
  const int kinds = member_kinds_(group_key, *files);
  // The entry is adjusted to the member kinds before the picks are examined. If that reset it, it
  // holds no picks any more and the comparison below is not needed.
  auto reset = SetGroupSelectionImage(groups, group_key, kinds, book);
  if (!reset.ok()) return reset.error();
  if (*reset) return kGroupNothingToCorrect;
  bool fax = false, mail = false;
  for (int index = 0; index < *counters_.contact_sections; ++index) {
    const abfiles::ContactPick pick = picks.ReadContact(index);
    if (pick.book != book || pick.group_key != group_key) continue;
    // One contact with both kinds picked proves that neither kind has vanished from the group, so
    // the scan can stop.
    if (pick.image == abfiles::kBothPicked) return kGroupNothingToCorrect;
    fax = fax || pick.image == abfiles::kFaxPicked || pick.image == abfiles::kFaxPickedOfBoth;
    mail = mail || pick.image == abfiles::kMailPicked || pick.image == abfiles::kMailPickedOfBoth;
  }
  if (!fax && !mail) return kGroupNothingPicked;
  // Picks of e-mail alone call for a correction only if the group offers more than e-mail. With
  // kinds 1 they are all it can have, and the fax case below works the same way with kinds 0.
  if (mail && !fax) return kinds == 1 ? kGroupNothingToCorrect : kGroupMailOnlyPicked;
  if (fax && !mail) return kinds == 0 ? kGroupNothingToCorrect : kGroupFaxOnlyPicked;
  return kGroupNothingToCorrect;
}

Result<void> SelectionBookkeeping::UpdateGroupSelection(SelectionFile& groups, std::string_view book,
                                                        int group_key, int state) {
  // These three start afresh on every call and gather results over all matching entries.
  // SelectGroup later reads the two cleared flags, so they describe the latest update only.
  m_bFaxPickCleared = false;
  m_bMailPickCleared = false;
  m_bNoPickedGroupEntry = true;
  for (int index = 0; index < *counters_.group_sections; ++index) {
    const abfiles::GroupState entry = groups.ReadGroup(index);
    if (entry.book != book || entry.group_key != group_key) continue;
    // This looks at the code as it was read, so an entry dropped a few lines below still counts as
    // a picked one.
    if (abfiles::IsPickedCode(entry.image)) m_bNoPickedGroupEntry = false;
    const GroupUpdate update = UpdateFor(entry.image, state);
    m_bFaxPickCleared = m_bFaxPickCleared || update.fax_cleared;
    m_bMailPickCleared = m_bMailPickCleared || update.mail_cleared;
    if (update.action == GroupUpdate::kDrop) {
      // The mark is written before the entry is deleted, and if it cannot be written the entry
      // stays.
      auto marked = groups.MarkGroupRemoved(index, update.code);
      if (!marked.ok()) return marked;
      groups.DeleteEntry(index);
    } else if (update.action == GroupUpdate::kRewrite) {
      // A rewrite comes only from code 7 and clears exactly one kind, so one flag is enough to
      // tell which number to set to 0.
      const auto* flag = update.fax_cleared ? key::kFaxSelected : key::kMailSelected;
      auto written = Writes()
                         .Then([&] { return groups.SetNumber(index, key::kImage, update.code); })
                         .Then([&] { return groups.SetNumber(index, flag, 0); })
                         .result();
      if (!written.ok()) return written;
    }
  }
  if (group_key != 0) {
    const bool one_kind_left = state == kGroupMailOnlyPicked || state == kGroupFaxOnlyPicked;
    // The flag is set unless no picked entry was found and just one kind is left. With key 0 it
    // keeps its former value.
    m_bGroupEntryReset = !(m_bNoPickedGroupEntry && one_kind_left);
  }
  return {};
}

// True means that a correction was carried out, not that an entry necessarily changed. Callers use
// it to decide whether m_bGroupEntryReset has to be taken back.
Result<bool> SelectionBookkeeping::RefreshGroup(const SelectionFile& picks, SelectionFile& groups,
                                                std::string_view book, int group_key) {
  auto state = GetGroupSelectionState(picks, groups, book, group_key);
  if (!state.ok()) return state.error();
  if (*state == kGroupNothingToCorrect) return false;
  auto updated = UpdateGroupSelection(groups, book, group_key, *state);
  if (!updated.ok()) return updated.error();
  return true;
}

// The group's entry is found or appended and the running command's flag is switched. What is
// written beyond book and key depends on whether the entry existed and on m_bGroupEntryReset, left
// by an earlier UpdateGroupSelection.
Result<void> SelectionBookkeeping::SelectGroup(SelectionFile& groups, std::string_view book, int group_key,
                                               int code, bool fax_command, bool mail_command) {
  std::optional<int> found;
  int fax = fax_command ? 1 : 0, mail = mail_command ? 1 : 0;
  for (int index = 0; index < *counters_.group_sections && !found; ++index) {
    const abfiles::GroupState entry = groups.ReadGroup(index);
    if (entry.book != book || entry.group_key != group_key) continue;
    found = index;
    // Both stored flags are loaded first so that the command not running keeps its value.
    fax = entry.fax_selected;
    mail = entry.mail_selected;
    // The fax flag goes off if the code has no fax part (1 or 3) or if the flag was already on.
    // With code 5 and a stored 0 it becomes 1; with a stored 1 it becomes 0. The e-mail line
    // mirrors this.
    if (fax_command) fax = (code == 1 || code == 3 || entry.fax_selected == 1) ? 0 : 1;
    if (mail_command) mail = (code == 0 || code == 2 || entry.mail_selected == 1) ? 0 : 1;
  }
  // A new entry takes the index just past the last section.
  const int index = found.value_or(*counters_.group_sections);
  Writes writes;
  writes.Then([&] { return groups.SetText(index, key::kAddressBook, book); })
      .Then([&] { return groups.SetNumber(index, key::kGroupKey, group_key); });
  // The entry was removed by a correction, so it is created again with both flags at 0. The code
  // is kept if that correction cleared a pick; otherwise its picks are taken off first.
  if (!found.has_value() && m_bGroupEntryReset) {
    const int written = (m_bFaxPickCleared || m_bMailPickCleared) ? code : NotPicked(code);
    writes.Then([&] { return groups.SetNumber(index, key::kImage, written); })
        .Then([&] { return groups.SetNumber(index, key::kFaxSelected, 0); })
        .Then([&] { return groups.SetNumber(index, key::kMailSelected, 0); });
  } else if (!found.has_value()) {
    writes.Then([&] { return groups.SetNumber(index, key::kImage, code); })
        .Then([&] { return groups.SetNumber(index, key::kFaxSelected, fax); })
        .Then([&] { return groups.SetNumber(index, key::kMailSelected, mail); });
  } else if (!m_bGroupEntryReset) {
    writes.Then([&] { return groups.SetNumber(index, key::kFaxSelected, fax); })
        .Then([&] { return groups.SetNumber(index, key::kMailSelected, mail); })
        .Then([&] { return groups.SetNumber(index, key::kImage, code); });
  }
  if (!found.has_value()) ++*counters_.group_sections;
  // The reset applies to one call only; left standing, it would change how the next group is
  // stored.
  m_bGroupEntryReset = false;
  return writes.result();
}

// Each distinct contact has one of three outcomes: an unpicked row deletes its entry, a picked row
// with an entry updates it, and a picked row without one appends it. The first failure ends the
// loop, and rows handled before it stay written.
Result<void> SelectionBookkeeping::SelectContacts(SelectionFile& picks, SelectionFile& groups,
                                                  const PickContext& context, std::span<const PickedRow> rows) {
  const bool keyed_by_group = books_.KeysPicksByGroup(context.book);
  struct Noted {
    int contact_id;
    int index;
    int group_key;
  };
  // The book's entries are read once up front. Entries appended in the loop below are not added
  // here, which is sound because no contact id is handled twice.
  std::vector<Noted> noted;
  for (int index = 0; index < *counters_.contact_sections; ++index) {
    const abfiles::ContactPick pick = picks.ReadContact(index);
    if (pick.book == context.book) noted.push_back({pick.contact_id, index, pick.group_key});
  }
  auto first_match = [&](int contact_id) -> std::vector<Noted>::iterator {
    for (auto it = noted.begin(); it != noted.end(); ++it) {
      // Suppose contact 12 is picked under group 3 and now listed under group 5. In a book keyed
      // by group it gets a second entry; in any other book the existing one is reused.
      if (it->contact_id == contact_id && (!keyed_by_group || it->group_key == context.group_key)) return it;
    }
    return noted.end();
  };

  // A contact listed twice, even apart, has one entry.
  std::unordered_set<int> written;
  for (const PickedRow& row : rows) {
    if (!written.insert(row.contact_id).second) continue;
    auto match = first_match(row.contact_id);
    if (!abfiles::IsPickedCode(row.code)) {
      // An unpicked row without an entry has nothing to take back, and unpicked rows are never
      // stored.
      if (match == noted.end()) continue;
      const int index = match->index;
      Writes writes;
      // The unpicked code must be on file before RefreshGroup runs, because its scan goes by the
      // code and does not look at the removal status. With the old code, this contact would still
      // count as a pick of its group.
      writes.Then([&] { return picks.SetNumber(index, key::kRemovalStatus, 1); })
          .Then([&] { return picks.SetNumber(index, key::kImage, row.code); });
      if (!keyed_by_group) writes.Then([&] { return picks.SetText(index, key::kGroupName, ""); });
      if (!writes.result().ok()) return writes.result();
      // The group key is read from the entry, so the entry is deleted only after this call.
      auto refreshed = RefreshGroup(picks, groups, context.book, picks.ReadContact(index).group_key);
      if (!refreshed.ok()) return refreshed.error();
      picks.DeleteEntry(index);
      noted.erase(match);  // its index is gone: a later row must not write into it again
      continue;
    }
    const bool reused = match != noted.end();
    const int index = reused ? match->index : *counters_.contact_sections;
    const int old_group_key = reused ? match->group_key : 0;
    Writes writes;
    writes.Then([&] { return picks.SetNumber(index, key::kContactId, row.contact_id); })
        .Then([&] { return picks.SetText(index, key::kAddressBook, context.book); })
        .Then([&] { return picks.SetNumber(index, key::kImage, row.code); });
    // Group name and key are written for a new entry, or for a reused one that had no group in a
    // book not keyed by group. Otherwise the entry keeps the group it was first picked under.
    if (!reused || (!keyed_by_group && old_group_key == 0)) {
      writes.Then([&] { return picks.SetText(index, key::kGroupName, context.group_name); })
          .Then([&] { return picks.SetNumber(index, key::kGroupKey, context.group_key); });
    }
    // Status 0 marks the entry as live; RemoveContactSelection passes over entries with any other
    // value.
    writes.Then([&] { return picks.SetText(index, key::kDbFile, context.contact_file); })
        .Then([&] { return picks.SetNumber(index, key::kRemovalStatus, 0); });
    if (!writes.result().ok()) return writes.result();
    if (!reused) {
      // The count grows only after every write succeeded, so a half-written entry stays outside
      // the range the loops read.
      ++*counters_.contact_sections;
      continue;
    }
    // In a book keyed by group a match always has the current group key, so this concerns only the
    // other books.
    if (old_group_key != 0 && old_group_key != context.group_key) {
      auto refreshed = RefreshGroup(picks, groups, context.book, old_group_key);
      if (!refreshed.ok()) return refreshed.error();
      // The correction concerned the contact's old group, so it must not affect how SelectGroup
      // stores the next one.
      if (*refreshed) m_bGroupEntryReset = false;
    }
  }
  return {};
}

Result<void> SelectionBookkeeping::DropBookSelections(SelectionFile& picks, SelectionFile& groups,
                                                      std::string_view book) {
  // Group entries of the device and import books are kept but returned to offering both kinds with
  // no flag set. Those of other books are not touched here.
  if (book == books_.device_book.name || book == books_.import_book.name) {
    for (int index = 0; index < *counters_.group_sections; ++index) {
      if (groups.ReadGroup(index).book != book) continue;
      auto written = Writes()
                         .Then([&] { return groups.SetNumber(index, key::kImage, abfiles::kOffersBoth); })
                         .Then([&] { return groups.SetNumber(index, key::kFaxSelected, 0); })
                         .Then([&] { return groups.SetNumber(index, key::kMailSelected, 0); })
                         .result();
      if (!written.ok()) return written;
    }
  }
  for (int index = 0; index < *counters_.contact_sections; ++index) {
    const abfiles::ContactPick pick = picks.ReadContact(index);
    if (pick.book != book) continue;
    // An entry already marked as removed is not counted down a second time.
    if (pick.removal_status != 1) {
      --*counters_.selected_contacts;
      CountDropped(pick.image);
    }
    // The section count stays as it is after the deletion, so the loop simply goes on to the next
    // index.
    auto marked = picks.SetNumber(index, key::kRemovalStatus, 1);
    if (!marked.ok()) return marked;
    picks.DeleteEntry(index);
  }
  return {};
}

// Entries are matched by the private book's contact file, not by book name. The loop does not stop
// at the first match, since a contact may be picked under several groups; each entry lowers the
// counters and has its own group refreshed.
Result<void> SelectionBookkeeping::RemoveContactSelection(SelectionFile& picks, SelectionFile& groups,
                                                          int contact_id) {
  for (int index = 0; index < *counters_.contact_sections; ++index) {
    const abfiles::ContactPick pick = picks.ReadContact(index);
    if (pick.db_file != books_.private_book.contact_file || pick.contact_id != contact_id ||
        pick.removal_status != 0) {
      continue;
    }
    CountDropped(pick.image);
    --*counters_.selected_contacts;
    auto written = Writes()
                       .Then([&] { return picks.SetNumber(index, key::kRemovalStatus, 1); })
                       .Then([&] { return picks.SetNumber(index, key::kGroupKey, 0); })
                       .result();
    if (!written.ok()) return written;
    picks.DeleteEntry(index);
    // The old key comes from the copy read before the writes; the one on file is 0 by now.
    auto refreshed = RefreshGroup(picks, groups, books_.private_book.name, pick.group_key);
    if (!refreshed.ok()) return refreshed.error();
    if (*refreshed) m_bGroupEntryReset = false;
  }
  return {};
}

// The contact's current fax and e-mail texts are compared with what its code stands for, and the
// picks are removed only if the two no longer agree.
Result<void> SelectionBookkeeping::DropEmptiedSelection(SelectionFile& picks, SelectionFile& groups,
                                                        std::string_view fax, std::string_view mail, int code,
                                                        int contact_id) {
  bool dropped = false;
  switch (code) {
    case 0:
    // These codes belong to a contact with fax only, so an e-mail text that is no longer empty
    // means the code is out of date. Codes 1 and 3 are treated the same way for fax.
    case 2: dropped = !mail.empty(); break;
    case 1:
    case 3: dropped = !fax.empty(); break;
    case 4:
    case 5:
    case 6:
    // Codes 4 to 7 need both texts: code 5 with a fax number but an empty e-mail text is dropped.
    case 7: dropped = fax.empty() || mail.empty(); break;
    default: break;
  }
  // If the code still fits, neither file is touched and the call succeeds.
  if (!dropped) return {};
  return RemoveContactSelection(picks, groups, contact_id);
}

}  // namespace mfd::bookview
