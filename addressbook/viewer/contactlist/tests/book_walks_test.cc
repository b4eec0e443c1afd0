// Walks over books built through contactdb.so's own exports: contacts,
// one-touch contacts, group members and names, and member kinds, private
// and device book alike.

#include "addressbook/viewer/contactlist/book_walks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/folders.h"

namespace mfd::bookview {
namespace book_walks_test {

// Fills books through the add functions of the contact database and checks what BookWalks reads
// back from the same files. Store and StoreGroup write one record per call, each opening and
// closing the file around it, and the walks then share the fixture's binding. Groups are stored
// before the contacts that join them. The tests cover the order of rows, one-touch filtering,
// membership, the kinds a group offers, and books with nothing in them.
constexpr char kContacts[] = "KVConDB";
constexpr char kGroups[] = "KVGrpDB";
constexpr char kDeviceContacts[] = "PublicConDB";
constexpr char kDeviceGroups[] = "PublicGrpDB";

// Takes the array by reference so that N is the field's real size. The strict comparison leaves
// room for the terminating null, which the copy includes. A failed ASSERT returns from this helper
// only, so the calling test runs on with the field unchanged.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

ContactEntry Contact(const std::string& first, const std::string& fax, const std::string& mail) {
  ContactEntry entry{};
  Put(entry.first_name, first);
  Put(entry.fax_number, fax);
  Put(entry.email_address, mail);
  return entry;
}

class BookWalksTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(std::filesystem::path(win32::ProfileFolder()) / "bookview");
    ASSERT_TRUE(db_.loaded());
  }

  // `entry` is a private copy: the add function writes the new id into it, and returning that id
  // is the caller's only way to learn it. The checks are EXPECTs because ASSERT needs a function
  // returning void.
  int Store(const char* file, ContactEntry entry, int group_key = 0) {
    auto add = db_.Get<AddNewContactFn>("AddNewContact");
    EXPECT_TRUE(db_.OpenWithRetry(file, 'w'));
    const int result = add(&entry, group_key, kAddContactStore, file);
    db_.Close();
    EXPECT_EQ(result, 1);
    return entry.contact_id;
  }

  void StoreGroup(const char* group_file, int key, const std::string& name) {
    auto add = db_.Get<AddNewGroupFn>("AddNewGroup");
    EXPECT_TRUE(db_.OpenWithRetry(group_file, 'w'));
    char code[8] = {};
    EXPECT_EQ(add(name.c_str(), key, group_file, kAddGroupCreate, "", code), 1);
    db_.Close();
  }

  contactdb::ContactDbBinding db_;
};

std::vector<std::string> Names(const BookWalks& walks, const char* file, bool one_touch) {
  std::vector<std::string> names;
  auto row = [&](ContactEntry& entry) { names.emplace_back(entry.first_name); };
  EXPECT_EQ(one_touch ? walks.OneTouchContacts(file, row) : walks.Contacts(file, row), kWalkOk);
  return names;
}

TEST_F(BookWalksTest, PrivateBookContactsGroupsAndMemberKinds) {
  // Keys 2 and 5 leave gaps, so a key cannot be mistaken for a position in the list.
  StoreGroup(kGroups, 2, "Sales");
  StoreGroup(kGroups, 5, "Fax only");
  Store(kContacts, Contact("Anna", "0301", ""), 2);
  Store(kContacts, Contact("Bert", "", "bert@example.org"));
  const int carl = Store(kContacts, Contact("Carl", "0303", "carl@example.org"), 2);
  Store(kContacts, Contact("Dora", "0304", ""), 5);
  ContactEntry touched = Contact("Emil", "0305", "");
  Put(touched.one_touch_id, "7");
  Store(kContacts, touched);

  BookWalks walks(db_);
  EXPECT_EQ(Names(walks, kContacts, false), (std::vector<std::string>{"Anna", "Bert", "Carl", "Dora", "Emil"}));
  // A second walk starts at the beginning again: the first ran to its end.
  EXPECT_EQ(Names(walks, kContacts, false).size(), 5u);
  EXPECT_EQ(Names(walks, kContacts, true), (std::vector<std::string>{"Emil"}));

  // The leftover 99 must be gone afterwards: MemberIds replaces the vector's contents instead of
  // appending to them.
  std::vector<int> ids{99};
  EXPECT_EQ(walks.MemberIds(kGroups, 2, &ids), kWalkOk);
  EXPECT_EQ(ids, (std::vector<int>{1, carl}));
  std::vector<std::string> members;
  EXPECT_EQ(walks.Members(kGroups, kContacts, 2, [&](ContactEntry& e) { members.emplace_back(e.first_name); }),
            kWalkOk);
  EXPECT_EQ(members, (std::vector<std::string>{"Anna", "Carl"}));

  std::vector<GroupName> groups;
  EXPECT_EQ(walks.Groups(kGroups, &groups), kWalkOk);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "Sales");
  EXPECT_EQ(groups[1].key, 5);

  int error = -1;
  EXPECT_EQ(walks.MemberKinds(kGroups, kContacts, 2, false, &error), 4);  // a fax member and one with both
  EXPECT_EQ(error, kWalkOk);
  // Dora is the only member and has just a fax number, which makes the group fax only.
  EXPECT_EQ(walks.MemberKinds(kGroups, kContacts, 5, false, &error), 0);
  EXPECT_EQ(walks.MemberKinds(kGroups, kContacts, 9, false, &error), 4);  // no such group: no members
}

TEST_F(BookWalksTest, DeviceMembersOfferWhatTheirMembershipSays) {
  StoreGroup(kDeviceGroups, 1, "Team");
  // Both destinations, but a member of group 1 for e-mail only.
  ContactEntry both = Contact("Jo", "0311", "jo@example.org");
  both.group_membership_kinds[0] = 2;
  Store(kDeviceContacts, both, 1);
  BookWalks walks(db_);
  int error = -1;
  // The fourth argument decides the source. With true, the membership kind 2 counts and the group
  // is e-mail only (1); with false, Jo's own fax number and address count and the result is 4.
  EXPECT_EQ(walks.MemberKinds(kDeviceGroups, kDeviceContacts, 1, true, &error), 1);
  EXPECT_EQ(walks.MemberKinds(kDeviceGroups, kDeviceContacts, 1, false, &error), 4);
}

TEST_F(BookWalksTest, AnEmptyOrMissingBookHasNoRows) {
  BookWalks walks(db_);
  // Names also expects kWalkOk, so a book without rows is a normal result, not an error. This
  // needs a profile folder without the contacts the first test stores under the same name.
  EXPECT_TRUE(Names(walks, kContacts, false).empty());
  std::vector<GroupName> groups{{"x", 1}};
  EXPECT_EQ(walks.Groups(kGroups, &groups), kWalkOk);
  EXPECT_TRUE(groups.empty());
  // A name outside the book folder's rules cannot be opened.
  EXPECT_EQ(walks.Contacts("../KVConDB", [](ContactEntry&) {}), kWalkCannotOpen);
}

}  // namespace book_walks_test
}  // namespace mfd::bookview
