// The directory search's result file read back into rows: every file reads
// to the rows a profile file gives (ProfileFile, as the search read the file
// before), whether it is in dirquery's order or not.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "addressbook/manager/language.h"
#include "addressbook/manager/search/ldap_result_rows.h"
#include "common/abfiles/selection_files.h"
#include "platform/win32/ascii.h"
#include "platform/win32/profile_file.h"

namespace ldap_result_rows_test {

using mfd::bookmgr::Language;
using mfd::bookmgr::LdapResultRows;
using mfd::bookmgr::SearchResultRow;
using Fields = std::array<std::string, 12>;  // by the key's language text, 1 to 12

// The order follows the keys' text numbers, so text n stands at index n - 1, the same as in
// ProfileRows. The two can be compared element by element only as long as both keep it.
Fields FieldsOf(const SearchResultRow& row) {
  return {row.oneTouchId, row.prefix,     row.firstName,  row.lastName,
          row.suffix,     row.displayName, row.company,   row.department,
          row.faxNumber,  row.faxNumber2, row.emailAddress, row.notes};
}

std::vector<Fields> Rows(const Language& language, const std::string& text, int count) {
  std::vector<Fields> rows;
  LdapResultRows(language).Read(text, count, [&](std::unique_ptr<SearchResultRow> row) {
    // Each row belongs to the callback and goes with it, so its fields are copied out as strings.
    rows.push_back(FieldsOf(*row));
  });
  return rows;
}

// The same file through ProfileFile: entry n's section, each key's value.
std::vector<Fields> ProfileRows(const Language& language, const std::string& text, int count) {
  const auto file = mfd::win32::ProfileFile::Parse("", text);
  std::vector<Fields> rows;
  // Exactly count rows come out, whatever the file holds. An absent section or key gives empty
  // strings, which makes an absent key and an empty value equal.
  for (int n = 1; n <= count; ++n) {
    const std::string section = mfd::abfiles::SelectionSectionName(language.Text(243), n);
    Fields& fields = rows.emplace_back();
    for (unsigned key = 1; key <= 12; ++key) {
      fields[key - 1] = file.Get(section, language.Text(key)).value_or("");
    }
  }
  return rows;
}

// An entry as dirquery writes it: the keys in the file's order, values
// named after the entry.
std::string Entry(const Language& language, int n) {
  std::string text = "[" + mfd::abfiles::SelectionSectionName(language.Text(243), n) + "]\r\n";
  for (unsigned key : {3u, 4u, 7u, 8u, 9u, 10u, 11u, 12u, 2u, 5u, 6u, 1u}) {
    // Keys 1, 2 and 5 hold the bare entry number, the rest "v", the key, a dot and the entry:
    // entry 2 has "2" for key 1 and "v3.2" for key 3. A "v" value that lands in the wrong row or
    // field therefore shows.
    const std::string value = key == 2 || key == 5 || key == 1 ? std::to_string(n)
                                                                 : "v" + std::to_string(key) + "." + std::to_string(n);
    text += language.Text(key) + "=" + value + "\r\n";
  }
  return text;
}

TEST(LdapResultRowsTest, EveryFileReadsAsAProfileFile) {
  const Language language(true);
  // The section and key names come from the language texts, so without them no case would test
  // anything.
  ASSERT_TRUE(language);
  const std::string first = language.Text(3);
  const std::string notes = language.Text(12);
  const std::string e1 = Entry(language, 1), e2 = Entry(language, 2), e3 = Entry(language, 3);
  const std::string format = language.Text(243);
  auto section = [&](int n) { return mfd::abfiles::SelectionSectionName(format, n); };
  // The count is the number of entries asked for, independent of how many the text holds.
  // ProfileRows supplies the expected rows, so a case states no expected values itself.
  struct Case {
    const char* what;
    std::string text;
    int count;
  } cases[] = {
      {"as dirquery writes it", e1 + e2 + e3, 3},
      {"fewer entries asked for than written", e1 + e2 + e3, 2},
      {"more entries asked for than written: the rest empty", e1 + e2, 4},
      {"an empty file", "", 2},
      {"LF line ends, blanks, comments and lines that say nothing",
       "stray=before any section\n\n[ " + section(1) + " ]\n; a comment\n  " + first +
           "  =  Ann  \nno equals sign\n" + notes + "=\n",
       1},
      {"keys in another case and order, a key twice (the first counts), one missing",
       "[" + section(1) + "]\r\n" + notes + "=n1\r\n" + mfd::win32::LowerAscii(first) +
           "=Ann\r\n" + first + "=Second\r\n",
       1},
      {"section names in another case", "[" + mfd::win32::UpperAscii(section(1)) + "]\r\n" +
                                            first + "=Ann\r\n",
       1},
      {"sections out of order", e2 + e1 + e3, 3},
      {"a section named twice: its new keys join the first",
       "[" + section(1) + "]\r\n" + first + "=Ann\r\n" + e2 + "[" + section(1) + "]\r\n" +
           first + "=Not this\r\n" + notes + "=Joined\r\n",
       2},
      {"a section no entry is named by", "[Other]\r\n" + first + "=x\r\n" + e1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rows(language, c.text, c.count), ProfileRows(language, c.text, c.count));
  }
  // The comparison means something: the rows hold the file's values.
  const std::vector<Fields> rows = Rows(language, e1 + e2, 2);
  ASSERT_EQ(rows.size(), 2u);
  // Indices count from 0, entries and keys from 1: rows[1][2] is entry 2, text 3.
  EXPECT_EQ(rows[1][2], "v3.2");
  EXPECT_EQ(rows[1][0], "2");
  // Index 8 is the case with a section named twice, and a case added before it would shift that.
  // Field 11 is the notes, which only the second of the two sections gives.
  EXPECT_EQ(Rows(language, cases[8].text, 2)[0][11], "Joined");
}

TEST(LdapResultRowsTest, LongValuesAreCutToTheirFields) {
  const Language language(true);
  ASSERT_TRUE(language);
  // ProfileRows does no cutting of its own, so the expected values are written out here: 300 bytes
  // of notes must become 255 and a first name of 40 bytes must become 32, each cut to its own
  // field's length.
  const std::string text = "[" + mfd::abfiles::SelectionSectionName(language.Text(243), 1) +
                           "]\r\n" + language.Text(12) + "=" + std::string(300, 'n') + "\r\n" +
                           language.Text(3) + "=" + std::string(40, 'f') + "\r\n";
  const std::vector<Fields> rows = Rows(language, text, 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][11], std::string(255, 'n'));  // notes: 255 bytes
  EXPECT_EQ(rows[0][2], std::string(32, 'f'));    // the first name's field: 32
}

}  // namespace ldap_result_rows_test
