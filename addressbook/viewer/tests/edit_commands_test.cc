// The viewer's contact and group commands as a user meets them, over books
// the tests build through contactdb.so: Copy and Paste with the internal
// clipboard and the books' limits.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "tests/support/assert_ok.h"

namespace bookview_test {
namespace {

constexpr UINT kPaste = 32778, kCopy = 32780, kSelectAll = 32781;

std::vector<std::string> Path(std::initializer_list<std::string> below_root) {
  std::vector<std::string> path{Text(58)};
  path.insert(path.end(), below_root);
  return path;
}

std::vector<std::string> PrivateGroup(const std::string& name) { return Path({Text(59), Text(56), name}); }

// Runs menu command `command` and answers the box it shows with OK; the
// box's text id must be `text` with icon `icon`.
void ExpectBox(HWND window, UINT command, UINT text, UINT icon) {
  ASSERT_OK(automation::ClickMenuItem(window, command));
  auto box = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
  ASSERT_OK(box);
  EXPECT_EQ(box->text, Text(text));
  EXPECT_EQ(box->caption, Text(58));
  EXPECT_EQ(box->type & 0xF0, icon);
}

// Selects every row of node `path` and copies them.
void CopyAllOf(HWND window, const std::vector<std::string>& path) {
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, path));
  ASSERT_OK(automation::ClickMenuItem(window, kSelectAll));
  ASSERT_OK(automation::ClickMenuItem(window, kCopy));
}

void StoreMany(TestBooks& books, int count) {
  for (int i = 0; i < count; ++i) books.Store(BookFile(148), Contact("P" + std::to_string(i), "Q", "1", ""));
}

TEST(ViewerClipboardTest, PrivateContactsJoinAGroupOnceAndPasteAsNewCopiesIntoTheBook) {
  TestBooks books;
  books.StoreGroup(BookFile(149), 3, "Sales");
  const int anna = books.Store(BookFile(148), Contact("Anna", "Berg", "0301", ""), 3);
  const int bert = books.Store(BookFile(148), Contact("Bert", "Cole", "", "bert@example.org"));
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  CopyAllOf(window, Path({Text(59)}));

  // Into the group: the same contacts join it, Anna only once.
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, PrivateGroup("Sales")));
  ASSERT_OK(automation::ClickMenuItem(window, kPaste));
  EXPECT_EQ(books.Members(BookFile(149), 3), (std::vector<int>{anna, bert}));
  EXPECT_EQ(books.Count(BookFile(148)), 2) << "no new contact";
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Anna Berg", "Bert Cole"}));
  EXPECT_EQ(StatusPane(window, 1), Text(369) + " 2/400");

  // Into the book, twice: the clipboard stays, each paste makes new copies.
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(59)})));
  ASSERT_OK(automation::ClickMenuItem(window, kPaste));
  EXPECT_EQ(StatusPane(window, 1), Text(367) + " 4/2000");
  ASSERT_OK(automation::ClickMenuItem(window, kPaste));
  EXPECT_EQ(books.Count(BookFile(148)), 6);
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Anna Berg", "Anna Berg", "Anna Berg", "Bert Cole",
                                                         "Bert Cole", "Bert Cole"}));
  // New ids in the copied rows' list order.
  std::vector<std::string> copies;
  for (int id = 3; id <= 6; ++id) copies.push_back(books.Read(BookFile(148), id).email_address);
  EXPECT_EQ(copies, (std::vector<std::string>{"", "bert@example.org", "", "bert@example.org"}));
}

TEST(ViewerClipboardTest, OutsideContactsPasteWithSubAddressAndOwnSettings) {
  TestBooks books;
  ContactEntry mapi = Contact("Mia", "Park", "0401", "mia@example.org");
  mapi.use_device_settings = 1;
  mapi.use_sub_add_sid = 0;
  std::strcpy(mapi.sub_address, "77");
  books.Store(BookFile(152), mapi);
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  CopyAllOf(window, Path({Text(61)}));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(59)})));
  ASSERT_OK(automation::ClickMenuItem(window, kPaste));
  const ContactEntry pasted = books.Read(BookFile(148), 1);
  EXPECT_STREQ(pasted.first_name, "Mia");
  EXPECT_STREQ(pasted.sub_address, "77");
  EXPECT_EQ(pasted.use_sub_add_sid, 1);
  EXPECT_EQ(pasted.use_device_settings, 0);
  const auto rows = ReadListRows(window);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].columns, (std::vector<std::string>{"Mia Park", "0401", "mia@example.org"}));
  EXPECT_EQ(rows[0].picture, 4);
  EXPECT_EQ(StatusPane(window, 1), Text(367) + " 1/2000");
}

TEST(ViewerClipboardTest, ContactsPastedUpToTheBooksLimit) {
  TestBooks books;
  books.Store(BookFile(152), Contact("Mia", "Park", "0401", ""));
  books.Store(BookFile(152), Contact("Ole", "Lund", "0402", ""));
  StoreMany(books, 1999);
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  CopyAllOf(window, Path({Text(61)}));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(59)})));
  ExpectBox(window, kPaste, 209, MB_ICONWARNING);
  EXPECT_EQ(books.Count(BookFile(148)), 2000) << "one pasted before the limit";
  EXPECT_EQ(StatusPane(window, 1), Text(367) + " 2000/2000");
}

TEST(ViewerClipboardTest, AGroupThatWouldOverfillTheBookIsNotCreated) {
  TestBooks books;
  books.StoreGroup(BookFile(149), 1, "Three");
  for (const char* name : {"A", "B", "C"}) books.Store(BookFile(148), Contact(name, "Z", "1", ""), 1);
  StoreMany(books, 1995);
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, PrivateGroup("Three")));
  ASSERT_OK(automation::ClickMenuItem(window, kCopy));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(59)})));
  ExpectBox(window, kPaste, 209, MB_ICONWARNING);
  EXPECT_EQ(books.Count(BookFile(148)), 1998);
  EXPECT_FALSE(books.HasGroup(BookFile(149), 2));
}

TEST(ViewerClipboardTest, AGroupPastedAsANewGroupWithNewMembers) {
  TestBooks books;
  books.StoreGroup(BookFile(151), 4, "Team");
  books.Store(BookFile(150), Contact("Jo", "Fox", "0311", ""), 4);
  books.Store(BookFile(150), Contact("Lu", "Hay", "0312", ""), 4);
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(60), Text(56), "Team"})));
  ASSERT_OK(automation::ClickMenuItem(window, kCopy));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(59), Text(56)})));
  ASSERT_OK(automation::ClickMenuItem(window, kPaste));
  EXPECT_EQ(books.Members(BookFile(149), 1), (std::vector<int>{1, 2}));
  EXPECT_STREQ(books.Read(BookFile(148), 2).first_name, "Lu");
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Team"}));
  EXPECT_TRUE(automation::SelectTreeItem(window, kIdTree, PrivateGroup("Team")).ok());
}

TEST(ViewerClipboardTest, NoGroupPastedIntoAFullSetOfGroups) {
  TestBooks books;
  for (int key = 1; key <= 200; ++key) books.StoreGroup(BookFile(149), key, "G" + std::to_string(key));
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, PrivateGroup("G7")));
  ASSERT_OK(automation::ClickMenuItem(window, kCopy));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(59)})));
  ExpectBox(window, kPaste, 210, MB_ICONWARNING);
}

}  // namespace
}  // namespace bookview_test
