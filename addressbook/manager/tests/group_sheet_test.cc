// AddOrGetGroup and the group sheet, and the imports' store routines, under
// code page 1252 with the real contactdb.so and KVLang.so.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "addressbook/manager/imports/store_imported.h"
#include "addressbook/manager/resources/sheet_ids.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/assert_ok.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;

class AddOrGetGroupTest : public ManagerTest {};
class StoreImportedTest : public ManagerTest {};

// The image of each row of the member list, top to bottom.
std::vector<int> RowImages(HWND sheet) {
  std::vector<int> images;
  EXPECT_TRUE(automation::OnWindowThread(sheet, [&](CWnd& window) {
    auto* list = dynamic_cast<CListCtrl*>(window.GetDlgItem(kIdMembers));
    // The list may sit on the sheet itself or on one of its pages, so a miss at the top is
    // followed by a look one level down.
    if (list == nullptr) {
      for (CWnd* child : window.GetChildren()) {
        if (auto* found = dynamic_cast<CListCtrl*>(child->GetDlgItem(kIdMembers))) list = found;
      }
    }
    for (int row = 0; list != nullptr && row < list->GetItemCount(); ++row) {
      LVITEM item;
      item.mask = LVIF_IMAGE;
      item.iItem = row;
      list->GetItem(&item);
      images.push_back(item.iImage);
    }
  }).ok());
  return images;
}

// Key 0 with a last argument of 0 asks for a new group. Group 1 is taken, so the sheet must offer
// 2, and the same 2 must come back as the result and as the key in the book.
TEST_F(AddOrGetGroupTest, NewGroupTakesTheNextKeyAndIsStored) {
  Books books;
  ASSERT_TRUE(books.StoreGroup(kGroupsBook, 1, "First"));
  Manager manager;
  char name[65] = "ignored";
  // The export blocks while its sheet is open, so RunExport takes two parts: the call, whose int
  // it returns, and the steps that drive the windows meanwhile.
  const int key = RunExport<int>(
      [&] { return manager.add_or_get_group(AnsiText(59).c_str(), name, 0, 0); },
      [&] {
        HWND sheet = WaitForSheet(Text(56));
        EXPECT_EQ(*automation::GetItems(sheet, kSheetTabId), std::vector<std::string>{Text(45)})
            << "the tab names the page, not the sheet";
        EXPECT_EQ(*automation::GetText(sheet, kIdGroupNumber), "2");
        EXPECT_FALSE(*automation::IsVisible(sheet, kIdMembers));
        EXPECT_FALSE(*automation::IsVisible(sheet, kIdMemberCount));
        EXPECT_FALSE(*automation::IsVisible(sheet, kIdGroupFurigana));
        // An empty name is refused and kept; a blank one is emptied.
        ASSERT_OK(automation::Click(sheet, IDOK));
        EXPECT_EQ(AnswerBox(), Text(131));
        ASSERT_OK(automation::SetText(sheet, kIdGroupName, "   "));
        ASSERT_OK(automation::Click(sheet, IDOK));
        EXPECT_EQ(AnswerBox(), Text(255));
        EXPECT_EQ(WaitForFocus(sheet, kIdGroupName), kIdGroupName);
        EXPECT_EQ(*automation::GetText(sheet, kIdGroupName), "");
        ASSERT_OK(automation::SetText(sheet, kIdGroupName, "Friends"));
        ASSERT_OK(automation::Click(sheet, IDOK));
      });
  EXPECT_EQ(key, 2);
  EXPECT_STREQ(name, "Friends");
  EXPECT_EQ(books.ReadGroup(kGroupsBook, 2).name, "Friends");
}

// Whether the group name's field has its whole text selected.
bool NameAllSelected(HWND sheet) {
  bool all = false;
  EXPECT_OK(automation::OnWindowThread(sheet, [&](CWnd& top) {
    // A depth-first walk with an explicit stack reaches the field however deep the sheet nests it;
    // GetDlgItem would look at direct children only.
    std::vector<CWnd*> stack = top.GetChildren();
    while (!stack.empty()) {
      CWnd* w = stack.back();
      stack.pop_back();
      if (auto* edit = dynamic_cast<CEdit*>(w); edit != nullptr && w->GetDlgCtrlID() == kIdGroupName) {
        int start = -1, end = -1;
        edit->GetSel(start, end);
        // The selection counts characters, the text is UTF-8.
        const std::string text = edit->GetWindowText();
        // UTF-8 continuation bytes have the form 10xxxxxx and are left out of the count. "日本 Team"
        // is 3 + 3 + 1 + 4 = 11 bytes but 7 characters, so a full selection runs from 0 to 7.
        const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
        // An empty field would give 0 to 0 with 0 characters and pass as fully selected; end > 0
        // rules that out.
        all = start == 0 && end > 0 && end == characters;
      }
      for (CWnd* child : w->GetChildren()) stack.push_back(child);
    }
  }));
  return all;
}

// A name the book's code page 1252 cannot hold is refused, naming the
// field, and kept selected for the person to change.
TEST_F(AddOrGetGroupTest, NameTheCodePageCannotHoldIsRefusedNamingItsField) {
  Books books;
  Manager manager;
  char name[65] = "";
  const int key = RunExport<int>(
      [&] { return manager.add_or_get_group(AnsiText(59).c_str(), name, 0, 0); },
      [&] {
        HWND sheet = WaitForSheet(Text(56));
        // The first two characters are outside code page 1252 and the rest is inside it, so a name
        // that fits in part is refused whole.
        ASSERT_OK(automation::SetText(sheet, kIdGroupName, "日本 Team"));
        ASSERT_OK(automation::Click(sheet, IDOK));
        // Text 920 carries a %s for the field's label. Its two characters are replaced by text 48;
        // without a %s in the text, replace would throw out_of_range.
        std::string message = Text(920);
        EXPECT_EQ(AnswerBox(), message.replace(message.find("%s"), 2, Text(48))) << "names Group Name";
        EXPECT_EQ(WaitForFocus(sheet, kIdGroupName), kIdGroupName);
        EXPECT_EQ(*automation::GetText(sheet, kIdGroupName), "日本 Team") << "kept";
        EXPECT_TRUE(NameAllSelected(sheet)) << "selected, so typing replaces it";
        ASSERT_OK(automation::SetText(sheet, kIdGroupName, "Nippon Team"));
        ASSERT_OK(automation::Click(sheet, IDOK));
      });
  EXPECT_EQ(key, 1);
  EXPECT_EQ(books.ReadGroup(kGroupsBook, 1).name, "Nippon Team");
}

// Keys 1 to 200 are all taken, so no key is left for a new group: the warning takes the place of
// the sheet and the result is 0.
TEST_F(AddOrGetGroupTest, FullBookOfGroupsWarnsWithoutASheet) {
  Books books;
  for (int key = 1; key <= 200; ++key) ASSERT_TRUE(books.StoreGroup(kGroupsBook, key, "G"));
  Manager manager;
  char name[65] = {};
  std::string warning;
  const int key = RunExport<int>(
      [&] { return manager.add_or_get_group(AnsiText(59).c_str(), name, 0, 0); },
      [&] { warning = AnswerBox(); });
  EXPECT_EQ(key, 0);
  EXPECT_EQ(warning, Text(210));
  EXPECT_TRUE(automation::ListWindows().empty()) << "no sheet was left open";
}

TEST_F(AddOrGetGroupTest, StoredGroupListsMembersBottomUpAndIsRenamed) {
  Books books;
  ASSERT_TRUE(books.StoreGroup(kGroupsBook, 3, "Team"));
  // Members are stored as Carl, Anna, Eva and must be listed as Eva, Anna, Carl. Carl has a
  // display name, which is shown in place of "Carl Dahl"; Anna has a prefix, which is put before
  // her names.
  ContactEntry named = Contact("Carl", "Dahl", "111");
  std::strcpy(named.display_name, "Carl D.");
  std::strcpy(named.email_address, "carl@example.org");
  ContactEntry unnamed = Contact("Anna", "Berg", "222");
  std::strcpy(unnamed.prefix, "Dr");
  ASSERT_GT(books.Store(kContactsBook, named, 3), 0);
  ASSERT_GT(books.Store(kContactsBook, unnamed, 3), 0);
  ASSERT_GT(books.Store(kContactsBook, Contact("Eva", "Falk", "333"), 3), 0);
  Manager manager;
  char name[65] = "Team";
  // Key 3 with a last argument of 1 opens the stored group, as the title shows: text 54, where a
  // new group has text 56.
  const int key = RunExport<int>(
      [&] { return manager.add_or_get_group(AnsiText(59).c_str(), name, 3, 1); },
      [&] {
        HWND sheet = WaitForSheet(Text(54));
        EXPECT_EQ(*automation::GetText(sheet, kIdGroupNumber), "3");
        EXPECT_EQ(*automation::GetText(sheet, kIdGroupName), "Team");
        EXPECT_EQ(*automation::GetText(sheet, kIdMemberCount), "Members: 3");
        EXPECT_EQ(*automation::GetRow(sheet, kIdMembers, 0), (std::vector<std::string>{"Eva Falk", "333", ""}));
        EXPECT_EQ(*automation::GetRow(sheet, kIdMembers, 1), (std::vector<std::string>{"Dr Anna Berg", "222", ""}));
        EXPECT_EQ(*automation::GetRow(sheet, kIdMembers, 2),
                  (std::vector<std::string>{"Carl D.", "111", "carl@example.org"}));
        EXPECT_EQ(RowImages(sheet), (std::vector<int>{2, 1, 2}));
        ASSERT_OK(automation::SetText(sheet, kIdGroupName, "Crew"));
        ASSERT_OK(automation::Click(sheet, IDOK));
      });
  EXPECT_EQ(key, 3);
  EXPECT_STREQ(name, "Crew");
  // Renaming must leave the membership alone: the count is still 3 after the new name is stored.
  const Books::Group group = books.ReadGroup(kGroupsBook, 3);
  EXPECT_EQ(group.name, "Crew");
  EXPECT_EQ(group.count, 3);
}

TEST_F(AddOrGetGroupTest, DeviceGroupShowsItsCodeReadOnly) {
  Books books;
  // This group has a code besides its key. The sheet shows G0042 as the number, where the group
  // without a code in the test above shows its key, 3.
  ASSERT_TRUE(books.StoreGroup("PublicGrpDB", 5, "Sales", "G0042"));
  Manager manager;
  char name[65] = "Sales";
  const int key = RunExport<int>(
      [&] { return manager.add_or_get_group(AnsiText(60).c_str(), name, 5, 1); },
      [&] {
        HWND sheet = WaitForSheet(Text(54));
        EXPECT_EQ(*automation::GetText(sheet, kIdGroupNumber), "G0042");
        EXPECT_EQ(*automation::GetText(sheet, kIdMemberCount), "Members: 0");
        EXPECT_FALSE(*automation::IsVisible(sheet, IDOK));
        EXPECT_EQ(*automation::GetText(sheet, IDCANCEL), Text(127));
        EXPECT_FALSE(automation::SetText(sheet, kIdGroupName, "x").ok()) << "read-only";
        ASSERT_OK(automation::Click(sheet, IDCANCEL));
      });
  // The sheet can only be cancelled, and a cancelled sheet gives 0, not the key 5 that was passed
  // in.
  EXPECT_EQ(key, 0);
}

// A full group or a full book answers 2, each from a book of its own: 400
// members fill the group (-12; the refused member is stored in the book all
// the same), 2000 contacts the book (-3).
struct FullCase {
  const char* what;
  int members;   // of group 1
  int contacts;  // stored besides them
  // 0 stores into no group. It also picks the case's name below, so of the two cases just one may
  // have 0 here.
  int group_key;
};

class StoreImportedFullTest : public StoreImportedTest, public testing::WithParamInterface<FullCase> {};

TEST_P(StoreImportedFullTest, AnswersTwo) {
  const FullCase& c = GetParam();
  Books books;
  ASSERT_TRUE(books.StoreGroup(kGroupsBook, 1, "Big"));
  // Stored one at a time because each has to join group 1, which takes its count to 400; StoreMany
  // is given no group.
  for (int n = 0; n < c.members; ++n) {
    ASSERT_GT(books.Store(kContactsBook, Contact("M", "N"), 1), 0);
  }
  books.StoreMany(kContactsBook, c.contacts, [](int) { return Contact("A", "B"); });
  ContactEntry entry = Contact("New", "One");
  std::string warning;
  const int result = RunExport<int>(
      [&] { return StoreImportedContact(kContactsBook, &entry, c.group_key, kAddContactStore); },
      [&] { warning = AnswerBox(); });
  EXPECT_EQ(result, kImportBookFull);
  EXPECT_EQ(warning, Text(209));
}

INSTANTIATE_TEST_SUITE_P(FullBookOrGroup, StoreImportedFullTest,
                         testing::Values(FullCase{"full group", 400, 0, 1}, FullCase{"full book", 0, 2000, 0}),
                         [](const testing::TestParamInfo<FullCase>& info) {
                           // gtest allows only letters, digits and underscores in a test's name,
                           // so the space in "full group" rules that text out: key 1 becomes
                           // "Group", key 0 "Book".
                           return info.param.group_key != 0 ? "Group" : "Book";
                         });

TEST_F(StoreImportedTest, GroupIsCreatedUnderItsKey) {
  // Key 7 is asked for although 1 to 6 are free, so the key must be kept as given and not replaced
  // by the next free one.
  EXPECT_TRUE(StoreImportedGroup("PublicGrpDB", "Imported", 7, "", "G7"));
  const Books::Group group = Books().ReadGroup("PublicGrpDB", 7);
  EXPECT_EQ(group.name, "Imported");
  EXPECT_EQ(group.code, "G7");
  ContactEntry entry = Contact("Anna", "Berg");
  EXPECT_EQ(StoreImportedContact("PublicConDB", &entry, 0, kAddContactStore), kImportStored);
}

// One import's stores keep the book file open between plain stores; a store
// into a group or an addition to one goes through the group file, and the
// next plain store finds the contact file again. The book is let go at the
// end: a plain Open succeeds at once.
TEST_F(StoreImportedTest, OneImportStoresEachRecordAndLetsTheBookGo) {
  Books books;
  ASSERT_TRUE(books.StoreGroup(kGroupsBook, 1, "Team"));
  ASSERT_TRUE(books.StoreGroup(kGroupsBook, 2, "Club"));
  struct Step {
    const char* first_name;
    int group_key;
    int mode;
  } steps[] = {
      {"Ann", 0, kAddContactStore},
      {"Bob", 0, kAddContactStore},
      {"Cid", 1, kAddContactStore},     // stored, then into group 1
      {"Ann", 2, kAddContactToGroup},   // Ann (id 1) joins group 2
      {"Dan", 0, kAddContactStore},
  };
  {
    // The inner block ends this object before the checks below. Its destructor is what lets the
    // book go, and the final Open depends on that.
    ImportedContacts contacts(kContactsBook);
    ContactEntry ann = Contact("Ann", "Lee");
    for (const Step& step : steps) {
      SCOPED_TRACE(step.first_name);
      ContactEntry other = Contact(step.first_name, "Lee");
      // Ann's entry outlives the loop because the first step leaves her new id in it and the
      // fourth step, joining group 2, needs that id. The others get a fresh entry in each step.
      ContactEntry* entry = std::strcmp(step.first_name, "Ann") == 0 ? &ann : &other;
      EXPECT_EQ(contacts.Store(entry, step.group_key, step.mode), kImportStored);
    }
    EXPECT_EQ(ann.contact_id, 1);
  }
  // Five steps give four contacts, since the fourth only adds a member: Ann keeps id 1, and Dan
  // has id 4, not 5.
  const char* const stored[] = {"Ann", "Bob", "Cid", "Dan"};
  for (int id = 1; id <= 4; ++id) {
    EXPECT_STREQ(books.Read(kContactsBook, id).first_name, stored[id - 1]) << "id " << id;
  }
  EXPECT_EQ(books.ReadGroup(kGroupsBook, 1).count, 1);
  EXPECT_EQ(books.ReadGroup(kGroupsBook, 2).count, 1);
  const ContactBook book;
  const auto open = book.Get<ContactDbOpenFn>("Open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open(kContactsBook, 'r'), kContactDbOk) << "the import left the book attached";
  book.Close();
}

}  // namespace
}  // namespace bookmgr_test
