// Find and LDAP Setting from the viewer's menus: the manager's search and
// LDAP server dialogs driven as a person would, against the private book
// and a real directory server; what the window shows after each result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "addressbook/manager/resources/ldap_ids.h"
#include "addressbook/manager/resources/search_ids.h"
#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "addressbook/viewer/tests/viewer_search.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "tests/peers/ldap/slapd_server.h"
#include "tests/support/assert_ok.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

namespace ids = mfd::bookmgr;

// Command id of the LDAP Setting menu item, posted to the window directly.
constexpr UINT kLdapSetting = 32794;
// Position of the first registered directory among the search places, passed to SearchByName where
// the other test passes kSearchPrivateBook.
constexpr int kSearchFirstDirectory = 4;
constexpr UINT kTextAlreadyPicked = 458;

// LDIF for the test server: blank lines separate the entries, and the parent ou=people comes
// before the people below it. Both surnames contain an "e", so a search for "e" finds exactly two.
const char* kPeople = R"(dn: ou=people,dc=example,dc=com
objectClass: organizationalUnit
ou: people

dn: cn=Ann Lee,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Ann Lee
sn: Lee
facsimileTelephoneNumber: +1 111

dn: cn=Bob Rey,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Bob Rey
sn: Rey
facsimileTelephoneNumber: +1 222
)";

// A contact without a mail address whose display name is "first last", for example "Ann Lee". The
// copy is limited to one byte less than the field.
ContactEntry Named(const std::string& first, const std::string& last, const std::string& fax) {
  ContactEntry entry = Contact(first, last, fax, "");
  const std::string display = first + " " + last;
  std::strncpy(entry.display_name, display.c_str(), sizeof(entry.display_name) - 1);
  return entry;
}

// TreeLines writes a node as its depth, its text and, for the selected one, " *"; the root when
// selected reads "0 <root text> *". Gives an empty string if no node is selected.
std::string SelectedTreeLine(HWND window) {
  for (const std::string& line : TreeLines(window)) {
    if (line.ends_with(" *")) return line;
  }
  return "";
}

using FindCommandTest = ViewerWindowTest;

TEST_F(FindCommandTest, PicksMadeInTheSearchGoToTheSelectionAndTheirCountsComeBack) {
  Books books;
  books.Store(BookFile(148), Named("Ann", "Lee", "0311"));
  books.Store(BookFile(148), Named("Bob", "Rey", "0322"));
  OpenPicker();
  ASSERT_NE(window_, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59)}));
  // "e" matches both Lee and Rey, hence two rows to pick.
  ASSERT_TRUE(PickFaxesBySearch(window_, kSearchPrivateBook, "e", 2));
  // Selection runs at once: its Destinations dialog over the root.
  EXPECT_EQ(SelectedTreeLine(window_), "0 " + Text(58) + " *");
  // Cancelling the dialog does not undo the picks: both are still counted for the private book.
  ASSERT_TRUE(CancelDestinations(window_));
  EXPECT_EQ(PicksOfBook(59), 2u);
  // The window handed the picks' count back to the next search: the same
  // two are already picked, so nothing is added.
  HWND dialog = nullptr;
  ASSERT_TRUE(OpenSearch(window_, &dialog));
  ASSERT_TRUE(SearchByName(dialog, kSearchPrivateBook, "e", 2));
  ASSERT_TRUE(SelectEveryRow(dialog));
  ASSERT_TRUE(SelectForFax(dialog));
  // The message comes up while the search dialog is still open, and the dialog goes away only
  // after it is answered.
  auto told = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
  ASSERT_OK(told);
  EXPECT_EQ(told->text, Text(kTextAlreadyPicked));
  ASSERT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(20)));
  // Destinations opens again even though this search added nothing, and must be closed before the
  // count is checked.
  ASSERT_TRUE(CancelDestinations(window_));
  EXPECT_EQ(PicksOfBook(59), 2u);
}

TEST_F(FindCommandTest, DirectoryEntriesAddedToTheSearchBookAreShownThere) {
  mfd::test::SlapdServer server(kPeople, false);
  ASSERT_TRUE(server.running());
  OpenBrowser();
  ASSERT_NE(window_, nullptr);
  // The directory, registered through Tools > LDAP Setting.
  ASSERT_TRUE(PostMessage(window_, WM_COMMAND, kLdapSetting, 0));
  // The command was posted, not sent, so this thread is free to find the dialog and work in it.
  auto settings = automation::WaitForDialog(ids::kLdapServerListTemplate, std::chrono::seconds(20));
  ASSERT_OK(settings);
  ASSERT_OK(automation::SetText(*settings, ids::kIdLdapServer, "127.0.0.1"));
  // The port and search base are filled in after switching to the second tab. The port is the one
  // the test server reports, not a fixed number.
  ASSERT_OK(automation::Select(*settings, ids::kIdLdapTab, 1));
  ASSERT_OK(automation::SetText(*settings, ids::kIdLdapPort, std::to_string(server.port())));
  ASSERT_OK(automation::SetText(*settings, ids::kIdLdapSearchBase, "ou=people,dc=example,dc=com"));
  // Add registers the directory; Close alone comes after it and ends the dialog.
  ASSERT_OK(automation::Click(*settings, ids::kIdLdapAdd));
  ASSERT_OK(automation::Click(*settings, ids::kIdLdapClose));
  ASSERT_OK(automation::WaitForWindowGone(*settings, std::chrono::seconds(20)));

  HWND dialog = nullptr;
  ASSERT_TRUE(OpenSearch(window_, &dialog));
  ASSERT_TRUE(SearchByName(dialog, kSearchFirstDirectory, "e", 2));
  ASSERT_TRUE(SelectEveryRow(dialog));
  // Adding to the book leaves the search dialog open, so it is closed with a click of its own.
  ASSERT_OK(automation::Click(dialog, ids::kIdAddToBook));
  ASSERT_OK(automation::Click(dialog, ids::kIdCloseSearch));
  ASSERT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(20)));
  // The dialog may be gone before the window has moved to the search book, so the selection is
  // polled: a node at depth 1, just below the root.
  ASSERT_TRUE(mfd::test::WaitUntil([&] { return SelectedTreeLine(window_) == "1 " + Text(63) + " *"; },
                                   std::chrono::seconds(20)))
      << SelectedTreeLine(window_);
  std::vector<std::string> names = ListNames(window_);
  // A directory server promises no order for its results, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ann Lee", "Bob Rey"}));
}

}  // namespace
}  // namespace bookview_test
