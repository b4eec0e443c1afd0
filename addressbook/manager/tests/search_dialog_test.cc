// FindContact over the private books: the search dialog driven through
// automation, with the real contactdb.so and KVLang.so, and Select writing
// the picker's selection file.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "addressbook/manager/resources/search_ids.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "common/abfiles/selection_files.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/win32/folders.h"
#include "tests/support/assert_ok.h"
#include "tests/support/wait.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;
using mfd::abfiles::ContactPick;

// Checks FindContact's search dialog through automation calls instead of a real mouse and
// keyboard: searching, criteria lines, sorting, the preselected book, Select, key handling and
// Help. A test stores contacts, then Find runs the export on a UI thread and hands the open dialog
// to the test's driver. What a search finds is read from the result list; what Select did is read
// from the FindContactState and, through Picks, from the selection file. State and file carry over
// between runs inside one test, and SetUp removes the file between tests. The registry value
// DataSourceValue under this key decides which book is preselected.
constexpr char kViewerKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";

// The display name also serves as the first name. An empty fax or mail leaves the contact without
// that destination, which is how the Select tests make contacts with one kind only; the fax is
// passed on even when empty, because Contact would otherwise fill in "123".
ContactEntry Person(const std::string& display, const std::string& fax, const std::string& mail,
                    const std::string& company = "") {
  ContactEntry entry = Contact(display, "", fax);
  // The copies stop one byte short of their fields, so longer text is cut and the last byte stays
  // as Contact left it.
  std::strncpy(entry.display_name, display.c_str(), sizeof(entry.display_name) - 1);
  std::strncpy(entry.email_address, mail.c_str(), sizeof(entry.email_address) - 1);
  std::strncpy(entry.company_name, company.c_str(), sizeof(entry.company_name) - 1);
  return entry;
}

// Every entry of TempSel.dat up to `count`.
std::vector<ContactPick> Picks(int count) {
  // A file that does not load gives an empty vector and no failure here. A loop over the result
  // would then check nothing, so callers also compare what they collected from it, such as the
  // group keys or the images.
  auto file = mfd::abfiles::SelectionFile::Load(mfd::abfiles::SelectionFileKind::kContactPicks, AnsiText(243));
  std::vector<ContactPick> picks;
  for (int i = 0; file.ok() && i < count; ++i) picks.push_back(file->ReadContact(i));
  return picks;
}

// State and mask both hold just the selected bit, so a row gains the selection without losing
// other state, and rows selected earlier stay selected. The list belongs to the dialog's thread,
// so the change is made there.
void SelectRows(HWND dialog, const std::vector<int>& rows) {
  EXPECT_OK(automation::OnWindowThread(dialog, [&](CWnd& window) {
    auto* list = dynamic_cast<CListCtrl*>(window.GetDlgItem(kIdResults));
    for (int row : rows) list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }));
}

// Answers the destination-kind dialog with the kinds to check.
testing::AssertionResult ChooseKinds(bool fax, bool mail) {
  // This dialog comes up after Select is clicked, so the wait covers the time until it shows. The
  // function returns once OK is clicked; a message box or the closing of the search dialog comes
  // after that and is left to the caller.
  auto kinds = automation::WaitForDialog(kDestSelectionTemplate, std::chrono::seconds(10));
  RETURN_FAILURE_IF_NOT_OK(kinds);
  // A kind that is not on offer has its box disabled; it is left as it is, and asking for it has
  // no effect.
  if (*automation::IsEnabled(*kinds, kIdDestFax)) {
    RETURN_FAILURE_IF_NOT_OK(automation::SetCheck(*kinds, kIdDestFax, fax));
  }
  if (*automation::IsEnabled(*kinds, kIdDestEmail)) {
    RETURN_FAILURE_IF_NOT_OK(automation::SetCheck(*kinds, kIdDestEmail, mail));
  }
  RETURN_FAILURE_IF_NOT_OK(automation::Click(*kinds, IDOK));
  return testing::AssertionSuccess();
}

class SearchDialogTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // SelectOverTheLimitWarnsWithTheExcessAndWritesNothing takes a missing file as proof that
    // nothing was written, so a file from an earlier test must not remain.
    std::filesystem::remove(mfd::abfiles::SelectionFilePath(mfd::abfiles::SelectionFileKind::kContactPicks));
  }

  // Runs FindContact with `state` while `driver` drives the dialog; the
  // driver leaves it closed or it is closed afterwards.
  int Find(FindContactState* state, const std::function<void(HWND)>& driver, char ascending = 1,
           int sort_field = 0) {
    // The manager has to outlive RunExport, because the call goes through its export pointer. The
    // check below is an EXPECT since ASSERT macros need a function that returns void.
    Manager manager;
    EXPECT_NE(manager.find_contact, nullptr);
    return RunExport<int>([&] { return manager.find_contact(ascending, sort_field, state); },
                          [&] {
                            auto dialog = automation::WaitForDialog(kSearchTemplate, std::chrono::seconds(10));
                            ASSERT_OK(dialog);
                            driver(*dialog);
                            // A driver that pressed Select or Alt+C leaves a dialog that closes by
                            // itself, and clicking Close on it would fail. One that leaves it
                            // open, or that stopped at a failed ASSERT, costs this 200 ms wait and
                            // then gets its dialog closed, without which the export would not
                            // return.
                            if (mfd::ui::automation::WaitForWindowGone(*dialog, std::chrono::milliseconds(200)).ok()) return;
                            EXPECT_OK(automation::Click(*dialog, kIdCloseSearch));
                          });
  }

  // Both kinds are allowed and the limit of 50 is out of the way; the test of the limit lowers it.
  // Find passes the address of this state, so a second Find in the same test starts from the first
  // one's counts.
  FindContactState state_{.entryCount = 0, .faxAllowed = 1, .mailAllowed = 1, .maxDestinations = 50,
                          .selectedCount = 0, .faxCount = 0, .mailCount = 0};
};

TEST_F(SearchDialogTest, ContactInThreeGroupsGivesThreeRowsAndThreeEntries) {
  Books books;
  for (int key = 1; key <= 3; ++key) {
    ASSERT_TRUE(books.StoreGroup(kGroupsBook, key, "G" + std::to_string(key)));
  }
  // Store puts Ann in group 1 and the two calls below add groups 2 and 3, so one stored contact
  // belongs to three groups. The groups exist by then, and their names appear in the rows.
  const int ann = books.Store(kContactsBook, Person("Ann Lee", "111", "ann@example.org"), 1);
  ASSERT_GT(ann, 0);
  ASSERT_TRUE(books.AddToGroup(kContactsBook, ann, 2));
  ASSERT_TRUE(books.AddToGroup(kContactsBook, ann, 3));
  ASSERT_GT(books.Store(kContactsBook, Person("Bob Ray", "222", "")), 0);
  const int outcome = Find(&state_, [](HWND dialog) {
    EXPECT_EQ(*automation::GetWindowText(dialog), Text(234));
    EXPECT_EQ(*automation::GetSelection(dialog, kIdDataSource), 0) << "DataSourceValue missing: the first book";
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdStop));
    ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));
    ASSERT_OK(automation::SetText(dialog, kIdName, "ann"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    // The rows are read as soon as Click returns, with no wait, so the test counts on the search
    // being finished by then. The lower-case "ann" has to find "Ann Lee".
    const auto rows = ResultRows(dialog);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> groups;
    for (const auto& row : rows) {
      // Column 0 holds the group and differs from row to row; from column 1 on, the three rows
      // must be alike. The groups are sorted before they are compared, since rows with the same
      // name have no order to rely on.
      EXPECT_EQ(std::vector<std::string>(row.begin() + 1, row.end()),
                (std::vector<std::string>{"Ann Lee", "111", "ann@example.org", "", ""}));
      groups.push_back(row[0]);
    }
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::string>{"G1", "G2", "G3"}));
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdAddToBook)) << "book rows are not stored again";
    SelectRows(dialog, {0, 1, 2});
    EXPECT_TRUE(*automation::IsEnabled(dialog, kIdSelect));
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdAddToBook));
    ASSERT_OK(automation::Click(dialog, kIdSelect));
    ASSERT_TRUE(ChooseKinds(true, true));
    EXPECT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(10)));
  });
  EXPECT_EQ(outcome, 2);
  // Repeats of a contact in different groups are not merged: three rows with a fax and an e-mail
  // each give 3 entries, 3 faxes and 3 mails.
  EXPECT_EQ(state_.entryCount, 3);
  EXPECT_EQ(state_.selectedCount, 3);
  EXPECT_EQ(state_.faxCount, 3);
  EXPECT_EQ(state_.mailCount, 3);
  std::vector<int> keys;
  for (const ContactPick& pick : Picks(3)) {
    EXPECT_EQ(pick.contact_id, ann);
    EXPECT_EQ(pick.book, AnsiText(59));
    EXPECT_EQ(pick.image, 7);
    EXPECT_EQ(pick.db_file, kContactsBook);
    // Name and key must come from the same row: an entry with key 2 has to carry "G2".
    EXPECT_EQ(pick.group_name, "G" + std::to_string(pick.group_key));
    keys.push_back(pick.group_key);
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));
}

TEST_F(SearchDialogTest, SimpleSearchEmptiesBlankValuesAndNeedsOne) {
  Books books;
  ASSERT_GT(books.Store(kContactsBook, Person("Ann Lee", "111", "ann@example.org")), 0);
  ASSERT_GT(books.Store(kContactsBook, Person("Bob Ray", "222", "bob@example.org")), 0);
  Find(&state_, [](HWND dialog) {
    ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));
    // A value of nothing but spaces counts as no value: the field is emptied and message 77 asks
    // for one.
    ASSERT_OK(automation::SetText(dialog, kIdName, "   "));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    EXPECT_EQ(AnswerBox(), Text(77));
    EXPECT_EQ(*automation::GetText(dialog, kIdName), "");
    EXPECT_TRUE(*automation::IsEnabled(dialog, kIdSearch)) << "buttons restored";
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdStop));
    // Beside a real value a blank one does no harm: the name is emptied and the search goes by
    // "bob@" alone. Were the spaces searched for too, Bob's row might not be found.
    ASSERT_OK(automation::SetText(dialog, kIdName, "  "));
    ASSERT_OK(automation::SetText(dialog, kIdMail, "bob@"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    EXPECT_EQ(ResultNames(dialog), std::vector<std::string>{"Bob Ray"});
    EXPECT_EQ(*automation::GetText(dialog, kIdName), "");
    // Bob's row is still listed here, so the empty list afterwards shows that a search without a
    // match clears the old rows as well as giving message 212.
    ASSERT_OK(automation::SetText(dialog, kIdMail, "nobody"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    EXPECT_EQ(AnswerBox(), Text(212));
    EXPECT_TRUE(ResultNames(dialog).empty());
    // No data source.
    ASSERT_OK(automation::Click(dialog, kIdNewSearch));
    // New Search leaves no book chosen, a state the dialog does not open in. The fax value set
    // below makes the missing book the one reason left to refuse the search.
    EXPECT_EQ(*automation::GetSelection(dialog, kIdDataSource), -1);
    EXPECT_EQ(*automation::GetText(dialog, kIdMail), "");
    ASSERT_OK(automation::SetText(dialog, kIdFax, "1"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    EXPECT_EQ(AnswerBox(), Text(167));
  });
}

TEST_F(SearchDialogTest, CriteriaLinesSearchEveryMode) {
  Books books;
  ASSERT_GT(books.Store(kContactsBook, Person("Anna Berg", "0301", "anna@a.org", "Acme")), 0);
  ASSERT_GT(books.Store(kContactsBook, Person("Berta Ann", "0302", "berta@b.org", "Bolt")), 0);
  ASSERT_GT(books.Store(kContactsBook, Person("Carl", "1203", "carl@a.org", "Acme Two")), 0);
  struct Case {
    int field;      // position in the field list: 0 name, 1 fax, 2 e-mail, 5 company
    int condition;  // 0 contains, 1 equals, 2 begins with, 3 ends with
    const char* value;
    std::vector<std::string> names;  // sorted by name
  };
  // The values tell the modes apart. "ann" is contained in two names but begins only "Anna Berg";
  // "030" begins 0301 and 0302 but not 1203, which has 03 at its end; "acme" equals "Acme" and
  // must leave out "Acme Two". "ANN" and "acme" also show that case does not matter.
  const Case cases[] = {
      {0, 0, "ann", {"Anna Berg", "Berta Ann"}},
      {0, 2, "ann", {"Anna Berg"}},
      {0, 3, "ANN", {"Berta Ann"}},
      {0, 1, "carl", {"Carl"}},
      {1, 2, "030", {"Anna Berg", "Berta Ann"}},
      {2, 3, "a.org", {"Anna Berg", "Carl"}},
      {5, 1, "acme", {"Anna Berg"}},
  };
  // All the cases share one dialog. Each round removes its line again, so the next search has
  // exactly one criterion, and the book chosen here stays chosen.
  Find(&state_, [&](HWND dialog) {
    ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));
    ASSERT_OK(automation::Select(dialog, kIdSearchTab, 1));
    // No line yet.
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    EXPECT_EQ(AnswerBox(), Text(138));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      ASSERT_OK(automation::Select(dialog, kIdField, c.field));
      ASSERT_OK(automation::Select(dialog, kIdCondition, c.condition));
      ASSERT_OK(automation::SetText(dialog, kIdValue, c.value));
      ASSERT_OK(automation::Click(dialog, kIdAddCriterion));
      ASSERT_EQ(automation::GetItems(dialog, kIdCriteria)->size(), 1u);
      ASSERT_OK(automation::Click(dialog, kIdSearch));
      std::vector<std::string> names = ResultNames(dialog);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, c.names);
      EXPECT_FALSE(*automation::IsEnabled(dialog, kIdAddCriterion));
      // A line has to be selected before it can be removed, and it must be removed for the next
      // round to count one line again.
      ASSERT_OK(automation::Select(dialog, kIdCriteria, 0));
      EXPECT_TRUE(*automation::IsEnabled(dialog, kIdRemoveCriterion));
      ASSERT_OK(automation::Click(dialog, kIdRemoveCriterion));
    }
  });
}

TEST_F(SearchDialogTest, CriteriaListTakesThreeLinesAndNoRepeats) {
  // No books are stored, because nothing is searched: the test is about the list of lines alone.
  Find(&state_, [](HWND dialog) {
    ASSERT_OK(automation::Select(dialog, kIdSearchTab, 1));
    auto add = [&](const char* value) {
      ASSERT_OK(automation::SetText(dialog, kIdValue, value));
      ASSERT_OK(automation::Click(dialog, kIdAddCriterion));
    };
    add("abc");
    add("ab");  // the existing line begins with it: refused silently
    EXPECT_EQ(automation::GetItems(dialog, kIdCriteria)->size(), 1u);
    // The comparison goes one way. "ab" was refused because the line for "abc" begins with it, but
    // no line begins with the one for "abcd", so this is added as the second.
    add("abcd");
    add("x");
    EXPECT_EQ(automation::GetItems(dialog, kIdCriteria)->size(), 3u);
    add("y");  // a fourth is not added; the value stays
    EXPECT_EQ(automation::GetItems(dialog, kIdCriteria)->size(), 3u);
    EXPECT_EQ(*automation::GetText(dialog, kIdValue), "y");
    // No field or condition was chosen, so the line shows the defaults: text 119, text 132, then
    // the value. It also shows that the first line kept its place.
    const std::string first = automation::GetItems(dialog, kIdCriteria)->front();
    EXPECT_EQ(first, Text(119) + " " + Text(132) + " abc");
    // A blank value is emptied and refused.
    ASSERT_OK(automation::Select(dialog, kIdCriteria, 2));
    // Taking out the third line makes room, so the refusal below is due to the blank value and not
    // to a full list.
    ASSERT_OK(automation::Click(dialog, kIdRemoveCriterion));
    ASSERT_OK(automation::SetText(dialog, kIdValue, "   "));
    ASSERT_OK(automation::Click(dialog, kIdAddCriterion));
    EXPECT_EQ(AnswerBox(), Text(138));
    EXPECT_EQ(*automation::GetText(dialog, kIdValue), "");
    ASSERT_OK(automation::Click(dialog, kIdNewSearch));
    EXPECT_TRUE(automation::GetItems(dialog, kIdCriteria)->empty());
  });
}

TEST_F(SearchDialogTest, HeaderClicksReverseTheOrder) {
  Books books;
  // The names are stored in an order that is neither ascending nor descending, so both expected
  // orders have to come from sorting. The fax "1" is shared, and a search for it finds the three
  // of them.
  for (const char* name : {"beta", "Alpha", "gamma"}) {
    ASSERT_GT(books.Store(kContactsBook, Person(name, "1", "")), 0);
  }
  // Ascending by the viewer's name field: the name column.
  Find(&state_, [](HWND dialog) {
    ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));
    ASSERT_OK(automation::SetText(dialog, kIdFax, "1"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    EXPECT_EQ(ResultNames(dialog), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    // The list is already sorted by this column, so a click reverses it and a second click
    // restores it.
    ASSERT_OK(automation::ClickColumn(dialog, kIdResults, 1));
    EXPECT_EQ(ResultNames(dialog), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
    ASSERT_OK(automation::ClickColumn(dialog, kIdResults, 1));
    EXPECT_EQ(ResultNames(dialog), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  });
  // Descending from the caller.
  Find(
      &state_,
      [](HWND dialog) {
        ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));
        ASSERT_OK(automation::SetText(dialog, kIdFax, "1"));
        ASSERT_OK(automation::Click(dialog, kIdSearch));
        // Find passed 0 for ascending this time, so the list must come up descending without a
        // click on the header.
        EXPECT_EQ(ResultNames(dialog), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
      },
      0, 0);
}

TEST_F(SearchDialogTest, DataSourceValueAndTheImportBook) {
  struct Case {
    DWORD value;
    int selected;
  };
  // A value naming no book preselects the first, so a search needs no
  // choice first.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 0}, {0xFFFFFFFF, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    mfd::registry::Key::Create(HKEY_CURRENT_USER, kViewerKey).SetDword("DataSourceValue", c.value);
    Find(&state_, [&](HWND dialog) {
      EXPECT_EQ(*automation::GetSelection(dialog, kIdDataSource), c.selected);
      EXPECT_EQ(automation::GetItems(dialog, kIdDataSource)->size(), 4u) << "no import book file";
    });
    // Opening the dialog must not rewrite the value, even when it names no book and the selection
    // fell back to the first.
    EXPECT_EQ(mfd::registry::Key::Open(HKEY_CURRENT_USER, kViewerKey).GetDword("DataSourceValue"), c.value);
  }
  mfd::registry::Key::Create(HKEY_CURRENT_USER, kViewerKey).DeleteValue("DataSourceValue");
  // An empty file is enough for the import book to be listed fifth. The stream creates the file
  // but not its folder, so the "bookview" folder has to exist already.
  std::ofstream(std::filesystem::path(mfd::win32::ProfileFolder()) / "bookview" / AnsiText(157)) << "";
  Find(&state_, [](HWND dialog) {
    EXPECT_EQ(*automation::GetItems(dialog, kIdDataSource),
              (std::vector<std::string>{Text(59), Text(60), Text(61), Text(62), Text(66)}));
  });
  // A missing value is treated differently from one that names no book: it is written as 0, while
  // 5 stays 5.
  EXPECT_EQ(mfd::registry::Key::Open(HKEY_CURRENT_USER, kViewerKey).GetDword("DataSourceValue"), 0u)
      << "written as 0 when missing";
}

// Opened, a name typed and Return pressed: the preselected book is searched.
TEST_F(SearchDialogTest, ReturnInTheNameFieldSearchesThePreselectedBook) {
  Books books;
  ASSERT_GT(books.Store(kContactsBook, Person("Ann Lee", "111", "")), 0);
  ASSERT_GT(books.Store(kContactsBook, Person("Bob Ray", "222", "")), 0);
  mfd::registry::Key::Create(HKEY_CURRENT_USER, kViewerKey).DeleteValue("DataSourceValue");
  Find(&state_, [](HWND dialog) {
    // The name field is not a direct child of the dialog but of a page under the tab control, so
    // the pages are gone through until one has it. Focus is set on the window's own thread.
    ASSERT_OK(automation::OnWindowThread(dialog, [](CWnd& w) {
      for (CWnd* page : w.GetDlgItem(kIdSearchTab)->GetChildren()) {
        if (CWnd* name = page->GetDlgItem(kIdName)) name->SetFocus();
      }
    }));
    ASSERT_EQ(WaitForFocus(dialog, kIdName), kIdName);
    ASSERT_OK(automation::SetText(dialog, kIdName, "ann"));
    // Control id 0 names no control, so the key depends on the focus set and waited for above.
    ASSERT_OK(automation::PressKey(dialog, 0, VK_RETURN));
    EXPECT_EQ(ResultNames(dialog), std::vector<std::string>{"Ann Lee"});
  });
}

TEST_F(SearchDialogTest, SelectByChosenKindsRaisesImagesAndTellsRepeats) {
  Books books;
  const int both = books.Store(kContactsBook, Person("Bothe", "111", "b@x.org"));
  const int fax_only = books.Store(kContactsBook, Person("Faxer", "222", ""));
  const int mail_only = books.Store(kContactsBook, Person("Mailer", "", "m@x.org"));
  ASSERT_GT(mail_only, 0);
  auto select = [&](bool fax, bool mail) {
    return Find(&state_, [&](HWND dialog) {
      ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));
      // "e" is in "Bothe", "Faxer" and "Mailer", so one search lists a contact with both kinds,
      // one with a fax only and one with mail only.
      ASSERT_OK(automation::SetText(dialog, kIdName, "e"));  // all three
      ASSERT_OK(automation::Click(dialog, kIdSearch));
      ASSERT_EQ(ResultNames(dialog).size(), 3u);
      SelectRows(dialog, {0, 1, 2});
      ASSERT_OK(automation::Click(dialog, kIdSelect));
      ASSERT_TRUE(ChooseKinds(fax, mail));
    });
  };
  // Fax only: Both gets 5, Faxer 2, Mailer nothing.
  EXPECT_EQ(select(true, false), 2);
  EXPECT_EQ(state_.entryCount, 2);
  EXPECT_EQ(state_.faxCount, 2);
  EXPECT_EQ(state_.mailCount, 0);
  // Mail only: Both's entry becomes 7 (mail counted), Mailer gets 3; Faxer
  // has nothing to add: told once.
  std::string told;
  // This second run goes on from the state and file the first one left: 2 entries, 2 faxes, no
  // mail. Whether an entry is raised, added or reported as a repeat depends on them.
  Manager manager;
  RunExport<int>([&] { return manager.find_contact(1, 0, &state_); },
                 [&] {
                   auto dialog = automation::WaitForDialog(kSearchTemplate, std::chrono::seconds(10));
                   ASSERT_OK(dialog);
                   ASSERT_OK(automation::Select(*dialog, kIdDataSource, 0));
                   ASSERT_OK(automation::SetText(*dialog, kIdName, "e"));
                   ASSERT_OK(automation::Click(*dialog, kIdSearch));
                   SelectRows(*dialog, {0, 1, 2});
                   ASSERT_OK(automation::Click(*dialog, kIdSelect));
                   ASSERT_TRUE(ChooseKinds(false, true));
                   // The box must be answered for the export to go on. The driver does not close
                   // the dialog afterwards, so Select has to end it by itself.
                   told = AnswerBox();
                 });
  EXPECT_EQ(told, Text(458));
  // Bothe's entry is raised in place and Mailer's is new: 2 + 1 = 3 entries. Both gain a mail, 0 +
  // 2 = 2, and the faxes stay at 2.
  EXPECT_EQ(state_.entryCount, 3);
  EXPECT_EQ(state_.selectedCount, 3);
  EXPECT_EQ(state_.faxCount, 2);
  EXPECT_EQ(state_.mailCount, 2);
  std::map<int, int> images;
  // Keyed by contact, the images do not depend on the order in the file, and three keys from three
  // entries show that no contact was entered twice.
  for (const ContactPick& pick : Picks(3)) images[pick.contact_id] = pick.image;
  EXPECT_EQ(images, (std::map<int, int>{{both, 7}, {fax_only, 2}, {mail_only, 3}}));
}

TEST_F(SearchDialogTest, SelectOverTheLimitWarnsWithTheExcessAndWritesNothing) {
  Books books;
  for (const char* name : {"A1", "A2", "A3"}) {
    ASSERT_GT(books.Store(kContactsBook, Person(name, "1", "a@x")), 0);
  }
  // The limit counts faxes and mails together: 2 + 1 = 3 are taken, which leaves room for 2 more.
  state_.maxDestinations = 5;
  state_.faxCount = 2;
  state_.mailCount = 1;
  Find(&state_, [](HWND dialog) {
    ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));
    ASSERT_OK(automation::SetText(dialog, kIdName, "A"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    SelectRows(dialog, {0, 1, 2});
    ASSERT_OK(automation::Click(dialog, kIdSelect));
    ASSERT_TRUE(ChooseKinds(true, false));  // 3 + 3 new = 6 against 5... and 1 mail
    auto box = automation::AnswerMessageBox(IDOK, std::chrono::seconds(10));
    ASSERT_OK(box);
    EXPECT_EQ(box->caption, Text(321));
    EXPECT_EQ(box->text, Text(320) + "\n" + Text(322) + " 1 " + Text(323));
    // The rows are still selected after the warning, so Select can be pressed again without
    // choosing them anew.
    ASSERT_OK(automation::Click(dialog, kIdSelect));
    // With both kinds each of the three contacts brings two destinations: 3 + 6 = 9 against 5, so
    // the warning names 4.
    ASSERT_TRUE(ChooseKinds(true, true));
    box = automation::AnswerMessageBox(IDOK, std::chrono::seconds(10));
    ASSERT_OK(box);
    EXPECT_EQ(box->text, Text(320) + "\n" + Text(322) + " 4 " + Text(323));
    EXPECT_TRUE(*automation::IsVisible(dialog, kIdResults)) << "the dialog stays open";
  });
  EXPECT_EQ(state_.entryCount, 0);
  EXPECT_FALSE(std::filesystem::exists(
      mfd::abfiles::SelectionFilePath(mfd::abfiles::SelectionFileKind::kContactPicks)));
}

TEST_F(SearchDialogTest, AltKeysAndTabCrossBetweenDialogAndPages) {
  Books books;
  ASSERT_GT(books.Store(kContactsBook, Person("Ann Lee", "111", "ann@example.org")), 0);
  using automation::Modifiers;
  Find(&state_, [](HWND dialog) {
    ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));
    // Tab from the tab control enters the page; the page's last field hands
    // on to Search, Shift+Tab comes back, and the page's first goes back to
    // the tab control.
    ASSERT_OK(automation::OnWindowThread(dialog, [](CWnd& w) { w.GetDlgItem(kIdSearchTab)->SetFocus(); }));
    ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB));
    EXPECT_EQ(WaitForFocus(dialog, kIdName), kIdName);
    ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB));
    EXPECT_EQ(WaitForFocus(dialog, kIdFax), kIdFax);
    // Two Tabs in a row: from the fax field to the e-mail field, then out of the page to Search.
    ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB));
    ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB));
    EXPECT_EQ(WaitForFocus(dialog, kIdSearch), kIdSearch);
    // Going back from Search must enter the page at its last field, the e-mail, and not at its
    // first.
    ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB, Modifiers::kShift));
    EXPECT_EQ(WaitForFocus(dialog, kIdMail), kIdMail);
    ASSERT_OK(automation::OnWindowThread(dialog, [](CWnd& w) {
      for (CWnd* page : w.GetDlgItem(kIdSearchTab)->GetChildren()) {
        if (CWnd* name = page->GetDlgItem(kIdName)) name->SetFocus();
      }
    }));
    ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB, Modifiers::kShift));
    EXPECT_EQ(WaitForFocus(dialog, kIdSearchTab), kIdSearchTab);

    // Alt+S typed in the page's name edit searches through the dialog.
    ASSERT_OK(automation::SetText(dialog, kIdName, "ann"));
    // The key is sent to the edit inside the page, although the Search button it stands for
    // belongs to the dialog.
    ASSERT_OK(automation::PressKey(dialog, kIdName, 'S', Modifiers::kAlt));
    // The wait's own answer is dropped: if the rows do not come within 10 seconds, the check below
    // fails and shows what was listed.
    mfd::test::WaitUntil([&] { return !ResultNames(dialog).empty(); }, std::chrono::seconds(10), std::chrono::milliseconds(10));
    EXPECT_EQ(ResultNames(dialog), std::vector<std::string>{"Ann Lee"});
    // Alt+T (Stop) is disabled: nothing; Alt+N clears.
    ASSERT_OK(automation::PressKey(dialog, 0, 'T', Modifiers::kAlt));
    ASSERT_OK(automation::PressKey(dialog, 0, 'N', Modifiers::kAlt));
    EXPECT_TRUE(ResultNames(dialog).empty());
    // Alt+D on the criteria page adds the line; pressed in the dialog it is
    // handed to the page.
    ASSERT_OK(automation::Select(dialog, kIdSearchTab, 1));
    ASSERT_OK(automation::SetText(dialog, kIdValue, "x"));
    ASSERT_OK(automation::PressKey(dialog, kIdValue, 'D', Modifiers::kAlt));
    EXPECT_EQ(automation::GetItems(dialog, kIdCriteria)->size(), 1u);
    ASSERT_OK(automation::SetText(dialog, kIdValue, "y"));
    // This time the key goes to the Search button, outside the page, and "y" must still be added
    // as the second line.
    ASSERT_OK(automation::PressKey(dialog, kIdSearch, 'D', Modifiers::kAlt));
    mfd::test::WaitUntil([&] { return automation::GetItems(dialog, kIdCriteria)->size() >= 2; },
                         std::chrono::seconds(10), std::chrono::milliseconds(10));
    EXPECT_EQ(automation::GetItems(dialog, kIdCriteria)->size(), 2u);
    // Alt+C closes.
    ASSERT_OK(automation::PressKey(dialog, 0, 'C', Modifiers::kAlt));
    // The dialog is gone when the driver returns, so Find does not click Close.
    EXPECT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(10)));
  });
}

TEST_F(SearchDialogTest, HelpOpensContext1004ByTheFullPath) {
  // Find has the shape the helper asks for: it shows the dialog, hands it to the given function
  // and closes it afterwards. Nothing is selected, so state_ can serve more than one showing.
  ExpectHelpByFullPath([&](const std::function<void(HWND)>& press) { Find(&state_, press); }, 1004);
}

}  // namespace
}  // namespace bookmgr_test
