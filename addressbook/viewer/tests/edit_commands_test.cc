// The viewer's contact and group commands as a user meets them, over books
// the tests build through contactdb.so: Copy and Paste with the internal
// clipboard and the books' limits, New Contact and New Group through the
// manager's sheets, Delete with its worker and the Deleting box.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "addressbook/manager/resources/sheet_ids.h"
#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/wnd.h"
#include "platform/win32/file_lock.h"
#include "platform/win32/folders.h"
#include "tests/support/assert_ok.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

constexpr UINT kNewContact = 32771, kNewGroup = 32772, kProperties = 32773, kDelete = 32774;
constexpr UINT kPaste = 32778, kCopy = 32780, kSelectAll = 32781;

std::vector<std::string> Path(std::initializer_list<std::string> below_root) {
  std::vector<std::string> path{Text(58)};
  path.insert(path.end(), below_root);
  return path;
}

std::vector<std::string> PrivateGroup(const std::string& name) { return Path({Text(59), Text(417), name}); }

// Commands over whole books of 2,000 contacts take long on a busy machine.
constexpr auto kBookCommand = std::chrono::seconds(90);

// Whether `box` shows `text` under `caption` with icon `icon`.
testing::AssertionResult BoxSays(const automation::MessageBoxInfo& box, const std::string& text,
                                 const std::string& caption, UINT icon) {
  if (box.text == text && box.caption == caption && (box.type & 0xF0) == icon) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the box shows \"" << box.text << "\" under \"" << box.caption
                                     << "\" with icon " << (box.type & 0xF0) << ", not \"" << text
                                     << "\" under \"" << caption << "\" with icon " << icon;
}

// Runs menu command `command` and answers the box it shows with OK; the
// box's text id must be `text` with icon `icon` (a paste writes up to a
// whole book before its box).
testing::AssertionResult ShowsBox(HWND window, UINT command, UINT text, UINT icon) {
  RETURN_FAILURE_IF_NOT_OK(automation::ClickMenuItem(window, command, kBookCommand));
  auto box = automation::AnswerMessageBox(IDOK, kBookCommand);
  RETURN_FAILURE_IF_NOT_OK(box);
  return BoxSays(*box, Text(text), Text(58), icon);
}

// Selects every row of node `path` and copies them.
testing::AssertionResult CopyAllOf(HWND window, const std::vector<std::string>& path) {
  RETURN_FAILURE_IF_NOT_OK(automation::SelectTreeItem(window, kIdTree, path, kBookCommand));
  RETURN_FAILURE_IF_NOT_OK(automation::ClickMenuItem(window, kSelectAll, kBookCommand));
  RETURN_FAILURE_IF_NOT_OK(automation::ClickMenuItem(window, kCopy, kBookCommand));
  return testing::AssertionSuccess();
}

// Copies tree node `from` and selects `to`, where the test pastes.
testing::AssertionResult CopyNodeTo(HWND window, const std::vector<std::string>& from,
                                    const std::vector<std::string>& to) {
  auto step = automation::SelectTreeItem(window, kIdTree, from);
  if (step.ok()) step = automation::ClickMenuItem(window, kCopy);
  if (step.ok()) step = automation::SelectTreeItem(window, kIdTree, to);
  if (!step.ok()) return testing::AssertionFailure() << step.error().message;
  return testing::AssertionSuccess();
}

void StoreMany(Books& books, int count, int group_key = 0) {
  auto make = [](int i) { return Contact("P" + std::to_string(i), "Q", "1", ""); };
  if (group_key == 0) {
    books.StoreMany(BookFile(148), count, make);
    return;
  }
  for (int i = 0; i < count; ++i) books.Store(BookFile(148), make(i), group_key);
}

// Selects rows `rows` of the list alone and gives the list the focus, as
// clicks with Ctrl would.
testing::AssertionResult SelectRows(HWND window, std::initializer_list<int> rows) {
  bool listed = false;
  RETURN_FAILURE_IF_NOT_OK(automation::OnWindowThread(window, [&](CWnd& dialog) {
    auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(kIdList));
    listed = list != nullptr;
    if (!listed) return;
    list->SetFocus();
    for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemState(row, 0, LVIS_SELECTED);
    for (int row : rows) list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }));
  if (!listed) return testing::AssertionFailure() << "the window has no list";
  return testing::AssertionSuccess();
}

bool WindowEnabled(HWND window) {
  bool enabled = false;
  EXPECT_TRUE(automation::OnWindowThread(window, [&](CWnd& dialog) { enabled = dialog.IsWindowEnabled(); }).ok());
  return enabled;
}

// Runs Delete and answers its question with Yes; the question must be
// `question`.
testing::AssertionResult DeleteAnsweringYes(HWND window, const std::string& question) {
  RETURN_FAILURE_IF_NOT_OK(automation::ClickMenuItem(window, kDelete));
  auto box = automation::AnswerMessageBox(IDYES, std::chrono::seconds(20));
  RETURN_FAILURE_IF_NOT_OK(box);
  return BoxSays(*box, question, Text(145), static_cast<UINT>(MB_ICONQUESTION));
}

// Text `id` with `count` put in for its %d and `names` for its %s.
std::string Filled(UINT id, int count, const std::string& names) {
  std::string text = Text(id);
  if (const std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, names);
  return text;
}

// Waits until the main window is enabled again (the delete worker ended).
void WaitForWorker(HWND window) {
  EXPECT_TRUE(mfd::test::WaitUntil([&] { return WindowEnabled(window); }, std::chrono::seconds(60)));
}

// The manager's property sheet titled with text `title`.
mfd::Result<HWND> WaitForSheet(UINT title) {
  automation::WindowQuery query;
  query.title = Text(title);
  query.kind = automation::Kind::kPropertySheet;
  return automation::WaitForWindow(query, std::chrono::seconds(20));
}

std::string BookPath(UINT text_id) { return mfd::win32::ProfileFolder() + "/bookview/" + BookFile(text_id); }

TEST(ViewerClipboardTest, PrivateContactsJoinAGroupOnceAndPasteAsNewCopiesIntoTheBook) {
  Books books;
  books.StoreGroup(BookFile(149), 3, "Sales");
  const int anna = books.Store(BookFile(148), Contact("Anna", "Berg", "0301", ""), 3);
  const int bert = books.Store(BookFile(148), Contact("Bert", "Cole", "", "bert@example.org"));
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(CopyAllOf(window, Path({Text(59)})));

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
  Books books;
  ContactEntry mapi = Contact("Mia", "Park", "0401", "mia@example.org");
  mapi.use_device_settings = 1;
  mapi.use_sub_add_sid = 0;
  std::strcpy(mapi.sub_address, "77");
  books.Store(BookFile(152), mapi);
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(CopyAllOf(window, Path({Text(61)})));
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
  Books books;
  books.Store(BookFile(152), Contact("Mia", "Park", "0401", ""));
  books.Store(BookFile(152), Contact("Ole", "Lund", "0402", ""));
  StoreMany(books, 1999);
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(CopyAllOf(window, Path({Text(61)})));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(59)}), kBookCommand));
  ASSERT_TRUE(ShowsBox(window, kPaste, 209, MB_ICONWARNING));
  EXPECT_EQ(StatusPane(window, 1), Text(367) + " 2000/2000");  // the command has ended
  EXPECT_EQ(books.Count(BookFile(148)), 2000) << "one pasted before the limit";
}

TEST(ViewerClipboardTest, AGroupThatWouldOverfillTheBookIsNotCreated) {
  Books books;
  books.StoreGroup(BookFile(149), 1, "Three");
  for (const char* name : {"A", "B", "C"}) books.Store(BookFile(148), Contact(name, "Z", "1", ""), 1);
  StoreMany(books, 1995);
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(CopyNodeTo(window, PrivateGroup("Three"), Path({Text(59)})));
  ASSERT_TRUE(ShowsBox(window, kPaste, 209, MB_ICONWARNING));
  EXPECT_EQ(TreeLines(window).size(), 17u) << "no group node added";
  EXPECT_EQ(books.Count(BookFile(148)), 1998);
  EXPECT_FALSE(books.HasGroup(BookFile(149), 2));
}

TEST(ViewerClipboardTest, AGroupPastedAsANewGroupWithNewMembers) {
  Books books;
  books.StoreGroup(BookFile(151), 4, "Team");
  books.Store(BookFile(150), Contact("Jo", "Fox", "0311", ""), 4);
  books.Store(BookFile(150), Contact("Lu", "Hay", "0312", ""), 4);
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(CopyNodeTo(window, Path({Text(60), Text(417), "Team"}), Path({Text(59), Text(417)})));
  ASSERT_OK(automation::ClickMenuItem(window, kPaste));
  EXPECT_EQ(books.Members(BookFile(149), 1), (std::vector<int>{1, 2}));
  EXPECT_STREQ(books.Read(BookFile(148), 2).first_name, "Lu");
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Team"}));
  EXPECT_TRUE(automation::SelectTreeItem(window, kIdTree, PrivateGroup("Team")).ok());
}

TEST(ViewerClipboardTest, NoGroupPastedIntoAFullSetOfGroups) {
  Books books;
  for (int key = 1; key <= 200; ++key) books.StoreGroup(BookFile(149), key, "G" + std::to_string(key));
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(CopyNodeTo(window, PrivateGroup("G7"), Path({Text(59)})));
  ASSERT_TRUE(ShowsBox(window, kPaste, 210, MB_ICONWARNING));
}

// New Contact through the manager's sheet: the row at the top and the count
// of the book or the group; one fresh sandbox and book per case.
// True while the window takes no input of its own: a sheet it shows holds it
// disabled, so that keys typed into the sheet never reach the window's tree.
bool HeldBySheet(HWND window) {
  bool enabled = true;
  const bool asked =
      automation::OnWindowThread(window, [&](CWnd& wnd) { enabled = wnd.IsWindowEnabled(); }).ok();
  return asked && !enabled;
}

struct NewContactCase {
  const char* name;  // the test's name suffix
  int add_before;    // contacts stored before the viewer opens
  bool in_group;     // the group "Club" chosen, else the book
  int shown_count;   // the book's or group's count after the new contact
};

std::string NewContactCaseName(const testing::TestParamInfo<NewContactCase>& info) {
  return info.param.name;
}

class ViewerNewContactTest : public testing::TestWithParam<NewContactCase> {};

TEST_P(ViewerNewContactTest, NewContactShowsItsRowAndTheCount) {
  const NewContactCase& c = GetParam();
  Books books;
  books.StoreGroup(BookFile(149), 2, "Club");
  StoreMany(books, c.add_before);
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree,
                                       c.in_group ? PrivateGroup("Club") : Path({Text(59)})));
  ASSERT_OK(automation::ClickMenuItem(window, kNewContact));
  auto sheet = WaitForSheet(53);
  ASSERT_OK(sheet);
  EXPECT_TRUE(HeldBySheet(window));
  ASSERT_OK(automation::SetText(*sheet, mfd::bookmgr::kIdName1, "Zoe"));
  ASSERT_OK(automation::SetText(*sheet, mfd::bookmgr::kIdName2, "Alm"));
  ASSERT_OK(automation::SetText(*sheet, mfd::bookmgr::kIdFax1, "0501"));
  ASSERT_OK(automation::Click(*sheet, IDOK));
  ASSERT_OK(automation::WaitForWindowGone(*sheet, std::chrono::seconds(20)));
  const auto names = ListNames(window);
  EXPECT_NE(std::find(names.begin(), names.end(), "Zoe Alm"), names.end());
  const std::string count = std::to_string(c.shown_count);
  EXPECT_EQ(StatusPane(window, 1),
            c.in_group ? Text(369) + " " + count + "/400" : Text(367) + " " + count + "/2000");
  EXPECT_EQ(books.Members(BookFile(149), 2).size(), c.in_group ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Into, ViewerNewContactTest,
                         testing::Values(NewContactCase{"AnEmptyBook", 0, false, 1},
                                         NewContactCase{"AGroup", 0, true, 1},
                                         NewContactCase{"ABookOf1999", 1999, false, 2000}),
                         NewContactCaseName);

TEST(ViewerNewEntriesTest, NoSheetForAFullBookOrGroup) {
  Books books;
  books.StoreGroup(BookFile(149), 2, "Full");
  StoreMany(books, 400, 2);
  struct Row {
    const char* what;
    int add_before;
    std::vector<std::string> node;
  } rows[] = {
      {"a group of 400", 0, PrivateGroup("Full")},
      {"a book of 2000", 1600, Path({Text(59)})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StoreMany(books, row.add_before);
    ViewerWindow viewer(false);
    HWND window = viewer.get();
    ASSERT_NE(window, nullptr);
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, row.node));
    ASSERT_TRUE(ShowsBox(window, kNewContact, 209, MB_ICONWARNING));
  }
}

TEST(ViewerNewEntriesTest, NewGroupAppendsItsNode) {
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::ClickMenuItem(window, kNewGroup));
  auto sheet = WaitForSheet(56);
  ASSERT_OK(sheet);
  EXPECT_TRUE(HeldBySheet(window));
  ASSERT_OK(automation::SetText(*sheet, mfd::bookmgr::kIdGroupName, "Friends"));
  ASSERT_OK(automation::Click(*sheet, IDOK));
  ASSERT_OK(automation::WaitForWindowGone(*sheet, std::chrono::seconds(20)));
  // Read on the window's thread first: the command has ended then, and
  // the books may be opened here without sharing the library's stream.
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Friends"}));
  const auto lines = TreeLines(window);
  Books books;
  EXPECT_TRUE(books.HasGroup(BookFile(149), 1));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "2 " + Text(417) + " *"), lines.end()) << "the groups folder shown";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "3 Friends"), lines.end());
}

class ViewerDeleteTest : public testing::Test {
 protected:
  // Anna, Bert, Carl, Dora and Emil; group 3 "Sales" holds Anna, Bert and
  // Carl, group 4 "Team" Carl and Emil.
  void SetUp() override {
    books_.StoreGroup(BookFile(149), 3, "Sales");
    books_.StoreGroup(BookFile(149), 4, "Team");
    ids_.push_back(books_.Store(BookFile(148), Contact("Anna", "A", "01", ""), 3));
    ids_.push_back(books_.Store(BookFile(148), Contact("Bert", "B", "02", ""), 3));
    ids_.push_back(books_.Store(BookFile(148), Contact("Carl", "C", "03", ""), 3));
    ids_.push_back(books_.Store(BookFile(148), Contact("Dora", "D", "04", ""), 4));
    ids_.push_back(books_.Store(BookFile(148), Contact("Emil", "E", "05", ""), 4));
    // Carl joins Team too; Dora leaves it (stored there only to be in a group file).
    ASSERT_TRUE(books_.AddToGroup(BookFile(148), ids_[2], 4));
    mfd::contactdb::ContactDbBinding db;
    auto remove = db.Get<DeleteContactFn>("DeleteContact");
    ASSERT_TRUE(db.OpenWithRetry(BookFile(149), 'w'));
    remove(4, ids_[3]);
    db.Close();
    ASSERT_EQ(books_.Members(BookFile(149), 4), (std::vector<int>{ids_[2], ids_[4]}));
  }

  Books books_;
  std::vector<int> ids_;
};

TEST_F(ViewerDeleteTest, ContactsGoFromTheBookAndFromEveryGroup) {
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(SelectRows(window, {0, 2, 4}));
  ASSERT_OK(automation::ClickMenuItem(window, kCopy));
  ASSERT_TRUE(DeleteAnsweringYes(window, Filled(925, 3, "Anna A, Carl C, Emil E")));
  WaitForWorker(window);
  EXPECT_EQ(books_.Count(BookFile(148)), 2);
  EXPECT_EQ(books_.Read(BookFile(148), ids_[2]).contact_id, 0);
  EXPECT_EQ(books_.Members(BookFile(149), 3), (std::vector<int>{ids_[1]}));
  EXPECT_TRUE(books_.Members(BookFile(149), 4).empty());
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Bert B", "Dora D"}));
  EXPECT_EQ(StatusPane(window, 1), Text(367) + " 2/2000");
  EXPECT_FALSE(MenuEnabled(window, kPaste)) << "the clipboard was emptied";
}

TEST_F(ViewerDeleteTest, MembersLeaveOnlyTheirGroup) {
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, PrivateGroup("Sales")));
  ASSERT_TRUE(SelectRows(window, {0, 2}));
  ASSERT_TRUE(DeleteAnsweringYes(window, Filled(925, 2, "Anna A, Carl C")));
  WaitForWorker(window);
  EXPECT_EQ(books_.Members(BookFile(149), 3), (std::vector<int>{ids_[1]}));
  EXPECT_EQ(books_.Members(BookFile(149), 4), (std::vector<int>{ids_[2], ids_[4]}));
  EXPECT_EQ(books_.Count(BookFile(148)), 5);
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Bert B"}));
}

// The question names what goes: one contact by its name, several by their
// count and first five names; No keeps them all.
TEST_F(ViewerDeleteTest, TheQuestionNamesTheContactsItDeletes) {
  for (const char* name : {"Finn", "Gina"}) books_.Store(BookFile(148), Contact(name, "G", "06", ""));
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  const struct {
    const char* what;
    std::vector<int> rows;
    std::string question;
  } kCases[] = {
      {"one", {1}, Filled(924, -1, "Bert B")},
      {"two", {3, 4}, Filled(925, 2, "Dora D, Emil E")},
      {"seven", {0, 1, 2, 3, 4, 5, 6}, Filled(925, 7, "Anna A, Bert B, Carl C, Dora D, Emil E, ...")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    bool selected = false;
    ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& dialog) {
      auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(kIdList));
      if (list == nullptr) return;
      list->SetFocus();
      for (int row = 0; row < list->GetItemCount(); ++row) {
        const bool wanted = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
        list->SetItemState(row, wanted ? LVIS_SELECTED : 0, LVIS_SELECTED);
      }
      selected = static_cast<int>(list->GetSelectedCount()) == static_cast<int>(c.rows.size());
    }));
    ASSERT_TRUE(selected);
    ASSERT_OK(automation::ClickMenuItem(window, kDelete));
    auto box = automation::AnswerMessageBox(IDNO, std::chrono::seconds(20));
    ASSERT_OK(box);
    EXPECT_TRUE(BoxSays(*box, c.question, Text(145), static_cast<UINT>(MB_ICONQUESTION)));
  }
  EXPECT_EQ(books_.Count(BookFile(148)), 7);
}

// Another window on the book deletes a contact and stores a new one, which
// takes the freed id: the row still showing the old contact neither deletes
// nor opens the new one. The command says so and the list shows the book
// as it is.
TEST_F(ViewerDeleteTest, AStaleRowActsOnNoOtherContact) {
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ListNames(window), (std::vector<std::string>{"Anna A", "Bert B", "Carl C", "Dora D", "Emil E"}));
  // What another window does: deletes the row's contact and adds one.
  const auto replace = [&](int id, const std::string& first, const std::string& last) {
    mfd::contactdb::ContactDbBinding db;
    ASSERT_TRUE(db.OpenWithRetry(BookFile(148), 'w'));
    EXPECT_EQ(db.Get<DeleteContactFn>("DeleteContact")(0, id), kContactDbOk);
    db.Close();
    ASSERT_EQ(books_.Store(BookFile(148), Contact(first, last, "09", "")), id) << "the freed id is given again";
  };
  const struct {
    const char* what;
    UINT command;
    int row;
    int id;
    const char* first;
    const char* last;
  } kCases[] = {
      {"Delete", kDelete, 0, ids_[0], "Zed", "Z"},
      // Bert's row, the first once Anna's went and Zed's came last.
      {"Properties", kProperties, 0, ids_[1], "Yan", "Y"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    replace(c.id, c.first, c.last);
    ASSERT_TRUE(SelectRows(window, {c.row}));
    ASSERT_OK(automation::ClickMenuItem(window, c.command));
    auto box = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
    ASSERT_OK(box);
    EXPECT_TRUE(BoxSays(*box, Text(926), Text(58), static_cast<UINT>(MB_ICONWARNING)));
    EXPECT_EQ(books_.Read(BookFile(148), c.id).contact_id, c.id) << "the new contact stays";
    const auto names = ListNames(window);
    EXPECT_NE(std::find(names.begin(), names.end(), std::string(c.first) + " " + c.last), names.end())
        << "the list shows the book as it is";
  }
  EXPECT_EQ(books_.Count(BookFile(148)), 5);
  EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(500)).ok()) << "no question, no sheet";
}

// Cancel hides the box at once; the worker finishes the id at hand (held
// here by a lock on the group file) and stops, and only then is the main
// window usable again.
TEST_F(ViewerDeleteTest, CancelStopsAfterTheIdAtHandAndTheWindowWaitsForTheWorker) {
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::ClickMenuItem(window, kSelectAll));
  std::optional<mfd::win32::FileLock> hold;
  {
    auto lock = mfd::win32::FileLock::Exclusive(BookPath(149));
    ASSERT_OK(lock);
    hold.emplace(std::move(*lock));
  }
  ASSERT_TRUE(DeleteAnsweringYes(window, Filled(925, 5, "Anna A, Bert B, Carl C, Dora D, Emil E")));
  auto box = automation::WaitForTitle(Text(71), std::chrono::seconds(20));
  ASSERT_OK(box);
  EXPECT_EQ(*automation::GetText(*box, 3009), Text(74));
  EXPECT_FALSE(WindowEnabled(window));
  ASSERT_OK(automation::Click(*box, IDCANCEL));
  EXPECT_TRUE(mfd::test::WaitUntil([&] { return !IsWindowVisible(*box); }, std::chrono::seconds(10)));
  // A task on the window's thread runs after all that Cancel queued there,
  // so a window enabled by Cancel itself would show by then.
  ASSERT_OK(automation::OnWindowThread(window, [](CWnd&) {}));
  EXPECT_FALSE(WindowEnabled(window)) << "the worker still runs";
  hold.reset();
  WaitForWorker(window);
  EXPECT_EQ(books_.Count(BookFile(148)), 4);
  EXPECT_EQ(books_.Read(BookFile(148), ids_[0]).contact_id, 0) << "the lowest id went first";
  EXPECT_EQ(books_.Members(BookFile(149), 3), (std::vector<int>{ids_[1], ids_[2]}));
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Bert B", "Carl C", "Dora D", "Emil E"}));
}

TEST_F(ViewerDeleteTest, APrivateGroupGoesAndItsMembersStay) {
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, PrivateGroup("Sales")));
  ASSERT_OK(automation::OnWindowThread(window, [](CWnd& dialog) { dialog.GetDlgItem(kIdTree)->SetFocus(); }));
  ASSERT_TRUE(DeleteAnsweringYes(window, Text(142)));
  const auto lines = TreeLines(window);  // the command has ended
  EXPECT_FALSE(books_.HasGroup(BookFile(149), 3));
  EXPECT_TRUE(books_.HasGroup(BookFile(149), 4));
  EXPECT_EQ(books_.Count(BookFile(148)), 5);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "3 Sales"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "3 Team"), lines.end());
}

// A group the library could not delete keeps its node.
TEST_F(ViewerDeleteTest, AGroupThatCannotBeDeletedIsKept) {
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, PrivateGroup("Sales")));
  ASSERT_OK(automation::OnWindowThread(window, [](CWnd& dialog) { dialog.GetDlgItem(kIdTree)->SetFocus(); }));
  std::filesystem::resize_file(BookPath(149), 0);
  ASSERT_OK(automation::ClickMenuItem(window, kDelete));
  ASSERT_OK(automation::AnswerMessageBox(IDYES, std::chrono::seconds(20)));
  auto error = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
  ASSERT_OK(error);
  EXPECT_EQ(error->text, Text(350));
  EXPECT_EQ(error->type & 0xF0, static_cast<UINT>(MB_ICONERROR));
  const auto lines = TreeLines(window);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "3 Sales *"), lines.end());
}

// Properties from the groups folder's list runs on the row's group; the
// name changed in the sheet renames the node, and the folder's row is
// selected again.
TEST(ViewerPropertiesTest, ARenamedPrivateGroupRenamesItsNode) {
  Books books;
  books.StoreGroup(BookFile(149), 2, "Club");
  books.StoreGroup(BookFile(149), 3, "Sales");
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(59), Text(417)})));
  ASSERT_EQ(ListNames(window), (std::vector<std::string>{"Club", "Sales"}));
  ASSERT_TRUE(SelectRows(window, {1}));
  ASSERT_OK(automation::ClickMenuItem(window, kProperties));
  auto sheet = WaitForSheet(54);
  ASSERT_OK(sheet);
  EXPECT_EQ(*automation::GetText(*sheet, mfd::bookmgr::kIdGroupName), "Sales");
  ASSERT_OK(automation::SetText(*sheet, mfd::bookmgr::kIdGroupName, "Buyers"));
  ASSERT_OK(automation::Click(*sheet, IDOK));
  ASSERT_OK(automation::WaitForWindowGone(*sheet, std::chrono::seconds(20)));
  const auto lines = TreeLines(window);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "3 Buyers"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "2 " + Text(417) + " *"), lines.end()) << "the folder again";
  EXPECT_EQ(*automation::GetSelection(window, kIdList), 1);
}

}  // namespace
}  // namespace bookview_test
