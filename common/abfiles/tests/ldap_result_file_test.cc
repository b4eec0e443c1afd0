/*
 * Checks that a server's text becomes its result file's name, with dots and letters kept.
 */
#include "common/abfiles/ldap_result_file.h"

#include <gtest/gtest.h>

namespace mfd::abfiles {
namespace {

TEST(LdapResultFileNameTest, KeepsHostTextAndNeutralisesPathCharacters) {
  struct Case {
    const char* server;
    const char* name;
  } cases[] = {
      {"ldap.example.com", "ldap_ldap.example.com.dat"},
      {"192.168.0.10", "ldap_192.168.0.10.dat"},
      {"../../etc/passwd", "ldap_.._.._etc_passwd.dat"},  // no folder change
      {"a\\b:c*?", "ldap_a_b_c__.dat"},
      {"fe80::1", "ldap_fe80__1.dat"},
      {"", "ldap_.dat"},
  };
  // Each slash, backslash, colon, star or question mark turns into one underscore, so "fe80::1"
  // gives "fe80__1".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    EXPECT_EQ(LdapResultFileName(c.server), c.name);
  }
}

}  // namespace
}  // namespace mfd::abfiles
