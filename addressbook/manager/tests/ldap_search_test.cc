// FindContact over LDAP directories: a real slapd on loopback, configured
// through the LDAP server dialog, searched through dirquery.so from the
// search dialog driven by automation.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "addressbook/manager/resources/ldap_ids.h"
#include "addressbook/manager/resources/search_ids.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "common/abfiles/ldap_result_file.h"
#include "common/abfiles/selection_files.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/win32/folders.h"
#include "tests/peers/ldap/slapd_server.h"
#include "tests/peers/loopback_listener.h"
#include "tests/support/assert_ok.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;
using mfd::test::BoxShown;
using mfd::test::SlapdServer;
using Clock = std::chrono::steady_clock;

// Both the search base typed into the dialog and the parent of the generated entries further down;
// it must stay equal to the dn of the first entry in kPeople.
constexpr char kBase[] = "ou=people,dc=example,dc=com";
// A stored directory goes by this name: it is the data source's text in the search dialog, and the
// result file's path is built from it.
constexpr char kServer[] = "127.0.0.1";

// Blank lines separate the entries, and the parent has to come before its children. Ann has a fax
// number and a mail address, Bob a fax number only, Lee Lobby neither; the counts of 2 faxes and 1
// mail below rest on that.
const char* kPeople = R"(dn: ou=people,dc=example,dc=com
objectClass: organizationalUnit
ou: people

dn: cn=Ann Lee,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Ann Lee
givenName: Ann
sn: Lee
o: Analytical Engines
ou: Research
mail: ann@example.org
facsimileTelephoneNumber: +1 111

dn: cn=Bob Rey,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Bob Rey
givenName: Bob
sn: Rey
o: Bolt
facsimileTelephoneNumber: +1 222

dn: cn=Lee Lobby,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Lee Lobby
sn: Lobby
)";

// An empty account means that no logon is set. The matches are text because they are typed into a
// field as they stand.
struct Directory {
  int port = 0;
  bool ssl = false;
  std::string account{}, password{};
  std::string matches = "100";
};

// Adds a directory through the LDAP server dialog, as a user would.
testing::AssertionResult FillIn(HWND dialog, const Directory& d) {
  RETURN_FAILURE_IF_NOT_OK(automation::SetText(dialog, kIdLdapServer, kServer));
  if (!d.account.empty()) {
    RETURN_FAILURE_IF_NOT_OK(automation::SetCheck(dialog, kIdLdapLogon, 1));
    RETURN_FAILURE_IF_NOT_OK(automation::SetText(dialog, kIdLdapAccount, d.account));
    RETURN_FAILURE_IF_NOT_OK(automation::SetText(dialog, kIdLdapPassword, d.password));
  }
  RETURN_FAILURE_IF_NOT_OK(automation::Select(dialog, kIdLdapTab, 1));
  if (d.ssl) RETURN_FAILURE_IF_NOT_OK(automation::SetCheck(dialog, kIdLdapSsl, 1));
  RETURN_FAILURE_IF_NOT_OK(automation::SetText(dialog, kIdLdapPort, std::to_string(d.port)));
  RETURN_FAILURE_IF_NOT_OK(automation::SetText(dialog, kIdLdapMatches, d.matches));
  RETURN_FAILURE_IF_NOT_OK(automation::SetText(dialog, kIdLdapSearchBase, kBase));
  RETURN_FAILURE_IF_NOT_OK(automation::Click(dialog, kIdLdapAdd));
  RETURN_FAILURE_IF_NOT_OK(automation::Click(dialog, kIdLdapClose));
  return testing::AssertionSuccess();
}

testing::AssertionResult Configure(const Directory& d) {
  // Starts as a failure, so a dialog that never opens, and so never runs the driver, is reported
  // and not taken for success.
  testing::AssertionResult filled = testing::AssertionFailure() << "the LDAP server dialog did not open";
  RunLdapServerSettings([&](HWND dialog) { filled = FillIn(dialog, d); });
  return filled;
}

bool ResultFileLeft() { return std::filesystem::exists(mfd::abfiles::LdapResultFilePath(kServer)); }

// Waits until the running search has ended (Search usable again).
testing::AssertionResult WaitForSearchEnd(HWND dialog) {
  bool ended = false;
  // A box holds the dialog disabled: the search shows it on its way out.
  bool box = false;
  mfd::test::WaitUntil(
      [&] {
        // Both buttons have to be back in their idle state. A failed IsEnabled on Search counts as
        // not ended, so the polling goes on.
        auto enabled = automation::IsEnabled(dialog, kIdSearch);
        ended = enabled.ok() && *enabled && !*automation::IsEnabled(dialog, kIdStop);
        box = !ended && BoxShown();
        return ended || box;
      },
      std::chrono::seconds(60), std::chrono::milliseconds(10));
  if (ended) return testing::AssertionSuccess();
  // Answering the box frees the dialog it holds disabled, so the test can still close it, and its
  // text tells what went wrong.
  if (box) return testing::AssertionFailure() << "a message box came: " << AnswerBox();
  return testing::AssertionFailure() << "the directory search did not end";
}

std::vector<std::string> SortedNames(HWND dialog) {
  std::vector<std::string> names = ResultNames(dialog);
  // LDAP promises no order for the entries of a result, so names are compared sorted.
  std::sort(names.begin(), names.end());
  return names;
}

void SelectAll(HWND dialog) {
  EXPECT_OK(automation::OnWindowThread(dialog, [&](CWnd& window) {
    auto* list = dynamic_cast<CListCtrl*>(window.GetDlgItem(kIdResults));
    // The last argument is the mask: only the selected bit is changed, and the rows before keep
    // theirs, so the selection adds up.
    for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }));
}

class LdapSearchTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // A picks file left from an earlier test would otherwise be read as this one's outcome.
    std::filesystem::remove(mfd::abfiles::SelectionFilePath(mfd::abfiles::SelectionFileKind::kContactPicks));
  }

  // Runs FindContact while `driver` drives the dialog, the directory
  // chosen as data source; closes the dialog afterwards when still open.
  int Find(const std::function<void(HWND)>& driver, int source = 4) {
    Manager manager;
    return RunExport<int>([&] { return manager.find_contact(1, 0, &state_); },
                          [&] {
                            auto dialog = automation::WaitForDialog(kSearchTemplate, std::chrono::seconds(10));
                            ASSERT_OK(dialog);
                            // Indices 0 to 3 are the four fixed sources, so the first directory
                            // configured is source 4 and the second is 5.
                            ASSERT_OK(automation::Select(*dialog, kIdDataSource, source));
                            // An ASSERT that fails inside driver returns from driver alone, so the
                            // code after it still closes the dialog and find_contact can return.
                            driver(*dialog);
                            // A driver that ended through Select has already closed the dialog;
                            // clicking its Close button would then fail.
                            if (automation::WaitForWindowGone(*dialog, std::chrono::milliseconds(100)).ok()) return;
                            EXPECT_OK(automation::Click(*dialog, kIdCloseSearch));
                          });
  }

  // Fax and mail are both allowed, up to 50 destinations. The counts start at 0 and find_contact
  // writes the outcome into them, which the tests read after Find returns.
  FindContactState state_{.entryCount = 0, .faxAllowed = 1, .mailAllowed = 1, .maxDestinations = 50,
                          .selectedCount = 0, .faxCount = 0, .mailCount = 0};
};

TEST_F(LdapSearchTest, SimpleAndCriteriaSearchesListTheEntries) {
  SlapdServer server(kPeople, false);
  ASSERT_TRUE(server.running());
  ASSERT_TRUE(Configure({.port = server.port()}));
  Find([](HWND dialog) {
    EXPECT_EQ(*automation::GetItems(dialog, kIdDataSource),
              (std::vector<std::string>{Text(59), Text(60), Text(61), Text(62), kServer}));
    ASSERT_OK(automation::SetText(dialog, kIdName, "ann"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    ASSERT_TRUE(WaitForSearchEnd(dialog));
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(ResultRows(dialog), (std::vector<std::vector<std::string>>{
                                {"", "Ann Lee", "+1 111", "ann@example.org", "Research", "Analytical Engines"}}));
    EXPECT_FALSE(ResultFileLeft());
    EXPECT_TRUE(*automation::IsEnabled(dialog, kIdCloseSearch));
    ASSERT_OK(automation::Select(dialog, kIdResults, 0));
    EXPECT_TRUE(*automation::IsEnabled(dialog, kIdAddToBook)) << "directory rows can be stored";

    ASSERT_OK(automation::Select(dialog, kIdSearchTab, 1));
    ASSERT_OK(automation::Select(dialog, kIdField, 4));      // last name
    ASSERT_OK(automation::Select(dialog, kIdCondition, 2));  // begins with
    ASSERT_OK(automation::SetText(dialog, kIdValue, "Re"));
    ASSERT_OK(automation::Click(dialog, kIdAddCriterion));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    ASSERT_TRUE(WaitForSearchEnd(dialog));
    EXPECT_EQ(SortedNames(dialog), std::vector<std::string>{"Bob Rey"});
    // Bolt holds an "o" and Analytical Engines does not, so Bob stays. With "begins with" left
    // over from the first criterion, Bolt would not match "o".
    ASSERT_OK(automation::Select(dialog, kIdField, 5));  // company, contains
    ASSERT_OK(automation::SetText(dialog, kIdValue, "o"));
    ASSERT_OK(automation::Click(dialog, kIdAddCriterion));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    ASSERT_TRUE(WaitForSearchEnd(dialog));
    EXPECT_EQ(SortedNames(dialog), std::vector<std::string>{"Bob Rey"});
    ASSERT_OK(automation::SetText(dialog, kIdValue, "x"));
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdRemoveCriterion));
    EXPECT_FALSE(ResultFileLeft());
  });
}

TEST_F(LdapSearchTest, AddToBookThenSelectNamesTheStoredContactsOnly) {
  SlapdServer server(kPeople, false);
  ASSERT_TRUE(server.running());
  ASSERT_TRUE(Configure({.port = server.port()}));
  const int outcome = Find([](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, kIdName, "e"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    ASSERT_TRUE(WaitForSearchEnd(dialog));
    ASSERT_EQ(SortedNames(dialog), (std::vector<std::string>{"Ann Lee", "Bob Rey", "Lee Lobby"}));
    SelectAll(dialog);
    ASSERT_OK(automation::Click(dialog, kIdAddToBook));
    EXPECT_FALSE(BoxShown()) << "Lee Lobby has no destination: skipped without a word";
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdAddToBook));
    ASSERT_OK(automation::Click(dialog, kIdSelect));
    ASSERT_OK(automation::WaitForDialog(kDestSelectionTemplate, std::chrono::seconds(10)));
    auto kinds = automation::WaitForDialog(kDestSelectionTemplate);
    ASSERT_OK(automation::SetCheck(*kinds, kIdDestFax, 1));
    ASSERT_OK(automation::SetCheck(*kinds, kIdDestEmail, 1));
    ASSERT_OK(automation::Click(*kinds, IDOK));
    EXPECT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(10)));
  });
  EXPECT_EQ(outcome, 2);
  // Ann and Bob are the 2 entries; both have a fax number, Ann alone has a mail address, hence 2
  // and 1.
  EXPECT_EQ(state_.entryCount, 2);
  EXPECT_EQ(state_.faxCount, 2);
  EXPECT_EQ(state_.mailCount, 1);
  auto file = mfd::abfiles::SelectionFile::Load(mfd::abfiles::SelectionFileKind::kContactPicks, AnsiText(243));
  ASSERT_OK(file);
  // Entries count from 0 in this file, so Ann and Bob take 0 and 1, and no entry 2 means that
  // nothing was written for Lee Lobby.
  EXPECT_FALSE(file->HasEntry(2));
  Books books;
  std::vector<std::string> stored;
  for (int i = 0; i < 2; ++i) {
    const auto pick = file->ReadContact(i);
    EXPECT_EQ(pick.book, AnsiText(63));
    EXPECT_EQ(pick.db_file, AnsiText(156));
    ASSERT_GT(pick.contact_id, 0);
    // Reading each contact back by the pick's id shows that the pick points into the stored book
    // and not at a directory row.
    stored.push_back(books.Read(AnsiText(156), pick.contact_id).last_name);
  }
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{"Lee", "Rey"}));
}

TEST_F(LdapSearchTest, FailedAddToBookLeavesTheNextSelectFree) {
  SlapdServer server(kPeople, false);
  ASSERT_TRUE(server.running());
  ASSERT_TRUE(Configure({.port = server.port()}));
  // A folder where the search book's file belongs: it cannot be opened.
  const auto blocker = std::filesystem::path(mfd::win32::ProfileFolder()) / "bookview" / AnsiText(156);
  std::filesystem::create_directories(blocker);
  const int outcome = Find([&](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, kIdName, "ann"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    ASSERT_TRUE(WaitForSearchEnd(dialog));
    ASSERT_OK(automation::Select(dialog, kIdResults, 0));
    ASSERT_OK(automation::Click(dialog, kIdAddToBook));
    EXPECT_EQ(AnswerBox(), Text(344));
    // The folder is gone before Select is clicked, so only what the failed attempt left behind
    // could still get in the way.
    std::filesystem::remove_all(blocker);
    ASSERT_OK(automation::Click(dialog, kIdSelect));
    auto kinds = automation::WaitForDialog(kDestSelectionTemplate, std::chrono::seconds(10));
    ASSERT_OK(kinds);
    ASSERT_OK(automation::SetCheck(*kinds, kIdDestFax, 1));
    ASSERT_OK(automation::Click(*kinds, IDOK));
    EXPECT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(10)));
  });
  EXPECT_EQ(outcome, 2);
  EXPECT_EQ(state_.entryCount, 1);
}

TEST_F(LdapSearchTest, SslWithTheTestCa) {
  SlapdServer server(kPeople, true);
  ASSERT_TRUE(server.running());
  ::setenv("LDAPTLS_CACERT", server.ca_file().c_str(), 1);
  // LDAPTLS_CACERT, set above, tells libldap which certificate authority to accept; the test
  // server's certificate is checked against it. It is unset at the end so that later tests do not
  // inherit it.
  ASSERT_TRUE(Configure({.port = server.tls_port(), .ssl = true}));
  EXPECT_EQ(mfd::registry::Key::Open(HKEY_CURRENT_USER, "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility\\LDAP\\LDAPServer1").GetDword("SSL"), 1u);
  Find([](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, kIdName, "bob"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    ASSERT_TRUE(WaitForSearchEnd(dialog));
    EXPECT_EQ(SortedNames(dialog), std::vector<std::string>{"Bob Rey"});
  });
  ::unsetenv("LDAPTLS_CACERT");
}

TEST_F(LdapSearchTest, FailuresAreTold) {
  SlapdServer server(kPeople, false);
  ASSERT_TRUE(server.running());
  // A port nobody listens on, held so that no other test's peer starts
  // serving there meanwhile.
  const mfd::test::ClosedTcpPort closed_port;
  // The order decides the sources: the wrong password is source 4 and gives text 147, the closed
  // port is source 5 and gives text 146.
  ASSERT_TRUE(Configure({.port = server.port(), .account = SlapdServer::kRootDn, .password = "wrong"}));
  ASSERT_TRUE(Configure({.port = closed_port.port()}));
  struct Case {
    int source;
    UINT message;
  };
  for (const Case& c : {Case{4, 147}, Case{5, 146}}) {
    SCOPED_TRACE(c.message);
    Find(
        [&](HWND dialog) {
          ASSERT_OK(automation::SetText(dialog, kIdName, "ann"));
          ASSERT_OK(automation::Click(dialog, kIdSearch));
          // The box must be answered before the wait, because WaitForSearchEnd takes an open box
          // for a failure.
          EXPECT_EQ(AnswerBox(), Text(c.message));
          ASSERT_TRUE(WaitForSearchEnd(dialog));
          EXPECT_TRUE(ResultRows(dialog).empty());
          EXPECT_FALSE(ResultFileLeft());
        },
        c.source);
  }
}

TEST_F(LdapSearchTest, DirectoryStoredWithoutSslIsRefusedTwice) {
  ASSERT_TRUE(Configure({.port = 389}));
  // Deleting a value needs write access, hence KEY_ALL_ACCESS. What remains is a directory with no
  // SSL value at all, unlike the ones the tests above search without SSL.
  mfd::registry::Key::Open(HKEY_CURRENT_USER, "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility\\LDAP\\LDAPServer1", KEY_ALL_ACCESS).DeleteValue("SSL");
  Find([](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, kIdName, "ann"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    // The same text comes in two boxes, one after the other; leaving the second unanswered would
    // hold the dialog disabled.
    EXPECT_EQ(AnswerBox(), Text(342));
    EXPECT_EQ(AnswerBox(), Text(342));
    ASSERT_TRUE(WaitForSearchEnd(dialog));
    EXPECT_TRUE(*automation::IsEnabled(dialog, kIdCloseSearch));
  });
}

// Accepts one connection, holds it a second and drops it.
class DroppingListener {
 public:
  DroppingListener() {
    // Port 0 lets the system pick a free port. Listening starts before the thread and before
    // port() is read, so the dialog can be given the real number.
    EXPECT_TRUE(listener_.Listen("127.0.0.1", 0)) << std::strerror(errno);
    thread_ = std::thread([this] {
      // A negative result ends the thread, which is how the destructor gets it to finish when no
      // client ever came.
      const int client = listener_.Accept();
      if (client < 0) return;
      // Set before the pause, so the test can press Stop while the connection is still held.
      accepted_ = true;
      listener_.Pause(std::chrono::seconds(1));
      ::close(client);
    });
  }
  ~DroppingListener() {
    // Stop has to come before join: a thread still waiting in Accept would otherwise never end.
    listener_.Stop();
    thread_.join();
  }
  int port() const { return listener_.port(); }
  bool accepted() const { return accepted_; }

 private:
  mfd::test::LoopbackListener listener_;
  std::atomic<bool> accepted_{false};
  std::thread thread_;
};

TEST_F(LdapSearchTest, StopBeforeAFailingConnectionEndsShowsNoBox) {
  DroppingListener listener;
  ASSERT_TRUE(Configure({.port = listener.port()}));
  Find([&](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, kIdName, "ann"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    EXPECT_FALSE(*automation::IsEnabled(dialog, kIdCloseSearch)) << "no closing while it runs";
    ASSERT_OK(automation::Close(dialog));
    EXPECT_TRUE(*automation::IsVisible(dialog, kIdResults));
    // Stop is pressed once the connection stands, within the second before it is dropped. The
    // connection then fails after the stop, and its message has to be held back.
    mfd::test::WaitUntil([&] { return listener.accepted(); }, std::chrono::seconds(10));
    ASSERT_OK(automation::Click(dialog, kIdStop));
    ASSERT_TRUE(WaitForSearchEnd(dialog));
    EXPECT_FALSE(BoxShown());
    EXPECT_TRUE(ResultRows(dialog).empty());
  });
}

TEST_F(LdapSearchTest, StopDuringTheCollectionListsWhatCameWithoutABox) {
  std::string ldif = "dn: ou=people,dc=example,dc=com\nobjectClass: organizationalUnit\nou: people\n";
  for (int n = 1; n <= 5000; ++n) {
    const std::string cn = "Person " + std::to_string(n);
    ldif += "\ndn: cn=" + cn + "," + kBase + "\nobjectClass: inetOrgPerson\ncn: " + cn + "\nsn: P" +
            std::to_string(n) + "\nfacsimileTelephoneNumber: " + std::to_string(n) + "\n";
  }
  SlapdServer server(ldif, false);
  ASSERT_TRUE(server.running());
  // slapd does not hold its root DN to a size limit, so the dialog's 1000 is the bound that counts
  // among the 5000 entries.
  ASSERT_TRUE(Configure({.port = server.port(),
                         .account = SlapdServer::kRootDn,
                         .password = SlapdServer::kRootPassword,
                         .matches = "1000"}));
  Find([](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, kIdName, "Person"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    ASSERT_OK(automation::Click(dialog, kIdStop));
    ASSERT_TRUE(WaitForSearchEnd(dialog));
    EXPECT_FALSE(BoxShown());
    // How many rows arrive before the stop depends on timing, anything from 0 to 1000, so only the
    // upper bound is checked.
    EXPECT_LE(ResultRows(dialog).size(), 1000u);
    EXPECT_FALSE(ResultFileLeft());
    // The next search is not stopped by the last one's event.
    ASSERT_OK(automation::SetText(dialog, kIdName, "Person 4999"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    ASSERT_TRUE(WaitForSearchEnd(dialog));
    // No other name from 1 to 5000 contains "Person 4999"; "Person 499" would match 11 of them.
    EXPECT_EQ(ResultRows(dialog).size(), 1u);
  });
}

}  // namespace
}  // namespace bookmgr_test
