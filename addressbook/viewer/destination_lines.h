// The destinations that the picks in TempSel.dat stand for, as the
// Destinations dialog lists them and the destination list file carries
// them: one line per valid pick, with a fax record, an e-mail record or
// both, read from the pick's book.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/bookapi/contactdb_binding.h"
#include "common/abfiles/destination_list_file.h"
#include "common/abfiles/selection_files.h"
#include "platform/win32/types.h"

namespace mfd::bookview {

struct DestinationLine {
  int section = 0;  // the pick's entry index in TempSel.dat
  std::optional<abfiles::FaxDestination> fax;
  std::optional<abfiles::EmailDestination> mail;
  // The list's columns (ANSI bytes): the display name (composed when the
  // contact has none), one-touch id, group name, first fax number, e-mail.
  std::string shown_name;
  std::string one_touch_id;
  std::string group_name;
  std::string fax_number;
  std::string mail_address;

  // The line's picture: 2 fax, 3 e-mail, 7 both.
  int picture() const { return fax && mail ? 7 : (fax ? 2 : 3); }
};

// The lines of the valid picks among entries 0 to `count` - 1, in entry
// order; each contact read from its entry's "DB File: " through `db`.
// Answers 0, or the language text of the failure (348: an export is
// missing; 344: a book cannot be opened) with the lines read before it.
int ReadDestinationLines(const abfiles::SelectionFile& picks, int count, const contactdb::ContactDbBinding& db,
                         UINT code_page, std::vector<DestinationLine>* lines);

// The destination list of `lines`, each kind in line order.
abfiles::DestinationList DestinationListOf(std::span<const DestinationLine> lines);

// The "Image: " a removed pick is written with: what it offers unpicked.
int RemovedPickCode(int code);

}  // namespace mfd::bookview
