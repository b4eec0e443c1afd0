#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "addressbook/sources/dirquery/directory_search.h"
#include "addressbook/sources/dirquery/ldap_result_writer.h"
#include "common/bookapi/dirquery.h"
#include "addressbook/sources/dirquery/value_converter.h"
#include "common/abfiles/ldap_result_file.h"
#include "platform/base/sanitizers.h"
#include "platform/registry/registry.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"
#include "platform/win32/profile_file.h"
#include "platform/win32/resource.h"
#include "platform/win32/sync.h"
#include "tests/peers/ldap/raw_directory.h"
#include "tests/peers/ldap/raw_directory_process.h"
#include "tests/peers/ldap/slapd_server.h"
#include "tests/support/child_memory.h"
#include "tests/support/deadline.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace mfd::dirquery {
namespace {

using mfd::test::RawDirectory;
using mfd::test::RawDirectoryProcess;
using mfd::test::RunInChild;
using mfd::test::SlapdServer;
using Clock = std::chrono::steady_clock;
using GetLDAPDataFunction = int (*)(const char*, const char*, const char*, const char*,
                                    const char*, int, BYTE, int, int, BYTE, const char*);

// People with two fax numbers, a missing given name, Japanese names in
// UTF-8, a value with a line break (base64: "Evil\nFax Number 1=666").
const char* kDirectory = R"(dn: ou=people,dc=example,dc=com
objectClass: organizationalUnit
ou: people

dn: cn=Ada Lovelace,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Ada Lovelace
givenName: Ada
sn: Lovelace
o: Analytical Engines
ou: Research
mail: ada@example.com
facsimileTelephoneNumber: +44 20 1111
facsimileTelephoneNumber: +44 20 2222

dn: cn=Turing,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Turing
sn: Turing
facsimileTelephoneNumber: +44 20 3333

dn: cn=Yamada Taro,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Yamada Taro
sn:: 5bGx55Sw
givenName:: 5aSq6YOO

dn: cn=Evil,ou=people,dc=example,dc=com
objectClass: inetOrgPerson
cn: Evil
sn: Evil
o:: RXZpbApGYXggTnVtYmVyIDE9NjY2
)";

// The directory: the people above and eight more of no interest.
std::string Directory() {
  // kDirectory holds four people, so numbering the rest 5 to 12 makes the total of twelve that the
  // tests count on. Each record starts with a line break because kDirectory ends in just one, and
  // LDIF needs a blank line between records.
  std::string ldif = kDirectory;
  for (int n = 5; n <= 12; ++n) {
    std::string cn = "Person " + std::to_string(n);
    ldif += "\ndn: cn=" + cn + ",ou=people,dc=example,dc=com\nobjectClass: inetOrgPerson\n" +
            "cn: " + cn + "\nsn: " + std::to_string(n) + "\n";
  }
  return ldif;
}

// Leaves out the ou=people container, whose object class is organizationalUnit, so a full search
// gives 12 entries and not 13.
constexpr const char* kAllPeople = "(objectClass=inetOrgPerson)";

// googletest builds a new fixture object per test, so each test here gets its own slapd, loaded
// with Directory() before SetUp runs, and no test sees another's server state.
class DirQueryTest : public testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test calls through a null
  // get_ldap_data_.
  void SetUp() override {
    ASSERT_TRUE(server_.running());
    ASSERT_TRUE(library_) << win32::LastLoadError();
    get_ldap_data_ = library_.Get<GetLDAPDataFunction>("GetLDAPData");
    ASSERT_NE(get_ldap_data_, nullptr);
  }

  // Port 0 stands for the server's plain port; a query with ssl set must pass tls_port() itself.
  // The fixed 1 after `ssl` is the time-out in minutes, and the fixed 0 after `limit` leaves
  // negotiated logon off.
  int Query(const char* filter, int limit = 100, const char* charset = "UTF-8",
            const char* password = SlapdServer::kRootPassword, int port = 0, BYTE ssl = 0) {
    return get_ldap_data_("127.0.0.1", SlapdServer::kRootDn, password, SlapdServer::kSuffix,
                          filter, port != 0 ? port : server_.port(), ssl, 1, limit, 0,
                          charset);
  }

  // A file that cannot be loaded is recorded as a failure, and an empty profile is returned so
  // that the caller's checks go on without touching the error value. Read it before the next
  // query, which may replace the file.
  win32::ProfileFile Result() {
    auto file = win32::ProfileFile::Load(abfiles::LdapResultFilePath("127.0.0.1"));
    EXPECT_TRUE(file.ok());
    return file.ok() ? std::move(*file) : win32::ProfileFile("");
  }

  // Section of the result file whose display name is `name`.
  std::string SectionOf(const win32::ProfileFile& file, const std::string& name) {
    // Sections are numbered in the order entries were written, which depends on the server's
    // replies. Tests that need one person among many therefore look for the display name instead
    // of assuming a number. An empty string means that nobody matched.
    for (const std::string& section : file.Sections()) {
      if (file.Get(section, "Display Name") == name) return section;
    }
    return "";
  }

  SlapdServer server_{Directory()};
  win32::Library library_{"dirquery.dll"};
  GetLDAPDataFunction get_ldap_data_ = nullptr;
};

TEST_F(DirQueryTest, WritesEveryEntryWithItsFieldsToTheResultFile) {
  ASSERT_EQ(Query(kAllPeople), 12);
  win32::ProfileFile file = Result();
  ASSERT_EQ(file.Sections().size(), 12u);
  // The order is part of the check: it is the order of the writer's kKeyIds, not that of the
  // string ids. Notes and One-Touch are listed although no query fills them, because the writer
  // puts out all twelve keys even when the value is empty.
  EXPECT_EQ(file.Keys("Entry 1"),
            (std::vector<std::string>{"First Name", "Last Name", "Company", "Department",
                                      "Fax Number 1", "Fax Number 2", "E-mail Address",
                                      "Notes", "Prefix", "Suffix", "Display Name",
                                      "One-Touch"}));

  std::string ada = SectionOf(file, "Ada Lovelace");
  ASSERT_FALSE(ada.empty());
  EXPECT_EQ(file.Get(ada, "First Name"), "Ada");
  EXPECT_EQ(file.Get(ada, "Company"), "Analytical Engines");
  EXPECT_EQ(file.Get(ada, "Department"), "Research");
  EXPECT_EQ(file.Get(ada, "Fax Number 1"), "+44 20 1111");
  EXPECT_EQ(file.Get(ada, "Fax Number 2"), "+44 20 2222");
  EXPECT_EQ(file.Get(ada, "E-mail Address"), "ada@example.com");

  std::string turing = SectionOf(file, "Turing");
  EXPECT_EQ(file.Get(turing, "First Name"), "");  // no givenName
  EXPECT_EQ(file.Get(turing, "Fax Number 2"), "");  // one fax value

  // The file holds personal data, so its mode must give the owner read and write access and others
  // nothing.
  struct stat info {};
  ASSERT_EQ(::stat(abfiles::LdapResultFilePath("127.0.0.1").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The company value contains a line break followed by text that looks like a key line. Were the
// break written out, a reader of the file would find "Fax Number 1=666" on a line of its own and
// take it for this person's number. The writer drops the break, so the whole text stays in Company
// and the fax number stays empty.
TEST_F(DirQueryTest, LineBreakInAValueAddsNoKey) {
  ASSERT_EQ(Query("(sn=Evil)"), 1);
  win32::ProfileFile file = Result();
  EXPECT_EQ(file.Keys("Entry 1").size(), 12u);
  EXPECT_EQ(file.Get("Entry 1", "Company"), "EvilFax Number 1=666");
  EXPECT_EQ(file.Get("Entry 1", "Fax Number 1"), "");
}

TEST_F(DirQueryTest, JapaneseNamesBecomeShiftJisOnAJapaneseSystem) {
  // Code page 932 is Shift_JIS. The family name arrives as six UTF-8 bytes, three per character,
  // and must leave as four, two per character. The variable has to be set before the query, which
  // converts the values while it runs.
  const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", "932");
  ASSERT_EQ(Query("(cn=Yamada Taro)"), 1);
  win32::ProfileFile file = Result();
  EXPECT_EQ(file.Get("Entry 1", "Last Name"), "\x8E\x52\x93\x63");    // 山田
  EXPECT_EQ(file.Get("Entry 1", "First Name"), "\x91\xBE\x98\x59");   // 太郎
}

// The limit is no error: twelve people match, and the return value is the number kept, which also
// equals the number of sections in the file.
TEST_F(DirQueryTest, MatchesLimitKeepsTheFirstEntries) {
  EXPECT_EQ(Query(kAllPeople, 3), 3);
  EXPECT_EQ(Result().Sections().size(), 3u);
  EXPECT_EQ(Query(kAllPeople, 0), 1);  // at least one entry is collected
}

// A character set name that matches none of the known ones is not refused up front. The search
// fails once it has a value to convert, so a filter that matches nobody still returns 0.
TEST_F(DirQueryTest, UnknownCharacterSetFailsOnlyWhenAValueIsConverted) {
  ASSERT_EQ(Query(kAllPeople, 3), 3);
  const std::string path = abfiles::LdapResultFilePath("127.0.0.1");
  std::ifstream before_file(path, std::ios::binary);
  // The first query puts a known file in place. Its bytes are kept here because the failing query
  // must not replace it, not even with an empty file.
  const std::string before((std::istreambuf_iterator<char>(before_file)),
                           std::istreambuf_iterator<char>());
  EXPECT_EQ(Query(kAllPeople, 100, "Klingon"), kLdapSearchFailed);
  // The failed search leaves the last result file as it was.
  std::ifstream after_file(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after_file)),
                        std::istreambuf_iterator<char>()),
            before);
  EXPECT_EQ(Query("(cn=nobody)", 100, "Klingon"), 0);
}

// Each step that fails has its own code: a rejected password is told apart from a port on which
// nobody listens.
TEST_F(DirQueryTest, ConnectionAndBindFailures) {
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", "wrong"), kLdapBindFailed);
  const mfd::test::ClosedTcpPort closed;
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", SlapdServer::kRootPassword, closed.port()),
            kLdapNoConnection);
  // Negotiated logon has no counterpart here: a bind failure, not a crash.
  EXPECT_EQ(get_ldap_data_("127.0.0.1", "", "", SlapdServer::kSuffix, kAllPeople,
                           server_.port(), 0, 1, 10, 1, "UTF-8"),
            kLdapBindFailed);
}

TEST_F(DirQueryTest, StopEventEndsTheCollectionKeepingWhatWasCollected) {
  // The query finds this event by its name. It is created auto-reset, so one successful wait
  // clears it, and the handle stays open over both queries because a named event lives only as
  // long as some handle to it does.
  HANDLE stop = CreateEvent(nullptr, FALSE, FALSE, "LDAPFindStopEvent");
  ASSERT_NE(stop, nullptr);
  SetEvent(stop);
  // A stop is not a failure: the result is the number of entries collected so far, here 0, and the
  // file is still written, without sections.
  EXPECT_EQ(Query(kAllPeople), 0);
  EXPECT_TRUE(Result().Sections().empty());
  // The check consumed the signal: the next search runs to its end.
  EXPECT_EQ(Query(kAllPeople), 12);
  CloseHandle(stop);
}

TEST_F(DirQueryTest, SslNeedsATrustedServerCertificate) {
  ::setenv("LDAPTLS_CACERT", server_.other_ca_file().c_str(), 1);
  // Server, port and password are right here; just the trusted CA file differs from the query
  // below. A certificate that does not verify ends in kLdapNoConnection, before any password
  // matters.
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", SlapdServer::kRootPassword, server_.tls_port(), 1),
            kLdapNoConnection);
  ::setenv("LDAPTLS_CACERT", server_.ca_file().c_str(), 1);
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", SlapdServer::kRootPassword, server_.tls_port(), 1),
            12);
}

// With the CA trusted the connection succeeds, so the password is the one thing left to fail, and
// the code must differ from that of a bad certificate.
TEST_F(DirQueryTest, WrongPasswordOverSslIsABindFailure) {
  ::setenv("LDAPTLS_CACERT", server_.ca_file().c_str(), 1);
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", "wrong", server_.tls_port(), 1), kLdapBindFailed);
}

TEST_F(DirQueryTest, LogsEachCallWhenEnabled) {
  // The setting must be in the registry before the query, because LdapLog::Start reads it and
  // decides there whether lines are written at all.
  auto settings = registry::Key::Create(HKEY_CURRENT_USER,
                                        "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility");
  ASSERT_TRUE(settings);
  ASSERT_EQ(settings.SetDword("EnableLog", 1), ERROR_SUCCESS);
  std::filesystem::path folder = std::filesystem::path(win32::ProfileFolder()) / "bookview";
  std::filesystem::create_directories(folder);

  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", "wrong"), kLdapBindFailed);
  std::ifstream log(folder / "ABVLDAPLog.dat");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  // Open, bind and unbind make three lines. The rejected bind ends the query before a search, so
  // no search call is logged, but the connection is still closed.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(" \tldap_open \t \tLDAP_SUCCESS \tError Code:0x0 "),
            std::string::npos)
      << lines[0];
  // 0x31 is 49, the LDAP result code for invalid credentials; the log writes codes in hexadecimal.
  EXPECT_NE(lines[1].find("ldap_simple_bind_s \t \tLDAP_INVALID_CREDENTIALS \tError "
                          "Code:0x31 "),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("ldap_unbind"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "ABVLDAPLog.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Queries against hand-made directories that misbehave as no real one does.
class HostileDirectoryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_) << win32::LastLoadError();
    get_ldap_data_ = library_.Get<GetLDAPDataFunction>("GetLDAPData");
    ASSERT_NE(get_ldap_data_, nullptr);
  }

  // The deadline of 50 seconds lies below one minute, the shortest wait a query allows itself. A
  // query that ends merely because its own time-out ran out therefore overruns the deadline
  // instead of passing slowly.
  int Query(std::uint16_t port, int timeout_minutes = 1, int limit = 100) {
    mfd::test::CallDeadline deadline("GetLDAPData", std::chrono::seconds(50));
    return get_ldap_data_("127.0.0.1", "cn=anyone", "any", SlapdServer::kSuffix, kAllPeople, port,
                          0, timeout_minutes, limit, 0, "UTF-8");
  }

  win32::Library library_{"dirquery.dll"};
  GetLDAPDataFunction get_ldap_data_ = nullptr;
};

TEST_F(HostileDirectoryTest, ServerTimeLimitIsReportedAsSuch) {
  // Asking for 2 minutes keeps the expected 120 seconds distinct from the 60 that the default
  // would send.
  RawDirectory refusing(RawDirectory::Behaviour::kTimeLimit);
  EXPECT_EQ(Query(refusing.port(), 2), kLdapTimeLimitExceeded);
  EXPECT_EQ(refusing.last_time_limit(), 120);  // the caller's time-out asked of the server
}

TEST_F(HostileDirectoryTest, NoSearchTimeOutStillHasOneMinute) {
  struct Case {
    int minutes;
    std::chrono::milliseconds limit;
  } cases[] = {
      {0, std::chrono::minutes(1)},    // none given: the default
      {-5, std::chrono::minutes(1)},   // nonsense: the default
      {1, std::chrono::minutes(1)},
      {30, std::chrono::minutes(30)},
  };
  // WaitLimitOf is checked directly, so the thirty-minute case costs no waiting. The query after
  // the loop shows that the same default reaches the server: 0 minutes is sent as 60 seconds,
  // whereas a 0 in an LDAP search request would mean no limit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(WaitLimitOf(c.minutes), c.limit);
  }
  RawDirectory refusing(RawDirectory::Behaviour::kTimeLimit);
  EXPECT_EQ(Query(refusing.port(), 0), kLdapTimeLimitExceeded);
  EXPECT_EQ(refusing.last_time_limit(), 60);
}

TEST_F(HostileDirectoryTest, SilentServerTimesOutTheBind) {
  RawDirectory silent(RawDirectory::Behaviour::kSilent);
  ASSERT_TRUE(silent.listening());
  // ConnectLDAPServer is called directly because a query through GetLDAPData could not wait for
  // less than a minute.
  ConnectRequest request;
  request.server = "127.0.0.1";
  request.port = silent.port();
  request.account = "cn=anyone";
  request.password = "any";
  request.wait_limit = std::chrono::seconds(1);  // GetLDAPData's least is a minute
  const std::string log_path = (mfd::test::SandboxDir() / "ldap.log").string();
  LdapLog log(log_path);
  const StopEvent stop;
  std::unique_ptr<ldap::Session> session;

  const Clock::time_point start = Clock::now();
  {
    mfd::test::CallDeadline deadline("ConnectLDAPServer", std::chrono::seconds(30));
    EXPECT_EQ(ConnectLDAPServer(request, stop, log, &session), kLdapTimedOut);
  }
  const auto took = Clock::now() - start;
  // The lower bound shows that the bind really waited, with 50 ms of slack for timer rounding; the
  // upper one leaves room for a slow machine yet stays far below a minute. After a time-out the
  // caller must be left without a session.
  EXPECT_GE(took, std::chrono::milliseconds(950));
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_EQ(session, nullptr);
  std::ifstream lines(log_path);
  std::string text((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ldap_simple_bind_s \t \tLDAP_TIMEOUT"), std::string::npos) << text;
}

TEST_F(HostileDirectoryTest, StopEventEndsAWaitForASilentServerPromptly) {
  HANDLE stop = CreateEvent(nullptr, FALSE, FALSE, "LDAPFindStopEvent");
  ASSERT_NE(stop, nullptr);
  RawDirectory silent(RawDirectory::Behaviour::kSilent);
  // The stop must work whatever the time-out: an ordinary one, the default, and INT_MAX minutes, a
  // value that no longer fits in an int once multiplied by 60 into seconds.
  for (int minutes : {1, 0, INT_MAX}) {
    SCOPED_TRACE(minutes);
    // The server is shared by the three rounds, so its count is taken before the query starts; a
    // larger count then means this round's connection.
    const int connected = silent.connections();
    // If no connection shows up within 20 seconds, the event is set all the same, so the query is
    // still told to stop. The thread refers to locals of this round and is joined before they go
    // away.
    std::thread stopper([&] {
      // Set once the query is connected and waits for its bind.
      mfd::test::WaitUntil([&] { return silent.connections() > connected; },
                           std::chrono::seconds(20));
      SetEvent(stop);
    });
    const Clock::time_point start = Clock::now();
    const int result = Query(silent.port(), minutes);
    const auto took = Clock::now() - start;
    stopper.join();
    EXPECT_EQ(result, 0);  // stopped: what was collected, nothing
    EXPECT_LT(took, std::chrono::seconds(10));
    auto file = win32::ProfileFile::Load(abfiles::LdapResultFilePath("127.0.0.1"));
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(file->Sections().empty());
    // A zero wait only tests the event. Were it still set, the next round would stop at its first
    // check and prove nothing about a waiting bind.
    EXPECT_EQ(WaitForSingleObject(stop, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // consumed
  }
  CloseHandle(stop);
}

// A kept entry is a few hundred bytes; 64 MB is far above what 100 of them
// and the reply cap take, far below the flood's 300,000 entries (about
// 390 MB when all are read) or the 256 MB value.
constexpr long kMostGrowthKb = 64 * 1024;

// The query runs in a forked child that starts threads, so the server runs
// as a process of its own: this program must have no second thread at the
// fork.
TEST_F(HostileDirectoryTest, FloodOfEntriesIsReadOnlyUpToTheMatchesLimit) {
  RawDirectoryProcess flood(RawDirectory::Behaviour::kFlood);
  ASSERT_TRUE(flood.listening());
  const Clock::time_point start = Clock::now();
  // Running the query in a child gives a peak memory figure for this query alone, not mixed with
  // what earlier tests used. If the child fails, `report` is empty and `failure` is printed.
  const auto child = RunInChild<int>([&] { return Query(flood.port(), 1, 100); }, std::chrono::seconds(40));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  ASSERT_TRUE(child.report) << child.failure;
  EXPECT_EQ(*child.report, 100);
  EXPECT_EQ(flood.last_size_limit(), 100);  // no more asked of the server
  // A negative growth would slip under the upper bound below, so it is ruled out first. The bound
  // itself is skipped under AddressSanitizer, whose shadow memory and delayed frees inflate the
  // figure.
  EXPECT_GE(child.memory.peak_growth_kib, 0);
  if (!MFD_ADDRESS_SANITIZER) {
    EXPECT_LT(child.memory.peak_growth_kib, kMostGrowthKb);
  }
  // The child wrote the file to disk, so the parent can load it and see that exactly the 100
  // counted entries were saved.
  auto file = win32::ProfileFile::Load(abfiles::LdapResultFilePath("127.0.0.1"));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->Sections().size(), 100u);
}

TEST_F(HostileDirectoryTest, HugeValueIsRefusedWithoutBeingRead) {
  RawDirectoryProcess huge(RawDirectory::Behaviour::kHugeValue);
  ASSERT_TRUE(huge.listening());
  const Clock::time_point start = Clock::now();
  const auto child = RunInChild<int>([&] { return Query(huge.port()); }, std::chrono::seconds(40));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  ASSERT_TRUE(child.report) << child.failure;
  // An oversized value fails the whole search rather than being shortened. The memory bound below
  // shows that the 256 MB were not taken in before the refusal.
  EXPECT_EQ(*child.report, kLdapSearchFailed);
  EXPECT_GE(child.memory.peak_growth_kib, 0);
  if (!MFD_ADDRESS_SANITIZER) {
    EXPECT_LT(child.memory.peak_growth_kib, kMostGrowthKb);
  }
}

// The file as a profile file writes these nodes: one section per node,
// every key set in the file's order.
std::string ProfileFileText(HMODULE language, const std::vector<LDAPResultNode>& nodes) {
  // Builds the expected text through ProfileFile, independently of LdapResultWriter, so that a
  // slip in the writer's own formatting cannot hide in both. The section format is split around
  // "%d" and the number put between: a format of "Entry %d" gives "Entry 1" for the first node.
  const auto text = [&](UINT id) { return win32::LoadStringText(language, id).value_or(""); };
  const std::string format = text(243);
  win32::ProfileFile file("");
  int number = 0;
  for (const LDAPResultNode& node : nodes) {
    const std::string n = std::to_string(++number);
    const std::string section = format.substr(0, format.find("%d")) + n +
                                format.substr(format.find("%d") + 2);
    // Must list ids and fields in the same order as kKeyIds and FieldsOf in the writer, since keys
    // land in the file in the order they are set.
    const std::pair<UINT, const char*> keys[] = {
        {3, node.first_name},    {4, node.last_name},     {7, node.company},
        {8, node.department},    {9, node.fax_number1},   {10, node.fax_number2},
        {11, node.email_address}, {12, node.notes},       {2, node.prefix},
        {5, node.suffix},        {6, node.display_name},  {1, node.one_touch_id},
    };
    for (const auto& [id, value] : keys) EXPECT_TRUE(file.Set(section, text(id), value).ok());
  }
  return file.Text();
}

std::string FileBytes(const std::string& path) {
  // Binary mode keeps the CR LF line ends as they are, which the byte comparison depends on.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The writer's file is byte for byte the profile file of the same entries.
TEST(LdapResultWriterTest, WritesTheProfileFileOfItsEntries) {
  const win32::Library language("KVLang.dll");
  ASSERT_TRUE(language) << win32::LastLoadError();
  // strcpy does not check lengths, so arguments must fit the node's fields: 32 characters for the
  // first name, 64 for the company, 128 for the fax number. The display name then needs at most 32
  // + 1 + 64 = 97 of its 100.
  const auto node = [](const char* first, const char* company, const char* fax) {
    LDAPResultNode made;
    std::strcpy(made.first_name, first);
    std::strcpy(made.company, company);
    std::strcpy(made.fax_number1, fax);
    std::strcpy(made.display_name, (std::string(first) + " " + company).c_str());
    return made;
  };
  const std::vector<std::vector<LDAPResultNode>> kCases = {
      {},                                                        // an empty file
      {node("Ada", "Engines", "+44 20 1111")},
      {node(" Blank ", "  around\t", ""), LDAPResultNode{}},     // blanks kept, empty node
      {node("Line\nbreak", "Evil\r\nFax Number 1=666", "\r")},  // line breaks dropped
  };
  const std::string path = abfiles::LdapResultFilePath("127.0.0.1");
  for (std::size_t i = 0; i < kCases.size(); ++i) {
    SCOPED_TRACE(i);
    // A fresh writer per case, since a writer goes on counting entries and adding to its text. All
    // cases save to the same path, so each Save must also replace the longer or shorter file
    // before it.
    LdapResultWriter writer;
    writer.Start(language.get());
    writer.Reserve(kCases[i].size());
    for (const LDAPResultNode& entry : kCases[i]) writer.Append(entry);
    EXPECT_EQ(writer.entries(), static_cast<int>(kCases[i].size()));
    ASSERT_EQ(writer.Save(path), 0);
    EXPECT_EQ(FileBytes(path), ProfileFileText(language.get(), kCases[i]));
  }
  // Many entries: the sections count on.
  std::vector<LDAPResultNode> many(1200, node("Person", "Example", "123"));
  // Reserve is left out on purpose here: it only makes room and must not affect the text. 1200
  // entries take the section numbers through one to four digits.
  LdapResultWriter writer;
  writer.Start(language.get());
  for (const LDAPResultNode& entry : many) writer.Append(entry);
  ASSERT_EQ(writer.Save(path), 0);
  EXPECT_EQ(FileBytes(path), ProfileFileText(language.get(), many));
}

// The cases cover each way through ConvertValue: the plain copy for native and system text, the
// ASCII shortcut, and decoding followed by each encoder. The last case has ASCII going to page
// 932, which has an encoder of its own, so the shortcut does not apply; backslash and tilde must
// survive although Japanese character sets often show other signs at those codes.
TEST(ValueConverterTest, ConvertsEachSourceEncodingIntoTheSystemPage) {
  struct Case {
    SourceEncoding source;
    UINT system;
    std::string in;
    std::string out;
  } cases[] = {
      {SourceEncoding::kUtf8, 932, "\xE5\xB1\xB1", "\x8E\x52"},      // 山
      {SourceEncoding::kEucJp, 932, "\xBB\xB3", "\x8E\x52"},          // 山
      {SourceEncoding::kShiftJis, 932, "\x8E\x52", "\x8E\x52"},       // native: copied
      {SourceEncoding::kShiftJis, 936, "\x8E\x52", "\xC9\xBD"},       // 山 in GB2312
      {SourceEncoding::kGb2312, 950, "\xC9\xBD", "\xA4\x73"},         // 山 in Big5
      {SourceEncoding::kBig5, 949, "\xA4\x73", "\xDF\xA3"},           // 山 in UHC
      {SourceEncoding::kUhc, 1252, "a\xC7\xD1", "a"},                 // 한: no Western byte
      {SourceEncoding::kUtf8, 1252, "Caf\xC3\xA9", "Caf\xE9"},
      {SourceEncoding::kSystem, 1252, "\xFF\xFE", "\xFF\xFE"},        // copied as it is
      {SourceEncoding::kUtf8, 1252, "ab\xE5\xB1", "ab"},              // cut character dropped
      {SourceEncoding::kUtf8, 1252, "Person 7 <p7@example.com>", "Person 7 <p7@example.com>"},
      {SourceEncoding::kUtf8, 1251, "+81 3 5555 7", "+81 3 5555 7"},  // ASCII in any page
      {SourceEncoding::kUtf8, 932, "a\\b~", "a\\b~"},                  // through the encoder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto converted = ConvertValue(c.source, c.system, c.in);
    ASSERT_TRUE(converted.ok());
    EXPECT_EQ(*converted, c.out);
  }
}

}  // namespace
}  // namespace mfd::dirquery
