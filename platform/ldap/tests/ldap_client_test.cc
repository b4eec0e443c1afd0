/*
 * Runs sessions through open, bind, search and unbind against two kinds of local directory and
 * checks the codes and entries that come back. The fixture's tests load a real server with a small
 * tree and look at values, limits, refusals and certificates. The wait tests use a hand-made
 * directory that is silent, floods or sends too much, and they measure how long a call takes to
 * give up. Their sessions come from two helpers, one that only opens and one that also binds, and
 * a test must check the result for null before using it.
 */
#include "platform/ldap/ldap_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/ldap/raw_directory.h"
#include "tests/peers/ldap/slapd_server.h"
#include "tests/support/deadline.h"
#include "tests/support/test_env.h"

namespace mfd::ldap {
namespace {

using mfd::test::RawDirectory;
using mfd::test::SlapdServer;
using Clock = std::chrono::steady_clock;

// LDIF: a blank line ends each record, and the parent ou has to come before the people under it.
// The tests count on exactly three inetOrgPerson entries. Only Ada has a given name and two fax
// numbers, so either one showing up under another person would be a leftover.
const char* kPeople = R"(dn: ou=people,dc=example,dc=com
objectClass: organizationalUnit
ou: people

dn: cn=Ada Lovelace,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Ada Lovelace
sn: Lovelace
givenName: Ada
facsimileTelephoneNumber: +44 20 1111
facsimileTelephoneNumber: +44 20 2222

dn: cn=Alan Turing,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Alan Turing
sn: Turing

dn: cn=Grace Hopper,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Grace Hopper
sn: Hopper
mail: grace@example.com
)";

// The pointer leads into `entry` and holds only while that entry lives unchanged. Null means no
// such attribute. The comparison is case-sensitive, though LDAP itself ignores case in attribute
// names, so pass the name as the server spells it.
const std::vector<std::string>* Values(const Entry& entry, const std::string& name) {
  for (const auto& attribute : entry.attributes) {
    if (attribute.name == name) return &attribute.values;
  }
  return nullptr;
}

// GoogleTest builds a new fixture for each test, so each starts with a server of its own and the
// tree above.
class LdapClientTest : public testing::Test {
 protected:
  SlapdServer server_{kPeople};
};

// LDAP treats an attribute's values as a set, so the order checked here is that of this server,
// which gives them back as loaded. ReadEntry must keep that order.
TEST_F(LdapClientTest, BindsAndSearchesWithValuesInServerOrder) {
  ASSERT_TRUE(server_.running());
  int code = -1;
  auto session = Session::Open("127.0.0.1", server_.port(), false, {}, &code);
  ASSERT_NE(session, nullptr) << code;
  ASSERT_EQ(session->SimpleBind(SlapdServer::kRootDn, SlapdServer::kRootPassword), kSuccess);

  SearchResult result;
  ASSERT_EQ(session->Search(SlapdServer::kSuffix, "(objectClass=inetOrgPerson)", 10, 0,
                            &result),
            kSuccess);
  ASSERT_EQ(result.entries.size(), 3u);
  for (const Entry& entry : result.entries) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that skips the entries other than Ada's.
    if (entry.dn.rfind("cn=Ada", 0) != 0) continue;
    const auto* fax = Values(entry, "facsimileTelephoneNumber");
    ASSERT_NE(fax, nullptr);
    EXPECT_EQ(*fax, (std::vector<std::string>{"+44 20 1111", "+44 20 2222"}));
  }
  // The first unbind frees the libldap handle and sets it to null; the second sees the null and
  // returns kServerDown without calling libldap.
  EXPECT_EQ(session->Unbind(), kSuccess);
  EXPECT_EQ(session->Unbind(), kServerDown);  // second unbind is harmless
}

// Three people match and the limit is 2. Collect keeps the second entry, sees that the count has
// reached the limit, abandons the search and returns kSizeLimitExceeded. The entries already read
// stay in the result, so a caller can show them despite the code.
TEST_F(LdapClientTest, SizeLimitKeepsEntriesUpToIt) {
  ASSERT_TRUE(server_.running());
  int code = -1;
  auto session = Session::Open("127.0.0.1", server_.port(), false, {}, &code);
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(session->SimpleBind(SlapdServer::kRootDn, SlapdServer::kRootPassword), kSuccess);
  SearchResult result;
  EXPECT_EQ(session->Search(SlapdServer::kSuffix, "(objectClass=inetOrgPerson)", 10, 2,
                            &result),
            kSizeLimitExceeded);
  EXPECT_EQ(result.entries.size(), 2u);
}

// Each entry handed over as it arrives is whole and only itself: nothing of
// the entry before it (two fax numbers, a given name) stays behind.
TEST_F(LdapClientTest, StreamedSearchHandsOverEachEntryAlone) {
  ASSERT_TRUE(server_.running());
  int code = -1;
  auto session = Session::Open("127.0.0.1", server_.port(), false, {}, &code);
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(session->SimpleBind(SlapdServer::kRootDn, SlapdServer::kRootPassword), kSuccess);
  std::map<std::string, std::vector<std::string>> seen;  // dn -> "name=value" in order
  // The callback has to copy what it wants to keep: Collect fills one Entry over and over, so a
  // reference to it would show the next reply's data.
  const auto keep = [&](const Entry& entry) {
    std::vector<std::string>& lines = seen[entry.dn];
    for (const Attribute& attribute : entry.attributes) {
      for (const std::string& value : attribute.values) lines.push_back(attribute.name + "=" + value);
    }
  };
  ASSERT_EQ(session->Search(SlapdServer::kSuffix, "(objectClass=inetOrgPerson)", 10, 0, keep),
            kSuccess);
  // The map makes the order of the entries irrelevant, while the vectors still fix the order of
  // attributes and values within each one.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"cn=Ada Lovelace,ou=people,dc=example,dc=com",
       {"objectClass=inetOrgPerson", "cn=Ada Lovelace", "sn=Lovelace", "givenName=Ada",
        "facsimileTelephoneNumber=+44 20 1111", "facsimileTelephoneNumber=+44 20 2222"}},
      {"cn=Alan Turing,ou=people,dc=example,dc=com",
       {"objectClass=inetOrgPerson", "cn=Alan Turing", "sn=Turing"}},
      {"cn=Grace Hopper,ou=people,dc=example,dc=com",
       {"objectClass=inetOrgPerson", "cn=Grace Hopper", "sn=Hopper", "mail=grace@example.com"}},
  };
  EXPECT_EQ(seen, expected);

  // The entry that reaches the limit is handed over before the search stops, hence two calls and
  // not one.
  int handed = 0;
  EXPECT_EQ(session->Search(SlapdServer::kSuffix, "(objectClass=inetOrgPerson)", 10, 2,
                            [&](const Entry&) { ++handed; }),
            kSizeLimitExceeded);
  EXPECT_EQ(handed, 2);
}

// A refused bind leaves the session open, so the later calls run on the same one. The unbalanced
// filter is turned down by libldap while it builds the request: its code -7 becomes 80 + 7 = 87 in
// ToClientCode.
TEST_F(LdapClientTest, ReportsBadCredentialsFilterAndNegotiate) {
  ASSERT_TRUE(server_.running());
  int code = -1;
  auto session = Session::Open("127.0.0.1", server_.port(), false, {}, &code);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->SimpleBind(SlapdServer::kRootDn, "wrong"), kInvalidCredentials);
  EXPECT_EQ(session->NegotiateBind(), kAuthMethodNotSupported);
  SearchResult result;
  EXPECT_EQ(session->Search(SlapdServer::kSuffix, "(unbalanced", 10, 0, &result),
            kFilterError);
}

TEST_F(LdapClientTest, ClosedPortFailsToOpen) {
  const mfd::test::ClosedTcpPort closed;
  int code = kSuccess;
  EXPECT_EQ(Session::Open("127.0.0.1", closed.port(), false, {}, &code), nullptr);
  // Open turns libldap's "server down" into kConnectError, which tells a failed connect from a
  // connection lost later (kServerDown).
  EXPECT_EQ(code, kConnectError);
}

// Both opens go to the same server and port and differ only in the CA file. The second also shows
// that the CA accepted by the first does not carry over within the process.
TEST_F(LdapClientTest, SslVerifiesTheServerCertificate) {
  ASSERT_TRUE(server_.running());
  int code = -1;
  auto trusted = Session::Open("127.0.0.1", server_.tls_port(), true,
                               {server_.ca_file().string()}, &code);
  ASSERT_NE(trusted, nullptr) << code;
  EXPECT_EQ(trusted->SimpleBind(SlapdServer::kRootDn, SlapdServer::kRootPassword), kSuccess);

  code = kSuccess;
  auto untrusted = Session::Open("127.0.0.1", server_.tls_port(), true,
                                 {server_.other_ca_file().string()}, &code);
  // The handshake is part of Open, so a certificate that does not verify yields no session at all.
  // Only the fact of a failure is checked, not which code it has.
  EXPECT_EQ(untrusted, nullptr);
  EXPECT_NE(code, kSuccess);
}

// A session to a hand-made directory, bound already unless it never answers.
std::unique_ptr<Session> OpenRaw(const RawDirectory& directory, WaitLimits limits = {}) {
  int code = -1;
  auto session = Session::Open("127.0.0.1", directory.port(), false, {}, &code,
                               std::move(limits));
  // ASSERT_NE returns without a value and so cannot be used in a function that returns one;
  // callers check for null themselves.
  EXPECT_NE(session, nullptr) << code;
  return session;
}

// The same, bound as the root: null when it did not open or did not bind.
std::unique_ptr<Session> BoundRaw(const RawDirectory& directory, WaitLimits limits = {}) {
  auto session = OpenRaw(directory, std::move(limits));
  if (session == nullptr) return nullptr;
  const int bound = session->SimpleBind(SlapdServer::kRootDn, "any");
  EXPECT_EQ(bound, kSuccess) << "the bind as the root";
  // The move is spelled out because a conditional expression does not move a local by itself, and
  // a unique_ptr cannot be copied.
  return bound == kSuccess ? std::move(session) : nullptr;
}

TEST(LdapWaitTest, SilentServerEndsEachWaitAtItsLimitOrAtAStop) {
  RawDirectory silent(RawDirectory::Behaviour::kSilent);
  ASSERT_TRUE(silent.listening());
  struct Case {
    const char* name;
    bool search;  // else a bind
    std::chrono::milliseconds per_call;
    std::chrono::milliseconds stop_after;  // zero: never stopped
    int code;
  } cases[] = {
      {"bind, time-out", false, std::chrono::seconds(1), {}, kTimeout},
      {"search, time-out", true, std::chrono::seconds(1), {}, kTimeout},
      {"bind, stopped", false, std::chrono::minutes(1), std::chrono::milliseconds(300),
       kUserCancelled},
      {"search, stopped", true, std::chrono::minutes(1), std::chrono::milliseconds(300),
       kUserCancelled},
      {"bind, stopped, a limit of centuries", false, std::chrono::hours(24 * 365 * 300),
       std::chrono::milliseconds(300), kUserCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the open, because the stop request counts from here too; `took` therefore
    // includes the time to connect.
    const Clock::time_point start = Clock::now();
    // The row of 300 years checks the cap in Open: a steady clock counting nanoseconds in 64 bits
    // ends at about 292 years, so an uncapped deadline could overflow into the past and give
    // kTimeout instead of the stop.
    WaitLimits limits{c.per_call, nullptr};
    if (c.stop_after.count() > 0) {
      // Holds references to `start` and `c`, which outlive the session that keeps a copy of this
      // function. It is asked between slices, so a stop may be noticed up to one slice late.
      limits.stop_requested = [&] { return Clock::now() - start >= c.stop_after; };
    }
    auto session = OpenRaw(silent, limits);
    ASSERT_NE(session, nullptr);
    SearchResult result;
    mfd::test::CallDeadline deadline(c.name, std::chrono::seconds(30));
    // A time limit of 0 leaves per_call as the only limit on the search and asks the server for
    // none.
    const int code = c.search ? session->Search(SlapdServer::kSuffix, "(cn=*)", 0, 0, &result)
                              : session->SimpleBind(SlapdServer::kRootDn, "any");
    const auto took = Clock::now() - start;
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(session->LastError(), c.code);
    const auto expected = c.stop_after.count() > 0 ? c.stop_after : c.per_call;
    EXPECT_GE(took, expected - std::chrono::milliseconds(50));
    // Nine seconds allow for a slow machine yet stay far below the one minute limit of the stopped
    // rows, so those pass only if the stop ended the wait.
    EXPECT_LT(took, expected + std::chrono::seconds(9));
    EXPECT_TRUE(result.entries.empty());
  }
}

TEST(LdapWaitTest, ServerTimeLimitIsAskedForAndReported) {
  RawDirectory refusing(RawDirectory::Behaviour::kTimeLimit);
  auto session = BoundRaw(refusing);
  ASSERT_NE(session, nullptr);
  SearchResult result;
  // The code is the server's own verdict, passed on from its search result; a wait that ran out on
  // this side would give kTimeout.
  EXPECT_EQ(session->Search(SlapdServer::kSuffix, "(cn=*)", 7, 0, &result), kTimeLimitExceeded);
  EXPECT_EQ(refusing.last_time_limit(), 7);
}

TEST(LdapWaitTest, FloodIsReadOnlyUpToTheSizeLimit) {
  RawDirectory flood(RawDirectory::Behaviour::kFlood);
  auto session = BoundRaw(flood, {std::chrono::seconds(20), nullptr});
  ASSERT_NE(session, nullptr);
  SearchResult result;
  const Clock::time_point start = Clock::now();
  // The size limit is also sent to the server, but this one keeps sending, so the client's own
  // count has to end the search.
  EXPECT_EQ(session->Search(SlapdServer::kSuffix, "(cn=*)", 0, 50, &result), kSizeLimitExceeded);
  // Half the per-call limit of 20 seconds, so running into that limit would fail the test.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(flood.last_size_limit(), 50);
  ASSERT_EQ(result.entries.size(), 50u);
  EXPECT_EQ(result.entries.back().dn, "cn=Person 50,dc=example,dc=com");
  EXPECT_EQ(session->Unbind(), kSuccess);
}

TEST(LdapWaitTest, ReplyOverTheCapIsRefusedBeforeItIsRead) {
  RawDirectory huge(RawDirectory::Behaviour::kHugeValue);
  auto session = BoundRaw(huge, {std::chrono::seconds(20), nullptr});
  ASSERT_NE(session, nullptr);
  SearchResult result;
  const Clock::time_point start = Clock::now();
  // The search fails on its first reply, long before 10 entries. Await gets an error from
  // ldap_result and returns the session's last code, which here is kServerDown.
  EXPECT_EQ(session->Search(SlapdServer::kSuffix, "(cn=*)", 0, 10, &result), kServerDown);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(result.entries.empty());
  // The connection is gone: later calls say so rather than wait.
  EXPECT_EQ(session->Search(SlapdServer::kSuffix, "(cn=*)", 0, 10, &result), kServerDown);
}

// A limit of 3 entries serves as the probe: reaching it shows that replies passed the cap. With
// "60" the first entry, twice that size, is refused. "-60" needs a check of its own because
// strtoull accepts the sign and wraps to a huge number.
TEST(LdapWaitTest, MaxReplyBytesSettingMovesTheCap) {
  // Each flood entry is a message of about 120 bytes.
  struct Case {
    const char* setting;
    int code;
  } cases[] = {
      {"", kSizeLimitExceeded},
      {"100000", kSizeLimitExceeded},
      {"60", kServerDown},
      {"abc", kSizeLimitExceeded},  // not a number: the default holds
      {"-60", kSizeLimitExceeded},  // not a number of bytes: the default holds
      {"0", kSizeLimitExceeded},    // no cap is not on offer: the default holds
  };
  RawDirectory flood(RawDirectory::Behaviour::kFlood);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ::setenv("LDAP_MAX_REPLY_BYTES", c.setting, 1);
    // Open reads the setting, so each row needs a new session made after the variable is set. The
    // cap is already in force for the bind, whose reply must fit into the smallest one, 60 bytes.
    auto session = BoundRaw(flood, {std::chrono::seconds(20), nullptr});
    ASSERT_NE(session, nullptr);
    SearchResult result;
    EXPECT_EQ(session->Search(SlapdServer::kSuffix, "(cn=*)", 0, 3, &result), c.code);
  }
}

}  // namespace
}  // namespace mfd::ldap
