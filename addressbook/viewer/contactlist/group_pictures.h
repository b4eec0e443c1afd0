// The pictures of a book's groups in the groups list. In browse mode a
// group shows the kinds of destination its members offer (an unreadable
// group as 4). In picker mode a group with an entry in TempGrpSel.dat first
// has that entry adjusted to its members' kinds and then shows the entry's
// code; the file is loaded once for the whole list and saved once after it.
#pragma once

#include <string>

#include "addressbook/viewer/contactlist/book_walks.h"
#include "addressbook/viewer/contactlist/selection_bookkeeping.h"
#include "addressbook/viewer/contactlist/shown_picks.h"

namespace mfd::bookview {

class GroupPictures {
 public:
  // Browse mode.
  GroupPictures(const BookWalks& walks, const BookFiles& book, bool device_book)
      : walks_(walks), book_(book), device_book_(device_book) {}
  // Picker mode: `groups` is TempGrpSel.dat loaded for this fill.
  GroupPictures(const BookWalks& walks, const BookFiles& book, bool device_book, SelectionBookkeeping& keeping,
                abfiles::SelectionFile& groups, int group_sections);

  int operator()(int key);

  // The language text of the first failure met (kWalkOk when none): a group
  // that could not be read, or a selection-file write refused.
  int first_error() const { return first_error_; }
  // True when TempGrpSel.dat was changed and must be saved.
  bool changed() const { return changed_; }

 private:
  int Kinds(int key);

  const BookWalks& walks_;
  const BookFiles& book_;
  bool device_book_;
  SelectionBookkeeping* keeping_ = nullptr;
  abfiles::SelectionFile* groups_ = nullptr;
  ShownGroupStates shown_;
  int first_error_ = kWalkOk;
  bool changed_ = false;
};

}  // namespace mfd::bookview
