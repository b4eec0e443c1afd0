// Each chosen row matched against the selection file's entries (a new entry,
// a raised image code, or nothing), counted first, then written and counted.

#include "addressbook/manager/search/search_selection.h"

namespace mfd::bookmgr {
namespace {

using abfiles::ContactPick;

// Turns chosen rows into entries of the selection file, or raises the image of entries already
// there. ChangeOf decides what one row does and writes nothing; CountSelection adds up its answers
// and WriteSelection carries them out, so both follow the same rules. Rows are looked up with the
// caller's entryCount, which WriteSelection raises after each new entry so that later rows are
// checked against it too. An empty fax or mail text counts as not having one.
bool Has(const char* text) { return text[0] != '\0'; }

// Contact, book and group must all agree, so a contact found in two groups can have an entry for
// each.
std::optional<int> EntryOf(const abfiles::SelectionFile& file, const SearchResultRow& row,
                           const SelectionSource& source, int count) {
  return file.FindContact(count, [&](const ContactPick& pick) {
    return pick.contact_id == row.contactId && pick.book == source.bookLabel &&
           pick.group_key == row.groupKey;
  });
}

// What a row does: a new entry or a raised one with its image, or nothing.
struct RowChange {
  std::optional<int> entry;  // existing entry, else a new one
  std::optional<int> image;  // nullopt: nothing to write
  bool fax = false;
  bool mail = false;
  bool alreadySelected = false;
};

RowChange ChangeOf(const abfiles::SelectionFile& file, const SearchResultRow& row, DestinationKinds kinds,
                   const SelectionSource& source, int count) {
  RowChange change;
  const bool has_fax = Has(row.faxNumber);
  const bool has_mail = Has(row.emailAddress);
  change.entry = EntryOf(file, row, source, count);
  if (!change.entry) {
    // A row without a wanted address yields no image, and both counters then stay as they are.
    change.image = NewEntryImage(kinds, has_fax, has_mail);
    change.fax = change.image && abfiles::CodePicksFax(*change.image);
    change.mail = change.image && abfiles::CodePicksMail(*change.image);
    return change;
  }
  const int image = file.ReadContact(*change.entry).image;
  change.image = RaisedImage(kinds, has_fax, has_mail, image);
  if (!change.image) {
    // Set only for an existing entry with nothing to gain; a new row that lacks the wanted address
    // is passed over without this mark.
    change.alreadySelected = true;
    return change;
  }
  // The counter of the kind that raised it: with both kinds, the kind the
  // entry lacked.
  if (kinds.fax && kinds.mail) {
    change.fax = image == abfiles::kMailPickedOfBoth;
    change.mail = image == abfiles::kFaxPickedOfBoth;
  } else {
    change.fax = kinds.fax;
    change.mail = kinds.mail;
  }
  return change;
}

}  // namespace

// When one kind is asked for, the OfBoth codes record that the row has the other address as well.
// A fax request for a row with both gives kFaxPickedOfBoth, and a later mail request lets
// RaisedImage lift it to kBothPicked.
std::optional<int> NewEntryImage(DestinationKinds kinds, bool has_fax, bool has_mail) {
  if (kinds.fax && kinds.mail) {
    if (has_fax && has_mail) return abfiles::kBothPicked;
    if (has_fax) return abfiles::kFaxPicked;
    if (has_mail) return abfiles::kMailPicked;
    return std::nullopt;
  }
  if (kinds.fax && has_fax) return has_mail ? abfiles::kFaxPickedOfBoth : abfiles::kFaxPicked;
  if (kinds.mail && has_mail) return has_fax ? abfiles::kMailPickedOfBoth : abfiles::kMailPicked;
  return std::nullopt;
}

std::optional<int> RaisedImage(DestinationKinds kinds, bool has_fax, bool has_mail, int image) {
  if (image == abfiles::kBothPicked) return std::nullopt;
  if (kinds.fax && kinds.mail) {
    // With both kinds wanted, only an entry that holds one of two addresses can gain; it lacks
    // exactly one.
    if (has_fax && has_mail && (image == abfiles::kMailPickedOfBoth || image == abfiles::kFaxPickedOfBoth)) {
      return abfiles::kBothPicked;
    }
    return std::nullopt;
  }
  if (kinds.fax && has_fax &&
      !((image == abfiles::kFaxPicked && !has_mail) || image == abfiles::kFaxPickedOfBoth)) {
    return abfiles::kBothPicked;
  }
  if (kinds.mail && has_mail &&
      !((image == abfiles::kMailPicked && !has_fax) || image == abfiles::kMailPickedOfBoth)) {
    return abfiles::kBothPicked;
  }
  return std::nullopt;
}

// Changes neither the file nor the counters, so the gain can be known before anything is written.
SelectionGain CountSelection(const abfiles::SelectionFile& file, std::span<const SearchResultRow* const> rows,
                             DestinationKinds kinds, const SelectionSource& source,
                             const SelectionCounters& counters) {
  SelectionGain gain;
  for (const SearchResultRow* row : rows) {
    const RowChange change = ChangeOf(file, *row, kinds, source, counters.entryCount);
    if (!change.image) continue;
    gain.fax += change.fax ? 1 : 0;
    gain.mail += change.mail ? 1 : 0;
  }
  return gain;
}

SelectionOutcome WriteSelection(abfiles::SelectionFile& file, std::span<const SearchResultRow* const> rows,
                                DestinationKinds kinds, const SelectionSource& source,
                                SelectionCounters* counters) {
  SelectionOutcome outcome;
  for (const SearchResultRow* row : rows) {
    const RowChange change = ChangeOf(file, *row, kinds, source, counters->entryCount);
    outcome.alreadySelected |= change.alreadySelected;
    if (!change.image) continue;
    // An existing entry gets only a new image, so entryCount and selectedCount stay the same.
    if (change.entry) {
      if (!file.SetNumber(*change.entry, abfiles::selection_key::kImage, *change.image).ok() ||
          !file.Save().ok()) {
        outcome.write = SelectionWrite::kRewriteFailed;
        return outcome;
      }
    } else {
      ContactPick pick;
      pick.contact_id = row->contactId;
      pick.book = source.bookLabel;
      pick.image = *change.image;
      // Without a group name the pick keeps its default group fields.
      if (row->groupName[0] != '\0') {
        pick.group_name = row->groupName;
        pick.group_key = row->groupKey;
      }
      pick.db_file = source.contactFile;
      // The new entry goes in at index entryCount, which is raised only once the save has
      // succeeded.
      if (!file.WriteContact(counters->entryCount, pick, abfiles::PickWriter::kSearch).ok() ||
          !file.Save().ok()) {
        outcome.write = SelectionWrite::kNewEntryFailed;
        return outcome;
      }
      ++counters->entryCount;
      ++counters->selectedCount;
    }
    // Reached only after a successful save. When a later row fails, the counters still cover the
    // rows saved before it.
    counters->faxCount += change.fax ? 1 : 0;
    counters->mailCount += change.mail ? 1 : 0;
  }
  return outcome;
}

}  // namespace mfd::bookmgr
