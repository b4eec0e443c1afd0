// The device exchange files parsed into the device-book copy through the real
// contactdb.so: groups, memberships, option re-coding, name checks, limits.

#include "addressbook/manager/imports/device_book_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/win32/folders.h"

namespace bookmgr_test {
namespace {

using mfd::bookmgr::DeviceBookImport;
using mfd::bookmgr::DeviceImportOptions;
using mfd::bookmgr::ImportEnd;

std::string Joined(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) line += field + "/*/";
  return line + "\n";
}

// A contact line: names, device entry id, and fields 18..30 as given.
std::string ContactLine(const std::string& first, const std::string& last, int device_id,
                        std::vector<std::string> options = std::vector<std::string>(13, "0")) {
  // Indexes here start at 0 while the comment above counts from 1: options[i] goes to f[17 + i],
  // which is field 18 + i. PageWidth, the last option, is options[12] and lands in f[29], field
  // 30.
  std::vector<std::string> f(35);
  f[1] = first;
  f[2] = last;
  f[5] = "0311112222";
  for (int i = 0; i < 13; ++i) f[17 + i] = options[i];
  f[33] = std::to_string(device_id);
  f[34] = "1";
  return Joined(f);
}

// One line is one membership: member number at index 5, type at index 6, group code at index 7. A
// group with several members repeats its code on several lines.
std::string GroupLine(const std::string& code, int member, int type, const std::string& name = "") {
  return Joined({"1", name.empty() ? "Group " + code : name, "0", "", "", std::to_string(member),
                 std::to_string(type), code, "kana"});
}

// Empty `groups` means that no group file is written, and such rows expect kNotRead for it.
// `stored` is the expected number of stored contacts, and `check` gets the contact book first,
// then the group book; a null `check` is skipped.
struct Case {
  const char* why;
  std::string groups;
  std::string contacts;
  bool translate = true;
  bool check_names = true;
  bool warns = false;
  ImportEnd groups_end = ImportEnd::kDone;
  int stored = 0;
  std::function<void(Books&, const std::string&, const std::string&)> check;
};

class DeviceBookImportTest : public ManagerTest {};

TEST_F(DeviceBookImportTest, ExchangeFilesIntoTheCopy) {
  std::string many_groups;
  // Every code holds the same member 1. Codes 1 to 200 fit and code 201 brings the warning, yet
  // reading the groups still ends with kDone.
  for (int code = 1; code <= 201; ++code) many_groups += GroupLine(std::to_string(code), 1, 1);
  std::vector<std::string> wide(35, "");
  wide[0] = std::string(64, 'k');
  wide[1] = std::string(32, 'f');
  wide[3] = std::string(64, 'c');
  wide[9] = wide[10] = wide[12] = "12345";
  wide[13] = wide[14] = wide[15] = wide[16] = std::string(20, '9');
  wide[2] = std::string(32, 'l');
  wide[4] = std::string(64, 'd');
  wide[5] = std::string(128, '1');
  wide[6] = std::string(128, '2');
  wide[7] = std::string(192, 'e');
  wide[8] = std::string(256, 'n');
  wide[11] = std::string(100, 'D');
  for (int i = 17; i < 30; ++i) wide[i] = "1";
  wide[30] = std::string(30, 'o');
  wide[31] = std::string(30, 'p');
  wide[32] = std::string(14, 't');
  wide[33] = "9";
  wide[34] = "3";
  const std::string wide_line = Joined(wide);
  // The values add up to 1244 characters, the 35 separators to 105 and the line feed to 1, so the
  // line has 1350. The check keeps the row a test of long lines if a width above is changed.
  ASSERT_GT(wide_line.size(), 1300u);

  const std::vector<Case> cases = {
      {"code 7 with three members makes one group of three", GroupLine("7", 11, 1) +
           GroupLine("7", 12, 1) + GroupLine("7", 13, 2),
       ContactLine("A", "One", 11) + ContactLine("B", "Two", 12) + ContactLine("C", "Three", 13),
       true, true, false, ImportEnd::kDone, 3,
       [](Books& books, const std::string&, const std::string& groups) {
         // The three lines differ in member, and one in type, but share code 7. Had each line made
         // its own group, the count here would be 1.
         const Books::Group group = books.ReadGroup(groups, 1);
         EXPECT_EQ(group.count, 3);
         EXPECT_EQ(group.name, "Group 7");
         EXPECT_EQ(group.code, "7");
         EXPECT_EQ(group.furigana, "kana");
       }},
      {"types 1 and 2 for one member and code merge to 5",
       GroupLine("7", 11, 1) + GroupLine("7", 11, 2), ContactLine("A", "One", 11), true, true,
       false, ImportEnd::kDone, 1,
       [](Books& books, const std::string& contacts, const std::string&) {
         // The merged kind 5 is a value of its own: adding 1 and 2, or combining their bits, would
         // give 3.
         EXPECT_EQ(books.Read(contacts, 1).group_membership_kinds[0], 5);
       }},
      {"keys 2 then 1: stored into group 2, then added to group 1",
       GroupLine("A", 20, 1) + GroupLine("B", 22, 2) + GroupLine("A", 22, 1),
       ContactLine("X", "Member", 22), true, true, false, ImportEnd::kDone, 1,
       [](Books& books, const std::string& contacts, const std::string& groups) {
         // Groups are numbered by the first appearance of their code, so A is 1 and B is 2, and
         // the membership index is that number less one. Member 22 joins B with type 2 first and A
         // with type 1 later, giving kinds 1 and 2 in this order.
         const ContactEntry entry = books.Read(contacts, 1);
         EXPECT_EQ(entry.group_membership_kinds[0], 1);
         EXPECT_EQ(entry.group_membership_kinds[1], 2);
         // Code A has two lines, but no contact line has id 20, so the count covers just the
         // stored contact 22.
         EXPECT_EQ(books.ReadGroup(groups, 1).count, 1);
         EXPECT_EQ(books.ReadGroup(groups, 2).count, 1);
       }},
      {"the 201st code is warned; the contacts are still read", many_groups,
       ContactLine("A", "One", 1), true, true, true, ImportEnd::kDone, 1,
       [](Books& books, const std::string&, const std::string& groups) {
         EXPECT_EQ(books.ReadGroup(groups, 200).code, "200");
         EXPECT_EQ(books.ReadGroup(groups, 1).count, 1);
       }},
      {"name checks on: empty names and blank names are skipped", "",
       ContactLine("", "", 1) + ContactLine("  ", "Blank", 2) + ContactLine("", "Smith", 3), true,
       true, false, ImportEnd::kNotRead, 1,
       [](Books& books, const std::string& contacts, const std::string&) {
         // Two of the three contacts are dropped: the one without names, and the one whose first
         // name is all blanks despite its last name. An empty first name beside a real last name
         // is accepted, so Smith moves up to position 1.
         EXPECT_STREQ(books.Read(contacts, 1).display_name, " Smith");
       }},
      {"name checks off (XJ3030 1): empty names are stored", "", ContactLine("", "", 1), true,
       false, false, ImportEnd::kNotRead, 0,
       // its display name would be a single space, which is never stored
       nullptr},
      {"re-coding: PageWidth 140 gives 1, Line Selection 0 gives 2", "",
       ContactLine("A", "B", 1, {"1", "2", "1", "7", "1", "9", "0", "0", "2", "4", "3", "4", "140"}),
       true, true, false, ImportEnd::kNotRead, 1,
       [](Books& books, const std::string& contacts, const std::string&) {
         // Some options pass through and others change: the 9 arrives as line monitor 9, while the
         // 7 becomes attenuation 1. The next row, with re-coding off, keeps that 7.
         const ContactEntry e = books.Read(contacts, 1);
         EXPECT_EQ(e.oversea_calls, 1);
         EXPECT_EQ(e.error_correction_mode, 1);
         EXPECT_EQ(e.attenuation, 1);
         EXPECT_EQ(e.line_monitor, 9);
         EXPECT_EQ(e.transmission_type, 1);
         EXPECT_EQ(e.line_selection, 2);
         EXPECT_EQ(e.fax_mode, 1);
         EXPECT_EQ(e.option_type, 4);
         EXPECT_EQ(e.resolution, 2u);
         EXPECT_EQ(e.compression, 3u);
         EXPECT_EQ(e.page_width, 1u);
       }},
      {"re-coding off keeps low bytes; PageWidth 50 gives 0", "",
       ContactLine("A", "B", 1, {"1", "2", "1", "7", "1", "9", "0", "0", "2", "4", "3", "9", "50"}),
       false, true, false, ImportEnd::kNotRead, 1,
       [](Books& books, const std::string& contacts, const std::string&) {
         // The input equals the row above except for its last two options, now 9 and 50.
         const ContactEntry e = books.Read(contacts, 1);
         EXPECT_EQ(e.error_correction_mode, 2);
         EXPECT_EQ(e.attenuation, 7);
         EXPECT_EQ(e.line_selection, 0);
         EXPECT_EQ(e.compression, 0u);
         EXPECT_EQ(e.page_width, 0u);
       }},
      {"a line with every field at its width is stored whole", "", wide_line, true, true, false,
       ImportEnd::kNotRead, 1,
       [](Books& books, const std::string& contacts, const std::string&) {
         // Text at its full width must come back without losing a character. The security text
         // sits at index 32, behind more than 1200 characters, so a line cut or split on reading
         // would show there.
         const ContactEntry e = books.Read(contacts, 1);
         EXPECT_EQ(std::string(e.notes), std::string(256, 'n'));
         EXPECT_EQ(std::string(e.security_text3), std::string(14, 't'));
         EXPECT_EQ(std::string(e.password), std::string(20, '9'));
         EXPECT_EQ(e.use_sub_add_sid, 1);
         EXPECT_EQ(e.use_device_settings, 3);
         // The PageWidth text is 1 here and gives 0, unlike 140, which gives 1.
         EXPECT_EQ(e.page_width, 0u);
       }},
  };
  const std::string contacts_book = AnsiText(150);
  const std::string groups_book = AnsiText(151);
  const std::filesystem::path folder = mfd::win32::ProfileFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SetUp();  // a fresh copy per row
    const std::string group_path = (folder / "fax_group10.0.0.1.dat").string();
    const std::string contact_path = (folder / "fax_10.0.0.1.dat").string();
    // The stream is a temporary that closes with the statement, so the import finds a finished
    // file.
    if (!c.groups.empty()) std::ofstream(group_path, std::ios::binary) << c.groups;
    std::ofstream(contact_path, std::ios::binary) << c.contacts;
    struct Result {
      ImportEnd groups, contacts;
      int stored;
    };
    // Two hundred stores take a while under the sanitizers on a busy machine.
    const Result result = mfd::ui::test::RunUi<Result>(
        [&] {
          mfd::bookmgr::Language language;
          DeviceBookImport import(language, DeviceImportOptions{contacts_book, groups_book,
                                                                c.translate, c.check_names});
          // The groups have to be read before the contacts, because a contact's memberships come
          // from the group lines already gathered.
          const ImportEnd groups = import.ReadGroups(group_path);
          const ImportEnd contacts = import.ReadContacts(contact_path);
          return Result{groups, contacts, import.stored_contacts()};
        },
        [&] {
          if (c.warns) {
            auto box = automation::AnswerMessageBox(IDOK, std::chrono::seconds(150));
            // A failed ASSERT leaves this callback alone; the checks after the run are still made.
            ASSERT_TRUE(box.ok());
            EXPECT_EQ(box->text, Text(210));
          }
        },
        std::chrono::seconds(180));
    EXPECT_EQ(result.groups, c.groups_end);
    // Expected in every row, also where no group file was there or the group limit was reached:
    // neither stops the contacts.
    EXPECT_EQ(result.contacts, ImportEnd::kDone);
    EXPECT_EQ(result.stored, c.stored);
    // Reading consumes the files. For rows without groups this holds from the start, as the file
    // was never written.
    EXPECT_FALSE(std::filesystem::exists(group_path));
    EXPECT_FALSE(std::filesystem::exists(contact_path));
    Books books;
    if (c.check) c.check(books, contacts_book, groups_book);
  }
}

}  // namespace
}  // namespace bookmgr_test
