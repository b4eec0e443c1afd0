// Searches and binds by Latin-1 and Japanese names under the Western and
// the Japanese ANSI code page find a UTF-8 directory's entries. The filters
// have the shapes of the address search's simple and criteria pages, with
// values escaped byte by byte as the manager escapes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ldap/ldap_client.h"
#include "tests/peers/ldap/international_people.h"
#include "tests/peers/ldap/slapd_server.h"
#include "tests/support/scoped_env.h"

namespace mfd::ldap {
namespace international_search_test {

using mfd::test::SlapdServer;

// The expected DNs are UTF-8, as the directory returns them, while the inputs use the ANSI bytes
// of the same names: ü is C3 BC here and FC in the 1252 cases.
constexpr char kJuergen[] = "cn=J\xC3\xBCrgen M\xC3\xBCller,ou=B\xC3\xBCro,dc=example,dc=com";
constexpr char kYamada[] =
    "cn=\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E,"  // 山田 太郎
    "ou=\xE5\x96\xB6\xE6\xA5\xAD\xE9\x83\xA8,dc=example,dc=com";   // 営業部
constexpr char kSony[] =
    "cn=\xE3\x82\xBD\xE3\x83\x8B\xE3\x83\xBC \xE8\x8A\xB1\xE5\xAD\x90,"  // ソニー 花子
    "ou=\xE5\x96\xB6\xE6\xA5\xAD\xE9\x83\xA8,dc=example,dc=com";

// Shift-JIS words, escaped byte by byte as filter values.
const std::string kYamadaSjis = "\x8E\x52\x93\x63";
// ソ is the byte pair 83 5C in code page 932, and 5C is also the backslash that opens a filter
// escape. The literal holds byte 83 and then the three characters \5c, so the lead byte and the
// escape have to be joined again before the text is converted.
const std::string kSonySjisEscaped = "\x83\\5c\x83\x6A\x81\x5B";  // ソ's trail byte escaped
const std::string kHyojiSjisEscaped = "\x95\\5c\x8E\xA6";         // 表示, 表's trail byte escaped
// None of its trail bytes (63, C6, 94) is special in a filter, so the same bytes serve unescaped
// in filters and in DNs.
const std::string kEigyobuSjis = "\x89\x63\x8B\xC6\x95\x94";       // 営業部

class InternationalSearchTest : public testing::Test {
 protected:
  // The DNs `filter` finds under `base` (the suffix when empty), sorted;
  // the search's code in *code.
  std::vector<std::string> Find(const std::string& base, const std::string& filter, int* code) {
    int open_code = -1;
    // No bind is made, so the search runs anonymously. The caller sets ANSI_CODEPAGE beforehand
    // because the session converts base and filter when Search is called.
    auto session = Session::Open("127.0.0.1", server_.port(), false, {}, &open_code);
    if (session == nullptr) {
      *code = open_code;
      return {};
    }
    SearchResult result;
    *code = session->Search(base.empty() ? SlapdServer::kSuffix : base, filter, 10, 0, &result);
    std::vector<std::string> dns;
    for (const Entry& entry : result.entries) dns.push_back(entry.dn);
    // LDAP promises no order of entries, so the list is sorted by bytes and a case must name its
    // DNs that way: ソニー (E3...) before 山田 (E5...).
    std::sort(dns.begin(), dns.end());
    return dns;
  }

  SlapdServer server_{mfd::test::kInternationalPeople, false};
};

TEST_F(InternationalSearchTest, SimpleAndCriteriaSearchesFindTheNames) {
  ASSERT_TRUE(server_.running());
  struct Case {
    const char* why;
    const char* code_page;
    std::string base;
    std::string filter;
    std::vector<std::string> found;
  } cases[] = {
      {"simple search by a Latin-1 name", "1252", "", "(cn=*M\xFC" "ller*)", {kJuergen}},
      {"simple search by name and e-mail", "1252", "",
       "(&(cn=*J\xFCrgen*)(mail=*juergen@*))", {kJuergen}},
      {"criteria: last name begins, company contains", "1252", "",
       "(&(sn=M\xFC*)(|(o=*Gro\xDF*)(company=*Gro\xDF*)(companyname=*Gro\xDF*)))", {kJuergen}},
      {"a base with an umlaut", "1252", "ou=B\xFCro,dc=example,dc=com", "(sn=M\xFC" "ller)",
       {kJuergen}},
      {"simple search by a Japanese name", "932", "", "(cn=*" + kYamadaSjis + "*)", {kYamada}},
      {"simple search by a name whose trail byte is '\\'", "932", "", "(cn=*" + kSonySjisEscaped + "*)",
       {kSony}},
      {"criteria: company begins with a word whose trail byte is '\\'", "932", "",
       "(&(|(o=" + kHyojiSjisEscaped + "*)(company=" + kHyojiSjisEscaped + "*)(companyname=" +
           kHyojiSjisEscaped + "*))(|(ou=*" + kEigyobuSjis + "*)(department=*" + kEigyobuSjis +
           "*)))",
       {kYamada}},
      {"criteria: last name is", "932", "", "(&(sn=" + kYamadaSjis + "))",
       {kYamada}},
      {"a Japanese base", "932", "ou=" + kEigyobuSjis + ",dc=example,dc=com",
       "(objectClass=inetOrgPerson)", {kSony, kYamada}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Has to outlive the search of its row, since the session looks the code page up during the
    // call and not when the test starts.
    const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", c.code_page);
    int code = -1;
    EXPECT_EQ(Find(c.base, c.filter, &code), c.found);
    EXPECT_EQ(code, kSuccess);
  }
}

// The first two rows need both name and password to arrive as UTF-8, for example ö as C3 B6
// instead of F6. The last row pairs a right name with a wrong password, so a server that accepted
// any bind would not pass.
TEST_F(InternationalSearchTest, BindsWithNamesAndPasswordsOfTheAnsiPage) {
  ASSERT_TRUE(server_.running());
  struct Case {
    const char* why;
    const char* code_page;
    std::string dn;
    std::string password;
    int code;
  } cases[] = {
      {"Latin-1 name and password", "1252", "cn=J\xFCrgen M\xFCller,ou=B\xFCro,dc=example,dc=com",
       "Passw\xF6rt", kSuccess},
      {"Japanese name and password", "932",
       "cn=" + kYamadaSjis + " \x91\xBE\x98\x59,ou=" + kEigyobuSjis + ",dc=example,dc=com",
       "\x94\xE9\x96\xA7",
       kSuccess},
      {"a wrong password is still refused", "1252",
       "cn=J\xFCrgen M\xFCller,ou=B\xFCro,dc=example,dc=com", "Passwort", kInvalidCredentials},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", c.code_page);
    int code = -1;
    auto session = Session::Open("127.0.0.1", server_.port(), false, {}, &code);
    // Opening does not depend on the row's credentials, so a failure here ends the whole test and
    // not just the row.
    ASSERT_NE(session, nullptr) << code;
    EXPECT_EQ(session->SimpleBind(c.dn, c.password), c.code);
  }
}

}  // namespace international_search_test
}  // namespace mfd::ldap
