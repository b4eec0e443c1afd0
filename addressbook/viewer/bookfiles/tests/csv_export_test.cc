// The CSV export: the file read back by Python's csv module and by our
// import, the book-dependent columns, cancel and failures leaving no file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "addressbook/viewer/bookfiles/csv_export.h"
#include "addressbook/viewer/bookfiles/csv_import.h"
#include "addressbook/viewer/bookfiles/csv_layout.h"
#include "addressbook/viewer/bookfiles/tests/book_access.h"

namespace mfd::bookview::test {
namespace csv_export_test {

using Rows = std::vector<std::vector<std::string>>;

// What one export returned, together with what it told its observer; the positions are kept in the
// order they came.
struct ExportRun {
  CsvExportResult result;
  std::uint32_t total = 0;
  std::vector<std::uint32_t> positions;
};

// Lies beside the book folder, not in it, so the export never mixes with the book files.
std::filesystem::path Target() { return BookFolder().parent_path() / "out.csv"; }

// Runs one export and sets the cancel flag from inside the position callback, so a cancel falls at
// an exact, repeatable point. With `cancel_at` 0 the flag is never set.
ExportRun Export(const CsvExportBook& book, std::uint32_t cancel_at = 0,
                 const std::filesystem::path& target = Target()) {
  ExportRun run;
  std::atomic<bool> cancel{false};
  CsvExportObserver observer;
  observer.set_range = [&](std::uint32_t total) { run.total = total; };
  observer.set_position = [&](std::uint32_t position) {
    // Recorded before the flag is set, so the position that triggers the cancel is itself in the
    // list.
    run.positions.push_back(position);
    if (cancel_at != 0 && position == cancel_at) cancel = true;
  };
  run.result = ExportCsvFile(target, book, observer, cancel);
  return run;
}

// The array's size comes from its type. The last byte is not written, so the text is terminated
// only because the entries start zeroed.
template <std::size_t N>
void Set(char (&field)[N], const std::string& text) {
  std::strncpy(field, text.c_str(), N - 1);
}

// The private book: three contacts, a group of two, an empty group, a group
// of one; `ids` receives the contact ids and `book` the tree's groups.
testing::AssertionResult MakePrivateBook(CsvExportBook& book, std::vector<int>& ids) {
  ContactEntry ann = Person("Ann", "Lee", "0311", "ann@example.com");
  // Line breaks, commas and quotes are the characters that make a CSV field need quoting; Ann's
  // fields have all three.
  Set(ann.display_name, "Ann\r\nLee");
  Set(ann.company_name, "Acme, \"Inc\"");
  Set(ann.notes, "one\r\ntwo \"quoted\"");
  Set(ann.password, "secret");
  // Set to 1 so that the 0 expected in the file cannot simply be the contact's own value.
  ann.use_device_settings = 1;
  ann.attenuation = 1;
  ann.compression = 3;
  ann.resolution = 2;
  // Bob has only an e-mail address and Cid only a fax number. One of the two is enough for the
  // import, which skips contacts with neither.
  ContactEntry bob = Person("Bob", "Kim", "", "bob@example.com");
  ContactEntry cid = Person("Cid", "Ono", "0322");
  for (ContactEntry* e : {&ann, &bob, &cid}) {
    if (StoreContact(kPrivateContacts, *e) != kContactDbOk) {
      return testing::AssertionFailure() << "a contact is not stored";
    }
    ids.push_back(e->contact_id);
  }
  const int team = CreateGroup(kPrivateGroups, "Team", "kana");
  const int empty = CreateGroup(kPrivateGroups, "Empty, group");
  const int club = CreateGroup(kPrivateGroups, "Club", "k,ana");
  // Indexes into `ids`, in storing order: Ann and Bob join Team, Cid joins Club, and the second
  // group stays empty.
  for (const auto& [index, group] : {std::pair{0, team}, {1, team}, {2, club}}) {
    if (AddMember(kPrivateContacts, ids[index], group) != kContactDbOk) {
      return testing::AssertionFailure() << "contact " << ids[index] << " does not join group " << group;
    }
  }
  book = {{kPrivateContacts, kPrivateGroups}, 0,
          {{"Team", team}, {"Empty, group", empty}, {"Club", club}}};
  return testing::AssertionSuccess();
}

TEST(CsvExportTest, PrivateBookReadsBackThroughPythonAndTheImport) {
  CsvExportBook book;
  std::vector<int> ids;
  ASSERT_TRUE(MakePrivateBook(book, ids));
  const ExportRun run = Export(book);
  ASSERT_EQ(run.result.end, CsvExportEnd::kWritten);
  // Three contacts, Team's two members, one for the empty group and one for Club's member: 7
  // steps.
  EXPECT_EQ(run.total, 3u + 2u + 1u + 1u);
  EXPECT_EQ(run.positions.back(), run.total);

  struct stat info {};
  ASSERT_EQ(stat(Target().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // the file holds fax passwords

  const Rows rows = PythonCsvRows(Target());
  // The header, three contacts and four group lines make 8. If Python failed, the first field
  // holds its error text, which the message then shows.
  ASSERT_EQ(rows.size(), 1u + 3u + 4u) << (rows.empty() ? "" : rows[0][0]);
  EXPECT_EQ(rows[0].size(), 34u);
  EXPECT_EQ(rows[0][0], "Group Name");
  const std::vector<std::string>& ann = rows[1];
  ASSERT_EQ(ann.size(), 34u);
  EXPECT_EQ(ann[0], "");
  EXPECT_EQ(ann[1], std::to_string(ids[0]));
  EXPECT_EQ(ann[6], "Ann\r\nLee");  // quoted: the line break stays in the record
  EXPECT_EQ(ann[7], "Acme, \"Inc\"");
  EXPECT_EQ(ann[14], "one\r\ntwo \"quoted\"");
  EXPECT_EQ(ann[15], "1");
  EXPECT_EQ(ann[25], "0");  // UseDeviceSettings is always written as 0
  EXPECT_EQ(ann[27], "3");
  EXPECT_EQ(ann[29], "2");
  EXPECT_EQ(ann[30], "secret");
  // A member line has just four fields: group name, group key, contact id and furigana. A group
  // with two members takes two such lines.
  EXPECT_EQ(rows[4], (std::vector<std::string>{"Team", "1", std::to_string(ids[0]), "kana"}));
  EXPECT_EQ(rows[5], (std::vector<std::string>{"Team", "1", std::to_string(ids[1]), "kana"}));
  // A group without members still gets a line, filled to the full 34 columns and with 0 in place
  // of a contact id.
  ASSERT_EQ(rows[6].size(), 34u);
  EXPECT_EQ(rows[6][0], "Empty, group");
  EXPECT_EQ(rows[6][2], "0");
  EXPECT_EQ(rows[7], (std::vector<std::string>{"Club", "3", std::to_string(ids[2]), "k,ana"}));

  std::atomic<bool> no_cancel{false};
  // Goes into the import book, so the private book the file came from is left alone.
  const CsvImportResult imported = ImportCsvFile(
      Target(), {kImportContacts, kImportGroups}, CsvImportObserver{}, no_cancel);
  ASSERT_EQ(imported.end, CsvImportEnd::kCompleted);
  const std::vector<ContactEntry> back = Contacts(kImportContacts);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_STREQ(back[0].display_name, "Ann Lee");  // the import reads a line break as a blank
  EXPECT_STREQ(back[0].company_name, "Acme, \"Inc\"");
  EXPECT_STREQ(back[0].notes, "one\r\ntwo \"quoted\"");
  EXPECT_STREQ(back[0].password, "secret");
  EXPECT_EQ(back[0].use_device_settings, 0);
  EXPECT_EQ(back[0].compression, 3u);
  EXPECT_STREQ(back[2].first_name, "Cid");
  // Member ids are taken from the contacts read back, because the import stores them as new
  // contacts with ids of its own.
  EXPECT_EQ(Groups(kImportGroups),
            (std::vector<StoredGroup>{{"Team", 1, "kana", {back[0].contact_id, back[1].contact_id}},
                                      {"Empty, group", 2, "", {}},
                                      {"Club", 3, "k,ana", {back[2].contact_id}}}));
}

// What the layout cannot carry back: option values beyond its ranges, the
// last byte of a 70-byte display name, group names and furigana past 19
// bytes.
TEST(CsvExportTest, RoundTripLosses) {
  ContactEntry entry = Person("Ann", "Lee");
  Set(entry.display_name, std::string(70, 'd'));
  // The import takes 0 or 1 for attenuation and 0 to 2 for page width, so both values here lie
  // outside and come back as 0.
  entry.attenuation = 2;
  entry.page_width = 5;
  ASSERT_EQ(StoreContact(kPrivateContacts, entry), kContactDbOk);
  const std::string long_name(25, 'g'), long_furigana(25, 'k');
  const int key = CreateGroup(kPrivateGroups, long_name, long_furigana);
  ASSERT_EQ(AddMember(kPrivateContacts, entry.contact_id, key), kContactDbOk);
  ASSERT_EQ(Export({{kPrivateContacts, kPrivateGroups}, 0, {{long_name, key}}}).result.end,
            CsvExportEnd::kWritten);
  const Rows rows = PythonCsvRows(Target());
  // The header, one contact and one member line.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][6], std::string(70, 'd'));  // the file holds them whole
  EXPECT_EQ(rows[1][15], "2");
  EXPECT_EQ(rows[1][28], "5");

  std::atomic<bool> no_cancel{false};
  ASSERT_EQ(ImportCsvFile(Target(), {kImportContacts, kImportGroups}, CsvImportObserver{},
                          no_cancel).end,
            CsvImportEnd::kCompleted);
  const std::vector<ContactEntry> back = Contacts(kImportContacts);
  ASSERT_EQ(back.size(), 1u);
  // All 70 bytes are in the file, and the import keeps 69 of them.
  EXPECT_EQ(std::string(back[0].display_name), std::string(69, 'd'));
  EXPECT_EQ(back[0].attenuation, 0);
  EXPECT_EQ(back[0].page_width, 0u);
  // Name and furigana are 25 bytes in the private book and come back cut to their first 19.
  EXPECT_EQ(Groups(kImportGroups),
            (std::vector<StoredGroup>{{std::string(19, 'g'), 1, std::string(19, 'k'),
                                       {back[0].contact_id}}}));
}

TEST(CsvExportTest, BookDecidesGroupsAndSubAddressColumn) {
  CsvExportBook book;
  std::vector<int> ids;
  ASSERT_TRUE(MakePrivateBook(book, ids));
  struct Case {
    int index;
    std::size_t rows;
    std::uint32_t total;
    const char* use_sub_add_sid;
  } cases[] = {
      {1, 8, 7, "0"},  // device book: groups counted
      {2, 8, 3, "1"},  // messaging book: groups written beyond the range
      {4, 4, 3, "1"},  // search results: no groups
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    book.book_index = c.index;
    const ExportRun run = Export(book);
    ASSERT_EQ(run.result.end, CsvExportEnd::kWritten);
    EXPECT_EQ(run.total, c.total);
    const Rows rows = PythonCsvRows(Target());
    ASSERT_EQ(rows.size(), c.rows);
    // No contact sets this option, so a "1" here can come only from the book's index.
    EXPECT_EQ(rows[1][26], c.use_sub_add_sid);
  }
}

TEST(CsvExportTest, EmptyBookGivesTheHeaderOnly) {
  const ExportRun run = Export({{kPrivateContacts, kPrivateGroups}, 0, {}});
  ASSERT_EQ(run.result.end, CsvExportEnd::kWritten);
  // Compared byte by byte, which also checks the CR LF after the header and that nothing follows
  // it.
  EXPECT_EQ(ReadBytes(Target()), std::string(kCsvFullHeader) + "\r\n");
}

TEST(CsvExportTest, CancelAndFailuresLeaveNoNewFile) {
  CsvExportBook book;
  std::vector<int> ids;
  ASSERT_TRUE(MakePrivateBook(book, ids));
  // The full run has 7 steps, three for contacts and then four for groups, so 2 and 5 fall in
  // different parts.
  for (std::uint32_t cancel_at : {2u, 5u}) {  // among the contacts, among the groups
    SCOPED_TRACE(cancel_at);
    const ExportRun run = Export(book, cancel_at);
    EXPECT_EQ(run.result.end, CsvExportEnd::kCancelled);
    EXPECT_TRUE(run.result.messages.empty());
    // No position follows the one that set the flag: the export stops before its next step.
    EXPECT_EQ(run.positions.back(), cancel_at);
    EXPECT_FALSE(std::filesystem::exists(Target()));
  }

  // With a file already at the target, a cancelled export must leave its old content, not a
  // partial or an empty file.
  WriteBytes(Target(), "earlier file");
  EXPECT_EQ(Export(book, 2).result.end, CsvExportEnd::kCancelled);
  EXPECT_EQ(ReadBytes(Target()), "earlier file");

  const BookFileMessages file_access{{kMsgFileAccess, MessageKind::kError}};
  // The parent folder does not exist, and the export is expected to fail, not to create it.
  const std::filesystem::path nowhere = BookFolder().parent_path() / "missing" / "out.csv";
  ExportRun run = Export(book, 0, nowhere);
  EXPECT_EQ(run.result.end, CsvExportEnd::kFailed);
  EXPECT_EQ(run.result.messages, file_access);
  EXPECT_FALSE(std::filesystem::exists(nowhere));

  // A contact file whose header names a record the file lacks: a read error.
  std::filesystem::resize_file(BookFolder() / kPrivateContacts, 2004);
  run = Export(book);
  EXPECT_EQ(run.result.end, CsvExportEnd::kFailed);
  EXPECT_EQ(run.result.messages, file_access);
  // The failed read comes after the same target was named, yet the file there is still the one
  // written above.
  EXPECT_EQ(ReadBytes(Target()), "earlier file");
}

TEST(CsvExportTest, PathLengthLimit) {
  EXPECT_FALSE(IsExportPathTooLong(std::string(253, 'a')));
  EXPECT_TRUE(IsExportPathTooLong(std::string(254, 'a')));
  // A path of 253 bytes is written.
  std::filesystem::path folder = BookFolder().parent_path();
  // One byte is left for the separator: a folder path of 20 bytes gets a name of 232, and 20 + 1 +
  // 232 = 253.
  std::string name(253 - folder.string().size() - 1, 'n');
  // Overwrites the last four letters instead of appending, so the length stays as computed. The
  // name must have at least four bytes, which needs a short enough folder path.
  name.replace(name.size() - 4, 4, ".csv");
  const std::filesystem::path target = folder / name;
  ASSERT_EQ(target.string().size(), 253u);
  EXPECT_EQ(Export({{kPrivateContacts, kPrivateGroups}, 0, {}}, 0, target).result.end,
            CsvExportEnd::kWritten);
  EXPECT_TRUE(std::filesystem::exists(target));
}

}  // namespace csv_export_test
}  // namespace mfd::bookview::test
