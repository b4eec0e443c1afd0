// Rows of the contact list.

#include "addressbook/viewer/contactlist/contact_list_item.h"

#include <cstring>
#include <string>

#include "common/ansitext/ansi_text.h"

namespace mfd::bookview {
namespace {

// The array size is deduced from the field, so the bound follows the record if a field's length
// changes.
template <std::size_t N>
std::string_view FieldText(UINT code_page, const char (&field)[N]) {
  return ansitext::BoundedText(code_page, field, N);
}

template <std::size_t N>
void SetField(UINT code_page, char (&field)[N], std::string_view text) {
  // A string_view need not end in a zero byte, but the copy below takes a C string, hence the
  // temporary.
  const std::string terminated(text);
  ansitext::CopyTextToField(code_page, field, N, terminated.c_str());
}

// Prefix and suffix bring their own space only when present, while the space between the two names
// is unconditional. "Dr", "Ann", "Lee", "MD" give "Dr Ann Lee MD", or "Dr Lee Ann MD" on code page
// 932.
std::string ComposeName(UINT code_page, const ContactEntry& entry) {
  const std::string_view prefix = FieldText(code_page, entry.prefix);
  const std::string_view suffix = FieldText(code_page, entry.suffix);
  const std::string_view first = FieldText(code_page, entry.first_name);
  const std::string_view last = FieldText(code_page, entry.last_name);
  std::string name;
  if (!prefix.empty()) name.append(prefix).append(" ");
  if (code_page == 932) {
    name.append(last).append(" ").append(first);
  } else {
    name.append(first).append(" ").append(last);
  }
  if (!suffix.empty()) name.append(" ").append(suffix);
  // Cut on a character boundary: a byte cut could leave half a character.
  return std::string(ansitext::CutText(code_page, name, kComposedNameLimit));
}

}  // namespace

std::string DisplayNameOf(UINT code_page, ContactEntry& entry) {
  const std::string_view stored = FieldText(code_page, entry.display_name);
  if (!stored.empty()) return std::string(stored);
  const std::string composed = ComposeName(code_page, entry);
  // The caller's entry is changed here, which is why the parameter is not const; callers that must
  // keep the stored record pass a copy.
  SetField(code_page, entry.display_name, composed);
  return composed;
}

int PlainCode(std::string_view fax, std::string_view mail) {
  if (!fax.empty() && !mail.empty()) return 4;
  // Reached when at least one text is empty: an empty mail gives 0 whether or not there is a fax
  // number, so only a lone mail address gives 1.
  return mail.empty() ? 0 : 1;
}

int PlainCode(UINT code_page, const ContactEntry& entry) {
  return PlainCode(FieldText(code_page, entry.fax_number), FieldText(code_page, entry.email_address));
}

int MembershipCode(std::int32_t kind, int plain) {
  switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 5: return 4;
    default: return plain;
  }
}

void FillContactRow(UINT code_page, ContactEntry& entry, ContactListItem* row) {
  SetField(code_page, row->name, DisplayNameOf(code_page, entry));
  SetField(code_page, row->fax, FieldText(code_page, entry.fax_number));
  SetField(code_page, row->mail, FieldText(code_page, entry.email_address));
  SetField(code_page, row->furigana, FieldText(code_page, entry.furigana));
  row->id = entry.contact_id;
}

// Leaves the entry unchanged and applies no kComposedNameLimit, unlike FillContactRow. For a
// contact without a display name the two can therefore give different names, and RowShowsContact
// has to accept both.
void FillAddedContactRow(UINT code_page, const ContactEntry& entry, ContactListItem* row) {
  std::string name(FieldText(code_page, entry.display_name));
  if (name.empty()) {
    const std::string_view first = FieldText(code_page, entry.first_name);
    const std::string_view last = FieldText(code_page, entry.last_name);
    name.append(code_page == 932 ? last : first).append(" ").append(code_page == 932 ? first : last);
  }
  SetField(code_page, row->name, name);
  SetField(code_page, row->fax, FieldText(code_page, entry.fax_number));
  SetField(code_page, row->mail, FieldText(code_page, entry.email_address));
  SetField(code_page, row->furigana, FieldText(code_page, entry.furigana));
  row->id = entry.contact_id;
}

// Rebuilds the row in both ways it can have been filled and compares the results, so texts
// shortened to fit the row's fields are shortened on both sides. With no display name, prefix "Dr"
// and names Ann Lee, a row reading "Dr Ann Lee" or "Ann Lee" matches. The furigana is not
// compared.
bool RowShowsContact(UINT code_page, const ContactListItem& row, const ContactEntry& stored) {
  if (stored.contact_id != row.id) return false;
  auto same = [](const ContactListItem& a, const ContactListItem& b) {
    return std::strcmp(a.name, b.name) == 0 && std::strcmp(a.fax, b.fax) == 0 && std::strcmp(a.mail, b.mail) == 0;
  };
  // A copy, since FillContactRow may write a composed name into the entry it is given.
  ContactEntry entry = stored;
  ContactListItem filled{};
  FillContactRow(code_page, entry, &filled);
  ContactListItem added{};
  FillAddedContactRow(code_page, stored, &added);
  return same(row, filled) || same(row, added);
}

// Writes the name and id only; the other texts are empty because the caller passes a zeroed row.
void FillGroupRow(UINT code_page, std::string_view name, int key, ContactListItem* row) {
  SetField(code_page, row->name, name);
  row->id = key;
}

int CompareListItems(UINT code_page, const ContactListItem& a, const ContactListItem& b, int field,
                     bool ascending, bool list_shows_groups) {
  // Exchanging the rows makes descending the exact reverse of ascending, and equal rows still give
  // 0.
  const ContactListItem& x = ascending ? a : b;
  const ContactListItem& y = ascending ? b : a;
  if (list_shows_groups && field != kSortFieldName) return 0;
  switch (field) {
    case kSortFieldName:
      return ansitext::CompareIgnoringCase(code_page, FieldText(code_page, x.name), FieldText(code_page, y.name));
    case kSortFieldFax:
      return ansitext::CompareIgnoringCase(code_page, FieldText(code_page, x.fax), FieldText(code_page, y.fax));
    case kSortFieldMail:
      return ansitext::CompareIgnoringCase(code_page, FieldText(code_page, x.mail), FieldText(code_page, y.mail));
    case kSortFieldFurigana:
      return ansitext::CompareIgnoringCase(code_page, FieldText(code_page, x.furigana),
                                           FieldText(code_page, y.furigana));
    default:
      return 0;
  }
}

}  // namespace mfd::bookview
