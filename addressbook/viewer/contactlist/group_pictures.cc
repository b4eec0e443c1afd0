// Pictures of the groups list.

#include "addressbook/viewer/contactlist/group_pictures.h"

namespace mfd::bookview {

namespace {

// The text shown when a selection file cannot be written.
constexpr int kSelectionWriteFailed = 343;

}  // namespace

// Setting `groups_` is what selects picker mode. The walks, book, keeping and groups objects are
// held by reference or pointer and must outlive this one.
GroupPictures::GroupPictures(const BookWalks& walks, const BookFiles& book, bool device_book,
                             SelectionBookkeeping& keeping, abfiles::SelectionFile& groups, int group_sections)
    : walks_(walks),
      book_(book),
      device_book_(device_book),
      keeping_(&keeping),
      groups_(&groups),
      shown_(ShownGroupStates::Read(groups, group_sections, book.name)) {}

int GroupPictures::Kinds(int key) {
  int error = kWalkOk;
  const int kinds = walks_.MemberKinds(book_.group_file, book_.contact_file, key, device_book_, &error);
  // Later errors do not replace the first, and the walk's result is returned even after a failure.
  if (error != kWalkOk && first_error_ == kWalkOk) first_error_ = error;
  return kinds;
}

int GroupPictures::operator()(int key) {
  const int kinds = Kinds(key);
  // In browse mode, or for a group without an entry, the members' kinds are the picture.
  const std::optional<int> section = groups_ != nullptr ? shown_.SectionOf(key) : std::nullopt;
  if (!section.has_value()) return kinds == kMemberKindsUnreadable ? abfiles::kOffersBoth : kinds;
  auto adjusted = keeping_->SetGroupSelectionImage(*groups_, key, kinds, book_.name);
  if (!adjusted.ok() && first_error_ == kWalkOk) first_error_ = kSelectionWriteFailed;
  changed_ = true;
  // Read again after the adjustment, which may have changed the code; a value outside 0 to 7 is
  // shown as kOffersBoth.
  const int image = groups_->ReadGroup(*section).image;
  return image >= 0 && image <= 7 ? image : abfiles::kOffersBoth;
}

}  // namespace mfd::bookview
