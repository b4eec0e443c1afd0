// The search's pure rules: directory filters with their escaping, the
// selection-file images a Select writes or raises, and the result rows' order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/manager/search/ldap_filter.h"
#include "addressbook/manager/search/search_row.h"
#include "addressbook/manager/search/search_selection.h"
#include "tests/support/scoped_env.h"

namespace mfd::bookmgr {
namespace {

// Runs the search code's string, image and sort functions on fixed tables, without a dialog or a
// directory server. Filter text goes in as typed and is compared with the exact LDAP string. Image
// numbers are checked as two steps: what a new selection entry gets, then what an entry already in
// the file is lifted to. The row order is not written out by hand but computed with the list's own
// compare function, so that function and SortSearchRows must be changed together.
TEST(LdapFilterTest, SimpleAndCriteriaFilters) {
  struct Case {
    const char* name;
    std::string filter;
    std::string expected;
  };
  using F = FilterField;
  // A lone simple term stands bare, while CriteriaFilter wraps even one criterion in (&...).
  // Company and department search several attributes joined by |. The last number of a criterion
  // places the asterisks: 0 gives *n*, 1 gives f*, 2 gives *m and 3 gives g. Order matters in
  // escaping: for a\* the asterisk first and the backslash second would end as a\5c\5c2a instead
  // of a\5c\2a.
  const std::vector<Case> cases = {
      {"fax alone, its asterisk escaped", SimpleSearchFilter("", "03*12", ""),
       "(facsimileTelephoneNumber=*03\\2a12*)"},
      {"name and e-mail", SimpleSearchFilter("Ann", "", "ann"), "(&(cn=*Ann*)(mail=*ann*))"},
      {"all three", SimpleSearchFilter("a", "1", "m"),
       "(&(cn=*a*)(facsimileTelephoneNumber=*1*)(mail=*m*))"},
      {"nothing", SimpleSearchFilter("", "", ""), ""},
      {"backslash first, then the asterisk", SimpleSearchFilter("a\\*", "", ""), "(cn=*a\\5c\\2a*)"},
      {"parentheses cannot close the term", SimpleSearchFilter("x)(objectClass=*", "", ""),
       "(cn=*x\\29\\28objectClass=\\2a*)"},
      {"one department criterion, equals", CriteriaFilter(std::vector<FilterCriterion>{{F::kDepartment, "Sales", 3}}),
       "(&(|(ou=Sales)(department=Sales)))"},
      {"company then last name",
       CriteriaFilter(std::vector<FilterCriterion>{{F::kCompany, "A(B", 0}, {F::kLastName, "Sm", 1}}),
       "(&(|(o=*A\\28B*)(company=*A\\28B*)(companyname=*A\\28B*))(sn=Sm*))"},
      {"every field, every mode",
       CriteriaFilter(std::vector<FilterCriterion>{{F::kName, "n", 0}, {F::kFax, "f", 1}, {F::kMail, "m", 2},
                                                   {F::kFirstName, "g", 3}}),
       "(&(cn=*n*)(facsimileTelephoneNumber=f*)(mail=*m)(cn=g))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.filter, c.expected);
  }
}

TEST(LdapFilterTest, DoubleByteCharactersAreNeverSplitByTheEscapes) {
  mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", "932");
  // "\x83\x5c" is one character whose trail byte is a backslash.
  EXPECT_EQ(SimpleSearchFilter("\x83\x5c\\*", "", ""), "(cn=*\x83\x5c\\5c\\2a*)");
  // In a single-byte code page the same two bytes are two characters, so the 5c is a real
  // backslash and has to be escaped.
  code_page.Set("1252");
  EXPECT_EQ(SimpleSearchFilter("\x83\x5c", "", ""), "(cn=*\x83\\5c*)");
}

// An asterisk grows to three characters and a company value is written for three attributes. Three
// criteria of 256 asterisks thus hold 3 * 3 * 768 = 6912 characters of value, 7026 with the syntax
// around them. The plain text gives 2304 and 2418. The limit must stay between the two totals for
// both checks to hold.
TEST(LdapFilterTest, ThreeLongCriteriaFullOfEscapesOutgrowTheRequest) {
  const std::string value(256, '*');
  const std::vector<FilterCriterion> criteria(3, {FilterField::kCompany, value, 0});
  EXPECT_GT(CriteriaFilter(criteria).size(), kMaxFilterLength);
  const std::vector<FilterCriterion> plain(3, {FilterField::kCompany, std::string(256, 'a'), 0});
  EXPECT_LE(CriteriaFilter(plain).size(), kMaxFilterLength);
}

TEST(SelectionImageTest, NewAndRaisedImages) {
  const DestinationKinds fax{true, false}, mail{false, true}, both{true, true};
  struct New {
    DestinationKinds kinds;
    bool has_fax, has_mail;
    std::optional<int> image;
  };
  // Image 2 is a fax-only entry and 3 a mail-only one. An entry with both addresses gets 5 for fax
  // picked, 6 for mail picked and 7 for both. Asking for both kinds takes whichever exists;
  // nullopt means that no requested kind has an address.
  const New news[] = {
      {fax, true, true, 5},  {fax, true, false, 2},  {fax, false, true, std::nullopt},
      {mail, true, true, 6}, {mail, false, true, 3}, {mail, true, false, std::nullopt},
      {both, true, true, 7}, {both, true, false, 2}, {both, false, true, 3},
      {both, false, false, std::nullopt},
  };
  for (const New& n : news) {
    SCOPED_TRACE(testing::Message() << n.kinds.fax << n.kinds.mail << n.has_fax << n.has_mail);
    EXPECT_EQ(NewEntryImage(n.kinds, n.has_fax, n.has_mail), n.image);
  }
  struct Raise {
    DestinationKinds kinds;
    bool has_fax, has_mail;
    int image;
    std::optional<int> raised;
  };
  // An entry is raised when the request adds a kind that its image lacks: 5 plus mail, or 6 plus
  // fax, becomes 7. In the other rows nullopt says that the image stays as it is, because the kind
  // is already picked or the entry has no address for it.
  const Raise raises[] = {
      {mail, true, true, 5, 7},             // fax picked, now the mail too
      {mail, true, true, 6, std::nullopt},  // mail already picked
      {mail, false, true, 3, std::nullopt},
      {fax, true, true, 6, 7},
      {fax, true, false, 2, std::nullopt},
      {fax, true, true, 5, std::nullopt},
      {both, true, true, 6, 7},
      {both, true, true, 5, 7},
      {both, true, true, 7, std::nullopt},  // 7 is always already selected
      {both, true, false, 2, std::nullopt},
  };
  for (const Raise& r : raises) {
    SCOPED_TRACE(testing::Message() << r.kinds.fax << r.kinds.mail << r.has_fax << r.has_mail << r.image);
    EXPECT_EQ(RaisedImage(r.kinds, r.has_fax, r.has_mail, r.image), r.raised);
  }
}

// Rows sorted by their folded keys come in the order the list's stable sort
// with the compare function gives: equal keys (also equal but for case) keep
// the order they were found in, descending included.
TEST(SearchRowOrderTest, SortingByKeysGivesTheListsStableOrder) {
  struct Found {
    const char* name;
    const char* company;
  };
  // The contact id is the position here plus one. Rows 2, 4 and 8 are all "alpha" but for case, as
  // rows 1, 3 and 6 are "beta", so a sort that is not stable can show up in the ids.
  const std::vector<Found> found = {
      {"beta", "Acme"}, {"Alpha", "acme"}, {"BETA", "Zeta"}, {"alpha", "ACME"},
      {"", "zeta"},     {"Beta", ""},      {"gamma", "Acme"}, {"alpha", "b"},
  };
  struct Case {
    const char* what;
    SortOrder order;
  } cases[] = {
      {"name ascending", {1, false, false}},
      {"name descending", {1, true, false}},
      {"company ascending, furigana shown", {6, false, true}},
      {"company descending", {5, true, false}},
      {"a column without a field", {9, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sized before any address is taken, since rows keeps pointers into it and a later growth
    // would leave them dangling.
    std::vector<SearchResultRow> made(found.size());
    std::vector<SearchResultRow*> rows;
    for (std::size_t i = 0; i < found.size(); ++i) {
      PutField(made[i].displayName, found[i].name);
      PutField(made[i].company, found[i].company);
      made[i].contactId = static_cast<int>(i) + 1;
      rows.push_back(&made[i]);
    }
    std::vector<int> expected;
    {
      // A copy of the pointers, so this sort leaves rows in found order for SortSearchRows below.
      std::vector<const SearchResultRow*> listed(rows.begin(), rows.end());
      // The compare function has the list control's callback form: two rows and the order as
      // LPARAM, with a signed result. Testing for less than zero turns that into the predicate
      // std::stable_sort needs.
      std::stable_sort(listed.begin(), listed.end(), [&](const auto* a, const auto* b) {
        return CompareSearchResults(reinterpret_cast<LPARAM>(a), reinterpret_cast<LPARAM>(b),
                                    reinterpret_cast<LPARAM>(&c.order)) < 0;
      });
      for (const auto* row : listed) expected.push_back(row->contactId);
    }
    SortSearchRows(rows, c.order);
    std::vector<int> sorted;
    for (const SearchResultRow* row : rows) sorted.push_back(row->contactId);
    // Ids are compared rather than names, because rows with the same name would hide a swap.
    EXPECT_EQ(sorted, expected);
  }
}

}  // namespace
}  // namespace mfd::bookmgr
