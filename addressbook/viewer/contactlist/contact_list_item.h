// The record each row of the viewer's contact list owns (its item data),
// how a contact or a group becomes one, the row pictures (selection codes)
// a contact offers, and the order the list's sort gives two rows.
//
// Texts are the ANSI code page's bytes, as the books hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bookapi/contactdb.h"
#include "platform/win32/types.h"

namespace mfd::bookview {

struct ContactListItem {
  char name[101];      // column 0: the display name, or the group's name
  char mail[193];      // column 2 (empty for groups)
  char fax[129];       // column 1: the first fax number (empty for groups)
  char furigana[65];   // column 3, code page 932 only (empty for groups)
  std::int32_t id;     // contact id in its book, or the group key
};
static_assert(sizeof(ContactListItem) == 492);
static_assert(offsetof(ContactListItem, id) == 488);

// Longest display name the list composes, in bytes.
inline constexpr std::size_t kComposedNameLimit = 70;

// The contact's display name: the stored one when not empty, else composed
// into `entry.display_name` from prefix, names and suffix (on code page 932
// last name first), cut at kComposedNameLimit bytes on a character
// boundary. With every part empty it is a single space.
std::string DisplayNameOf(UINT code_page, ContactEntry& entry);

// The picture of a contact that no pick changes: 0 fax number only, 1
// e-mail address only, 4 both; 0 with neither (as a new contact gets).
int PlainCode(std::string_view fax, std::string_view mail);
int PlainCode(UINT code_page, const ContactEntry& entry);

// The picture of a device-book group member: its membership kind for the
// group (1 fax, 2 e-mail, 5 both) less one; `plain` for any other kind.
int MembershipCode(std::int32_t kind, int plain);

// Fills a zeroed row from a contact (composing its display name first).
void FillContactRow(UINT code_page, ContactEntry& entry, ContactListItem* row);
// Fills a zeroed row from a contact that a command stored: its display
// name, or else the first and the last name (on code page 932 last name
// first) with one space between and neither prefix nor suffix.
void FillAddedContactRow(UINT code_page, const ContactEntry& entry, ContactListItem* row);
// Fills a zeroed row from a group.
void FillGroupRow(UINT code_page, std::string_view name, int key, ContactListItem* row);

// Whether a contact row still shows `stored`, the contact its id names in
// the book now: its name (as a fill or a command composed it), fax number
// and e-mail address. A row whose contact another window deleted, or whose
// id another window gave a new contact, shows something else.
bool RowShowsContact(UINT code_page, const ContactListItem& row, const ContactEntry& stored);

// Sort keys of the list.
enum ListSortField : int {
  kSortFieldName = 0,
  kSortFieldFax = 1,
  kSortFieldMail = 2,
  kSortFieldFurigana = 3,
};

// The list's comparison of two rows by `field`, ignoring the case of
// single-byte letters and taking double-byte characters whole. Descending
// exchanges the rows first. A list of groups compares names only (any other
// field gives 0); an unknown field gives 0.
int CompareListItems(UINT code_page, const ContactListItem& a, const ContactListItem& b, int field,
                     bool ascending, bool list_shows_groups);

}  // namespace mfd::bookview
