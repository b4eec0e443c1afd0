// Tests of contactdb.so through its exports, on book files in the sandbox's
// home folder. Fixture files are built byte by byte from the documented
// layout (book_fixture.cc), so the library's own record code is checked
// against it rather than against itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/bookapi/contactdb.h"
#include "addressbook/sources/contactdb/tests/book_fixture.h"
#include "platform/win32/module.h"
#include "tests/support/wait.h"

namespace contactdb_test {
namespace {

// Byte offset of a contact record, counted from 1. A 2004-byte header comes first: a four-byte
// count and one used byte for each of the 2000 ids. Records of 2888 bytes follow, so id 2 starts
// at 2004 + 2888 = 4892. The id must be at least 1, because 0 would wrap around in the unsigned
// arithmetic.
constexpr std::size_t kContactAt(int id) { return 2004 + static_cast<std::size_t>(id - 1) * 2888; }
// The same for group records, whose 204-byte header holds 200 used bytes first and the four-byte
// count after them, at offset 200. Key 2 starts at 204 + 1748 = 1952. Keys also count from 1.
constexpr std::size_t kGroupAt(int key) { return 204 + static_cast<std::size_t>(key - 1) * 1748; }

// Stores `entry` as a new contact of `book` (optionally into a group);
// returns the export's result.
int Store(ContactEntry* entry, int group_key = 0, const char* book = "KVConDB") {
  OpenBook(book, 'w');
  const int result = AddNewContact(entry, group_key, kAddContactStore, book);
  Close();
  return result;
}

// Returns the id that the library wrote into the entry. The check is an EXPECT because
// googletest's ASSERT macros need a function returning void; a failed store is therefore reported
// with the name, and the test goes on.
int StoreNamed(const std::string& first, int group_key = 0, const char* book = "KVConDB") {
  ContactEntry entry = SimpleEntry(first);
  EXPECT_EQ(Store(&entry, group_key, book), 1) << first;
  return entry.contact_id;
}

// Leaves the furigana empty and uses the code "G1", which the layout checks look for in the file.
// The caller picks the key and must take a free one; nothing here asks the library for it.
int CreateGroup(const char* name, int key, const char* group_file = "KVGrpDB") {
  OpenBook(group_file, 'w');
  const char code[8] = "G1";
  const int result = AddNewGroup(name, key, group_file, kAddGroupCreate, "", code);
  Close();
  return result;
}

// Reads a group's members through the library rather than from the file's bytes. GetNextContact
// writes only as many ids as it finds and leaves the rest of the array as it was, so the 400
// places must start at zero for the loop below to tell members from unused places.
std::vector<int> Members(int key, const char* group_file = "KVGrpDB") {
  OpenBook(group_file, 'r');
  std::vector<int> ids(400, 0);
  char furigana[65] = {};
  int code[2] = {};
  EXPECT_EQ(GetNextContact(key, ids.data(), furigana, code), 1);
  Close();
  std::vector<int> members;
  for (int id : ids) {
    if (id != 0) members.push_back(id);
  }
  return members;
}

// The group flag lies in the contact's record, not in the group file, so tests read it here after
// changing a group. The bounds-checked at() throws for a contact beyond the end of the file
// instead of reading stray memory.
std::uint8_t GroupFlag(int id) { return ReadBook("KVConDB").at(kContactAt(id) + 1285); }

// Adds no set-up of its own, so a test of this suite writes the books it needs and can count on
// the first stored contact getting id 1.
class ContactDbTest : public BookTest {};

TEST_F(ContactDbTest, ExportsAreFoundByName) {
  mfd::win32::Library library("contactdb.dll");
  ASSERT_TRUE(library) << mfd::win32::LastLoadError();
  // The names are looked up at run time as plain strings, so they must be spelled just as the
  // library exports them, "Retrive" included. The compiler cannot notice a mismatch here.
  for (const char* name :
       {"Open", "Close", "AddNewContact", "AddNewGroup", "GetContact", "DeleteContact",
        "DeleteGroup", "GetGroupCount", "GetFirstContact", "GetNextContact", "GetContactCount",
        "FindByPerson", "GetGroupName", "PopulateContact", "RetriveNewGroupKey",
        "RetriveOneTouchId", "FindDetailContact", "DeleteFromGroup", "GroupPaste",
        "RetrivePublicOneTouchId"}) {
    EXPECT_NE(GetProcAddress(library.get(), name), nullptr) << name;
  }
}

TEST_F(ContactDbTest, NewBookStoresFirstContactWithIdOneAndExactLayout) {
  // A book without content is reported with its own code, not as a count of 0. This holds for a
  // stream opened for writing and, further down, for a walk on one opened for reading.
  OpenBook("KVConDB", 'w');
  EXPECT_EQ(GetContactCount(), kContactDbEmpty);
  Close();
  OpenBook("KVConDB", 'r');
  ContactEntry scratch{};
  EXPECT_EQ(PopulateContact(&scratch), kContactDbEmpty);
  Close();

  ContactEntry entry = FullEntry(1);
  ASSERT_EQ(Store(&entry), 1);
  EXPECT_EQ(entry.contact_id, 1);

  const Bytes file = ReadBook("KVConDB");
  // The header is written in full with the first contact, so the file already has its place for
  // 2000 used bytes and grows by just one record per new id.
  ASSERT_EQ(file.size(), 2004u + 2888u);
  // The count comes first, then the used bytes: the one at offset 4 belongs to id 1 and the one at
  // offset 5 to id 2, which is still free.
  EXPECT_EQ(I32(file, 0), 1);
  EXPECT_EQ(file[4], 1);
  EXPECT_EQ(file[5], 0);
  const std::size_t r = kContactAt(1);
  // Every field at its documented offset.
  EXPECT_EQ(TextAt(file, r + 0), "Last1");
  EXPECT_EQ(TextAt(file, r + 33), "First1");
  EXPECT_EQ(TextAt(file, r + 66), "12");
  EXPECT_EQ(TextAt(file, r + 72), "Dr.");
  EXPECT_EQ(TextAt(file, r + 78), "Jr.");
  EXPECT_EQ(TextAt(file, r + 84), "Display 1");
  EXPECT_EQ(TextAt(file, r + 185), "Company1");
  EXPECT_EQ(TextAt(file, r + 250), "Dept1");
  EXPECT_EQ(TextAt(file, r + 315), "03012341");
  EXPECT_EQ(TextAt(file, r + 444), "04098761");
  EXPECT_EQ(TextAt(file, r + 573), "user1@example.org");
  EXPECT_EQ(TextAt(file, r + 766), "Furi1");
  EXPECT_EQ(TextAt(file, r + 831), "Notes 1");
  EXPECT_EQ(TextAt(file, r + 1088), "SUB");
  EXPECT_EQ(TextAt(file, r + 1109), "SID");
  EXPECT_EQ(TextAt(file, r + 1130), "SEP");
  EXPECT_EQ(TextAt(file, r + 1151), "secret");
  // Option bytes in file order: line selection and transmission type swap,
  // UseSubAddSID after the 32-bit options.
  const std::uint8_t options[] = {1, 2, 3, 4, 5, 6, 8, 7, 10, 11, 12, 0};
  // Distinct values show which option landed in which byte, so two swapped options cannot pass
  // unnoticed. The twelve bytes run from 1172 to 1183; the last one is expected to be zero, and
  // the 32-bit options start right after it at 1184.
  for (std::size_t i = 0; i < sizeof(options); ++i) {
    EXPECT_EQ(file[r + 1172 + i], options[i]) << "option byte " << i;
  }
  // The four bytes of such a value all differ, so a wrong byte order or an offset that is off by
  // one shows up as a different number.
  EXPECT_EQ(I32(file, r + 1184), 0x01020304);
  EXPECT_EQ(I32(file, r + 1188), 0x05060708);
  EXPECT_EQ(I32(file, r + 1192), 0x090A0B0C);
  EXPECT_EQ(file[r + 1196], 9);
  EXPECT_EQ(TextAt(file, r + 1200), "sec1");
  EXPECT_EQ(TextAt(file, r + 1231), "sec2");
  EXPECT_EQ(TextAt(file, r + 1262), "sec3");
  EXPECT_EQ(I32(file, r + 1280), 1);
  EXPECT_EQ(file[r + 1284], 1);  // used
  EXPECT_EQ(file[r + 1285], 0);  // group flag
  EXPECT_EQ(file[r + 1286], 1);  // one-touch flag
  // These are the first and the last of 400 four-byte values. The last starts at 1288 + 399 * 4 =
  // 2884 and ends the record at 2888, which pins down both the array's start and its length.
  EXPECT_EQ(I32(file, r + 1288), 5);
  EXPECT_EQ(I32(file, r + 1288 + 399 * 4), 2);

  // Read back: every field returns, the display name whole.
  ContactEntry back{};
  // The id is GetContact's input: it names the record to read, and the remaining fields are filled
  // from the file.
  back.contact_id = 1;
  OpenBook("KVConDB", 'r');
  EXPECT_EQ(GetContact(&back), 1);
  Close();
  // Comparing the raw bytes catches a field that no single check names. It can only succeed
  // because Store put the new id into `entry` as well, so both sides carry id 1.
  EXPECT_EQ(std::memcmp(&back, &entry, sizeof(entry)), 0);
}

TEST_F(ContactDbTest, StoreRewriteDeleteAndReuse) {
  EXPECT_EQ(StoreNamed("Anna"), 1);
  EXPECT_EQ(StoreNamed("Bert"), 2);
  EXPECT_EQ(StoreNamed("Carl"), 3);

  // An entry that already has an id is not stored again.
  ContactEntry stored = SimpleEntry("Dora");
  // The id decides: in store mode a nonzero id makes the call return 1 without writing. Code that
  // wants the entry stored again as a new contact has to set the id back to 0 first.
  stored.contact_id = 2;
  const Bytes before = ReadBook("KVConDB");
  EXPECT_EQ(Store(&stored), 1);
  EXPECT_EQ(ReadBook("KVConDB"), before);

  // Rewrite in place keeps the flags and the membership kinds.
  Bytes file = ReadBook("KVConDB");
  // The flag and the first membership value are set straight in the file, since the entry used for
  // the rewrite does not carry them. They can only survive if the library takes them from the old
  // record.
  file[kContactAt(2) + 1285] = 1;
  file[kContactAt(2) + 1288] = 5;
  WriteBook("KVConDB", file);
  ContactEntry rewrite = SimpleEntry("Berta");
  rewrite.contact_id = 2;
  OpenBook("KVConDB", 'w');
  // The file is read right after this call with no Close in between, so the rewritten record has
  // to be in the file by the time the call returns.
  EXPECT_EQ(AddNewContact(&rewrite, 0, kAddContactRewrite, "KVConDB"), 1);
  file = ReadBook("KVConDB");
  EXPECT_EQ(TextAt(file, kContactAt(2) + 33), "Berta");
  EXPECT_EQ(file[kContactAt(2) + 1285], 1);
  EXPECT_EQ(file[kContactAt(2) + 1288], 5);
  EXPECT_EQ(I32(file, kContactAt(2) + 1280), 2);

  // Delete the lowest id: slot freed, record zeroed but its id, id reused.
  OpenBook("KVConDB", 'w');
  // A group key of 0 means the contact itself is deleted from the book. With a nonzero key the
  // same export only takes the contact out of that group, and then the group file must be the open
  // one.
  EXPECT_EQ(DeleteContact(0, 1), 1);
  Close();
  file = ReadBook("KVConDB");
  // The count falls from 3 to 2 while the file keeps its length. It therefore tells how many
  // contacts are in use, not the highest id, and a walk cannot stop at it.
  EXPECT_EQ(I32(file, 0), 2);
  EXPECT_EQ(file[4], 0);
  // The expected record is 2888 zero bytes except for the id at offset 1280; the value 1 fits in
  // its first byte.
  Bytes zero_record(2888, 0);
  zero_record[1280] = 1;
  EXPECT_TRUE(std::equal(zero_record.begin(), zero_record.end(), file.begin() + kContactAt(1)));
  OpenBook("KVConDB", 'w');
  EXPECT_EQ(DeleteContact(0, 1), kContactDbNotInUse);
  Close();
  // A new contact takes the lowest free slot, here the one just freed, and not the next id after
  // the highest. An id kept elsewhere may thus come to mean another contact after a delete.
  EXPECT_EQ(StoreNamed("Emil"), 1);

  OpenBook("KVConDB", 'r');
  EXPECT_EQ(GetContactCount(), 3);
  // PopulateContact returns the id of the record it read and remembers its place between calls.
  // Putting the id before the name checks the order, the reuse of id 1 and the rewritten name of
  // id 2 in one comparison.
  std::vector<std::string> walked;
  ContactEntry entry{};
  int id;
  while ((id = PopulateContact(&entry)) > 0) walked.push_back(std::to_string(id) + entry.first_name);
  EXPECT_EQ(id, kContactDbEmpty);
  EXPECT_EQ(walked, (std::vector<std::string>{"1Emil", "2Berta", "3Carl"}));
  EXPECT_EQ(PopulateContact(&entry), 1);  // starts over after -7
  Close();
}

TEST_F(ContactDbTest, OneTouchFlagFollowsTheOneTouchId) {
  ContactEntry none = SimpleEntry("None");
  ContactEntry one = SimpleEntry("One");
  // The text alone is set; the flag byte at 1286 is derived by the library when it stores the
  // entry. Only the second contact has the text, so its flag must be 1 and the first one's 0.
  std::strcpy(one.one_touch_id, "7");
  ASSERT_EQ(Store(&none), 1);
  ASSERT_EQ(Store(&one), 1);
  const Bytes file = ReadBook("KVConDB");
  EXPECT_EQ(file[kContactAt(1) + 1286], 0);
  EXPECT_EQ(file[kContactAt(2) + 1286], 1);
}

TEST_F(ContactDbTest, LongDisplayNameReadsBackWholeAndTerminated) {
  ContactEntry entry = SimpleEntry("Long");
  // One hundred characters and the terminator fill the field exactly: it starts at 84 in the
  // record and the company begins at 84 + 101 = 185. A longer name could not be stored whole.
  std::memset(entry.display_name, 'x', 100);
  entry.display_name[100] = '\0';
  ASSERT_EQ(Store(&entry), 1);

  ContactEntry back;
  std::memset(&back, 0x7F, sizeof(back));  // poison: nothing may survive
  back.contact_id = 1;
  OpenBook("KVConDB", 'r');
  ASSERT_EQ(GetContact(&back), 1);
  Close();
  EXPECT_EQ(std::string(back.display_name), std::string(100, 'x'));

  ContactSearchResult result{};
  OpenBook("KVConDB", 'r');
  // The search is given "long" for a contact stored as "Long", so it also shows that names compare
  // without regard to case. The result structure must hold the full 100 characters just as the
  // entry does.
  ASSERT_EQ(FindByPerson("long", nullptr, nullptr, &result, "KVConDB"), 1);
  Close();
  EXPECT_EQ(std::string(result.display_name), std::string(100, 'x'));
}

TEST_F(ContactDbTest, UnterminatedStoredFieldsAreCutInsideTheirWidth) {
  // Both texts are as long as their fields, 33 and 101 bytes, which leaves no room for a
  // terminator. A reader that trusts the stored text to end would run on into the field behind it.
  RawContact contact{.id = 1, .first_name = std::string(33, 'F'),
                     .display_name = std::string(101, 'D')};
  Bytes file = ContactFile(1, {contact});
  // The first name runs into the one-touch id; make that unterminated too.
  std::memset(file.data() + kContactAt(1) + 66, 'O', 6);
  WriteBook("KVConDB", file);
  ContactEntry back{};
  back.contact_id = 1;
  OpenBook("KVConDB", 'r');
  ASSERT_EQ(GetContact(&back), 1);
  Close();
  // One byte of the width goes to the terminator, so the texts come back one character shorter: 33
  // gives 32, 101 gives 100 and the six-byte one-touch id gives 5.
  EXPECT_EQ(std::string(back.first_name), std::string(32, 'F'));
  EXPECT_EQ(std::string(back.display_name), std::string(100, 'D'));
  EXPECT_EQ(std::string(back.one_touch_id), std::string(5, 'O'));
}

// A book with a gap (id 2 never written), a deleted contact (id 3) and a
// deleted group (between keys 1 and 3).
class ContactDbFixtureTest : public BookTest {
 protected:
  // Contacts 1, 4 and 5 are in use, which makes the count 3 while the highest id is 5. Group 1 has
  // free places before and between its members 1 and 5, so readers must skip zeros instead of
  // stopping at the first one. Eva is in both groups, Anna in one, which the tests of the group
  // flag rely on.
  void SetUp() override {
    WriteBook("KVConDB",
              ContactFile(3, {
                                 {.id = 1, .group_flag = true, .first_name = "Anna",
                                  .display_name = "Anna A", .fax = "111", .one_touch = "1"},
                                 {.id = 3, .used = false},
                                 {.id = 4, .first_name = "Dirk", .display_name = "Dirk D",
                                  .fax = "444"},
                                 {.id = 5, .group_flag = true, .first_name = "Eva",
                                  .display_name = "Eva E", .fax = "555", .one_touch = "5"},
                             }));
    // Id 3 is deleted: zero record with its id.
    Bytes contacts = ReadBook("KVConDB");
    contacts[kContactAt(3) + 1280] = 3;
    WriteBook("KVConDB", contacts);
    WriteBook("KVGrpDB", GroupFile(2, {
                                          {.key = 1, .name = "Friends", .furigana = "fr",
                                           .code = "C1", .members = {0, 1, 0, 5}},
                                          {.key = 0, .used = false},
                                          {.key = 3, .name = "Work", .members = {5}},
                                      }));
  }
};

TEST_F(ContactDbFixtureTest, WalksSkipGapsAndDeletedRecords) {
  OpenBook("KVConDB", 'r');
  EXPECT_EQ(GetContactCount(), 3);
  std::vector<int> ids;
  ContactEntry entry{};
  for (int id; (id = PopulateContact(&entry)) > 0;) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{1, 4, 5}));

  // A record that cannot be read ends the walk; the next walk starts over.
  const Bytes intact = ReadBook("KVConDB");
  Close();
  // The file now ends after record 1, at byte 4892, while its header still marks 4 and 5 as used.
  // The walk's second step goes for id 4, finds no bytes there and must report a failed read, not
  // the normal end of the book.
  WriteBook("KVConDB", Bytes(intact.begin(), intact.begin() + kContactAt(2)));
  OpenBook("KVConDB", 'r');
  EXPECT_EQ(PopulateContact(&entry), 1);
  EXPECT_EQ(PopulateContact(&entry), kContactDbReadFailed);
  Close();
  WriteBook("KVConDB", intact);
  OpenBook("KVConDB", 'r');
  ids.clear();
  for (int id; (id = PopulateContact(&entry)) > 0;) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{1, 4, 5}));

  // The two walks select by different things. RetriveOneTouchId returns contacts whose group flag
  // is off: Dirk comes back although he has no one-touch id. RetrivePublicOneTouchId returns those
  // that have a one-touch id, whether or not they are in a group.
  std::vector<std::string> no_group, with_one_touch;
  while (RetriveOneTouchId(&entry) == 1) no_group.push_back(entry.first_name);
  Close();
  OpenBook("KVConDB", 'r');
  while (RetrivePublicOneTouchId(&entry) == 1) with_one_touch.push_back(entry.first_name);
  Close();
  EXPECT_EQ(no_group, (std::vector<std::string>{"Dirk"}));
  EXPECT_EQ(with_one_touch, (std::vector<std::string>{"Anna", "Eva"}));

  // A slot that lies beyond the end, or is free, leaves the entry alone.
  ContactEntry untouched = SimpleEntry("keep");
  untouched.contact_id = 2;
  OpenBook("KVConDB", 'r');
  // A free slot also gives 1, so the result alone does not tell that a contact was found. A caller
  // that must know has to look at whether the entry was filled.
  EXPECT_EQ(GetContact(&untouched), 1);
  Close();
  EXPECT_STREQ(untouched.first_name, "keep");
}

TEST_F(ContactDbFixtureTest, GroupWalksSkipTheDeletedGroup) {
  OpenBook("KVGrpDB", 'r');
  // Two groups are in use although the file has room for three records. The walk below needs the
  // same care: after key 1 it must pass the freed record and still reach key 3.
  EXPECT_EQ(GetGroupCount(), 2);
  char name[65];
  int key = 0;
  std::vector<std::string> groups;
  while (GetGroupName(name, &key) == 1) groups.push_back(std::to_string(key) + name);
  EXPECT_EQ(groups, (std::vector<std::string>{"1Friends", "3Work"}));
  // The walk read to the end of the file: the stream stays failed until Close.
  EXPECT_EQ(GetFirstContact(1), kContactDbReadFailed);
  Close();
  OpenBook("KVGrpDB", 'r');
  EXPECT_EQ(GetFirstContact(1), 2);
  Close();
  OpenBook("KVGrpDB", 'r');
  int members[400];
  // Filling with -1 instead of 0 makes it visible which places the call writes, since 0 is what a
  // free place holds.
  std::fill(std::begin(members), std::end(members), -1);
  char furigana[65];
  int code[2] = {};
  EXPECT_EQ(GetNextContact(1, members, furigana, code), 1);
  // The members sit in places 1 and 3 of the stored array but come back packed to the front in
  // their stored order.
  EXPECT_EQ(members[0], 1);
  EXPECT_EQ(members[1], 5);
  EXPECT_EQ(members[2], -1);  // the rest of the caller's array is not touched
  EXPECT_STREQ(furigana, "fr");
  EXPECT_STREQ(reinterpret_cast<const char*>(code), "C1");
  // The lowest free key is offered, so the gap left by the deleted group is filled before key 4 is
  // used.
  EXPECT_EQ(RetriveNewGroupKey(), 2);
  Close();
}

TEST_F(ContactDbFixtureTest, RemovingFromGroupsClearsTheFlagOnlyAfterTheLastOne) {
  // Eva is in groups 1 and 3.
  OpenBook("KVGrpDB", 'w');
  // The group file is the open one, yet the contact file may have to change too. After this call
  // group 3 still holds Eva, so her flag stays 1; the second removal leaves her in no group and
  // clears it.
  EXPECT_EQ(DeleteContact(1, 5), 1);
  Close();
  EXPECT_EQ(Members(1), (std::vector<int>{1}));
  EXPECT_EQ(GroupFlag(5), 1);
  OpenBook("KVGrpDB", 'w');
  EXPECT_EQ(DeleteContact(3, 5), 1);
  Close();
  EXPECT_TRUE(Members(3).empty());
  EXPECT_EQ(GroupFlag(5), 0);
}

TEST_F(ContactDbFixtureTest, DeleteGroupClearsFlagsOfMembersNoOtherGroupHolds) {
  OpenBook("KVGrpDB", 'w');
  EXPECT_EQ(DeleteGroup(1), 1);
  Close();
  const Bytes groups = ReadBook("KVGrpDB");
  EXPECT_EQ(groups[0], 0);
  EXPECT_EQ(I32(groups, 200), 1);
  // The whole 1748-byte record is wiped, its key included. A deleted contact differs here: it
  // keeps its id.
  EXPECT_TRUE(std::all_of(groups.begin() + kGroupAt(1), groups.begin() + kGroupAt(2),
                          [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(GroupFlag(1), 0);  // only group 1 held Anna
  EXPECT_EQ(GroupFlag(5), 1);  // group 3 still holds Eva
}

TEST_F(ContactDbFixtureTest, DeleteFromGroupEmptiesEveryPlaceButKeepsTheFlag) {
  OpenBook("KVGrpDB", 'w');
  // DeleteFromGroup takes only the contact id and goes through the groups itself. In contrast to
  // DeleteContact with a group key, it leaves the contact's flag at 1 even when no group holds the
  // contact any more.
  EXPECT_EQ(DeleteFromGroup(5), 1);
  Close();
  EXPECT_EQ(Members(1), (std::vector<int>{1}));
  EXPECT_TRUE(Members(3).empty());
  EXPECT_EQ(GroupFlag(5), 1);
}

TEST_F(ContactDbFixtureTest, FailedGroupWritesAreReported) {
  const Bytes contacts = ReadBook("KVConDB");
  const Bytes groups = ReadBook("KVGrpDB");
  // The rows cover the three exports that take contacts out of groups. In each case the group file
  // is to be written before a flag in the contact file is cleared; in the other order a failed
  // write would leave a member whose flag says it is in no group.
  const struct {
    const char* what;
    std::function<int()> call;
  } kCases[] = {
      {"DeleteGroup", [] { return DeleteGroup(1); }},
      {"DeleteFromGroup", [] { return DeleteFromGroup(5); }},
      {"DeleteContact from a group", [] { return DeleteContact(1, 1); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    OpenBook("KVGrpDB", 'r');  // every write fails
    EXPECT_EQ(c.call(), kContactDbWriteFailed);
    Close();
    EXPECT_EQ(ReadBook("KVGrpDB"), groups);
    EXPECT_EQ(ReadBook("KVConDB"), contacts);  // no group flag cleared
  }
}

TEST_F(ContactDbTest, GroupsAreCreatedRenamedAndFilled) {
  OpenBook("KVGrpDB", 'r');
  EXPECT_EQ(RetriveNewGroupKey(), 1);  // empty file
  // An empty group file makes GetGroupCount fail as a read, while GetContactCount has a separate
  // code for an empty contact file. Callers cannot treat the two counts alike. Asking for a new
  // key works on the same empty file.
  EXPECT_EQ(GetGroupCount(), kContactDbReadFailed);
  Close();
  ASSERT_EQ(CreateGroup("Team", 1), 1);
  ASSERT_EQ(CreateGroup("Club", 2), 1);
  Bytes groups = ReadBook("KVGrpDB");
  // The header and two records make 204 + 3496 = 3700 bytes. Below, the second record is checked
  // at its offsets: name at 0, code at 130, key at 140 and the used byte at 144.
  ASSERT_EQ(groups.size(), 204u + 2 * 1748u);
  EXPECT_EQ(I32(groups, 200), 2);
  EXPECT_EQ(TextAt(groups, kGroupAt(2)), "Club");
  EXPECT_EQ(TextAt(groups, kGroupAt(2) + 130), "G1");
  EXPECT_EQ(I32(groups, kGroupAt(2) + 140), 2);
  EXPECT_EQ(groups[kGroupAt(2) + 144], 1);

  OpenBook("KVGrpDB", 'w');
  const char code[8] = "NEW";
  // Renaming replaces the name, the furigana and the code together, so a caller has to pass all
  // three even when only one changes. The key selects the record and stays as it is.
  EXPECT_EQ(AddNewGroup("Renamed", 2, "KVGrpDB", kAddGroupRename, "furi", code), 1);
  Close();

  // New contacts into group 2, and an existing one added with mode 4.
  const int a = StoreNamed("Anna", 2);
  const int b = StoreNamed("Bert");
  ContactEntry existing{};
  existing.contact_id = b;
  OpenBook("KVConDB", 'r');
  ASSERT_EQ(GetContact(&existing), 1);
  Close();
  // No book is open at this point: in this mode the call needs no Open before it. It updates both
  // files, the member list in the group file and the flag in the contact's record.
  EXPECT_EQ(AddNewContact(&existing, 2, kAddContactToGroup, "KVConDB"), 1);
  EXPECT_EQ(Members(2), (std::vector<int>{a, b}));
  EXPECT_EQ(GroupFlag(a), 1);
  EXPECT_EQ(GroupFlag(b), 1);

  groups = ReadBook("KVGrpDB");
  EXPECT_EQ(TextAt(groups, kGroupAt(2)), "Renamed");
  EXPECT_EQ(TextAt(groups, kGroupAt(2) + 65), "furi");
  EXPECT_EQ(TextAt(groups, kGroupAt(2) + 130), "NEW");
  EXPECT_EQ(I32(groups, kGroupAt(2) + 140), 2);

  OpenBook("KVGrpDB", 'r');
  EXPECT_EQ(RetriveNewGroupKey(), 3);
  Close();
}

// The manager's new group and the viewer's group paste open the group file
// for reading, the CSV import for writing; all three then take a key and
// create the group on the same stream.
TEST_F(ContactDbTest, NewBooksFirstGroupsAreCreatedAsTheCallersDoIt) {
  for (const char mode : {'r', 'w'}) {
    SCOPED_TRACE(mode);
    // Without the removal, the second pass would find the groups of the first one and be offered
    // key 3 instead of 1.
    std::filesystem::remove(BookDir() / "KVGrpDB");  // a fresh profile
    const char code[8] = {};
    for (int key = 1; key <= 2; ++key) {
      OpenBook("KVGrpDB", mode);
      ASSERT_EQ(RetriveNewGroupKey(), key);
      const std::string name = "Group " + std::to_string(key);
      EXPECT_EQ(AddNewGroup(name.c_str(), key, "KVGrpDB", kAddGroupCreate, "", code), 1);
      Close();
    }
    // Comparing the whole file with one built from the layout checks the header, both records and
    // the unused bytes, and shows that the mode used for opening makes no difference to the
    // result.
    EXPECT_EQ(ReadBook("KVGrpDB"),
              GroupFile(2, {{.key = 1, .name = "Group 1"}, {.key = 2, .name = "Group 2"}}));
  }
}

// A book written under temporary names (an import that replaces a book only
// when it ends) pairs its files like the book's own; other names do not.
TEST_F(ContactDbTest, TemporaryBookNamesPairTheirFiles) {
  // The group file's name follows from the contact file's: "ConDB" becomes "GrpDB" and what stands
  // before it and the ending stay. "ImportConDB.new" therefore leads to "ImportGrpDB.new" and not
  // to "ImportGrpDB".
  ASSERT_EQ(CreateGroup("Team", 1, "ImportGrpDB.new"), 1);
  const int a = StoreNamed("Anna", 0, "ImportConDB.new");
  ContactEntry member{};
  member.contact_id = a;
  OpenBook("ImportConDB.new", 'w');
  ASSERT_EQ(GetContact(&member), 1);
  EXPECT_EQ(AddNewContact(&member, 1, kAddContactToGroup, "ImportConDB.new"), 1);
  Close();
  EXPECT_EQ(Members(1, "ImportGrpDB.new"), std::vector<int>{a});
  EXPECT_TRUE(ReadBook("ImportGrpDB").empty());  // the book itself untouched

  // These names come close to the pattern: one has a dot with nothing after it, one lacks "ConDB",
  // and one has a letter between "ConDB" and the dot. A store into a group has no group file to go
  // to and must be refused.
  for (const char* unpaired : {"ImportConDB.", "Other.new", "ImportConDBx.new"}) {
    SCOPED_TRACE(unpaired);
    OpenBook(unpaired, 'w');
    ContactEntry entry = SimpleEntry("Bert");
    EXPECT_EQ(AddNewContact(&entry, 1, kAddContactStore, unpaired), kContactDbEnd);
    Close();
  }
}

TEST_F(ContactDbTest, FullGroupAndFullBookAreReported) {
  ASSERT_EQ(CreateGroup("Big", 1), 1);
  Bytes groups = ReadBook("KVGrpDB");
  // A place is four bytes wide and zero when free, so setting its first byte is enough to make it
  // taken. That none of these members exists as a contact does not matter for the group being
  // full.
  for (int place = 0; place < 400; ++place) groups[kGroupAt(1) + 148 + 4 * place] = 9;
  WriteBook("KVGrpDB", groups);
  ContactEntry entry = SimpleEntry("Late");
  // The group is filled after the contact is stored, so a full group is reported for a contact
  // that already has its record and id. A caller that repeats the store with the same entry would
  // write nothing.
  EXPECT_EQ(Store(&entry, 1), kContactDbGroupFull);
  EXPECT_EQ(entry.contact_id, 1);  // the contact itself is stored

  std::vector<RawContact> all;
  for (int id = 1; id <= 2000; ++id) all.push_back({.id = id, .first_name = "x"});
  // With 2000 contacts no used byte is free. The store must find this out before it writes, which
  // the comparison with the file from before confirms.
  WriteBook("KVConDB", ContactFile(2000, all));
  const Bytes full = ReadBook("KVConDB");
  ContactEntry extra = SimpleEntry("Extra");
  EXPECT_EQ(Store(&extra), kContactDbContactsFull);
  EXPECT_EQ(ReadBook("KVConDB"), full);

  // A header alone is enough, since a new key is chosen from the used bytes without reading a
  // record. Filling it with 1 marks 200 groups as used; the count 200 fits in one byte, and its
  // three other bytes go back to zero.
  Bytes header(204, 1);
  header[200] = 200;
  header[201] = header[202] = header[203] = 0;
  WriteBook("KVGrpDB", header);
  OpenBook("KVGrpDB", 'r');
  EXPECT_EQ(RetriveNewGroupKey(), kContactDbGroupsFull);
  Close();
}

TEST_F(ContactDbTest, GroupPasteCopiesMembersIntoTheDefaultBook) {
  WriteBook("PublicConDB", ContactFile(3, {{.id = 1, .first_name = "P1"},
                                           {.id = 2, .first_name = "P2"},
                                           {.id = 7, .first_name = "P7", .one_touch = "3"}}));
  WriteBook("PublicGrpDB", GroupFile(1, {{.key = 4, .name = "Device", .code = "D4",
                                          .members = {1, 0, 7, 6}}}));
  // This contact takes id 1 in the default book, so pasted contacts cannot keep their ids from the
  // other book and the members must be renumbered.
  StoreNamed("Own");
  ASSERT_EQ(CreateGroup("Pasted", 1), 1);

  // The first key is the source group's in the named file, the last one the target's in the
  // default book. The contacts come from the contact file that pairs with the named group file.
  EXPECT_EQ(GroupPaste(4, "PublicGrpDB", 1), 1);
  // Members 1 and 7 become 2 and 3; member 6 has no record and is dropped.
  EXPECT_EQ(Members(1), (std::vector<int>{2, 3}));
  const Bytes contacts = ReadBook("KVConDB");
  EXPECT_EQ(I32(contacts, 0), 3);
  EXPECT_EQ(TextAt(contacts, kContactAt(3) + 33), "P7");
  // The copy carries its new id 3, not the 7 of its source, and its one-touch flag comes along
  // with the text. The target group takes over the name "Device" but keeps its own key 1 instead
  // of 4.
  EXPECT_EQ(I32(contacts, kContactAt(3) + 1280), 3);
  EXPECT_EQ(contacts[kContactAt(3) + 1286], 1);
  const Bytes groups = ReadBook("KVGrpDB");
  EXPECT_EQ(TextAt(groups, kGroupAt(1)), "Device");
  EXPECT_EQ(I32(groups, kGroupAt(1) + 140), 1);
}

TEST_F(ContactDbTest, GroupPasteIntoANearlyFullBookReportsTheFirstFailure) {
  WriteBook("PublicConDB", ContactFile(3, {{.id = 1, .first_name = "P1"},
                                           {.id = 2, .first_name = "P2"},
                                           {.id = 3, .first_name = "P3"}}));
  WriteBook("PublicGrpDB", GroupFile(1, {{.key = 1, .name = "Three", .members = {1, 2, 3}}}));
  std::vector<RawContact> many;
  for (int id = 1; id <= 1998; ++id) many.push_back({.id = id, .first_name = "x"});
  WriteBook("KVConDB", ContactFile(1998, many));
  ASSERT_EQ(CreateGroup("Target", 1), 1);
  const Bytes groups_before = ReadBook("KVGrpDB");

  // With 1998 contacts in the book, P1 becomes 1999 and P2 becomes 2000, and P3 finds no slot.
  // There is no way back for the two already copied: they stay as contacts, while the target group
  // keeps its old name and members.
  EXPECT_EQ(GroupPaste(1, "PublicGrpDB", 1), kContactDbContactsFull);
  const Bytes contacts = ReadBook("KVConDB");
  EXPECT_EQ(I32(contacts, 0), 2000);
  EXPECT_EQ(TextAt(contacts, kContactAt(2000) + 33), "P2");
  EXPECT_EQ(ReadBook("KVGrpDB"), groups_before);  // no group record written
}

// A book for the searches: contact 3 is a stale record with used flag 0 in
// a slot that is free; group 1 holds contact 1.
class ContactDbSearchTest : public BookTest {
 protected:
  // The texts are chosen to part the match modes. "abcabc" both begins and ends with the value, so
  // an ends-with search may not give up at its first occurrence. "xxabc" and "xabc" only end with
  // it, "abcdef" only begins with it. Contacts 1 and 2 differ in letter case where they share a
  // name and an address.
  void SetUp() override {
    WriteBook("KVConDB",
              ContactFile(4, {
                                 {.id = 1, .first_name = "Anna", .last_name = "Smith",
                                  .display_name = "Anna Smith", .company = "xxabc",
                                  .fax = "0301111", .email = "anna@example.org"},
                                 {.id = 2, .first_name = "ANNA", .last_name = "Jones",
                                  .display_name = "ANNA JONES", .company = "abcabc",
                                  .fax = "0302222", .email = "ANNA@EXAMPLE.ORG"},
                                 {.id = 3, .used = false, .first_name = "Ghost",
                                  .display_name = "Ghost", .company = "abc", .fax = "0303333"},
                                 {.id = 4, .first_name = "Bert", .display_name = "Bert",
                                  .company = "abcdef", .fax = "0304444"},
                                 {.id = 5, .first_name = "Carl", .display_name = "Carl",
                                  .company = "xabc", .fax = "0305555"},
                             }));
    WriteBook("KVGrpDB", GroupFile(2, {{.key = 1, .name = "Friends", .members = {1}},
                                       {.key = 2, .name = "Family", .members = {0, 1}}}));
  }
};

struct Criterion {
  const char* field;
  int mode;
  const char* value;
};

// Runs a criteria search to its end; returns the ids found in order.
std::vector<int> FindDetail(const std::vector<Criterion>& criteria, int count = -1) {
  // The nodes link to each other by pointer, so the vector gets its final size first; growing it
  // later would move them and leave the links dangling. The texts are copied into them because the
  // search changes the value in place, which a string literal does not allow.
  std::vector<SearchCriterion> nodes(criteria.size());
  for (std::size_t i = 0; i < criteria.size(); ++i) {
    std::strcpy(nodes[i].field_name, criteria[i].field);
    std::strcpy(nodes[i].value, criteria[i].value);
    nodes[i].match_mode = criteria[i].mode;
    nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
  }
  std::vector<int> ids;
  auto result = std::make_unique<ContactSearchResult>();
  OpenBook("KVConDB", 'r');
  int code;
  // A search goes on from call to call until it returns something other than 1. Without criteria
  // it gets a null list and a count of 0. The default count of -1 stands for the full list, and a
  // smaller one lets a test cut it short.
  while ((code = FindDetailContact(nodes.empty() ? nullptr : nodes.data(),
                                   count < 0 ? static_cast<int>(nodes.size()) : count,
                                   result.get(), "KVConDB")) == 1) {
    ids.push_back(result->contact_id);
    result->contact_id = 0;  // the caller takes each hit
    // A book holds at most 2000 contacts, so a larger number of hits means that the search does
    // not advance. Leaving the loop lets the test fail instead of hanging.
    if (ids.size() > 2000) break;
  }
  Close();
  EXPECT_EQ(code, ids.size() > 2000 ? 1 : 0);
  return ids;
}

TEST_F(ContactDbSearchTest, CriteriaSearchModes) {
  const struct {
    std::vector<Criterion> criteria;
    std::vector<int> expected;
  } kCases[] = {
      {{{"Name", kMatchContains, ""}}, {1, 2, 4, 5}},  // the stale record 3 never matches
      {{{"Name", kMatchContains, "anna"}}, {1, 2}},
      {{{"Company", kMatchBeginsWith, "ABC"}}, {2, 4}},
      {{{"Company", kMatchEndsWith, "ABC"}}, {1, 2, 5}},
      {{{"Company", kMatchContains, "abc"}}, {1, 2, 4, 5}},
      {{{"Company", kMatchEquals, "ABCDEF"}}, {4}},
      {{{"Furigana", kMatchEquals, ""}}, {1, 2, 4, 5}},  // every field is empty
      {{{"Fax Number", kMatchContains, "0302"}}, {2}},
      {{{"E-mail Address", kMatchEquals, "anna@example.org"}}, {1, 2}},
      {{{"First Name", kMatchEndsWith, "NA"}}, {1, 2}},
      {{{"Last Name", kMatchEquals, "smith"}}, {1}},
      {{{"Name", kMatchContains, "anna"}, {"Fax Number", kMatchContains, "0301"}}, {1}},
      {{}, {1, 2, 4, 5}},  // no criteria: every used record
      // Failing rows:
      {{{"Unknown", kMatchContains, ""}}, {}},  // not a searchable field's name
      {{{"name", kMatchContains, ""}}, {}},     // field names compare case-sensitively
      {{{"Name", 7, ""}}, {}},                  // no such match mode
      {{{"Company", kMatchBeginsWith, "bc"}}, {}},  // occurs, but not at the start
      {{{"Company", kMatchEquals, "abc"}}, {}},     // only the stale record holds it
  };
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(i);
    // Several criteria must hold together: "anna" alone finds 1 and 2, and with "0301" in the fax
    // number only 1 remains.
    EXPECT_EQ(FindDetail(kCases[i].criteria), kCases[i].expected);
  }
  // Only the first `count` criteria count.
  EXPECT_EQ(FindDetail({{"Name", kMatchContains, "anna"}, {"Fax Number", kMatchContains, "0301"}},
                       1),
            (std::vector<int>{1, 2}));
}

TEST_F(ContactDbSearchTest, CriteriaHitFillsTheResultAndItsGroups) {
  // Zeroing the node also sets its link to null, which makes it a complete list of one criterion.
  SearchCriterion node{};
  std::strcpy(node.field_name, "Last Name");
  std::strcpy(node.value, "SMI");
  node.match_mode = kMatchBeginsWith;
  auto result = std::make_unique<ContactSearchResult>();
  OpenBook("KVConDB", 'r');
  ASSERT_EQ(FindDetailContact(&node, 1, result.get(), "KVConDB"), 1);
  Close();
  EXPECT_STREQ(node.value, "smi");  // the caller's value is folded in place
  EXPECT_EQ(result->contact_id, 1);
  EXPECT_STREQ(result->display_name, "Anna Smith");
  EXPECT_STREQ(result->company_name, "xxabc");
  EXPECT_STREQ(result->email_address, "anna@example.org");
  // Group 2 holds the contact in its second place, after a free one, so the lookup has to go
  // through the places and not just check the first. Groups are listed in the order of their keys.
  ASSERT_EQ(result->group_count, 2);
  EXPECT_STREQ(result->group_names[0], "Friends");
  EXPECT_EQ(result->group_keys[0], 1);
  EXPECT_STREQ(result->group_names[1], "Family");
  EXPECT_EQ(result->group_keys[1], 2);
}

TEST_F(ContactDbSearchTest, SearchByPersonModes) {
  // A null pointer leaves that field out of the search, and the given ones must match together. In
  // the last successful row the name and the address fit contacts 1 and 2, and the fax number
  // leaves only 2.
  const struct {
    const char* name;
    const char* fax;
    const char* email;
    std::vector<int> expected;
  } kCases[] = {
      {"anna", nullptr, nullptr, {1, 2}},
      {nullptr, "0302222", nullptr, {2}},
      {nullptr, nullptr, "ANNA@example.org", {1, 2}},
      {"Anna", "0301111", nullptr, {1}},
      {nullptr, "0301111", "anna@example.org", {1}},
      {"anna", nullptr, "anna@example.org", {1, 2}},
      {"ANNA", "0302222", "anna@example.org", {2}},
      // Failing rows:
      {nullptr, nullptr, nullptr, {}},  // nothing to look for
      {"Ghost", nullptr, nullptr, {}},  // stale record
      {"Ann", nullptr, nullptr, {}},    // the whole field must be equal
  };
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(i);
    auto result = std::make_unique<ContactSearchResult>();
    std::vector<int> ids;
    OpenBook("KVConDB", 'r');
    // The id of the last hit stays in the result between these calls, so the search must find its
    // next record without the caller resetting it. The limit of ten hits ends a search that would
    // otherwise repeat itself.
    while (FindByPerson(kCases[i].name, kCases[i].fax, kCases[i].email, result.get(),
                        "KVConDB") == 1 &&
           ids.size() < 10) {
      ids.push_back(result->contact_id);
    }
    Close();
    EXPECT_EQ(ids, kCases[i].expected);
  }
}

// The ids of every hit of a search by first name in order, and the groups
// listed with the hit of contact 1 ("key:name").
struct SearchHits {
  std::vector<int> ids;
  std::vector<std::string> groups_of_first;
};

SearchHits FindByFirstName(const char* name) {
  SearchHits hits;
  auto result = std::make_unique<ContactSearchResult>();
  OpenBook("KVConDB", 'r');
  while (FindByPerson(name, nullptr, nullptr, result.get(), "KVConDB") == 1 &&
         hits.ids.size() <= 2000) {
    hits.ids.push_back(result->contact_id);
    // The group arrays belong to the current hit and the next call fills them again, so they are
    // copied out at once. Only contact 1 is looked at, since the tests compare its groups alone.
    for (int g = 0; result->contact_id == 1 && g < result->group_count; ++g) {
      hits.groups_of_first.push_back(std::to_string(result->group_keys[g]) + ":" +
                                     result->group_names[g]);
    }
    result->contact_id = 0;
  }
  Close();
  return hits;
}

// Sets the modification time of a book file, so that it looks written long
// ago, and waits until its change time (now) is old enough for a search to
// keep what it reads of the file (a fraction of a second).
void SetBookTime(const std::string& name, std::time_t when) {
  const std::filesystem::path path = BookDir() / name;
  // The first entry is the access time and the second the modification time. The change time
  // cannot be set this way: the system puts it to the present, which is why the wait below goes by
  // that one.
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The file time has a nanosecond part that may be finer than the system clock's unit, so it
  // needs an explicit cast before the two can be subtracted.
  const auto changed = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(info.st_ctim.tv_sec) + std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
  mfd::test::WaitUntil([&] { return std::chrono::system_clock::now() - changed >= std::chrono::milliseconds(300); },
                       std::chrono::seconds(10), std::chrono::milliseconds(20));
}

// The hits' group lists follow every change of the group file between two
// calls, also one that keeps its size and modification time.
TEST_F(ContactDbSearchTest, HitsListTheGroupFileAsItIsAtEachCall) {
  const std::time_t long_ago = std::time(nullptr) - 3600;
  // Records have a fixed size, so this version has as many bytes as the original and differs in
  // one letter. With the old time put back, neither size nor modification time gives the change
  // away.
  const Bytes renamed = GroupFile(2, {{.key = 1, .name = "Friendz", .members = {1}},
                                      {.key = 2, .name = "Family", .members = {0, 1}}});
  const struct {
    const char* change;
    std::function<void()> apply;
    std::vector<std::string> expected;
  } kCases[] = {
      {"rewritten in place", [&] { WriteBook("KVGrpDB", renamed); },
       {"1:Friendz", "2:Family"}},
      {"rewritten with its old time", [&] {
         WriteBook("KVGrpDB", renamed);
         SetBookTime("KVGrpDB", long_ago);
       },
       {"1:Friendz", "2:Family"}},
      {"replaced with its old size and time", [&] {
         WriteBook("KVGrpDB.new", renamed);
         std::filesystem::rename(BookDir() / "KVGrpDB.new", BookDir() / "KVGrpDB");
         SetBookTime("KVGrpDB", long_ago);
       },
       {"1:Friendz", "2:Family"}},
      {"contact taken out of a group", [&] {
         WriteBook("KVGrpDB", GroupFile(2, {{.key = 1, .name = "Friends", .members = {1}},
                                            {.key = 2, .name = "Family", .members = {0, 0}}}));
       },
       {"1:Friends"}},
      {"removed (opened again empty)", [&] { std::filesystem::remove(BookDir() / "KVGrpDB"); },
       {}},
  };
  // Taken before the loop, because the rows replace or remove the file; each row starts again from
  // these bytes.
  const Bytes original = ReadBook("KVGrpDB");
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.change);
    WriteBook("KVGrpDB", original);
    SetBookTime("KVGrpDB", long_ago);
    // This first search is needed for the test to mean anything: the file looks old by then, so
    // the library may keep what it reads of it. Only then does the second search show whether kept
    // data is dropped after a change.
    const SearchHits before = FindByFirstName("anna");
    EXPECT_EQ(before.ids, (std::vector<int>{1, 2}));
    EXPECT_EQ(before.groups_of_first, (std::vector<std::string>{"1:Friends", "2:Family"}));
    row.apply();
    EXPECT_EQ(FindByFirstName("anna").groups_of_first, row.expected);
  }
}

// Within one search the hits list the groups as the group file was at the
// search's first call: a search every contact matches does not look at the
// file once per hit. The next search sees the change.
TEST_F(ContactDbSearchTest, ASearchListsTheGroupsAsTheyWereAtItsFirstCall) {
  const Bytes regrouped = GroupFile(2, {{.key = 1, .name = "Friends", .members = {2}},
                                        {.key = 2, .name = "Family", .members = {0, 0}}});
  for (const bool criteria : {false, true}) {
    SCOPED_TRACE(criteria ? "criteria search" : "search by person");
    WriteBook("KVGrpDB", GroupFile(2, {{.key = 1, .name = "Friends", .members = {1}},
                                       {.key = 2, .name = "Family", .members = {0, 1}}}));
    SearchCriterion node{};
    std::strcpy(node.field_name, "First Name");
    std::strcpy(node.value, "anna");
    node.match_mode = kMatchEquals;
    auto result = std::make_unique<ContactSearchResult>();
    // Clears the last hit before asking for the next one, so that both kinds of search can be
    // driven by the same steps below.
    auto next = [&] {
      result->contact_id = 0;
      return criteria ? FindDetailContact(&node, 1, result.get(), "KVConDB")
                      : FindByPerson("anna", nullptr, nullptr, result.get(), "KVConDB");
    };
    OpenBook("KVConDB", 'r');
    ASSERT_EQ(next(), 1);
    EXPECT_EQ(result->contact_id, 1);
    EXPECT_EQ(result->group_count, 2);
    // The change falls between two hits of one search. It moves group 1 from contact 1 to contact
    // 2, so the two states give different answers for the second hit: no group before the change,
    // one after it.
    WriteBook("KVGrpDB", regrouped);
    ASSERT_EQ(next(), 1);
    EXPECT_EQ(result->contact_id, 2);
    EXPECT_EQ(result->group_count, 0) << "the groups of the search's first call";
    EXPECT_EQ(next(), 0);
    Close();
    const SearchHits after = FindByFirstName("anna");
    EXPECT_EQ(after.ids, (std::vector<int>{1, 2}));
    EXPECT_TRUE(after.groups_of_first.empty()) << "the next search reads the file again";
  }
}

// Hits at the ends of a full book and around the reads' batch boundaries
// are all found, in order, by both searches and the one-touch walk.
TEST_F(ContactDbTest, SearchesFindEveryHitOfAFullBook) {
  // The set also gives the expected order, as it iterates in ascending order and the searches
  // return ids that way.
  const std::set<int> wanted = {1, 2, 4, 5, 12, 13, 28, 29, 252, 253, 256, 257, 1000, 1999, 2000};
  std::vector<RawContact> contacts;
  for (int id = 1; id <= 2000; ++id) {
    // The remainder keeps the one-touch text within three digits: 1999 gives "999". Ids 1000 and
    // 2000 give "0", which is still a text, so they count as having a one-touch id and belong to
    // the hits.
    const bool hit = wanted.count(id) != 0;
    contacts.push_back({.id = id, .first_name = hit ? "Hit" : "Miss",
                        .display_name = "Person " + std::to_string(id),
                        .one_touch = hit ? std::to_string(id % 1000) : ""});
  }
  WriteBook("KVConDB", ContactFile(2000, contacts));
  const std::vector<int> expected(wanted.begin(), wanted.end());
  EXPECT_EQ(FindByFirstName("hit").ids, expected);
  EXPECT_EQ(FindDetail({{"First Name", kMatchEquals, "HIT"}}), expected);
  std::vector<int> one_touch;
  ContactEntry entry{};
  OpenBook("KVConDB", 'r');
  while (RetrivePublicOneTouchId(&entry) == 1 && one_touch.size() <= 2000) {
    one_touch.push_back(entry.contact_id);
  }
  Close();
  EXPECT_EQ(one_touch, expected);
}

TEST_F(ContactDbTest, OutOfRangeIdsAndKeysTouchNothing) {
  WriteBook("KVConDB", ContactFile(1, {{.id = 1, .first_name = "Anna"}}));
  WriteBook("KVGrpDB", GroupFile(1, {{.key = 1, .name = "G", .members = {1}}}));
  WriteBook("PublicGrpDB", GroupFile(1, {{.key = 1, .name = "P", .members = {1}}}));
  const char code[8] = "";
  // The limits are 1 to 2000 for contacts and 1 to 200 for groups, tried just outside on both
  // sides and further away. The code for a bad number depends on the export and the argument: a
  // contact id gives -8 when read, -9 when stored and -6 when deleted, so callers cannot test for
  // one value.
  const struct {
    const char* open;  // file open for the call, or null
    std::function<int()> call;
    int expected;
  } kCases[] = {
      {"KVConDB", [] { ContactEntry e{}; e.contact_id = 0; return GetContact(&e); }, -8},
      {"KVConDB", [] { ContactEntry e{}; e.contact_id = 2001; return GetContact(&e); }, -8},
      {"KVConDB", [] { ContactEntry e = SimpleEntry("x"); e.contact_id = 2001;
                       return AddNewContact(&e, 0, kAddContactRewrite, "KVConDB"); }, -9},
      {"KVConDB", [] { ContactEntry e = SimpleEntry("x"); e.contact_id = -1;
                       return AddNewContact(&e, 0, kAddContactRewrite, "KVConDB"); }, -9},
      {nullptr, [] { ContactEntry e = SimpleEntry("x"); e.contact_id = 0;
                     return AddNewContact(&e, 1, kAddContactToGroup, "KVConDB"); }, -9},
      {nullptr, [] { ContactEntry e = SimpleEntry("x"); e.contact_id = 1;
                     return AddNewContact(&e, 201, kAddContactToGroup, "KVConDB"); }, -10},
      {"KVConDB", [] { ContactEntry e = SimpleEntry("x");
                       return AddNewContact(&e, 201, kAddContactStore, "KVConDB"); }, -10},
      {"KVConDB", [] { ContactEntry e = SimpleEntry("x");
                       return AddNewContact(&e, -5, kAddContactStore, "KVConDB"); }, -10},
      {"KVGrpDB", [&] { return AddNewGroup("N", 0, "KVGrpDB", kAddGroupCreate, "", code); }, -9},
      {"KVGrpDB", [&] { return AddNewGroup("N", 201, "KVGrpDB", kAddGroupRename, "", code); }, -9},
      {"KVConDB", [] { return DeleteContact(0, 0); }, -6},
      {"KVConDB", [] { return DeleteContact(0, 2001); }, -6},
      {"KVGrpDB", [] { return DeleteContact(201, 1); }, -10},
      {"KVGrpDB", [] { return DeleteContact(-1, 1); }, -10},
      {"KVGrpDB", [] { return DeleteContact(1, 2001); }, -6},
      {"KVGrpDB", [] { return DeleteGroup(0); }, -10},
      {"KVGrpDB", [] { return DeleteGroup(201); }, -10},
      {"KVGrpDB", [] { return GetFirstContact(0); }, -10},
      {"KVGrpDB", [] { return GetFirstContact(-100000); }, -10},
      {"KVGrpDB", [] { int ids[400]; char f[65]; int c[2];
                       return GetNextContact(201, ids, f, c); }, -10},
      {"KVGrpDB", [] { return DeleteFromGroup(0); }, -8},
      {"KVGrpDB", [] { return DeleteFromGroup(2001); }, -8},
      {nullptr, [] { return GroupPaste(0, "PublicGrpDB", 1); }, -10},
      {nullptr, [] { return GroupPaste(1, "PublicGrpDB", 201); }, -9},
      {nullptr, [] { return GroupPaste(1, "NoSuchBook", 1); }, 0},  // no partner file
      {nullptr, [] { return Open("../KVConDB", 'w'); }, 0},  // not a plain file name
      {nullptr, [] { return Open("KVConDB", 'a'); }, 0},     // no such mode
  };
  const Bytes contacts = ReadBook("KVConDB");
  const Bytes groups = ReadBook("KVGrpDB");
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(i);
    // Opened for writing, so that a call which failed to check its numbers could really change the
    // file. Both files are compared after each row, since several of the exports touch the pair.
    if (kCases[i].open != nullptr) OpenBook(kCases[i].open, 'w');
    EXPECT_EQ(kCases[i].call(), kCases[i].expected);
    Close();
    EXPECT_EQ(ReadBook("KVConDB"), contacts);
    EXPECT_EQ(ReadBook("KVGrpDB"), groups);
  }
  // The name with "../" would have pointed to the folder above; the refused Open may not have
  // created the file there either.
  EXPECT_FALSE(std::filesystem::exists(BookDir().parent_path() / "KVConDB"));
}

// Both threads work on the library's one open book, so they disturb each other on purpose. What
// counts is not that every call succeeds but that retries bring in each entry exactly once.
TEST_F(ContactDbTest, TwoThreadsStoringAtOnceKeepTheBookWhole) {
  constexpr int kPerThread = 100;
  auto writer = [](char tag) {
    for (int i = 0; i < kPerThread; ++i) {
      ContactEntry entry = SimpleEntry(std::string(1, tag) + std::to_string(i));
      // Each thread keeps its own Open/Close sequence; the other one may
      // close the stream under it, so a failed step is simply tried again.
      for (int attempt = 0; attempt < 1000; ++attempt) {
        // An Open can fail because the other thread has its book open. The Close clears the way
        // for one more try, even though it may end the other thread's turn; that thread then
        // retries in the same way.
        if (Open("KVConDB", 'w') != 1) {
          Close();
          if (Open("KVConDB", 'w') != 1) continue;
        }
        const int result = AddNewContact(&entry, 0, kAddContactStore, "KVConDB");
        Close();
        // The entry counts as stored only when it has also received an id. Otherwise the id is set
        // back to 0, because an entry that keeps one would be skipped by the next store and yet
        // report success.
        if (result == 1 && entry.contact_id != 0) break;
        entry.contact_id = 0;
      }
    }
  };
  std::thread first(writer, 'a');
  std::thread second(writer, 'b');
  first.join();
  second.join();

  const Bytes file = ReadBook("KVConDB");
  // Two hundred records give 2004 + 200 * 2888 = 579604 bytes. A larger file would mean that a
  // contact was stored twice, a smaller one that two contacts got the same slot.
  ASSERT_EQ(file.size(), 2004u + 2 * kPerThread * 2888u);
  EXPECT_EQ(I32(file, 0), 2 * kPerThread);
  std::set<std::string> names;
  for (int id = 1; id <= 2 * kPerThread; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(file[4 + id - 1], 1);
    EXPECT_EQ(I32(file, kContactAt(id) + 1280), id);
    EXPECT_EQ(file[kContactAt(id) + 1284], 1);
    names.insert(TextAt(file, kContactAt(id) + 33));
  }
  // The names run from a0 to a99 and b0 to b99, so 200 different ones in 200 records leave no room
  // for a lost or doubled entry.
  EXPECT_EQ(names.size(), 2u * kPerThread);  // nobody lost, nobody twice
}

TEST_F(ContactDbTest, BookWrittenByOneProcessReadsBackExactlyInAnother) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // Failed checks in the child would not reach the parent's test result, so the outcome is
  // gathered in `ok` and handed over as the exit status. After a failure the later library calls
  // are skipped, while the Close calls still run.
  if (child == 0) {
    bool ok = true;
    for (int seed = 1; seed <= 3; ++seed) {
      ContactEntry entry = FullEntry(seed);
      OpenBook("KVConDB", 'w');
      ok = ok && AddNewContact(&entry, 0, kAddContactStore, "KVConDB") == 1;
      Close();
    }
    OpenBook("KVGrpDB", 'w');
    const char code[8] = "AB12";
    ok = ok && AddNewGroup("Crew", 1, "KVGrpDB", kAddGroupCreate, "kuru", code) == 1;
    Close();
    ContactEntry member = FullEntry(2);
    member.contact_id = 2;
    ok = ok && AddNewContact(&member, 1, kAddContactToGroup, "KVConDB") == 1;
    // Leaves at once without the exit handlers and the remaining tests, which belong to the parent
    // process.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child that was killed has no exit status, so it must have ended normally before the status
  // is compared.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  OpenBook("KVConDB", 'r');
  for (int id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    ContactEntry expected = FullEntry(id);
    // FullEntry is not told the id, so it is set here; the byte comparison would otherwise differ
    // in that field alone.
    expected.contact_id = id;
    ContactEntry back{};
    EXPECT_EQ(PopulateContact(&back), id);
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof(back)), 0);
  }
  Close();
  const Bytes groups = ReadBook("KVGrpDB");
  EXPECT_EQ(groups, GroupFile(1, {{.key = 1, .name = "Crew", .furigana = "kuru", .code = "AB12",
                                   .members = {2}}}));
  const Bytes contacts = ReadBook("KVConDB");
  // Contact 2 was added to the group after it was stored, so its record had to be changed in
  // place. Its neighbour's flag shows that the write hit the right record.
  EXPECT_EQ(contacts[kContactAt(2) + 1285], 1);
  EXPECT_EQ(contacts[kContactAt(1) + 1285], 0);
}

TEST_F(ContactDbTest, BookFolderIsPrivateAndLongProfilePathsWork) {
  // A component of 150 characters stays within the usual limit for a single name but makes the
  // whole path long, so a path buffer that is too short would show here.
  const std::string long_home =
      std::string(std::getenv("HOME")) + "/" + std::string(150, 'h');
  std::filesystem::create_directories(long_home);
  setenv("USERPROFILE", long_home.c_str(), 1);  // takes precedence over HOME
  EXPECT_EQ(StoreNamed("Anna"), 1);

  struct stat folder {};
  ASSERT_EQ(stat((long_home + "/bookview").c_str(), &folder), 0);
  // The mask keeps only the permission bits, since st_mode also holds the file type. The folder
  // must be open to its owner alone, and so must the book inside it, there without the execute
  // bit.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  struct stat file {};
  ASSERT_EQ(stat((long_home + "/bookview/KVConDB").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  // The environment belongs to the whole process; a value left in place would send the books of
  // later tests into this folder.
  unsetenv("USERPROFILE");
  EXPECT_FALSE(std::filesystem::exists(std::string(std::getenv("HOME")) + "/bookview/KVConDB"));
}

}  // namespace
}  // namespace contactdb_test
