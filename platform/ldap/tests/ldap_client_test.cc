#include "platform/ldap/ldap_client.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/peers/ldap/slapd_server.h"
#include "tests/support/test_env.h"

namespace mfd::ldap {
namespace {

using mfd::test::SlapdServer;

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

const std::vector<std::string>* Values(const Entry& entry, const std::string& name) {
  for (const auto& attribute : entry.attributes) {
    if (attribute.name == name) return &attribute.values;
  }
  return nullptr;
}

class LdapClientTest : public testing::Test {
 protected:
  SlapdServer server_{kPeople};
};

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
    if (entry.dn.rfind("cn=Ada", 0) != 0) continue;
    const auto* fax = Values(entry, "facsimileTelephoneNumber");
    ASSERT_NE(fax, nullptr);
    EXPECT_EQ(*fax, (std::vector<std::string>{"+44 20 1111", "+44 20 2222"}));
  }
  EXPECT_EQ(session->Unbind(), kSuccess);
  EXPECT_EQ(session->Unbind(), kServerDown);  // second unbind is harmless
}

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
  int closed_port = mfd::test::FreeTcpPort();
  int code = kSuccess;
  EXPECT_EQ(Session::Open("127.0.0.1", closed_port, false, {}, &code), nullptr);
  EXPECT_EQ(code, kConnectError);
}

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
  EXPECT_EQ(untrusted, nullptr);
  EXPECT_NE(code, kSuccess);
}

}  // namespace
}  // namespace mfd::ldap
