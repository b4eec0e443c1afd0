// Select of the search dialog: the chosen rows become entries of the
// picker's selection file TempSel.dat (new ones, or a raised "Image: " code
// of an entry the contact already has), with the caller's counters.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "addressbook/manager/search/search_row.h"
#include "common/abfiles/selection_files.h"

namespace mfd::bookmgr {

struct DestinationKinds {
  bool fax = false;
  bool mail = false;
};

struct SelectionCounters {
  int entryCount = 0;
  int selectedCount = 0;
  int faxCount = 0;
  int mailCount = 0;
};

// Where the rows come from: the book's label and contact file.
struct SelectionSource {
  std::string bookLabel;
  std::string contactFile;
};

// The image of a new entry for a row with or without fax number and e-mail;
// nullopt when the row adds nothing.
std::optional<int> NewEntryImage(DestinationKinds kinds, bool has_fax, bool has_mail);
// The raised image of an entry with image `image`; nullopt when the row
// cannot raise it (already selected).
std::optional<int> RaisedImage(DestinationKinds kinds, bool has_fax, bool has_mail, int image);

// New fax and mail destinations the rows would add.
struct SelectionGain {
  int fax = 0;
  int mail = 0;
};
SelectionGain CountSelection(const abfiles::SelectionFile& file, std::span<const SearchResultRow* const> rows,
                             DestinationKinds kinds, const SelectionSource& source,
                             const SelectionCounters& counters);

enum class SelectionWrite { kWritten, kNewEntryFailed, kRewriteFailed };
struct SelectionOutcome {
  SelectionWrite write = SelectionWrite::kWritten;
  bool alreadySelected = false;  // some row had nothing to add to its entry
};

// Writes the rows' entries, saving the file after each change, and raises
// the counters for what was written. Stops at the first failed save.
SelectionOutcome WriteSelection(abfiles::SelectionFile& file, std::span<const SearchResultRow* const> rows,
                                DestinationKinds kinds, const SelectionSource& source,
                                SelectionCounters* counters);

}  // namespace mfd::bookmgr
