// Filling a real list control from books built through contactdb.so: rows
// and their pictures in browse and picker mode, group members of the device
// book by their membership kinds, the groups list with its pictures, the
// count pane, sorting, and the display texts of a row.

#include "addressbook/viewer/contactlist/list_fills.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "addressbook/viewer/contactlist/group_pictures.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/win32/folders.h"

namespace mfd::bookview {
namespace list_fills_test {

using abfiles::SelectionFile;
using abfiles::SelectionFileKind;

constexpr UINT kTemplate = 4390;
enum : int { kList = 4391, kStatus = 4392 };
// The number replaces %d in an entry's section name, so index 0 is written under "Entry 0".
constexpr char kFormat[] = "Entry %d";
// Each initializer gives the display name, the contact file and the group file, in that order.
// Selection entries name their book by the first, while the database calls below take the file
// names.
const BookFiles kPrivate{"Private Address Book", "KVConDB", "KVGrpDB"};
const BookFiles kDevice{"Device Address Book", "PublicConDB", "PublicGrpDB"};

// LVS_REPORT matters: a list control shows its columns only in report view, and SetUp inserts
// three of them.
const ControlResource kControls[] = {
    {.id = kList, .class_name = "SysListView32", .x = 0, .y = 0, .cx = 200, .cy = 100,
     .style = WS_VISIBLE | LVS_REPORT},
    {.id = kStatus, .class_name = "msctls_statusbar32", .x = 0, .y = 100, .cx = 200, .cy = 10,
     .style = WS_VISIBLE},
};
const DialogResource kDialog{.id = kTemplate, .caption = "List", .cx = 200, .cy = 110,
                             .style = WS_POPUP | WS_CAPTION, .controls = kControls,
                             .control_count = std::size(kControls)};

// Copies the text with its terminator, so a field of N chars takes at most N - 1 characters. A
// longer text fails the test and leaves the field as it was, but the assertion returns from Put
// alone and the caller goes on.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

using RowList = std::vector<std::pair<std::string, int>>;

class ListFillsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(std::filesystem::path(win32::ProfileFolder()) / "bookview");
    ASSERT_TRUE(db_.loaded());
    ASSERT_TRUE(window_.CreateIndirect(&kDialog));
    // The cast gives null both for a missing control and for one of another wrapper class, so the
    // two null checks below cover either case before the pointers are used.
    list_ = dynamic_cast<CListCtrl*>(window_.GetDlgItem(kList));
    status_ = dynamic_cast<CStatusBarCtrl*>(window_.GetDlgItem(kStatus));
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(status_, nullptr);
    // The numbers are right edges: the first part ends at 100 and -1 stretches the second to the
    // window's border. The count text is read from that second part, index 1.
    const int parts[] = {100, -1};
    status_->SetParts(2, parts);
    for (int column = 0; column < 3; ++column) list_->InsertColumn(column, "c", LVCFMT_LEFT, 50);
  }
  // The rows go before the window does, because their item data are pointers to records and
  // emptying needs the list control to be still alive.
  void TearDown() override {
    Filler().Empty();
    window_.DestroyWindow();
  }

  // Makes a fresh filler for each call. What must last between calls lives in the list, the status
  // bar and records_, so one filler can empty what another filled. The three words become the
  // prefixes of the count pane, such as "Members 2/400".
  ListFiller Filler() { return ListFiller(*list_, status_, records_, 1252, {"Contacts", "Groups", "Members"}); }

  // Adds one contact and returns its id. The entry starts zeroed and no id is set here, so the
  // returned id is the one the add call wrote into the entry. Checks are EXPECTs because gtest's
  // ASSERT macros cannot be used in a function that returns a value.
  int Store(const BookFiles& book, const std::string& name, const std::string& fax, const std::string& mail,
            int group_key = 0, int membership = 0) {
    ContactEntry entry{};
    Put(entry.first_name, name);
    Put(entry.fax_number, fax);
    Put(entry.email_address, mail);
    // Group keys count from 1 and the array from 0, so group 1 uses slot 0. Key 0 means no group
    // and must not get here, as it would index slot -1.
    if (group_key != 0) entry.group_membership_kinds[group_key - 1] = membership;
    auto add = db_.Get<AddNewContactFn>("AddNewContact");
    EXPECT_TRUE(db_.OpenWithRetry(book.contact_file, 'w'));
    EXPECT_EQ(add(&entry, group_key, kAddContactStore, book.contact_file.c_str()), 1);
    db_.Close();
    return entry.contact_id;
  }
  // The caller picks the group's key, unlike a contact's id, which comes back from the add call.
  // Later Store calls refer to the group by this key.
  void StoreGroup(const BookFiles& book, int key, const std::string& name) {
    auto add = db_.Get<AddNewGroupFn>("AddNewGroup");
    const char code[8] = {};
    EXPECT_TRUE(db_.OpenWithRetry(book.group_file, 'w'));
    EXPECT_EQ(add(name.c_str(), key, book.group_file.c_str(), kAddGroupCreate, "", code), 1);
    db_.Close();
  }

  // Rows top to bottom: name and picture.
  std::vector<std::pair<std::string, int>> Shown() {
    std::vector<std::pair<std::string, int>> rows;
    for (int i = 0; i < list_->GetItemCount(); ++i) {
      LVITEM item;
      // Only the picture is asked of the control. The name comes from the record behind the row,
      // since the text of a contact row is requested from the window and would read as empty here.
      item.mask = LVIF_IMAGE;
      item.iItem = i;
      list_->GetItem(&item);
      const auto* record = reinterpret_cast<const ContactListItem*>(list_->GetItemData(i));
      rows.emplace_back(record->name, item.iImage);
    }
    return rows;
  }

  contactdb::ContactDbBinding db_;
  CDialog window_{kTemplate};
  CListCtrl* list_ = nullptr;
  CStatusBarCtrl* status_ = nullptr;
  // Outlives the temporary fillers and holds the records that the rows' item data point to, so it
  // must not be cleared while rows still show.
  ListRecords records_;
};

// Without picks the picture tells the destinations: 0 for anna's fax, 1 for Bert's e-mail, 4 for
// carl, who has both. The order ignores case; by byte values "Bert" and "Dora" would come before
// "anna".
TEST_F(ListFillsTest, BookRowsInBrowseAndPickerMode) {
  Store(kPrivate, "carl", "0303", "c@x");
  const int bert = Store(kPrivate, "Bert", "", "b@x");
  const int anna = Store(kPrivate, "anna", "0301", "");
  Store(kPrivate, "Dora", "", "");  // neither destination
  BookWalks walks(db_);
  ASSERT_EQ(Filler().FillFromBook(walks, kPrivate.contact_file, nullptr, ListSortState{}), kWalkOk);
  EXPECT_EQ(Shown(), (RowList{{"anna ", 0}, {"Bert ", 1}, {"carl ", 4}, {"Dora ", 0}}));
  EXPECT_EQ(status_->GetText(1), "Contacts 4/2000");

  SelectionFile picks(SelectionFileKind::kContactPicks, kFormat);
  ASSERT_TRUE(picks.WriteContact(0, {anna, kPrivate.name, 2, "", 0, kPrivate.contact_file, 0},
                                 abfiles::PickWriter::kViewer).ok());
  // Code 3 alone would show Bert as picked. The closing 1 is the removal status, which makes his
  // row fall back to the plain 1.
  ASSERT_TRUE(picks.WriteContact(1, {bert, kPrivate.name, 3, "", 0, kPrivate.contact_file, 1},
                                 abfiles::PickWriter::kViewer).ok());
  const ShownContactPicks shown = ShownContactPicks::Read(picks, 2, kPrivate.contact_file);
  Filler().Empty();
  EXPECT_EQ(list_->GetItemCount(), 0);
  EXPECT_EQ(records_.size(), 0u);
  // The false asks for descending order, so the first list comes back reversed. Anna's picture
  // goes from 0 to 2 through her pick, and carl, who has no entry, keeps 4.
  ASSERT_EQ(Filler().FillFromBook(walks, kPrivate.contact_file, &shown, ListSortState{kSortFieldName, false}),
            kWalkOk);
  EXPECT_EQ(Shown(), (RowList{{"Dora ", 0}, {"carl ", 4}, {"Bert ", 1}, {"anna ", 2}}));  // removal status 1: plain

  // Display texts come from the records; column 3 only on code page 932.
  const auto* record = reinterpret_cast<const ContactListItem*>(list_->GetItemData(1));
  EXPECT_EQ(ColumnText(1252, *record, 0), "carl ");  // first name, a space, no last name
  EXPECT_EQ(ColumnText(1252, *record, 1), "0303");
  EXPECT_EQ(ColumnText(1252, *record, 2), "c@x");
  EXPECT_EQ(ColumnText(1252, *record, 3), std::nullopt);
  EXPECT_EQ(ColumnText(932, *record, 3), "");
  EXPECT_EQ(list_->GetItemText(3, 1), "");  // asked of the window, which answers nothing here
}

TEST_F(ListFillsTest, AnEmptyBookShowsNoRowAndItsCount) {
  BookWalks walks(db_);
  ASSERT_EQ(Filler().FillFromBook(walks, kPrivate.contact_file, nullptr, ListSortState{}), kWalkOk);
  EXPECT_EQ(list_->GetItemCount(), 0);
  EXPECT_EQ(status_->GetText(1), "Contacts 0/2000");
}

// Both members have a fax number and an e-mail address, so their destinations alone would give 4
// twice. Membership 2 gives Jo picture 1 and membership 5 gives Kim picture 4.
TEST_F(ListFillsTest, DeviceMembersShowTheirMembershipAndGroupsTheirKinds) {
  StoreGroup(kDevice, 1, "Team");
  StoreGroup(kDevice, 2, "Empty");
  Store(kDevice, "Jo", "0311", "jo@x", 1, 2);   // e-mail membership although it has a fax
  Store(kDevice, "Kim", "0312", "kim@x", 1, 5);
  BookWalks walks(db_);
  ASSERT_EQ(Filler().FillFromGroup(walks, kDevice.group_file, kDevice.contact_file, 1, true, nullptr,
                                   ListSortState{}),
            kWalkOk);
  EXPECT_EQ(Shown(), (RowList{{"Jo ", 1}, {"Kim ", 4}}));
  EXPECT_EQ(status_->GetText(1), "Members 2/400");

  Filler().Empty();
  GroupPictures pictures(walks, kDevice, true);
  ASSERT_EQ(Filler().FillWithGroups(walks, kDevice.group_file, std::ref(pictures),
                                    ListSortState{kSortFieldFax, true}),
            kWalkOk);
  // Each row goes in at the top; sorting groups by fax keeps that order.
  EXPECT_EQ(Shown(), (RowList{{"Empty", 4}, {"Team", 4}}));
  // Unlike the contact rows, a group row gives its name through the control itself.
  EXPECT_EQ(list_->GetItemText(1, 0), "Team");
  EXPECT_EQ(status_->GetText(1), "Groups 2/200");
}

TEST_F(ListFillsTest, PickerGroupPicturesFollowTheirAdjustedEntries) {
  StoreGroup(kPrivate, 3, "Sales");
  StoreGroup(kPrivate, 4, "Board");
  Store(kPrivate, "anna", "0301", "a@x", 3);
  Store(kPrivate, "bert", "0302", "", 4);
  SelectionFile groups(SelectionFileKind::kGroupStates, kFormat);
  ASSERT_TRUE(groups.WriteGroup(0, {kPrivate.name, 3, 2, 1, 0}).ok());
  // group_sections starts at 1 to match the one entry written above at index 0.
  int selected = 0, fax = 0, mail = 0, contact_sections = 0, group_sections = 1;
  const ViewerBooks books{kPrivate, kDevice, {}, {}, {}, {}};
  SelectionBookkeeping keeping(books, PickCounters{&selected, &fax, &mail, &contact_sections, &group_sections},
                               [](int, const BookFiles&) { return 4; });
  BookWalks walks(db_);
  // Anna has both destinations, so Sales offers both; bert has only a fax, so Board shows 0. The
  // bookkeeping's lambda answers 4 for any group, so Board's 0 can't come from it.
  GroupPictures pictures(walks, kPrivate, false, keeping, groups, group_sections);
  // std::ref keeps this very object in use during the fill, so changed() and first_error() below
  // report what happened there and not the state of an untouched original.
  ASSERT_EQ(Filler().FillWithGroups(walks, kPrivate.group_file, std::ref(pictures), ListSortState{}), kWalkOk);
  // Sales offers both now: its fax pick 2 becomes 5. Board has no entry.
  EXPECT_EQ(Shown(), (RowList{{"Board", 0}, {"Sales", 5}}));
  EXPECT_TRUE(pictures.changed());
  EXPECT_EQ(pictures.first_error(), kWalkOk);
  EXPECT_EQ(groups.ReadGroup(0).image, 5);
}

TEST_F(ListFillsTest, AGroupThatCannotBeReadShowsBothKinds) {
  StoreGroup(kPrivate, 3, "Sales");
  BookWalks walks(db_);
  const BookFiles unreadable{kPrivate.name, "../KVConDB", kPrivate.group_file};  // no book file name
  GroupPictures pictures(walks, unreadable, false);
  // The call answers 4 even when the members can't be read. The failure shows only in
  // first_error(), which a caller has to check afterwards.
  EXPECT_EQ(pictures(3), 4);
  EXPECT_EQ(pictures.first_error(), kWalkCannotOpen);
}

}  // namespace list_fills_test
}  // namespace mfd::bookview
