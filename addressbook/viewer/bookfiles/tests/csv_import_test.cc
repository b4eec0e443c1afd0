// The CSV import through contactdb.so into the import book: layouts,
// columns, groups and members, limits, cancel, and the old book kept
// whenever a file is refused.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "addressbook/viewer/bookfiles/csv_import.h"
#include "addressbook/viewer/bookfiles/csv_layout.h"
#include "addressbook/viewer/bookfiles/tests/book_access.h"
#include "common/bookapi/contactdb_binding.h"

namespace mfd::bookview::test {
namespace {

const BookFileNames kImportBook{kImportContacts, kImportGroups};

struct ImportRun {
  CsvImportResult result;
  std::vector<std::pair<std::string, int>> created;
  std::uint32_t range = 0;
  std::vector<std::uint32_t> positions;
};

// Imports `bytes` as a file; `cancel_when` is asked after each position.
ImportRun Import(const std::string& bytes,
           const std::function<bool(const ImportRun&)>& cancel_when = nullptr) {
  const std::filesystem::path file = BookFolder().parent_path() / "book.csv";
  WriteBytes(file, bytes);
  ImportRun run;
  std::atomic<bool> cancel{false};
  CsvImportObserver observer;
  observer.set_range = [&](std::uint32_t range) { run.range = range; };
  observer.set_position = [&](std::uint32_t position) {
    run.positions.push_back(position);
    if (cancel_when && cancel_when(run)) cancel = true;
  };
  observer.group_created = [&](const std::string& name, int key) {
    run.created.emplace_back(name, key);
  };
  run.result = ImportCsvFile(file, kImportBook, observer, cancel);
  return run;
}

// A contact line of the full layout: 34 fields, the given columns (1-based)
// filled, the others empty.
std::string FullContact(const std::map<int, std::string>& columns, int fields = 34) {
  std::string line;
  for (int column = 1; column <= fields; ++column) {
    if (column > 1) line += ",";
    const auto it = columns.find(column);
    if (it != columns.end()) line += it->second;
  }
  return line + "\r\n";
}

std::string Person(int key, const std::string& first, const std::string& fax,
                   const std::string& email = "") {
  return FullContact({{2, std::to_string(key)}, {4, first}, {5, "Lee"}, {10, fax}, {12, email}});
}

std::string Header() { return std::string(kCsvFullHeader) + "\r\n"; }

std::vector<std::string> FirstNames(const std::string& contact_file = kImportContacts) {
  std::vector<std::string> names;
  for (const ContactEntry& entry : Contacts(contact_file)) names.push_back(entry.first_name);
  return names;
}

// An import book holding one contact and one group, to be replaced or kept.
testing::AssertionResult StoreOldImportBook() {
  ContactEntry old = test::Person("Old", "Book");
  if (StoreContact(kImportContacts, old) != kContactDbOk) {
    return testing::AssertionFailure() << "the old contact is not stored";
  }
  if (CreateGroup(kImportGroups, "Old group") != 1) {
    return testing::AssertionFailure() << "the old group is not made";
  }
  return testing::AssertionSuccess();
}

bool NoTemporaryFiles() {
  return !std::filesystem::exists(BookFolder() / "ImportConDB.new") &&
         !std::filesystem::exists(BookFolder() / "ImportGrpDB.new");
}

TEST(CsvImportTest, FullLayoutBringsContactsGroupsAndMembers) {
  ASSERT_TRUE(StoreOldImportBook());
  const std::string file =
      Header() + Person(10, "Ann", "0311") + Person(20, "Bob", "", "bob@example.com") +
      Person(30, "Cid", "") +                  // neither fax nor e-mail: skipped
      Person(40, "\x81\x40\x81\x40", "0322") +  // a blank first name: skipped
      Person(50, "Dan", "0333") +
      "Team,7,10,kana\r\n"
      "Club,8,99,\r\n"  // member key naming no contact: a group without members
      "Other name,7,20,other\r\n"  // key 7 again: joins Team, its name unused
      "Solo,9,0,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n";
  const ImportRun run = Import(file);
  EXPECT_EQ(run.result.end, CsvImportEnd::kCompleted);
  EXPECT_TRUE(run.result.messages.empty());
  EXPECT_EQ(FirstNames(), (std::vector<std::string>{"Ann", "Bob", "Dan"}));
  const std::vector<StoredGroup> groups = Groups(kImportGroups);
  EXPECT_EQ(groups, (std::vector<StoredGroup>{{"Team", 1, "kana", {1, 2}},
                                              {"Club", 2, "", {}},
                                              {"Solo", 3, "", {}}}));
  EXPECT_EQ(run.created,
            (std::vector<std::pair<std::string, int>>{{"Team", 1}, {"Club", 2}, {"Solo", 3}}));
  EXPECT_EQ(run.range, file.size());
  ASSERT_FALSE(run.positions.empty());
  EXPECT_EQ(run.positions.back(), file.size());
  EXPECT_TRUE(NoTemporaryFiles());
}

// Contacts after groups and members are stored in file order; the import
// lets the book go at the end (a plain Open succeeds at once).
TEST(CsvImportTest, ContactsBetweenGroupsAndMembers) {
  const std::string file = Header() + Person(10, "Ann", "0311") + "Team,7,10,\r\n" +
                           Person(20, "Bob", "0322") + "Club,8,20,\r\n" +
                           "Team,7,20,\r\n" + Person(30, "Cid", "0333");
  // Held across the import so that the library and its stream stay as the
  // import leaves them; asked first, before the helpers' opens clear that.
  const contactdb::ContactDbBinding db;
  const auto open = db.Get<ContactDbOpenFn>("Open");
  ASSERT_NE(open, nullptr);
  const ImportRun run = Import(file);
  EXPECT_EQ(open(kImportContacts, 'r'), kContactDbOk) << "the import left the book attached";
  db.Close();
  EXPECT_EQ(run.result.end, CsvImportEnd::kCompleted);
  EXPECT_TRUE(run.result.messages.empty());
  EXPECT_EQ(FirstNames(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
  EXPECT_EQ(Groups(kImportGroups), (std::vector<StoredGroup>{{"Team", 1, "", {1, 2}},
                                                             {"Club", 2, "", {2}}}));
}

TEST(CsvImportTest, ColumnValues) {
  std::map<int, std::string> all = {{2, "1"}, {3, "Dr"}, {4, "Ann"}, {5, "Lee"}, {6, "Jr"},
                                    {7, "\"Ann\r\nLee\""}, {8, "Acme"}, {9, "Sales"},
                                    {10, "0311"}, {11, "0312"}, {12, "a@example.com"},
                                    {13, "kana"}, {14, "12"}, {15, "\"one\r\ntwo\""},
                                    {16, "1"}, {17, "2"}, {26, "1"}, {27, "1"}, {28, "7"},
                                    {29, "3"}, {30, "2"}, {31, "pw"}, {32, "sid"},
                                    {33, "sep"}, {34, "sub"}};
  const std::string file = Header() + FullContact(all) +
                           FullContact({{4, "Empty"}, {5, "Options"}, {10, "1"}, {28, ""}}) +
                           FullContact({{4, "Short"}, {5, "Record"}, {10, "1"}}, 20);
  ASSERT_EQ(Import(file).result.end, CsvImportEnd::kCompleted);
  const std::vector<ContactEntry> contacts = Contacts(kImportContacts);
  ASSERT_EQ(contacts.size(), 3u);
  const ContactEntry& a = contacts[0];
  EXPECT_STREQ(a.prefix, "Dr");
  EXPECT_STREQ(a.suffix, "Jr");
  EXPECT_STREQ(a.display_name, "Ann Lee");  // a line break reads as a blank
  EXPECT_STREQ(a.company_name, "Acme");
  EXPECT_STREQ(a.department_name, "Sales");
  EXPECT_STREQ(a.fax_number2, "0312");
  EXPECT_STREQ(a.email_address, "a@example.com");
  EXPECT_STREQ(a.furigana, "kana");
  EXPECT_STREQ(a.one_touch_id, "12");
  EXPECT_STREQ(a.notes, "one\r\ntwo");  // Notes keep their line break as CR LF
  EXPECT_EQ(a.attenuation, 1);
  EXPECT_EQ(a.error_correction_mode, 0);  // "2" is no option value
  EXPECT_EQ(a.use_device_settings, 1);
  EXPECT_EQ(a.use_sub_add_sid, 1);
  EXPECT_EQ(a.compression, 1u);  // "7" is none of 0 to 3
  EXPECT_EQ(a.page_width, 0u);   // "3" is none of 0 to 2
  EXPECT_EQ(a.resolution, 2u);
  EXPECT_STREQ(a.password, "pw");
  EXPECT_STREQ(a.sender_identification, "sid");
  EXPECT_STREQ(a.sep, "sep");
  EXPECT_STREQ(a.sub_address, "sub");
  EXPECT_EQ(contacts[1].compression, 1u);  // an empty Compression reads as 1
  EXPECT_EQ(contacts[2].compression, 0u);  // a record without the column leaves 0
}

TEST(CsvImportTest, ShortAndCountedLayouts) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> departments;
    std::vector<std::string> furigana;
  } cases[] = {
      {"six names, quoted",
       std::string(kCsvShortQuotedHeader) + "\r\nAnn,Lee,a@x.jp,0311,Acme,Sales\r\n"
                                            "Bob,Kim,,0312,Acme,Desk,kana\r\n",
       {"Sales", ""}, {"", ""}},
      {"seven names",
       std::string(kCsvShortFuriganaHeader) + "\r\nAnn,Lee,a@x.jp,0311,Acme,Sales\r\n"
                                              "Bob,Kim,,0312,Acme,Desk,kana\r\n",
       {"Sales", "Desk"}, {"", "kana"}},
      {"counted", "12345\r\n,1,,Ann,Lee,,,,Sales,0311" + std::string(25, ',') + "\r\n" +
                      ",2,,Bob,Kim,,,,Desk,0312" + std::string(25, ',') + "\r\nG,1,2,kana,\r\n",
       {"Sales", "Desk"}, {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportRun run = Import(c.file);
    EXPECT_EQ(run.result.end, CsvImportEnd::kCompleted);
    std::vector<std::string> departments, furigana;
    for (const ContactEntry& e : Contacts(kImportContacts)) {
      departments.push_back(e.department_name);
      furigana.push_back(e.furigana);
    }
    EXPECT_EQ(departments, c.departments);
    EXPECT_EQ(furigana, c.furigana);
  }
  EXPECT_EQ(Groups(kImportGroups), (std::vector<StoredGroup>{{"G", 1, "kana", {2}}}));
}

// A UTF-8 file (with its byte-order mark, or well-formed and not all ASCII)
// is read as UTF-8 into the book's code page 1252; a file in that page is
// taken as it stands; names the page cannot hold are stored with question
// marks and the import says so.
TEST(CsvImportTest, Utf8FilesAreReadAsUtf8) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string file;
    std::string first;
    BookFileMessages messages;
  } cases[] = {
      {"UTF-8 with its mark", bom + Header() + Person(1, "José", "03"), "Jos\xE9", {}},
      {"UTF-8 without a mark", Header() + Person(1, "Núñez", "03"), "N\xFA\xF1" "ez", {}},
      {"ASCII with the mark", bom + Header() + Person(1, "Ann", "03"), "Ann", {}},
      {"code page 1252", Header() + Person(1, "Jos\xE9", "03"), "Jos\xE9", {}},
      {"UTF-8 the page cannot hold", Header() + Person(1, "太郎", "03"), "??",
       {{kMsgUnstorableNames, MessageKind::kWarning, 1, "太郎 Lee"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportRun run = Import(c.file);
    EXPECT_EQ(run.result.end, CsvImportEnd::kCompleted);
    EXPECT_EQ(run.result.messages, c.messages);
    EXPECT_EQ(FirstNames(), std::vector<std::string>{c.first});
  }
}

// The warning of characters lost names the records they were lost from as
// the file spells them (the first five, then "..."), with how many in all;
// records the page holds are not named, nor records that were not stored.
TEST(CsvImportTest, RecordsThatLostCharactersAreNamed) {
  std::string six = Header();
  for (int i = 1; i <= 6; ++i) six += Person(i, "Ωμέγα" + std::to_string(i), "03");
  struct Case {
    const char* name;
    std::string file;
    BookFileMessages messages;
    std::vector<std::string> lossy_names;
  } cases[] = {
      {"two of three contacts",
       Header() + Person(1, "Núñez", "03") + Person(2, "Αλφα", "04") + FullContact({{2, "3"}, {4, "José"}, {5, "Δέλτα"}, {10, "05"}}),
       {{kMsgUnstorableNames, MessageKind::kWarning, 2, "Αλφα Lee, José Δέλτα"}},
       {"Αλφα Lee", "José Δέλτα"}},
      {"six contacts: five named",
       six,
       {{kMsgUnstorableNames, MessageKind::kWarning, 6, "Ωμέγα1 Lee, Ωμέγα2 Lee, Ωμέγα3 Lee, Ωμέγα4 Lee, Ωμέγα5 Lee, ..."}},
       {"Ωμέγα1 Lee", "Ωμέγα2 Lee", "Ωμέγα3 Lee", "Ωμέγα4 Lee", "Ωμέγα5 Lee", "Ωμέγα6 Lee"}},
      {"a skipped contact (no fax, no e-mail) is not named",
       Header() + Person(1, "Βήτα", "") + Person(2, "Ann", "03"), {}, {}},
      {"the short layout",
       std::string(kCsvShortHeader) + "\r\nΓάμμα,Lee,,03,,\r\n",
       {{kMsgUnstorableNames, MessageKind::kWarning, 1, "Γάμμα Lee"}},
       {"Γάμμα Lee"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportRun run = Import(c.file);
    EXPECT_EQ(run.result.end, CsvImportEnd::kCompleted);
    EXPECT_EQ(run.result.messages, c.messages);
    EXPECT_EQ(run.result.lossy_names, c.lossy_names);
  }
}

// A UTF-8 value is held to the field limit as the book's code page counts
// it: 300 accented letters (600 bytes in UTF-8) are read, 514 are not.
TEST(CsvImportTest, Utf8FieldLimitCountsTheCodePagesBytes) {
  std::string within;
  for (int i = 0; i < 300; ++i) within += "é";
  std::string beyond;
  for (int i = 0; i < 514; ++i) beyond += "é";
  EXPECT_EQ(Import(Header() + FullContact({{2, "1"}, {4, "Ann"}, {10, "03"}, {15, within}})).result.end,
            CsvImportEnd::kCompleted);
  EXPECT_EQ(Import(Header() + FullContact({{2, "1"}, {4, "Ann"}, {10, "03"}, {15, beyond}})).result.end,
            CsvImportEnd::kFormatError);
}

TEST(CsvImportTest, RefusedFilesKeepTheOldBook) {
  std::string format_error_at_500 = Header();
  for (int i = 1; i < 500; ++i) format_error_at_500 += Person(i, "P" + std::to_string(i), "03");
  format_error_at_500 += std::string(514, 'x') + ",\r\n";
  const std::string counted = "12345\r\n" + Person(1, "Ann", "03");  // 33 separators
  const std::string refused = std::string(kCsvRefusedHeaders[0]) + "\r\n";
  struct Case {
    const char* name;
    std::string file;
    CsvImportEnd end;
  } cases[] = {
      {"only the header", Header(), CsvImportEnd::kFormatError},
      {"another program's header", refused + "a,b\r\n", CsvImportEnd::kFormatError},
      {"a field too long at line 500", format_error_at_500, CsvImportEnd::kFormatError},
      {"counted layout with 33 separators", counted, CsvImportEnd::kFormatError},
      {"a last line without a record", Header() + Person(1, "Ann", "03") + "text",
       CsvImportEnd::kFormatError},
      {"an open quote at the end", Header() + Person(1, "Ann", "03") + ",\"x\r\n",
       CsvImportEnd::kFormatError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StoreOldImportBook());
    const ImportRun run = Import(c.file);
    EXPECT_EQ(run.result.end, c.end);
    EXPECT_EQ(run.result.messages,
              (BookFileMessages{{kMsgCsvFormat, MessageKind::kError}}));
    EXPECT_EQ(FirstNames(), std::vector<std::string>{"Old"});
    EXPECT_EQ(Groups(kImportGroups).size(), 1u);
    EXPECT_TRUE(NoTemporaryFiles());
    std::filesystem::remove(BookFolder() / kImportContacts);
    std::filesystem::remove(BookFolder() / kImportGroups);
  }
}

TEST(CsvImportTest, EmptyFileAndTrailingEmptyLines) {
  ASSERT_TRUE(StoreOldImportBook());
  ImportRun run = Import(Header() + Person(1, "Ann", "03") + "\r\n\r\n");
  EXPECT_EQ(run.result.end, CsvImportEnd::kCompleted);
  EXPECT_TRUE(run.result.messages.empty());
  EXPECT_EQ(FirstNames(), std::vector<std::string>{"Ann"});

  run = Import("");
  EXPECT_EQ(run.result.end, CsvImportEnd::kEmptyFile);
  EXPECT_TRUE(run.result.messages.empty());
  EXPECT_TRUE(FirstNames().empty());
  EXPECT_TRUE(Groups(kImportGroups).empty());
}

TEST(CsvImportTest, CancelKeepsWhatWasStored) {
  ASSERT_TRUE(StoreOldImportBook());
  std::string file = Header();
  for (int i = 1; i <= 50; ++i) file += Person(i, "P" + std::to_string(i), "03");
  // The first position is the start's 0; then one after each record's line.
  const ImportRun run = Import(file, [](const ImportRun& r) { return r.positions.size() == 4; });
  EXPECT_EQ(run.result.end, CsvImportEnd::kCancelled);
  EXPECT_TRUE(run.result.messages.empty());
  EXPECT_EQ(FirstNames(), (std::vector<std::string>{"P1", "P2", "P3"}));
  EXPECT_TRUE(Groups(kImportGroups).empty());  // the old book's group went with it
}

TEST(CsvImportTest, ContactLimit) {
  std::string contacts;
  for (int i = 1; i <= 2001; ++i) contacts += Person(i, "P" + std::to_string(i), "03");
  // Full layout: the rest is read, groups still made, 209 at the end.
  ImportRun run = Import(Header() + contacts + "Team,1,2001,\r\nTeam,1,5,\r\n");
  EXPECT_EQ(run.result.end, CsvImportEnd::kCompleted);
  EXPECT_EQ(run.result.messages, (BookFileMessages{{kMsgContactLimit, MessageKind::kWarning}}));
  EXPECT_EQ(run.result.contacts_stored, 2000);
  EXPECT_EQ(Groups(kImportGroups), (std::vector<StoredGroup>{{"Team", 1, "", {5}}}));

  // Short layout: 209 at once, the import stops there.
  std::string short_file = std::string(kCsvShortHeader) + "\r\n";
  for (int i = 1; i <= 2001; ++i) short_file += "S" + std::to_string(i) + ",Lee,,03,,\r\n";
  short_file += ",,,\"open";  // never read: the import has stopped before
  run = Import(short_file);
  EXPECT_EQ(run.result.end, CsvImportEnd::kLimit);
  EXPECT_EQ(run.result.messages, (BookFileMessages{{kMsgContactLimit, MessageKind::kWarning}}));
  EXPECT_EQ(Contacts(kImportContacts).size(), 2000u);
  EXPECT_EQ(Contacts(kImportContacts).front().first_name, std::string("S1"));
}

TEST(CsvImportTest, GroupLimit) {
  std::string file = Header() + Person(1, "Ann", "03");
  for (int key = 1; key <= 201; ++key) file += "G" + std::to_string(key) + "," + std::to_string(key) + ",1,\r\n";
  const ImportRun run = Import(file);
  EXPECT_EQ(run.result.end, CsvImportEnd::kLimit);
  EXPECT_EQ(run.result.messages, (BookFileMessages{{kMsgGroupLimit, MessageKind::kWarning}}));
  EXPECT_EQ(Groups(kImportGroups).size(), 200u);
  EXPECT_EQ(FirstNames(), std::vector<std::string>{"Ann"});
}

TEST(CsvImportTest, ExtensionIsComparedExactly) {
  EXPECT_TRUE(HasExactExtension("/x/book.csv", "csv"));
  EXPECT_TRUE(HasExactExtension("/x/a.b.csv", "csv"));
  EXPECT_FALSE(HasExactExtension("/x/book.CSV", "csv"));
  EXPECT_FALSE(HasExactExtension("/x/book.csv.txt", "csv"));
  EXPECT_FALSE(HasExactExtension("/x.csv/book", "csv"));
}

}  // namespace
}  // namespace mfd::bookview::test
