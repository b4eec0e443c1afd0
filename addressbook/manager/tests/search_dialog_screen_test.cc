// The search dialog on the screen, as a person uses it (the rendering
// backend on a virtual display, keys and clicks by xdotool): a name typed,
// Search clicked, a result row clicked, Select clicked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "addressbook/manager/resources/search_ids.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "addressbook/manager/tests/manager_screen.h"
#include "common/abfiles/selection_files.h"
#include "tests/support/assert_ok.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;
using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using mfd::abfiles::ContactPick;

// Works the search dialog with real clicks and keys on a virtual display, up to the entry that
// Select leaves in the selection file. FindContact runs under RunExport while the driver lambda
// handles its dialogs; the fixture's state_ goes in by pointer and is read again once the export
// returns. Clicks and keys take effect some time after they are sent, so a step that depends on
// one polls for its effect first. The small helpers turn a failed read into a plain value, which
// lets the polling go on.
ContactEntry Named(const std::string& display, const std::string& fax) {
  ContactEntry entry = Contact(display, "", fax);
  std::strncpy(entry.display_name, display.c_str(), sizeof(entry.display_name) - 1);
  return entry;
}

// Column 1 (the name) of every result row.
std::vector<std::string> ResultNames(HWND dialog) {
  // The row count is not asked for: reading stops at the first row that fails, so an empty list
  // gives an empty vector. In this unnamed namespace the function hides the fixture's ResultNames
  // of the same signature.
  std::vector<std::string> names;
  for (int row = 0;; ++row) {
    auto read = automation::GetRow(dialog, kIdResults, row);
    if (!read.ok()) break;
    names.push_back(read->at(1));
  }
  return names;
}

// A control that cannot be read counts as disabled, so a poll tries again instead of using a
// failed result.
bool Enabled(HWND window, int id) {
  auto enabled = automation::IsEnabled(window, id);
  return enabled.ok() && *enabled;
}

bool Checked(HWND window, int id) {
  auto check = automation::GetCheck(window, id);
  return check.ok() && *check == 1;
}

class SearchScreenTest : public ManagerTest {
 protected:
  void SetUp() override {
    UseVirtualDisplay();
    ManagerTest::SetUp();
    // The first test reads entry 0 of this file, so one left by an earlier run must be gone.
    // Removing a missing file is no error.
    std::filesystem::remove(mfd::abfiles::SelectionFilePath(mfd::abfiles::SelectionFileKind::kContactPicks));
  }

  // E-mail is not allowed and the counts start at 0, so one chosen contact must end as one entry,
  // one fax and no mail.
  FindContactState state_{.entryCount = 0, .faxAllowed = 1, .mailAllowed = 0, .maxDestinations = 50,
                          .selectedCount = 0, .faxCount = 0, .mailCount = 0};
};

TEST_F(SearchScreenTest, TypedNameSearchedAndClickedRowSelected) {
  Books books;
  ASSERT_GT(books.Store(kContactsBook, Named("Ann Lee", "111")), 0);
  const int anna = books.Store(kContactsBook, Named("Anna Berg", "222"));
  ASSERT_GT(anna, 0);
  ASSERT_GT(books.Store(kContactsBook, Named("Bob Ray", "333")), 0);

  Manager manager;
  ASSERT_NE(manager.find_contact, nullptr);
  const int outcome = RunExport<int>(
      [&] { return manager.find_contact(1, 0, &state_); },
      [&] {
        auto found = automation::WaitForDialog(kSearchTemplate, std::chrono::seconds(10));
        ASSERT_OK(found);
        const HWND dialog = *found;
        const std::string title = Shown(dialog).text;
        ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));

        ASSERT_TRUE(ClickControl(dialog, kIdName));
        ASSERT_TRUE(mfd::test::WaitUntilActive(title));
        // Typed keys go to whatever holds the focus, so typing waits for both the active window
        // and the caret.
        ASSERT_EQ(WaitForFocus(dialog, kIdName), kIdName) << "the click put the caret in the name field";
        ASSERT_TRUE(mfd::test::TypeText("Ann"));
        ASSERT_TRUE(Eventually([&] { return TextOf(dialog, kIdName) == "Ann"; }))
            << "typed: " << TextOf(dialog, kIdName);
        ASSERT_TRUE(ClickControl(dialog, kIdSearch));

        std::vector<std::string> names;
        // "Ann" is in "Ann Lee" and "Anna Berg" but not in "Bob Ray", hence two rows. The
        // predicate assigns names, so the last rows read remain for the lookup below.
        ASSERT_TRUE(Eventually([&] { return (names = ResultNames(dialog)).size() == 2; }))
            << "rows: " << names.size();
        const auto row = std::find(names.begin(), names.end(), "Anna Berg");
        ASSERT_NE(row, names.end());
        const HWND list = Descendant(dialog, kIdResults);
        const POINT at = ScreenPointOfRow(list, static_cast<int>(row - names.begin()));
        ASSERT_GE(at.x, 0);
        ASSERT_TRUE(mfd::test::ClickAt(at.x, at.y));
        ASSERT_TRUE(Eventually([&] { return Enabled(dialog, kIdSelect); }))
            << "a clicked row enables Select";
        ASSERT_TRUE(ClickControl(dialog, kIdSelect));

        auto kinds = automation::WaitForDialog(kDestSelectionTemplate, std::chrono::seconds(10));
        ASSERT_OK(kinds);
        Shown(*kinds);
        // A click toggles the box, so it is clicked only when unchecked; otherwise the click would
        // drop the fax.
        if (!Checked(*kinds, kIdDestFax)) {
          ASSERT_TRUE(ClickControl(*kinds, kIdDestFax));
        }
        ASSERT_TRUE(Eventually([&] { return Checked(*kinds, kIdDestFax); }));
        ASSERT_TRUE(ClickControl(*kinds, IDOK));
        EXPECT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(20)));
      });

  EXPECT_EQ(outcome, 2) << "Select's outcome";
  EXPECT_EQ(state_.entryCount, 1);
  EXPECT_EQ(state_.selectedCount, 1);
  EXPECT_EQ(state_.faxCount, 1);
  EXPECT_EQ(state_.mailCount, 0);
  auto file = mfd::abfiles::SelectionFile::Load(mfd::abfiles::SelectionFileKind::kContactPicks, AnsiText(243));
  ASSERT_OK(file);
  const ContactPick pick = file->ReadContact(0);
  EXPECT_EQ(pick.contact_id, anna) << "the clicked row's contact";
  EXPECT_EQ(pick.book, AnsiText(59));
  EXPECT_EQ(pick.db_file, kContactsBook);
  EXPECT_EQ(pick.group_key, 0);
  EXPECT_TRUE(pick.IsValidPick());
}

// What a person types as the dialog comes up is the name to look for, and
// Return searches for it.
TEST_F(SearchScreenTest, TypingAsTheDialogOpensFillsTheNameAndReturnSearches) {
  Books books;
  ASSERT_GT(books.Store(kContactsBook, Named("Anna Berg", "222")), 0);
  ASSERT_GT(books.Store(kContactsBook, Named("Bob Ray", "333")), 0);
  Manager manager;
  ASSERT_NE(manager.find_contact, nullptr);
  (void)RunExport<int>(
      [&] { return manager.find_contact(1, 0, &state_); },
      [&] {
        auto found = automation::WaitForDialog(kSearchTemplate, std::chrono::seconds(10));
        ASSERT_OK(found);
        const HWND dialog = *found;
        // Nothing is clicked first: the keys must reach the name field through the dialog's own
        // initial focus, which needs an active window. No data source is chosen either, so Return
        // searches the preselected book.
        ASSERT_TRUE(ShownAndActive(dialog));
        ASSERT_TRUE(mfd::test::TypeText("Anna"));
        ASSERT_TRUE(Eventually([&] { return TextOf(dialog, kIdName) == "Anna"; }))
            << "typed into the name: " << TextOf(dialog, kIdName);
        ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
        EXPECT_TRUE(Eventually([&] { return ResultNames(dialog) == std::vector<std::string>{"Anna Berg"}; }))
            << "Return searched the typed name";
        ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
        EXPECT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(20)));
      });
}

}  // namespace
}  // namespace bookmgr_test
