// The pick commands over private books the tests build, run in this
// process so that the pick counters can be read: the toggle rows with
// their counters, the limit, a contact listed twice, a whole group picked
// and unpicked, and two groups picked from the groups list.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_resources.h"
#include "common/abfiles/selection_files.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/wnd.h"
#include "platform/win32/text.h"
#include "tests/support/assert_ok.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

using mfd::bookview::CAddressViewerDlg;

// The viewer runs from this program: its resources are registered here.
struct Tables {
  // Runs when kTables is initialised, before a test opens the viewer, which needs the tables to
  // build its window.
  Tables() {
    using namespace mfd::bookview;
    RegisterResourceTables(DialogTable(), MenuTable(), BitmapTable());
    RegisterResourceTables(MoreResourceTables{AcceleratorTable(), ToolBarTable(), {}, IconTable()});
  }
};
const Tables kTables;
constexpr UINT kSelectAllCommand = 32781, kExit = 32783;

// A contact picked for both kinds adds one to all three numbers. Anna's fax with Carl's fax and
// e-mail therefore gives {2, 2, 1}: two contacts, two faxes, one e-mail.
struct Counters {
  int contacts = 0, fax = 0, mail = 0;
  bool operator==(const Counters&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Counters& c) {
  return out << "{" << c.contacts << ", " << c.fax << ", " << c.mail << "}";
}

// Puts the root's label in front, so callers name just the levels below it. Path({Text(59),
// Text(65)}) is a path of three levels.
std::vector<std::string> Path(std::initializer_list<std::string> below_root) {
  std::vector<std::string> path{Text(58)};
  path.insert(path.end(), below_root.begin(), below_root.end());
  return path;
}

// Reads the file afresh on every call, so a test sees what the viewer has written up to then. If
// loading fails the test is marked as failed, and the caller gets an object it can still query.
mfd::abfiles::SelectionFile LoadFile(mfd::abfiles::SelectionFileKind kind) {
  auto file = mfd::abfiles::SelectionFile::Load(kind, mfd::win32::ToAnsi(Text(243)));
  EXPECT_TRUE(file.ok());
  return file.ok() ? std::move(file.value()) : mfd::abfiles::SelectionFile(kind, "");
}

class DestinationPicksTest : public testing::Test {
 protected:
  // Private book: Anna (fax), Bert (e-mail), Carl (both), Dora (both), Eva
  // (fax). Group 3 "Sales": Anna and Eva. Group 4 "Board": Bert and Carl.
  void SetUp() override {
    // Everything is stored before Open starts the viewer. The file contents outlast this object,
    // so a test may add to the same books through another one, as long as it does so before Open.
    Books books;
    books.StoreGroup(BookFile(149), 3, "Sales");
    books.StoreGroup(BookFile(149), 4, "Board");
    anna_ = books.Store(BookFile(148), Contact("Anna", "Berg", "0301", ""), 3);
    books.Store(BookFile(148), Contact("Bert", "Cole", "", "bert@example.org"), 4);
    carl_ = books.Store(BookFile(148), Contact("Carl", "Dahl", "0303", "carl@example.org"), 4);
    books.Store(BookFile(148), Contact("Dora", "Eck", "0304", "dora@example.org"));
    books.Store(BookFile(148), Contact("Eva", "Fink", "0305", ""), 3);
  }

  // Starts the viewer with room for `limit` destinations and waits for its window, which is null
  // when none appears. The limit is captured by value because the lambda can outlive this call.
  HWND Open(int limit) {
    run_.emplace([limit] {
      mfd::bookview::ViewerRequest request;
      request.printer_name = "Fax";
      request.max_destinations = limit;
      request.destination_file = "FaxData";
      request.new_entry = true;
      request.fax_allowed = 1;
      request.mail_allowed = 1;
      return mfd::bookview::RunAddressViewer(request);
    });
    window_ = run_->WaitForWindow();
    return window_;
  }

  // Runs after a failed assertion too, so a viewer left open by a broken test is still closed. The
  // window is checked first because it may be gone already, and a test that never called Open has
  // nothing to end.
  void TearDown() override {
    if (!run_.has_value()) return;
    if (window_ != nullptr && IsWindow(window_)) {
      EXPECT_TRUE(automation::ClickMenuItem(window_, kExit).ok());
    }
    EXPECT_EQ(run_->Result(), 1);
  }

  // The values are copied on the window's thread, where the viewer changes them. If the call fails
  // the test is marked as failed and zeros are returned.
  Counters ReadCounters() {
    Counters counters;
    EXPECT_TRUE(automation::OnWindowThread(window_, [&](CWnd& window) {
                  auto& viewer = dynamic_cast<CAddressViewerDlg&>(window);
                  counters = {viewer.picks().m_nSelectedContacts, viewer.picks().m_nFaxSelections, viewer.picks().m_nMailSelections};
                }).ok());
    return counters;
  }

  // The codes tell what a row offers and what is picked. Fax alone is 0, or 2 when picked; e-mail
  // alone is 1, or 3 when picked. A row with both is 4 without a pick, 5 with the fax, 6 with the
  // e-mail and 7 with both.
  std::vector<int> Pictures() {
    std::vector<int> pictures;
    for (const ListRow& row : ReadListRows(window_)) pictures.push_back(row.picture);
    return pictures;
  }

  // The first row is selected through the automation call, which replaces the selection left by an
  // earlier step; the others are then added to it. State and mask name the selected bit alone, so
  // the focus mark stays where it is.
  testing::AssertionResult SelectRows(std::vector<int> rows) {
    if (rows.empty()) return testing::AssertionFailure() << "no rows";
    if (auto clicked = automation::Select(window_, kIdList, rows[0]); !clicked.ok()) {
      return testing::AssertionFailure() << clicked.error().message;
    }
    auto more = automation::OnWindowThread(window_, [&](CWnd& window) {
      auto* list = dynamic_cast<CListCtrl*>(window.GetDlgItem(kIdList));
      for (std::size_t i = 1; i < rows.size(); ++i) list->SetItemState(rows[i], LVIS_SELECTED, LVIS_SELECTED);
    });
    return more.ok() ? testing::AssertionSuccess() : testing::AssertionFailure() << more.error().message;
  }

  testing::AssertionResult Pick(UINT command) {
    auto clicked = automation::ClickToolButton(window_, kIdToolBar, command);
    return clicked.ok() ? testing::AssertionSuccess() : testing::AssertionFailure() << clicked.error().message;
  }

  // Valid picks in TempSel.dat.
  int ValidPicks() {
    const auto picks = LoadFile(mfd::abfiles::SelectionFileKind::kContactPicks);
    int valid = 0;
    // Slots are judged by IsValidPick and not by being present, so an entry that is no longer a
    // pick adds nothing.
    for (int index = 0; index < 200; ++index) valid += picks.ReadContact(index).IsValidPick() ? 1 : 0;
    return valid;
  }

  // The private book's entry of group `key` in TempGrpSel.dat.
  std::optional<mfd::abfiles::GroupState> GroupEntry(int key) {
    const auto groups = LoadFile(mfd::abfiles::SelectionFileKind::kGroupStates);
    // Both book and key must match, so a group with the same key in another book is not taken for
    // this one. Without a match the result is empty, which the tests read as a group that was not
    // picked so far.
    const std::string book = BookFile(59);
    for (int index = 0; index < 100; ++index) {
      const auto state = groups.ReadGroup(index);
      if (state.book == book && state.group_key == key) return state;
    }
    return std::nullopt;
  }

  // Empty until Open, because the viewer may start only when the books are stored and the test has
  // chosen its limit.
  std::optional<ViewerRun> run_;
  HWND window_ = nullptr;
  int anna_ = 0, carl_ = 0;
};

TEST_F(DestinationPicksTest, RowsToggleWithTheirCounters) {
  ASSERT_NE(Open(400), nullptr);
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, Path({Text(59), Text(65)})));
  // Rows: Anna, Bert, Carl, Dora, Eva.
  ASSERT_EQ(Pictures(), (std::vector<int>{0, 1, 4, 4, 0}));
  // The steps build on one another, each starting from the pictures and counters the one before
  // left. Dropping the faxes of Anna, Carl and Dora takes the pictures from 2, 7, 7 to 0, 6, 6.
  // Only Anna loses her last pick, so the contacts fall from 4 to 3 while the faxes fall from 3 to
  // 0.
  const struct Step {
    const char* what;
    UINT command;
    std::vector<int> rows;
    std::vector<int> pictures;
    Counters counters;
  } steps[] = {
      {"fax of Anna and Carl", kSelectFax, {0, 2}, {2, 1, 5, 4, 0}, {2, 2, 0}},
      {"e-mail of Carl: 5 to 7, no new contact", kSelectMail, {2}, {2, 1, 7, 4, 0}, {2, 2, 1}},
      {"e-mail of Bert and Dora", kSelectMail, {1, 3}, {2, 3, 7, 6, 0}, {4, 2, 3}},
      {"fax of Dora: 6 to 7, no new contact", kSelectFax, {3}, {2, 3, 7, 7, 0}, {4, 3, 3}},
      {"fax of Anna, Carl, Dora dropped", kSelectFax, {0, 2, 3}, {0, 3, 6, 6, 0}, {3, 0, 3}},
      {"e-mail of all: Anna and Eva offer none", kSelectMail, {0, 1, 2, 3, 4}, {0, 1, 4, 4, 0}, {0, 0, 0}},
      {"fax of all", kSelectFax, {0, 1, 2, 3, 4}, {2, 1, 5, 5, 2}, {4, 4, 0}},
      {"the same again restores everything", kSelectFax, {0, 1, 2, 3, 4}, {0, 1, 4, 4, 0}, {0, 0, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(SelectRows(step.rows));
    ASSERT_TRUE(Pick(step.command));
    EXPECT_EQ(Pictures(), step.pictures);
    EXPECT_EQ(ReadCounters(), step.counters);
    // The file holds one entry for a contact however many kinds are picked, so its count must
    // equal the contacts and not the sum of fax and e-mail.
    EXPECT_EQ(ValidPicks(), step.counters.contacts);
  }
}

TEST_F(DestinationPicksTest, TheLimitStopsAPickBeforeAnythingChanges) {
  ASSERT_NE(Open(3), nullptr);
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, Path({Text(59), Text(65)})));
  ASSERT_TRUE(SelectRows({0}));
  ASSERT_TRUE(Pick(kSelectFax));
  ASSERT_TRUE(SelectRows({1}));
  ASSERT_TRUE(Pick(kSelectMail));
  // Taken while two of the three places are used, to compare with after the refusal.
  const std::vector<int> before = Pictures();
  ASSERT_EQ(ReadCounters(), (Counters{2, 1, 1}));
  // Carl and Dora's faxes would make four destinations of three.
  ASSERT_TRUE(SelectRows({2, 3}));
  ASSERT_TRUE(Pick(kSelectFax));
  auto box = automation::AnswerMessageBox(IDOK);
  ASSERT_OK(box);
  // The number in the text is the room left: a limit of 3 less the 2 contacts picked is 1.
  EXPECT_EQ(box->text, Text(320) + "\n" + Text(322) + " 1 " + Text(323));
  EXPECT_EQ(box->caption, Text(321));
  // The mask keeps the icon bits of the box type and leaves the buttons out of the comparison.
  EXPECT_EQ(box->type & 0xF0, static_cast<UINT>(MB_ICONWARNING));
  // Carl alone would have fitted, yet neither row changed: a selection that exceeds the limit is
  // refused as a whole.
  EXPECT_EQ(Pictures(), before);
  EXPECT_EQ(ReadCounters(), (Counters{2, 1, 1}));
  EXPECT_EQ(ValidPicks(), 2);
  // One more fits.
  ASSERT_TRUE(SelectRows({2}));
  ASSERT_TRUE(Pick(kSelectFax));
  // Reaching the limit exactly is allowed; going beyond it is what the viewer refuses.
  EXPECT_EQ(ReadCounters(), (Counters{3, 2, 1}));
}

TEST_F(DestinationPicksTest, AContactListedTwiceApartCountsOnce) {
  // Group 5 "Twins": Anna, another Anna Berg, Anna again; the list keeps
  // that order among equal names.
  Books books;
  // The group is added before Open, so the viewer finds it when it reads the books.
  books.StoreGroup(BookFile(149), 5, "Twins");
  ASSERT_TRUE(books.AddToGroup(BookFile(148), anna_, 5));
  const int other = books.Store(BookFile(148), Contact("Anna", "Berg", "0399", ""), 5);
  ASSERT_TRUE(books.AddToGroup(BookFile(148), anna_, 5));
  ASSERT_NE(Open(400), nullptr);
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, Path({Text(59), Text(417), "Twins"})));
  std::vector<int> ids;
  ASSERT_OK(automation::OnWindowThread(window_, [&](CWnd& window) {
    auto* list = dynamic_cast<CListCtrl*>(window.GetDlgItem(kIdList));
    for (int row = 0; row < list->GetItemCount(); ++row) {
      // The names are equal, so the rows can be told apart by id alone. The item data points to
      // the viewer's own record, which is why the id is copied on the window's thread.
      ids.push_back(reinterpret_cast<const mfd::bookview::ContactListItem*>(list->GetItemData(row))->id);
    }
  }));
  // The order matters to the test: Anna's two rows have another contact between them, so comparing
  // neighbouring rows would not find the repeat.
  ASSERT_EQ(ids, (std::vector<int>{anna_, other, anna_}));
  ASSERT_OK(automation::ClickMenuItem(window_, kSelectAllCommand));
  ASSERT_TRUE(Pick(kSelectFax));
  EXPECT_EQ(Pictures(), (std::vector<int>{2, 2, 2}));
  // Three rows are marked, but they stand for two contacts, and the file agrees with the counters.
  EXPECT_EQ(ReadCounters(), (Counters{2, 2, 0}));
  EXPECT_EQ(ValidPicks(), 2);
  // And once when dropped.
  ASSERT_OK(automation::ClickMenuItem(window_, kSelectAllCommand));
  ASSERT_TRUE(Pick(kSelectFax));
  EXPECT_EQ(Pictures(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(ReadCounters(), (Counters{0, 0, 0}));
  EXPECT_EQ(ValidPicks(), 0);
}

TEST_F(DestinationPicksTest, AWholeGroupIsPickedAndDroppedFromTheTree) {
  ASSERT_NE(Open(400), nullptr);
  const auto sales = Path({Text(59), Text(417), "Sales"});
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, sales));
  // A group has no entry until it is picked for the first time.
  EXPECT_FALSE(GroupEntry(3).has_value());
  // The group was just selected in the tree and no row in the list, so the command applies to the
  // whole group.
  ASSERT_TRUE(Pick(kSelectFax));
  EXPECT_EQ(Pictures(), (std::vector<int>{2, 2}));
  EXPECT_EQ(ReadCounters(), (Counters{2, 2, 0}));
  std::optional<mfd::abfiles::GroupState> entry = GroupEntry(3);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->image, 2);
  // A flag and not a count: it is 1 although both members were picked.
  EXPECT_EQ(entry->fax_selected, 1);
  EXPECT_EQ(entry->mail_selected, 0);
  // Again, from the tree's context menu while a member row is selected:
  // the command takes the whole group, every member's pick goes and the
  // group is no longer picked.
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, sales));
  // Selects Eva's row, so that a command which wrongly followed the list would leave Anna's pick
  // standing.
  ASSERT_TRUE(SelectRows({1}));
  ASSERT_OK(automation::RightClickTreeItem(window_, kIdTree, sales));
  ASSERT_OK(automation::ChooseContextMenuItem(kSelectFax));
  // The menu's command comes after the menu closed.
  mfd::test::WaitUntil([&] { return ReadCounters() == Counters{0, 0, 0}; }, std::chrono::seconds(20),
                       std::chrono::milliseconds(20));
  // The wait above gives no verdict of its own; if it runs out, these checks report what is still
  // picked.
  EXPECT_EQ(Pictures(), (std::vector<int>{0, 0}));
  EXPECT_EQ(ReadCounters(), (Counters{0, 0, 0}));
  EXPECT_EQ(ValidPicks(), 0);
  entry = GroupEntry(3);
  // Either outcome means the group is not picked: the entry was removed, or it stayed with a code
  // that shows no pick.
  EXPECT_TRUE(!entry.has_value() || !mfd::abfiles::IsPickedCode(entry->image));
}

TEST_F(DestinationPicksTest, TwoGroupsArePickedFromTheGroupsList) {
  ASSERT_NE(Open(400), nullptr);
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, Path({Text(59), Text(417)})));
  // Rows: Board (Bert e-mail, Carl both: 4), Sales (fax only: 0).
  ASSERT_EQ(ListNames(window_), (std::vector<std::string>{"Board", "Sales"}));
  // A group's picture sums up its members. Board offers e-mail through Bert and both kinds through
  // Carl, so it shows 4.
  ASSERT_EQ(Pictures(), (std::vector<int>{4, 0}));
  ASSERT_TRUE(SelectRows({0, 1}));
  ASSERT_TRUE(Pick(kSelectFax));
  // Carl's, Anna's and Eva's faxes; Bert offers none.
  EXPECT_EQ(ReadCounters(), (Counters{3, 3, 0}));
  EXPECT_EQ(ValidPicks(), 3);
  const auto board = GroupEntry(4), sales = GroupEntry(3);
  ASSERT_TRUE(board.has_value());
  ASSERT_TRUE(sales.has_value());
  // Board counts as picked for fax although Bert offers none: 5 is the code for both kinds offered
  // and the fax picked.
  EXPECT_EQ(board->image, 5);
  EXPECT_EQ(sales->image, 2);
  EXPECT_EQ(sales->fax_selected, 1);
  // The groups folder is shown again, with both groups picked.
  EXPECT_EQ(ListNames(window_), (std::vector<std::string>{"Board", "Sales"}));
  EXPECT_EQ(Pictures(), (std::vector<int>{5, 2}));
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, Path({Text(59), Text(417), "Board"})));
  // Inside the group the difference shows again: Bert keeps 1, while Carl went from 4 to 5.
  EXPECT_EQ(Pictures(), (std::vector<int>{1, 5}));
}

// Each row picture shows what the contact offers, and a pick as a green
// mark on its own half: fax on the left, e-mail on the right.
TEST(ViewerRowPictures, APickIsMarkedOnItsHalf) {
  // Stays null when the table lacks the strip, and the test then stops before reading pixels.
  const BitmapResource* strip = nullptr;
  for (const BitmapResource& one : mfd::bookview::BitmapTable()) {
    if (one.id == mfd::bookview::kSmallListBitmap) strip = &one;
  }
  ASSERT_NE(strip, nullptr);
  constexpr std::uint32_t kGreen = 0x10A010, kMagenta = 0xFF00FF;
  // Counts the pixels of one picture between two columns that have the colour, or with `equal`
  // false those that do not. The pictures lie side by side, 32 pixels wide and 16 high, so the
  // right half of code 5 starts at column 5 * 32 + 16 = 176. The mask drops the top byte, which is
  // not part of the colour.
  const auto count = [&](int code, int from, int to, std::uint32_t colour, bool equal) {
    int n = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = from; x < to; ++x) {
        const std::uint32_t p = strip->pixels[static_cast<std::size_t>(y * strip->width + code * 32 + x)] & 0xFFFFFF;
        n += (p == colour) == equal ? 1 : 0;
      }
    }
    return n;
  };
  // The index is the picture code that Pictures returns. Code 6, for example, offers both kinds
  // and has the e-mail picked.
  const struct {
    bool fax, mail, fax_picked, mail_picked;
  } codes[8] = {{true, false, false, false}, {false, true, false, false}, {true, false, true, false},
                {false, true, false, true},  {true, true, false, false},  {true, true, true, false},
                {true, true, false, true},   {true, true, true, true}};
  for (int code = 0; code < 8; ++code) {
    SCOPED_TRACE(code);
    // A half has 16 * 16 = 256 pixels. More than 40 that are not magenta count as a drawing, so a
    // few stray ones do not pass for an offered kind, while a single green pixel is enough for a
    // pick mark.
    EXPECT_EQ(count(code, 0, 16, kMagenta, false) > 40, codes[code].fax) << "the fax half";
    EXPECT_EQ(count(code, 16, 32, kMagenta, false) > 40, codes[code].mail) << "the e-mail half";
    EXPECT_EQ(count(code, 0, 16, kGreen, true) > 0, codes[code].fax_picked) << "the fax mark";
    EXPECT_EQ(count(code, 16, 32, kGreen, true) > 0, codes[code].mail_picked) << "the e-mail mark";
  }
}

}  // namespace
}  // namespace bookview_test
