// Pick rules, written once for fax and mirrored for e-mail.

#include "addressbook/viewer/contactlist/pick_rules.h"

#include <algorithm>
#include <unordered_set>

namespace mfd::bookview {
namespace {

// Codes 0, 1 and 4 only offer numbers or addresses, and anything outside 0 to 7 counts as not
// picked. The picked set maps onto itself under MirrorCode, so the answer is the same before and
// after mirroring.
bool IsPicked(int code) { return code == 2 || code == 3 || (code >= 5 && code <= 7); }

// The entry with its flags as the fax rules read them: for Select E-Mail
// the code is mirrored and the flags exchanged.
struct OwnEntry {
  int code = 0;
  int own_flag = 0;    // the running command's flag
  int other_flag = 0;  // the other command's flag
};

// After this step own_flag belongs to the running command whichever it is. For e-mail, an entry
// with code 6, fax 0 and mail 1 becomes code 5, own 1 and other 0.
std::optional<OwnEntry> AsFax(PickKind kind, const std::optional<GroupEntry>& entry) {
  if (!entry.has_value()) return std::nullopt;
  if (kind == PickKind::kFax) return OwnEntry{entry->code, entry->fax_selected, entry->mail_selected};
  return OwnEntry{MirrorCode(entry->code), entry->mail_selected, entry->fax_selected};
}

// Only the two single-kind values swap; 4 (both kinds) and -1 (unreadable) mean the same for
// either command.
int MirrorKinds(int kinds) {
  if (kinds == 0) return 1;
  if (kinds == 1) return 0;
  return kinds;
}

std::optional<int> Mirrored(PickKind kind, std::optional<int> code) {
  if (!code.has_value() || kind == PickKind::kFax) return code;
  return MirrorCode(*code);
}

std::optional<RowToggle> ToggleFax(int code, const PassFlags* pass) {
  // A null pass allows both directions, which makes a single row a simple on/off switch.
  const bool may_add = pass == nullptr || !pass->no_new_picks;
  const bool may_drop = pass == nullptr || pass->drop_picks;
  switch (code) {
    case 0: return may_add ? std::optional<RowToggle>({2, 1, 1}) : std::nullopt;
    case 4: return may_add ? std::optional<RowToggle>({5, 1, 1}) : std::nullopt;
    // The contact is already counted through its e-mail pick, so going from 6 to 7 adds a pick but
    // no contact. Case 7 is the reverse.
    case 6: return may_add ? std::optional<RowToggle>({7, 0, 1}) : std::nullopt;
    case 2: return may_drop ? std::optional<RowToggle>({0, -1, -1}) : std::nullopt;
    case 5: return may_drop ? std::optional<RowToggle>({4, -1, -1}) : std::nullopt;
    case 7: return may_drop ? std::optional<RowToggle>({6, 0, -1}) : std::nullopt;
    default: return std::nullopt;  // 1 and 3 offer no fax number
  }
}

// The whole-group rules for fax; nullopt for an entry that is to count as
// missing.
std::optional<GroupPass> FaxGroupPassFromEntry(const OwnEntry& entry) {
  switch (entry.code) {
    case 0: return GroupPass{{false, false}, 2};
    case 4: return GroupPass{{false, false}, 5};
    case 6: return GroupPass{{false, false}, 7};
    case 2: return GroupPass{{true, true}, 0};
    // Members that offer only the other kind: nothing to pick or drop.
    case 3: return GroupPass{{true, false}, 3};
    case 5:
    case 7:
      // The other command's flag decides what is left: 0 means dropping the picks leaves the group
      // merely offering both (4), 1 means the e-mail pick remains (6). Any other value makes the
      // entry count as missing.
      if (entry.other_flag == 0) return GroupPass{{true, true}, 4};
      if (entry.other_flag == 1) return GroupPass{{false, entry.own_flag != 0}, 6};
      return std::nullopt;
    default: return std::nullopt;  // 1: a fax pass over e-mail members has no rule
  }
}

}  // namespace

// Mirroring twice gives back the same code, so one function serves for the way in and the way out.
// Codes without a partner pass unchanged.
int MirrorCode(int code) {
  switch (code) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    case 5: return 6;
    case 6: return 5;
    default: return code;
  }
}

std::optional<RowToggle> ToggleRow(PickKind kind, int code, const PassFlags* pass) {
  if (kind == PickKind::kFax) return ToggleFax(code, pass);
  // E-mail on code 5, where only fax is picked, mirrors to 6, toggles to 7 and mirrors back to 7,
  // with one more pick and no new contact.
  std::optional<RowToggle> toggle = ToggleFax(MirrorCode(code), pass);
  if (toggle.has_value()) toggle->code = MirrorCode(toggle->code);
  return toggle;
}

GroupPass WholeGroupPass(PickKind kind, const std::optional<GroupEntry>& entry, int member_kinds) {
  if (const std::optional<OwnEntry> own = AsFax(kind, entry)) {
    // A missing entry and one that no rule accepts both fall through to the member kinds below.
    if (std::optional<GroupPass> pass = FaxGroupPassFromEntry(*own)) {
      pass->new_code = Mirrored(kind, pass->new_code);
      return *pass;
    }
  }
  std::optional<int> code;
  // For e-mail with members that offer only e-mail, kinds 1 mirrors to 0, gives code 2 and returns
  // as 3. Unreadable members match no case and leave the code empty.
  switch (kind == PickKind::kFax ? member_kinds : MirrorKinds(member_kinds)) {
    case 0: code = 2; break;
    case 1: code = 1; break;
    case 4: code = 5; break;
    default: break;  // the members cannot be read
  }
  return GroupPass{{false, false}, Mirrored(kind, code)};
}

PassFlags GroupRowPass(PickKind kind, int code, const std::optional<GroupEntry>& entry) {
  const int own_code = kind == PickKind::kFax ? code : MirrorCode(code);
  OwnEntry flags = AsFax(kind, entry).value_or(OwnEntry{});
  // Flags the code contradicts: the entry counts as missing.
  const bool contradicts = IsPicked(own_code) && (flags.other_flag < 0 || flags.other_flag > 1 ||
                                                  ((own_code == 2 || own_code == 5) && flags.other_flag == 1));
  if (contradicts) flags = OwnEntry{};
  // A group not yet picked only adds: members already picked keep their picks.
  if (!IsPicked(own_code)) return PassFlags{false, false};
  if (flags.other_flag == 0) return PassFlags{true, true};
  // Only own codes 3, 6 and 7 with the other flag at 1 get here.
  return PassFlags{false, flags.own_flag != 0};
}

std::optional<int> GroupRowNewCode(PickKind kind, int code, const PassFlags& pass) {
  const int own = kind == PickKind::kFax ? code : MirrorCode(code);
  std::optional<int> result;
  // A pass that adds nothing returns the group to what it offers, so 5, 6 and 7 all become 4.
  if (pass.no_new_picks) {
    if (own == 0 || own == 2) result = 0;
    if (own == 1 || own == 3) result = 1;
    if (own >= 4 && own <= 7) result = 4;
  } else {
    switch (own) {
      case 0: result = 2; break;
      case 1: result = 1; break;
      case 3: result = 3; break;
      case 4: result = 5; break;
      case 6: result = 7; break;
      case 7: result = 6; break;
      default: break;  // 2 and 5 always come with no_new_picks
    }
  }
  return Mirrored(kind, result);
}

int ExcessDestinations(int fax_picks, int mail_picks, int change, int limit) {
  // Picks of 40 and 55 with a change of 10 against a limit of 100 give 5. A total under the limit
  // would be negative and is raised to 0.
  return std::max(0, fax_picks + mail_picks + change - limit);
}

PickChange CountToggles(PickKind kind, std::span<const PickRow> rows, const PassFlags* pass) {
  PickChange change;
  std::unordered_set<int> counted;
  for (const PickRow& row : rows) {
    // The first row of an id decides; repeats are skipped even if that row had nothing to toggle.
    if (!counted.insert(row.contact_id).second) continue;
    if (const std::optional<RowToggle> toggle = ToggleRow(kind, row.code, pass)) {
      change.contacts += toggle->contacts_change;
      change.picks += toggle->picks_change;
    }
  }
  return change;
}

}  // namespace mfd::bookview
