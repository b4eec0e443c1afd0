// What a session sends: ANSI text becomes UTF-8 with the filter's escapes
// intact, checked on the conversion alone and on the bytes a recording
// directory receives.

#include "platform/ldap/wire_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ldap/ldap_client.h"
#include "platform/win32/text.h"
#include "tests/peers/ldap/raw_directory.h"
#include "tests/support/scoped_env.h"

namespace mfd::ldap {
namespace wire_text_test {

// UTF-8 of the names below.
constexpr char kMuellerUtf8[] = "M\xC3\xBCller";
constexpr char kYamadaUtf8[] = "\xE5\xB1\xB1\xE7\x94\xB0";          // 山田
constexpr char kSonyUtf8[] = "\xE3\x82\xBD\xE3\x83\x8B\xE3\x83\xBC";  // ソニー

// An escape is decoded only where it supplies the trail byte of a character already begun. 83
// followed by \5c becomes 83 5C, which is ソ, or E3 82 BD in UTF-8. After 93 63 the character 田 is
// complete, so the same \5c stays an escaped backslash.
TEST(WireFilterTest, AnsiFiltersBecomeUtf8WithTheirEscapesIntact) {
  struct Case {
    const char* why;
    // Handed straight to WireFilter, so these rows do not depend on ANSI_CODEPAGE.
    UINT code_page;
    // Escapes are written with a doubled backslash: \\00 is three characters of text, not a NUL
    // byte that would cut the string short.
    std::string filter;
    std::string wire;
  } cases[] = {
      {"Latin-1 letters", 1252, "(cn=*M\xFC" "ller*)", std::string("(cn=*") + kMuellerUtf8 + "*)"},
      {"Shift-JIS letters", 932, "(sn=\x8E\x52\x93\x63)", std::string("(sn=") + kYamadaUtf8 + ")"},
      {"a trail byte '\\' escaped byte by byte is read back into its character", 932,
       "(sn=\x83\\5c\x83\x6A\x81\x5B*)", std::string("(sn=") + kSonyUtf8 + "*)"},
      {"the same in capitals", 932, "(sn=\x83\\5C\x83\x6A\x81\x5B*)",
       std::string("(sn=") + kSonyUtf8 + "*)"},
      {"an unescaped trail byte '\\' stays in its character", 932,
       "(sn=\x83\x5C\x83\x6A\x81\x5B)", std::string("(sn=") + kSonyUtf8 + ")"},
      {"escapes of the special characters stay escaped", 932, "(cn=a\\2a\\28\\29\\5c\\00b*)",
       "(cn=a\\2a\\28\\29\\5c\\00b*)"},
      {"an escaped '\\' after a character keeps its meaning", 932,
       "(cn=\x8E\x52\x93\x63\\5c)", std::string("(cn=") + kYamadaUtf8 + "\\5c)"},
      {"an escape of a single-byte page's letter stays as written (binary values)", 1252,
       "(cn=\\fc)", "(cn=\\fc)"},
      {"ASCII is unchanged", 1252, "(&(cn=*Ada*)(|(o=A)(ou=B)))", "(&(cn=*Ada*)(|(o=A)(ou=B)))"},
      {"a backslash that starts no escape is left for the server to refuse", 1252, "(cn=a\\)",
       "(cn=a\\)"},
      {"a lead byte at the end becomes U+FFFD", 932, "(cn=a\x83", "(cn=a\xEF\xBF\xBD"},
      {"a UTF-8 ANSI page passes UTF-8 through", CP_UTF8,
       std::string("(cn=") + kSonyUtf8 + "\\2a)", std::string("(cn=") + kSonyUtf8 + "\\2a)"},
      {"empty", 932, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(WireFilter(c.filter, c.code_page), c.wire);
  }
}

TEST(WireFilterTest, DnsAndPasswordsBecomeUtf8) {
  EXPECT_EQ(WireText("cn=J\xFCrgen,ou=B\xFCro", 1252), "cn=J\xC3\xBCrgen,ou=B\xC3\xBCro");
  // In plain text 5C after the lead byte 83 is simply its trail byte; no filter escape is
  // involved.
  EXPECT_EQ(WireText("cn=\x83\x5C\x83\x6A\x81\x5B", 932), std::string("cn=") + kSonyUtf8);
  // SimpleBind relies on this: it passes libldap a null DN when the converted one is empty.
  EXPECT_EQ(WireText("", 932), "");
}

using mfd::test::RawDirectory;

// One bind and one search of `directory` with ANSI strings; the directory's
// record of them.
RawDirectory::Received SendThrough(RawDirectory& directory, const std::string& bind_name,
                                   const std::string& password, const std::string& base,
                                   const std::string& filter) {
  int code = -1;
  auto session = Session::Open("127.0.0.1", directory.port(), false, {}, &code);
  EXPECT_NE(session, nullptr) << code;
  // A function that returns a value cannot use ASSERT, so a failed open gives back an empty record
  // and the caller's comparisons fail as well.
  if (session == nullptr) return {};
  EXPECT_EQ(session->SimpleBind(bind_name, password), kSuccess);
  SearchResult result;
  EXPECT_EQ(session->Search(base, filter, 10, 0, &result), kSuccess);
  // Search returns once the directory has sent its final result, so by now both requests have
  // arrived and are on record.
  return directory.received();
}

TEST(WireFilterTest, DirectoryReceivesUtf8UnderEachAnsiPage) {
  RawDirectory directory(RawDirectory::Behaviour::kEmpty);
  ASSERT_TRUE(directory.listening());

  // Must be set before the session binds, since SimpleBind and Search each look the code page up
  // when called.
  mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", "1252");
  RawDirectory::Received western =
      SendThrough(directory, "cn=J\xFCrgen M\xFCller,dc=example,dc=com", "Passw\xF6rt",
                  "ou=B\xFCro,dc=example,dc=com", "(&(cn=*M\xFC" "ller*)(o=Gro\xDF\\2a))");
  EXPECT_EQ(western.bind_name, "cn=J\xC3\xBCrgen M\xC3\xBCller,dc=example,dc=com");
  EXPECT_EQ(western.bind_password, "Passw\xC3\xB6rt");
  EXPECT_EQ(western.search_base, "ou=B\xC3\xBCro,dc=example,dc=com");
  // The values are seen after libldap has decoded the escapes for the wire: \2a has become a
  // literal asterisk at the end of Groß, while the wildcards around Müller are not part of any
  // value.
  EXPECT_EQ(western.filter_values,
            (std::vector<std::string>{"cn", kMuellerUtf8, "o", "Gro\xC3\x9F*"}));

  // The manager escapes byte by byte: ソ's trail byte arrives as "\5c".
  code_page.Set("932");
  // A new session in the same process picks up the changed code page, so the page is not fixed by
  // its first use.
  RawDirectory::Received japanese = SendThrough(
      directory, "cn=\x8E\x52\x93\x63,dc=example,dc=com", "\x94\xE9\x96\xA7",
      "ou=\x89\x63\x8B\xC6\x95\x94,dc=example,dc=com", "(sn=*\x83\\5c\x83\x6A\x81\x5B\\28*)");
  EXPECT_EQ(japanese.bind_name, std::string("cn=") + kYamadaUtf8 + ",dc=example,dc=com");
  EXPECT_EQ(japanese.bind_password, "\xE7\xA7\x98\xE5\xAF\x86");  // 秘密
  EXPECT_EQ(japanese.search_base,
            "ou=\xE5\x96\xB6\xE6\xA5\xAD\xE9\x83\xA8,dc=example,dc=com");  // 営業部
  // The two escapes in this filter fare differently: \5c joins the 83 before it to form ソ, and \28
  // travels as an escape until libldap turns it into the parenthesis at the end.
  EXPECT_EQ(japanese.filter_values,
            (std::vector<std::string>{"sn", std::string(kSonyUtf8) + "("}));
}

}  // namespace wire_text_test
}  // namespace mfd::ldap
