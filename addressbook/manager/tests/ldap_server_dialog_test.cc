// GetLDAPServerSettings: the LDAP server list dialog driven through
// automation, over the registry layout the search reads back.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "addressbook/manager/resources/ldap_ids.h"
#include "addressbook/manager/tests/ldap_server_keys.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/message_box.h"
#include "tests/support/assert_ok.h"
#include "tests/support/wait.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;
using mfd::registry::Key;

// Servers 1..n named as given, each with the port 389 + n.
void SeedServers(const std::vector<std::string>& names) {
  // Keys count from 1 while the index counts from 0, so {"A", "B"} gives server 1 with port "390"
  // and server 2 with port "391".
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Key key = Key::Create(HKEY_CURRENT_USER, ServerKey(static_cast<int>(i + 1)));
    key.SetString("LDAP Server", names[i]);
    key.SetString("Account", "");
    key.SetString("Password", "");
    // Built from the name, so that a test can tell whose values a key holds after servers were
    // renumbered or copied.
    key.SetString("Search Base", "o=" + names[i]);
    key.SetDword("Server Logon", 0);
    key.SetDword("Secure Password", 0);
    key.SetDword("SSL", 0);
    key.SetDword("Search Timeout", 2);
    key.SetDword("Matches Return", 50);
    // The port is stored as text, unlike the timeout and the matches, which are DWORD values.
    key.SetString("Port Number", std::to_string(389 + i + 1));
    key.SetString("Character Set", Text(371));
  }
  // The count lives in a key of its own and has to agree with the number of server keys written
  // above.
  Key::Create(HKEY_CURRENT_USER, std::string(kLdap) + "\\LDAPServerCount")
      .SetDword("No of Servers", static_cast<DWORD>(names.size()));
}

// "LDAP Server" of keys 1 up to the first missing one.
std::vector<std::string> StoredNames() {
  // Walks the keys without consulting the stored count, so the two can be checked against each
  // other. A gap in the numbering ends the list early, and a key left behind after the last server
  // shows up as an extra name.
  std::vector<std::string> names;
  for (int n = 1;; ++n) {
    const Key key = Key::Open(HKEY_CURRENT_USER, ServerKey(n));
    if (!key) break;
    // A key without a name still takes its place in the result, so later names keep their
    // positions.
    names.push_back(key.GetString("LDAP Server").value_or("?"));
  }
  return names;
}

// The list's rows top to bottom: text and server number.
std::vector<std::pair<std::string, int>> ListedServers(HWND dialog) {
  // The rows are read on the dialog's own thread and collected through the reference capture. If
  // the list control is not found, the failed cast leaves a null pointer, the loop does not start
  // and the result is empty.
  std::vector<std::pair<std::string, int>> rows;
  EXPECT_OK(automation::OnWindowThread(dialog, [&](CWnd& window) {
    auto* list = dynamic_cast<CListCtrl*>(window.GetDlgItem(kIdLdapList));
    for (int row = 0; list != nullptr && row < list->GetItemCount(); ++row) {
      // The item data carries the server's number, which runs against the row order: with three
      // servers row 0 holds number 3.
      rows.emplace_back(list->GetItemText(row, 0), static_cast<int>(list->GetItemData(row)));
    }
  }));
  return rows;
}

// Text put into a control as a paste puts it: past the digits-only rule of
// a numeric edit box, which filters typed characters only.
void Paste(HWND dialog, int id, const std::string& text) {
  EXPECT_OK(automation::OnWindowThread(dialog, [&](CWnd& window) {
    // The edit boxes are children of the tab's pages, not of the dialog, so each page is asked for
    // the id and those without it are passed over.
    for (CWnd* page : window.GetDlgItem(kIdLdapTab)->GetChildren()) {
      if (CWnd* control = page->GetDlgItem(id)) control->SetWindowText(text);
    }
  }));
}

// Each test fills the registry if it needs servers, drives one dialog through Run, and then reads
// the registry after the dialog has closed.
class LdapServerDialogTest : public ManagerTest {
 protected:
  // Runs the dialog while `driver` drives it; closes it afterwards.
  void Run(const std::function<void(HWND)>& driver) {
    // A failed ASSERT inside the driver returns only from the driver, so the click on Close still
    // follows and the dialog does not stay open.
    RunLdapServerSettings([&](HWND dialog) {
      driver(dialog);
      EXPECT_OK(automation::Click(dialog, kIdLdapClose));
    });
  }
};

// Follows one server from the empty dialog to its registry key. Values are set and then taken back
// on the way, so the stored key shows that the last state of the pages counts and not what was
// typed earlier.
TEST_F(LdapServerDialogTest, AddStoresTheServerWithoutLogonAndTheSslPortSwaps) {
  Run([](HWND dialog) {
    EXPECT_EQ(*automation::GetWindowText(dialog), Text(232));
    EXPECT_EQ(*automation::GetItems(dialog, kIdLdapTab), (std::vector<std::string>{Text(303), Text(304)}));
    // With no server loaded there is nothing to delete, and without logon the account cannot be
    // edited.
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdLdapDelete));
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdLdapAccount));
    ASSERT_OK(automation::SetText(dialog, kIdLdapServer, "ldap.example.org"));
    // Logon has to be checked before the account and password are filled, since those fields start
    // disabled.
    ASSERT_OK(automation::SetCheck(dialog, kIdLdapLogon, 1));
    ASSERT_OK(automation::SetText(dialog, kIdLdapAccount, "cn=reader"));
    ASSERT_OK(automation::SetText(dialog, kIdLdapPassword, "pw"));
    ASSERT_OK(automation::SetCheck(dialog, kIdLdapSecurePassword, 1));
    // Logon unchecked again: account and password go, secure password too.
    ASSERT_OK(automation::SetCheck(dialog, kIdLdapLogon, 0));
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapAccount), "");
    EXPECT_EQ(*automation::GetCheck(dialog, kIdLdapSecurePassword), 0);
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdLdapPassword));
    // The third entry of the list. It is stored as its text, Text(372), not as an index.
    ASSERT_OK(automation::Select(dialog, kIdLdapCharset, 2));

    ASSERT_OK(automation::Select(dialog, kIdLdapTab, 1));
    EXPECT_TRUE(*automation::IsVisible(dialog, kIdLdapPort));
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapPort), "389");
    // A port of one's own, to show that the SSL box overwrites it: checking gives 636, and
    // unchecking gives 389 rather than 10389 again.
    ASSERT_OK(automation::SetText(dialog, kIdLdapPort, "10389"));
    ASSERT_OK(automation::SetCheck(dialog, kIdLdapSsl, 1));
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapPort), "636");
    ASSERT_OK(automation::SetCheck(dialog, kIdLdapSsl, 0));
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapPort), "389");
    // Left checked this time, so the key must end with SSL 1 and port "636".
    ASSERT_OK(automation::SetCheck(dialog, kIdLdapSsl, 1));
    // The stored timeout is the list index plus one, so index 2 is read back below as 3.
    ASSERT_OK(automation::Select(dialog, kIdLdapTimeout, 2));
    ASSERT_OK(automation::SetText(dialog, kIdLdapMatches, "250"));
    ASSERT_OK(automation::SetText(dialog, kIdLdapSearchBase, "dc=example,dc=com"));
    ASSERT_OK(automation::Click(dialog, kIdLdapAdd));

    // Add is clicked while the options page is showing. A successful add lists the server as
    // number 1, empties the pages, returns to the first page and puts the focus on the server
    // field, ready for the next entry.
    EXPECT_EQ(ListedServers(dialog), (std::vector<std::pair<std::string, int>>{{"ldap.example.org", 1}}));
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapServer), "") << "pages back at their start values";
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapPort), "389");
    EXPECT_TRUE(*automation::IsVisible(dialog, kIdLdapServer));
    EXPECT_EQ(WaitForFocus(dialog, kIdLdapServer), kIdLdapServer);
  });
  EXPECT_EQ(StoredCount(), 1u);
  const Key key = Key::Open(HKEY_CURRENT_USER, ServerKey(1));
  ASSERT_TRUE(key);
  EXPECT_EQ(key.GetString("LDAP Server"), "ldap.example.org");
  // The account and password typed while logon was checked must not reach the registry.
  EXPECT_EQ(key.GetString("Account"), "");
  EXPECT_EQ(key.GetString("Password"), "");
  EXPECT_EQ(key.GetDword("Server Logon"), 0u);
  EXPECT_EQ(key.GetDword("Secure Password"), 0u);
  EXPECT_EQ(key.GetDword("SSL"), 1u);
  EXPECT_EQ(key.GetString("Port Number"), "636");
  EXPECT_EQ(key.GetDword("Search Timeout"), 3u);
  EXPECT_EQ(key.GetDword("Matches Return"), 250u);
  EXPECT_EQ(key.GetString("Search Base"), "dc=example,dc=com");
  EXPECT_EQ(key.GetString("Character Set"), Text(372));
}

// The counterpart of the test above: with logon left checked, the account, password and secure
// password flag are all stored.
TEST_F(LdapServerDialogTest, LogonIsStoredWithItsAccount) {
  Run([](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, kIdLdapServer, "dir"));
    ASSERT_OK(automation::SetCheck(dialog, kIdLdapLogon, 1));
    ASSERT_OK(automation::SetText(dialog, kIdLdapAccount, "cn=reader"));
    ASSERT_OK(automation::SetText(dialog, kIdLdapPassword, "pw"));
    ASSERT_OK(automation::SetCheck(dialog, kIdLdapSecurePassword, 1));
    ASSERT_OK(automation::Click(dialog, kIdLdapAdd));
  });
  const Key key = Key::Open(HKEY_CURRENT_USER, ServerKey(1));
  EXPECT_EQ(key.GetString("Account"), "cn=reader");
  EXPECT_EQ(key.GetString("Password"), "pw");
  EXPECT_EQ(key.GetDword("Server Logon"), 1u);
  EXPECT_EQ(key.GetDword("Secure Password"), 1u);
  EXPECT_EQ(key.GetString("Character Set"), Text(376)) << "the first character set by default";
}

// Sixteen is the limit. The seventeenth Add is refused with a message, and both the registry and
// the typed name stay as they were.
TEST_F(LdapServerDialogTest, SixteenServersTakeNoMore) {
  std::vector<std::string> names;
  for (int n = 1; n <= 16; ++n) names.push_back("s" + std::to_string(n));
  SeedServers(names);
  Run([](HWND dialog) {
    EXPECT_EQ(ListedServers(dialog).size(), 16u);
    // The list shows the highest number first, so server 16 is in the top row.
    EXPECT_EQ(ListedServers(dialog).front(), (std::pair<std::string, int>{"s16", 16}));
    ASSERT_OK(automation::SetText(dialog, kIdLdapServer, "s17"));
    ASSERT_OK(automation::Click(dialog, kIdLdapAdd));
    EXPECT_EQ(AnswerBox(), Text(236));
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapServer), "s17") << "nothing reset";
  });
  EXPECT_EQ(StoredCount(), 16u);
  // The names are compared as well as the count, because a seventeenth key written without raising
  // the count would show only here.
  EXPECT_EQ(StoredNames(), names);
}

// Server numbers have no gaps, so deleting number 2 moves C from 3 to 2 and D from 4 to 3, while A
// keeps 1.
TEST_F(LdapServerDialogTest, DeletingServerTwoOfFourMovesTheLaterOnesDown) {
  SeedServers({"A", "B", "C", "D"});
  Run([](HWND dialog) {
    // With four servers, row 2 holds server 4 - 2 = 2, which was seeded as B with port 389 + 2 =
    // 391.
    ASSERT_OK(automation::Select(dialog, kIdLdapList, 2));  // D, C, B, A from the top
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapServer), "B");
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapPort), "391");
    ASSERT_OK(automation::Click(dialog, kIdLdapDelete));
    EXPECT_EQ(ListedServers(dialog),
              (std::vector<std::pair<std::string, int>>{{"D", 3}, {"C", 2}, {"A", 1}}));
    // The deletion also unloads the server: the pages are empty and Delete is disabled until
    // another row is selected.
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdLdapDelete));
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapServer), "");
  });
  EXPECT_EQ(StoredCount(), 3u);
  // Three names also prove that key 4 is gone, since a leftover would be listed as a fourth.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "C", "D"}));
  // The moved keys keep every value.
  const Key moved = Key::Open(HKEY_CURRENT_USER, ServerKey(2));
  // C was seeded as server 3 with port 389 + 3 = 392, and it takes that port along to key 2. Only
  // the key's number changes, not its contents.
  EXPECT_EQ(moved.GetString("Search Base"), "o=C");
  EXPECT_EQ(moved.GetString("Port Number"), "392");
  EXPECT_EQ(moved.GetDword("Search Timeout"), 2u);
}

// Add with a listed server loaded into the pages replaced that server: two
// servers before, two after, the loaded one gone.
TEST_F(LdapServerDialogTest, AddWithAServerLoadedKeepsItAndAppends) {
  SeedServers({"A", "B"});
  Run([](HWND dialog) {
    // Row 1 of two is server 1, A, because the newest stands on top.
    ASSERT_OK(automation::Select(dialog, kIdLdapList, 1));
    ASSERT_EQ(*automation::GetText(dialog, kIdLdapServer), "A");
    // Only the name is changed, so the other fields still hold A's values when Add reads the
    // pages.
    ASSERT_OK(automation::SetText(dialog, kIdLdapServer, "C"));
    ASSERT_OK(automation::Click(dialog, kIdLdapAdd));
    EXPECT_EQ(ListedServers(dialog),
              (std::vector<std::pair<std::string, int>>{{"C", 3}, {"B", 2}, {"A", 1}}));
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapServer), "") << "the pages start again";
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdLdapDelete));
    // Return changes a loaded server. The Add just before has unloaded A, so this key press must
    // leave the three servers alone.
    ASSERT_OK(automation::PressKey(dialog, kIdLdapServer, VK_RETURN));
    EXPECT_EQ(ListedServers(dialog).size(), 3u) << "Return with no server loaded stores nothing";
  });
  EXPECT_EQ(StoredCount(), 3u);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "B", "C"}));
  // A keeps its key and values. C gets key 3 with A's search base, because that field was still
  // filled from A.
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, ServerKey(1)).GetString("Search Base"), "o=A");
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, ServerKey(3)).GetString("Search Base"), "o=A") << "the pages' copy";
}

// Return removes the loaded server and appends the changed one: from A, B, C the first goes, B and
// C move down to 1 and 2, and A2 becomes 3. The first half makes a check fail and shows that
// nothing is removed by then.
TEST_F(LdapServerDialogTest, ReturnChangesTheLoadedServerStoringItLastAndAFailedCheckKeepsIt) {
  SeedServers({"A", "B", "C"});
  Run([](HWND dialog) {
    ASSERT_OK(automation::Select(dialog, kIdLdapList, 2));
    ASSERT_EQ(*automation::GetText(dialog, kIdLdapServer), "A");
    // The seeded timeout of 2 is the second entry, index 1.
    EXPECT_EQ(*automation::GetSelection(dialog, kIdLdapTimeout), 1);
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapMatches), "50");
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapCharset), Text(371));
    ASSERT_OK(automation::Select(dialog, kIdLdapTab, 1));
    // An empty port fails the check, which must name the field, focus it and leave its page in
    // front.
    ASSERT_OK(automation::SetText(dialog, kIdLdapPort, ""));
    ASSERT_OK(automation::PressKey(dialog, kIdLdapPort, VK_RETURN));
    EXPECT_EQ(AnswerBox(), Text(305));
    EXPECT_EQ(WaitForFocus(dialog, kIdLdapPort), kIdLdapPort);
    EXPECT_EQ(*automation::GetSelection(dialog, kIdLdapTab), 1) << "the options page is shown";
    // The registry is unchanged after the failed check: same order, and server 1 still has its
    // seeded port 389 + 1 = 390. The checks therefore have to run before the old key is removed.
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, ServerKey(1)).GetString("Port Number"), "390");

    // A is still loaded after the failure, so the next Return changes it instead of being ignored.
    ASSERT_OK(automation::SetText(dialog, kIdLdapPort, "1389"));
    ASSERT_OK(automation::Select(dialog, kIdLdapTab, 0));
    ASSERT_OK(automation::SetText(dialog, kIdLdapServer, "A2"));
    ASSERT_OK(automation::PressKey(dialog, kIdLdapServer, VK_RETURN));
    EXPECT_EQ(ListedServers(dialog),
              (std::vector<std::pair<std::string, int>>{{"A2", 3}, {"C", 2}, {"B", 1}}));
  });
  EXPECT_EQ(StoredCount(), 3u);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"B", "C", "A2"}));
  const Key edited = Key::Open(HKEY_CURRENT_USER, ServerKey(3));
  EXPECT_EQ(edited.GetString("Port Number"), "1389");
  // The search base was not touched in the pages, so it comes through the removal and the new
  // store unchanged.
  EXPECT_EQ(edited.GetString("Search Base"), "o=A");
  // The change must not leave a fourth key behind the three.
  EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, ServerKey(4)));
}

// Runs the failing values through one open dialog, one after the other, and then stores a server
// with the highest values allowed. That the last Add succeeds shows that earlier failures leave
// the dialog usable.
TEST_F(LdapServerDialogTest, PortAndMatchesAreChecked) {
  struct Case {
    const char* port;
    const char* matches;
    UINT message;
    int focused;
    // Equal to the pasted text except for the blank port, which the dialog empties.
    const char* left;  // the field's text afterwards
  };
  const Case cases[] = {
      {"38a9", "100", 310, kIdLdapPort, "38a9"},  // pasted past the digits-only rule
      {"70000", "100", 310, kIdLdapPort, "70000"},  // no such port
      {"0", "100", 310, kIdLdapPort, "0"},
      {"  ", "100", 306, kIdLdapPort, ""},  // blank: emptied
      {"389", "", 353, kIdLdapMatches, ""},
      {"389", "1001", 355, kIdLdapMatches, "1001"},
      {"389", "0", 355, kIdLdapMatches, "0"},
  };
  Run([&](HWND dialog) {
    // The name is filled in first, because the server check comes before those of the port and
    // matches and would otherwise hide them.
    ASSERT_OK(automation::SetText(dialog, kIdLdapServer, "dir"));
    ASSERT_OK(automation::Select(dialog, kIdLdapTab, 1));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.port) + " / " + c.matches);
      // Both fields are set for every case, since a refused value stays in its box and would spoil
      // the next one.
      Paste(dialog, kIdLdapPort, c.port);
      Paste(dialog, kIdLdapMatches, c.matches);
      ASSERT_OK(automation::Click(dialog, kIdLdapAdd));
      EXPECT_EQ(AnswerBox(), Text(c.message));
      EXPECT_EQ(WaitForFocus(dialog, c.focused), c.focused);
      EXPECT_EQ(*automation::GetText(dialog, c.focused), c.left);
    }
    // The upper limits themselves pass: 65535 for the port and 1000 for the matches.
    ASSERT_OK(automation::SetText(dialog, kIdLdapPort, "65535"));
    ASSERT_OK(automation::SetText(dialog, kIdLdapMatches, "1000"));
    ASSERT_OK(automation::Click(dialog, kIdLdapAdd));
    EXPECT_EQ(ListedServers(dialog).size(), 1u);
  });
  // A single name means that none of the refused Adds stored anything.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"dir"}));
}

// One missing value is enough to make the whole server unreadable: selecting it brings a message,
// and the pages stay empty rather than half filled.
TEST_F(LdapServerDialogTest, UnreadableServerIsReportedAndNotLoaded) {
  SeedServers({"A"});
  // Opened with full access, because deleting a value needs more than the right to read.
  Key::Open(HKEY_CURRENT_USER, ServerKey(1), KEY_ALL_ACCESS).DeleteValue("SSL");
  Run([](HWND dialog) {
    ASSERT_OK(automation::Select(dialog, kIdLdapList, 0));
    EXPECT_EQ(AnswerBox(), Text(342));
    EXPECT_EQ(*automation::GetText(dialog, kIdLdapServer), "");
  });
}

// The fields sit on pages inside the tab while Add and Remove belong to the dialog, so Tab,
// Shift+Tab and the Alt keys must work across that border.
TEST_F(LdapServerDialogTest, AltKeysAndTabCrossBetweenDialogAndPages) {
  using automation::Modifiers;
  Run([](HWND dialog) {
    EXPECT_EQ(WaitForFocus(dialog, kIdLdapServer), kIdLdapServer) << "the first field has the focus at start";
    // Alt+A below needs a server name to pass the checks. The other fields can stay at their start
    // values.
    ASSERT_OK(automation::SetText(dialog, kIdLdapServer, "dir"));
    ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB));
    ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB));
    EXPECT_EQ(WaitForFocus(dialog, kIdLdapCharset), kIdLdapCharset) << "the logon fields are disabled";
    ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB));
    EXPECT_EQ(WaitForFocus(dialog, kIdLdapAdd), kIdLdapAdd);
    ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB, Modifiers::kShift));
    EXPECT_EQ(WaitForFocus(dialog, kIdLdapCharset), kIdLdapCharset);
    // Alt+A typed on the page adds through the dialog, once.
    ASSERT_OK(automation::PressKey(dialog, 0, 'A', Modifiers::kAlt));
    // Waits for the first row to appear. The count checked next would be 2 if both the page and
    // the dialog had acted on the key.
    mfd::test::WaitUntil([&] { return !ListedServers(dialog).empty(); }, std::chrono::seconds(10),
                         std::chrono::milliseconds(10));
    EXPECT_EQ(ListedServers(dialog).size(), 1u);
    // Alt+R removes only while Remove is enabled.
    ASSERT_OK(automation::PressKey(dialog, kIdLdapList, 'R', Modifiers::kAlt));
    EXPECT_EQ(ListedServers(dialog).size(), 1u);
    // Selecting the row loads the server and enables Remove, so the same key now takes effect.
    ASSERT_OK(automation::Select(dialog, kIdLdapList, 0));
    ASSERT_OK(automation::PressKey(dialog, kIdLdapList, 'R', Modifiers::kAlt));
    EXPECT_TRUE(ListedServers(dialog).empty());
  });
  // StoredCount gives 9999 when the value cannot be read, so 0 shows that the count was written
  // and not merely removed.
  EXPECT_EQ(StoredCount(), 0u);
}

// The helper opens the dialog four times, for two ways of pressing Help with the help file absent
// and then present, so it is handed Run rather than an open dialog.
TEST_F(LdapServerDialogTest, HelpOpensContext1005ByTheFullPath) {
  ExpectHelpByFullPath([&](const std::function<void(HWND)>& press) { Run(press); }, 1005);
}

}  // namespace
}  // namespace bookmgr_test
