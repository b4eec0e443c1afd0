#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "addressbook/sources/dirquery/dirquery.h"
#include "addressbook/sources/dirquery/value_converter.h"
#include "common/abfiles/ldap_result_file.h"
#include "platform/registry/registry.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"
#include "platform/win32/profile_file.h"
#include "platform/win32/sync.h"
#include "tests/peers/ldap/slapd_server.h"
#include "tests/support/test_env.h"

namespace mfd::dirquery {
namespace {

using mfd::test::SlapdServer;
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
  std::string ldif = kDirectory;
  for (int n = 5; n <= 12; ++n) {
    std::string cn = "Person " + std::to_string(n);
    ldif += "\ndn: cn=" + cn + ",ou=people,dc=example,dc=com\nobjectClass: inetOrgPerson\n" +
            "cn: " + cn + "\nsn: " + std::to_string(n) + "\n";
  }
  return ldif;
}

constexpr const char* kAllPeople = "(objectClass=inetOrgPerson)";

class DirQueryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running());
    ASSERT_TRUE(library_) << win32::LastLoadError();
    get_ldap_data_ = library_.Get<GetLDAPDataFunction>("GetLDAPData");
    ASSERT_NE(get_ldap_data_, nullptr);
  }

  int Query(const char* filter, int limit = 100, const char* charset = "UTF-8",
            const char* password = SlapdServer::kRootPassword, int port = 0, BYTE ssl = 0) {
    return get_ldap_data_("127.0.0.1", SlapdServer::kRootDn, password, SlapdServer::kSuffix,
                          filter, port != 0 ? port : server_.port(), ssl, 1, limit, 0,
                          charset);
  }

  win32::ProfileFile Result() {
    auto file = win32::ProfileFile::Load(abfiles::LdapResultFilePath("127.0.0.1"));
    EXPECT_TRUE(file.ok());
    return file.ok() ? std::move(*file) : win32::ProfileFile("");
  }

  // Section of the result file whose display name is `name`.
  std::string SectionOf(const win32::ProfileFile& file, const std::string& name) {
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

  struct stat info {};
  ASSERT_EQ(::stat(abfiles::LdapResultFilePath("127.0.0.1").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DirQueryTest, LineBreakInAValueAddsNoKey) {
  ASSERT_EQ(Query("(sn=Evil)"), 1);
  win32::ProfileFile file = Result();
  EXPECT_EQ(file.Keys("Entry 1").size(), 12u);
  EXPECT_EQ(file.Get("Entry 1", "Company"), "EvilFax Number 1=666");
  EXPECT_EQ(file.Get("Entry 1", "Fax Number 1"), "");
}

TEST_F(DirQueryTest, JapaneseNamesBecomeShiftJisOnAJapaneseSystem) {
  ::setenv("ANSI_CODEPAGE", "932", 1);
  ASSERT_EQ(Query("(cn=Yamada Taro)"), 1);
  win32::ProfileFile file = Result();
  EXPECT_EQ(file.Get("Entry 1", "Last Name"), "\x8E\x52\x93\x63");    // 山田
  EXPECT_EQ(file.Get("Entry 1", "First Name"), "\x91\xBE\x98\x59");   // 太郎
}

TEST_F(DirQueryTest, MatchesLimitKeepsTheFirstEntries) {
  EXPECT_EQ(Query(kAllPeople, 3), 3);
  EXPECT_EQ(Result().Sections().size(), 3u);
  EXPECT_EQ(Query(kAllPeople, 0), 1);  // at least one entry is collected
}

TEST_F(DirQueryTest, UnknownCharacterSetFailsOnlyWhenAValueIsConverted) {
  EXPECT_EQ(Query(kAllPeople, 100, "Klingon"), kLdapSearchFailed);
  EXPECT_EQ(Query("(cn=nobody)", 100, "Klingon"), 0);
}

TEST_F(DirQueryTest, ConnectionAndBindFailures) {
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", "wrong"), kLdapBindFailed);
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", SlapdServer::kRootPassword,
                  mfd::test::FreeTcpPort()),
            kLdapNoConnection);
  // Negotiated logon has no counterpart here: a bind failure, not a crash.
  EXPECT_EQ(get_ldap_data_("127.0.0.1", "", "", SlapdServer::kSuffix, kAllPeople,
                           server_.port(), 0, 1, 10, 1, "UTF-8"),
            kLdapBindFailed);
}

TEST_F(DirQueryTest, StopEventEndsTheCollectionKeepingWhatWasCollected) {
  HANDLE stop = CreateEvent(nullptr, FALSE, FALSE, "LDAPFindStopEvent");
  ASSERT_NE(stop, nullptr);
  SetEvent(stop);
  EXPECT_EQ(Query(kAllPeople), 0);
  EXPECT_TRUE(Result().Sections().empty());
  // The check consumed the signal: the next search runs to its end.
  EXPECT_EQ(Query(kAllPeople), 12);
  CloseHandle(stop);
}

TEST_F(DirQueryTest, SslNeedsATrustedServerCertificate) {
  ::setenv("LDAPTLS_CACERT", server_.other_ca_file().c_str(), 1);
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", SlapdServer::kRootPassword, server_.tls_port(), 1),
            kLdapNoConnection);
  ::setenv("LDAPTLS_CACERT", server_.ca_file().c_str(), 1);
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", SlapdServer::kRootPassword, server_.tls_port(), 1),
            12);
}

TEST_F(DirQueryTest, WrongPasswordOverSslIsABindFailure) {
  ::setenv("LDAPTLS_CACERT", server_.ca_file().c_str(), 1);
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", "wrong", server_.tls_port(), 1), kLdapBindFailed);
}

// A directory that accepts any bind and answers every search with
// timeLimitExceeded, which a real server gives only under load.
class TimeLimitServer {
 public:
  TimeLimitServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listener_, 1);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TimeLimitServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void Serve() {
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    timeval timeout{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    unsigned char request[4096];
    ssize_t n;
    while ((n = ::recv(client, request, sizeof request, 0)) > 7) {
      // SEQUENCE { messageID, protocolOp }: short length forms only.
      if (request[0] != 0x30 || request[1] > 0x7f || request[2] != 0x02) break;
      unsigned char id = request[4];
      unsigned char op = request[3 + 1 + request[3]];
      unsigned char code = 0;
      unsigned char reply_op = 0x61;           // BindResponse
      if (op == 0x63) reply_op = 0x65, code = 3;  // SearchResultDone, timeLimitExceeded
      if (op == 0x42) break;                   // UnbindRequest
      unsigned char reply[] = {0x30, 0x0c, 0x02, 0x01, id, reply_op, 0x07,
                               0x0a, 0x01, code, 0x04, 0x00, 0x04, 0x00};
      ::send(client, reply, sizeof reply, 0);
    }
    ::close(client);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(DirQueryTest, ServerTimeLimitIsReportedAsSuch) {
  TimeLimitServer slow;
  EXPECT_EQ(Query(kAllPeople, 100, "UTF-8", "any", slow.port()), kLdapTimeLimitExceeded);
}

TEST_F(DirQueryTest, LogsEachCallWhenEnabled) {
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
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(" \tldap_open \t \tLDAP_SUCCESS \tError Code:0x0 "),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("ldap_simple_bind_s \t \tLDAP_INVALID_CREDENTIALS \tError "
                          "Code:0x31 "),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("ldap_unbind"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "ABVLDAPLog.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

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
