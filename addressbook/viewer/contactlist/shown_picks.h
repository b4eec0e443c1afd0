// The picks a list fill shows in picker mode: read from the selection files
// once per fill (the file is parsed once, not once per row), then asked for
// each row's picture.
#pragma once

#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "common/abfiles/selection_files.h"

namespace mfd::bookview {

// Contact picks of one book's contact file, in section order.
class ShownContactPicks {
 public:
  ShownContactPicks() = default;  // browse mode: no picks
  // The entries 0 to `sections` - 1 of TempSel.dat whose "DB File: " is
  // `contact_file`; with `group_key` given, only those of that group.
  static ShownContactPicks Read(const abfiles::SelectionFile& picks, int sections,
                                std::string_view contact_file, std::optional<int> group_key = std::nullopt);

  // The picture of a row of a book's contact list: the first kept entry of
  // this contact outside any group gives its code while it is not being
  // removed; otherwise `plain`.
  int BookRowCode(int contact_id, int plain) const { return CodeFor(contact_id, 0, plain); }
  // The same for a member of `group_key`'s member list.
  int MemberRowCode(int contact_id, int group_key, int member_code) const {
    return CodeFor(contact_id, group_key, member_code);
  }

 private:
  struct Kept {
    int image = 0;
    int removal_status = 0;
  };
  int CodeFor(int contact_id, int group_key, int fallback) const;

  std::map<std::pair<int, int>, Kept> first_;  // (contact id, group key) -> first entry
};

// Group states of one book: TempGrpSel.dat entries 0 to `sections` - 1 whose
// "Address Book: " is `book`, by group key (the first entry of each).
class ShownGroupStates {
 public:
  ShownGroupStates() = default;
  static ShownGroupStates Read(const abfiles::SelectionFile& groups, int sections, std::string_view book);
  // The section index of the group's entry, or nullopt.
  std::optional<int> SectionOf(int group_key) const;

 private:
  std::map<int, int> first_;  // group key -> section index
};

}  // namespace mfd::bookview
