// List rows: display names composed from name parts (and cut on a
// character boundary), the pictures a contact offers, and the sort order.

#include "addressbook/viewer/contactlist/contact_list_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace mfd::bookview {
namespace contact_list_item_test {

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

ContactEntry Contact(const std::string& prefix, const std::string& first, const std::string& last,
                     const std::string& suffix) {
  ContactEntry entry{};
  Put(entry.prefix, prefix);
  Put(entry.first_name, first);
  Put(entry.last_name, last);
  Put(entry.suffix, suffix);
  return entry;
}

TEST(DisplayName, ComposedFromPrefixNamesAndSuffixInTheCodePagesOrder) {
  const std::string kanji = "\x8e\x52\x93\x63";  // two double-byte characters
  const std::string long_last(32, 'L');
  struct Row {
    UINT code_page;
    ContactEntry entry;
    std::string expected;
    const char* reason;
  } rows[] = {
      {1252, Contact("Dr", "Anna", "Berg", ""), "Dr Anna Berg", "prefix, first, last"},
      {932, Contact("Dr", "Anna", "Berg", ""), "Dr Berg Anna", "code page 932: last name first"},
      {1252, Contact("", "", "", ""), " ", "every part empty: the space between the names"},
      {1252, Contact("", "Anna", "Berg", "Jr"), "Anna Berg Jr", "suffix after a space"},
      {932, Contact("", "\x89\xd4\x8e\x71", kanji, ""), kanji + " \x89\xd4\x8e\x71", "double-byte names"},
      {1252, Contact("Prof", std::string(32, 'F'), long_last, "PhD"),
       "Prof " + std::string(32, 'F') + " " + long_last.substr(0, 70 - 38),
       "cut at 70 bytes; the suffix does not fit"},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(DisplayNameOf(row.code_page, row.entry), row.expected);
    // Composed into the contact's own field, as the row copies it from there.
    EXPECT_STREQ(row.entry.display_name, row.expected.c_str());
  }
}

TEST(DisplayName, ACutNeverSplitsADoubleByteCharacter) {
  std::string first;
  for (int i = 0; i < 16; ++i) first += "\x82\xa0";  // 32 bytes of double-byte characters
  // 932 order: "Prof. " (6) + 32 x + " " (1) = 39 bytes, then the
  // characters at 39, 41, ..., 69: the last one would end past byte 70.
  ContactEntry entry = Contact("Prof.", first, std::string(32, 'x'), "");
  const std::string cut = DisplayNameOf(932, entry);
  EXPECT_EQ(cut, "Prof. " + std::string(32, 'x') + " " + first.substr(0, 30));
  // A single-byte page has no lead bytes: a plain cut at 70.
  ContactEntry same = Contact("Prof.", first, std::string(32, 'x'), "");
  EXPECT_EQ(DisplayNameOf(1252, same).size(), 70u);
}

TEST(DisplayName, AStoredNameIsShownAsItIs) {
  ContactEntry entry = Contact("Dr", "Anna", "Berg", "");
  Put(entry.display_name, "Anna (office)");
  EXPECT_EQ(DisplayNameOf(1252, entry), "Anna (office)");
}

TEST(RowPictures, PlainAndMembershipCodes) {
  struct Row {
    std::string fax, mail;
    int plain;
    const char* reason;
  } rows[] = {
      {"0301", "", 0, "fax only"},
      {"", "a@b", 1, "e-mail only"},
      {"0301", "a@b", 4, "both"},
      {"", "", 0, "neither: the picture a new contact gets, not the previous row's"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(PlainCode(row.fax, row.mail), row.plain);
    ContactEntry entry{};
    Put(entry.fax_number, row.fax);
    Put(entry.email_address, row.mail);
    EXPECT_EQ(PlainCode(1252, entry), row.plain);
  }
  // A device-book member shows its membership kind, whatever it offers.
  EXPECT_EQ(MembershipCode(1, 4), 0);
  EXPECT_EQ(MembershipCode(2, 4), 1);  // e-mail membership of a contact that has a fax too
  EXPECT_EQ(MembershipCode(5, 0), 4);
  EXPECT_EQ(MembershipCode(0, 4), 4);  // no membership recorded: the plain code
  EXPECT_EQ(MembershipCode(3, 1), 1);
}

TEST(RowPictures, RowsCopyTheContactsTexts) {
  ContactEntry entry = Contact("", "Anna", "Berg", "");
  Put(entry.fax_number, "0301");
  Put(entry.fax_number2, "0302");
  Put(entry.email_address, "anna@example.org");
  Put(entry.furigana, "\x83\x41\x83\x93\x83\x69");
  entry.contact_id = 17;
  ContactListItem row{};
  FillContactRow(932, entry, &row);
  EXPECT_STREQ(row.name, "Berg Anna");
  EXPECT_STREQ(row.fax, "0301");  // the first fax number
  EXPECT_STREQ(row.mail, "anna@example.org");
  EXPECT_STREQ(row.furigana, "\x83\x41\x83\x93\x83\x69");
  EXPECT_EQ(row.id, 17);

  ContactListItem group{};
  FillGroupRow(1252, "Sales", 3, &group);
  EXPECT_STREQ(group.name, "Sales");
  EXPECT_STREQ(group.fax, "");
  EXPECT_EQ(group.id, 3);
}

// A row still shows the contact its id names when its name (as a fill or
// a command composed it), fax number and e-mail address are the stored
// contact's; a freed id, an id given to another contact or a changed number
// makes it stale.
TEST(RowShowsContact, OnlyTheContactTheRowWasMadeFrom) {
  ContactEntry stored = Contact("Dr", "Anna", "Berg", "");
  Put(stored.fax_number, "0301");
  stored.contact_id = 4;
  ContactListItem filled{};
  ContactEntry copy = stored;
  FillContactRow(1252, copy, &filled);
  ContactListItem added{};
  FillAddedContactRow(1252, stored, &added);
  ASSERT_STRNE(filled.name, added.name) << "the two compositions differ";
  ContactEntry other = Contact("", "Both", "Three", "");
  Put(other.fax_number, "503");
  other.contact_id = 4;
  ContactEntry renumbered = stored;
  Put(renumbered.fax_number, "0309");
  ContactEntry freed{};
  freed.contact_id = 4;
  ContactEntry moved = stored;
  moved.contact_id = 5;
  const struct {
    const char* what;
    const ContactListItem& row;
    const ContactEntry& now;
    bool shows;
  } kCases[] = {
      {"a filled row", filled, stored, true},
      {"a row a command added", added, stored, true},
      {"the id given to another contact", filled, other, false},   // stale
      {"another fax number", filled, renumbered, false},           // stale
      {"the id freed", filled, freed, false},                      // stale
      {"another id", filled, moved, false},                        // not the row's contact
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RowShowsContact(1252, c.row, c.now), c.shows);
  }
}

ContactListItem Row(const std::string& name, const std::string& fax, const std::string& mail,
                    const std::string& furigana) {
  ContactListItem row{};
  Put(row.name, name);
  Put(row.fax, fax);
  Put(row.mail, mail);
  Put(row.furigana, furigana);
  return row;
}

std::vector<std::string> SortedNames(std::vector<ContactListItem> rows, UINT code_page, int field,
                                     bool ascending, bool groups) {
  std::stable_sort(rows.begin(), rows.end(), [&](const ContactListItem& a, const ContactListItem& b) {
    return CompareListItems(code_page, a, b, field, ascending, groups) < 0;
  });
  std::vector<std::string> names;
  for (const auto& row : rows) names.emplace_back(row.name);
  return names;
}

TEST(CompareListItems, EachFieldInBothOrdersIgnoringLetterCase) {
  const std::vector<ContactListItem> rows = {
      Row("berg", "3", "c@x", "\x83\x4a"),
      Row("Anna", "1", "B@x", "\x83\x41"),
      Row("carl", "2", "a@x", "\x83\x43"),
  };
  struct Case {
    int field;
    bool ascending;
    std::vector<std::string> order;
  } cases[] = {
      {kSortFieldName, true, {"Anna", "berg", "carl"}},
      {kSortFieldName, false, {"carl", "berg", "Anna"}},
      {kSortFieldFax, true, {"Anna", "carl", "berg"}},
      {kSortFieldMail, true, {"carl", "Anna", "berg"}},
      {kSortFieldMail, false, {"berg", "Anna", "carl"}},
      {kSortFieldFurigana, true, {"Anna", "carl", "berg"}},
      {7, true, {"berg", "Anna", "carl"}},  // no such field: every row equal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + (c.ascending ? " ascending" : " descending"));
    EXPECT_EQ(SortedNames(rows, 932, c.field, c.ascending, false), c.order);
  }
}

TEST(CompareListItems, GroupsCompareByNameOnly) {
  const std::vector<ContactListItem> groups = {Row("sales", "9", "", ""), Row("Accounts", "1", "", ""),
                                               Row("board", "5", "", "")};
  EXPECT_EQ(SortedNames(groups, 1252, kSortFieldFax, true, true),
            (std::vector<std::string>{"sales", "Accounts", "board"}));  // unchanged
  EXPECT_EQ(SortedNames(groups, 1252, kSortFieldName, true, true),
            (std::vector<std::string>{"Accounts", "board", "sales"}));
}

}  // namespace contact_list_item_test
}  // namespace mfd::bookview
