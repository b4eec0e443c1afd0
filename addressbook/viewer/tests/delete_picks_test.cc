// Delete in picker mode: the picks of deleted contacts leave the selection
// files and the pick counters, and a deleted group's picks stay as picks of
// the book. The viewer runs in this program (bookview_core) so that the
// counters can be read.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "addressbook/viewer/viewer_resources.h"
#include "common/abfiles/selection_files.h"
#include "platform/ui/wnd.h"
#include "platform/win32/text.h"
#include "tests/support/assert_ok.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

using mfd::abfiles::SelectionFile;
using mfd::abfiles::SelectionFileKind;

// Runs the viewer as a picker over a small private book, makes three fax picks, then deletes a
// group and after it a contact. After each deletion the counters, read on the window's own thread,
// are compared with the entries of the selection file, as the two must tell the same story. The
// books have to be stored before the viewer starts, and the resource tables registered before it
// builds a window.
constexpr UINT kDelete = 32774, kExit = 32783;

// The value is of no interest; initialising the constant runs the registration before the test
// starts.
const bool kTables = [] {
  using namespace mfd::bookview;
  RegisterResourceTables(DialogTable(), MenuTable(), BitmapTable());
  RegisterResourceTables(MoreResourceTables{AcceleratorTable(), ToolBarTable(), {}, IconTable()});
  return true;
}();

// A failed load fails the test but still hands back an object, so the callers can read on without
// a check of their own.
SelectionFile Load(SelectionFileKind kind) {
  auto file = SelectionFile::Load(kind, mfd::win32::ToAnsi(Text(243)));
  EXPECT_TRUE(file.ok());
  return file.ok() ? std::move(file.value()) : SelectionFile(kind, "");
}

// (contact id, group key, group name) of every entry of TempSel.dat.
std::vector<std::tuple<int, int, std::string>> Picks() {
  const SelectionFile picks = Load(SelectionFileKind::kContactPicks);
  std::vector<std::tuple<int, int, std::string>> entries;
  // Unused slots are skipped, so the result holds the picks in file order with the gaps closed.
  // The test makes three picks, well below the 50 slots looked at.
  for (int index = 0; index < 50; ++index) {
    if (!picks.HasEntry(index)) continue;
    const auto pick = picks.ReadContact(index);
    entries.emplace_back(pick.contact_id, pick.group_key, pick.group_name);
  }
  return entries;
}

// The click must return while the command is still waiting at its question, because the answer is
// given from this same thread afterwards.
testing::AssertionResult AnswerYes(HWND window, UINT command) {
  RETURN_FAILURE_IF_NOT_OK(automation::ClickMenuItem(window, command));
  RETURN_FAILURE_IF_NOT_OK(automation::AnswerMessageBox(IDYES, std::chrono::seconds(20)));
  return testing::AssertionSuccess();
}

TEST(ViewerDeletePicksTest, DeletedGroupsAndContactsTakeTheirPicksAlong) {
  Books books;
  books.StoreGroup(BookFile(149), 3, "Sales");
  // The ids are kept to recognise the picks in the file later. Anna belongs to group 3, Bert to no
  // group.
  const int anna = books.Store(BookFile(148), Contact("Anna", "Berg", "0301", ""), 3);
  const int bert = books.Store(BookFile(148), Contact("Bert", "Cole", "0302", ""));
  ViewerRun run([] {
    mfd::bookview::ViewerRequest request;
    request.printer_name = "Fax";
    request.max_destinations = 400;
    request.destination_file = "FaxData";
    request.new_entry = true;
    request.fax_allowed = 1;
    request.mail_allowed = 1;
    return mfd::bookview::RunAddressViewer(request);
  });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  // Gives contacts, fax picks and e-mail picks, in that order. They are read on the window's
  // thread, where the viewer itself changes them.
  auto counters = [&] {
    std::vector<int> values;
    EXPECT_TRUE(automation::OnWindowThread(window, [&](CWnd& shown) {
                  auto& viewer = dynamic_cast<mfd::bookview::CAddressViewerDlg&>(shown);
                  values = {viewer.picks().m_nSelectedContacts, viewer.picks().m_nFaxSelections, viewer.picks().m_nMailSelections};
                }).ok());
    return values;
  };
  // A failed assertion leaves only this lambda and not the test; the counter check after the three
  // calls catches a pick that was not made.
  auto pick_fax = [&](const std::vector<std::string>& node, int row) {
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, node));
    ASSERT_OK(automation::Select(window, kIdList, row));
    ASSERT_OK(automation::ClickToolButton(window, kIdToolBar, kSelectFax));
  };
  const std::vector<std::string> book{Text(58), Text(59), Text(65)};  // picks are made in folders
  const std::vector<std::string> sales{Text(58), Text(59), Text(417), "Sales"};
  pick_fax(sales, 0);  // Anna in the group
  pick_fax(book, 0);   // Anna in the book's list
  pick_fax(book, 1);   // Bert
  // Anna counts twice here, because her pick in the group and her pick in the book's list are
  // separate entries.
  ASSERT_EQ(counters(), (std::vector<int>{3, 3, 0}));

  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, sales));
  // The same Delete command serves groups and contacts. The focus is put on the tree here and on
  // the list further down to choose what it deletes.
  ASSERT_OK(automation::OnWindowThread(window, [](CWnd& shown) { shown.GetDlgItem(kIdTree)->SetFocus(); }));
  ASSERT_TRUE(AnswerYes(window, kDelete));
  EXPECT_EQ(counters(), (std::vector<int>{3, 3, 0})) << "the group's picks stay picks of the book";
  const auto after_group = Picks();
  ASSERT_EQ(after_group.size(), 3u);
  EXPECT_EQ(std::get<0>(after_group[0]), anna);
  // Anna's first pick was made in the group. It keeps her id but now has group key 0 and a name
  // that is empty or blanks, which makes it a pick of the book.
  EXPECT_EQ(std::get<1>(after_group[0]), 0);
  EXPECT_EQ(std::get<2>(after_group[0]).find_first_not_of(' '), std::string::npos);
  const SelectionFile groups = Load(SelectionFileKind::kGroupStates);
  for (int index = 0; index < 50; ++index) {
    const auto state = groups.ReadGroup(index);
    if (state.group_key != 3) continue;
    EXPECT_EQ(state.image, 4);
    EXPECT_EQ(state.fax_selected + state.mail_selected, 0);
  }

  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, book));
  ASSERT_OK(automation::Select(window, kIdList, 0));
  ASSERT_OK(automation::OnWindowThread(window, [](CWnd& shown) { shown.GetDlgItem(kIdList)->SetFocus(); }));
  ASSERT_TRUE(AnswerYes(window, kDelete));
  // The window accepts input again when the deletion is over; counters read sooner could show a
  // state halfway through. `enabled` starts as false, so a failed call counts as not yet finished.
  EXPECT_TRUE(mfd::test::WaitUntil(
      [&] {
        bool enabled = false;
        (void)automation::OnWindowThread(window, [&](CWnd& shown) { enabled = shown.IsWindowEnabled(); });
        return enabled;
      },
      std::chrono::seconds(60)));
  // Both of Anna's picks go with her, the one that came from the group and the one from the list,
  // so 3 falls to 1 and Bert's remains.
  EXPECT_EQ(counters(), (std::vector<int>{1, 1, 0}));
  const auto after_contact = Picks();
  ASSERT_EQ(after_contact.size(), 1u);
  EXPECT_EQ(std::get<0>(after_contact[0]), bert);
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Bert Cole"}));
  ASSERT_OK(automation::ClickMenuItem(window, kExit));
  EXPECT_EQ(run.Result(), 1);
}

}  // namespace
}  // namespace bookview_test
