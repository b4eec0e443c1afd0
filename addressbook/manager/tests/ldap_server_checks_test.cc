// The LDAP server dialog's checks, in their fixed order (ANSI texts).

#include <gtest/gtest.h>

#include "addressbook/manager/ldap/ldap_server_checks.h"
#include "addressbook/manager/resources/ldap_ids.h"

namespace mfd::bookmgr {
namespace {

// Each case spoils a copy of one good set, so the failure can only come from the changed field.
// Two cases spoil two fields to pin the order: "no server" also empties the port yet expects 216,
// and "no port" also empties the matches yet expects 305.
TEST(LdapServerChecksTest, FirstFailureNamesMessageFieldAndClearing) {
  const LdapServerFields good{.server = "dir", .account = "a", .password = "p",
                              .search_base = "", .port = "389", .matches = "100", .logon = true};
  struct Case {
    const char* name;
    LdapServerFields fields;
    UINT message;  // 0: passes
    int control;
    // True for the search base, port and matches cases, false for server, account and password.
    bool options_page;
    // Expected only where a field holds nothing but blanks. An empty field has nothing to clear,
    // and a wrong number such as "38a9" stays for correction.
    bool clear;
  };
  // Copies the good set on each call, so no case sees the change made for another.
  auto with = [&](auto change) {
    LdapServerFields f = good;
    change(f);
    return f;
  };
  const Case cases[] = {
      {"all good; an empty search base is allowed", good, 0, 0, false, false},
      {"no server", with([](auto& f) { f.server = ""; f.port = ""; }), 216, kIdLdapServer, false, false},
      {"blank server", with([](auto& f) { f.server = " \x81\x40"; }), 220, kIdLdapServer, false, true},
      {"no account", with([](auto& f) { f.account = ""; }), 217, kIdLdapAccount, false, false},
      {"blank account", with([](auto& f) { f.account = "  "; }), 221, kIdLdapAccount, false, true},
      {"no password", with([](auto& f) { f.password = ""; }), 218, kIdLdapPassword, false, false},
      {"blank password", with([](auto& f) { f.password = " "; }), 222, kIdLdapPassword, false, true},
      {"no logon: account and password unchecked",
       with([](auto& f) { f.logon = false; f.account = ""; f.password = " "; }), 0, 0, false, false},
      {"blank search base", with([](auto& f) { f.search_base = " "; }), 223, kIdLdapSearchBase, true, true},
      {"no port", with([](auto& f) { f.port = ""; f.matches = ""; }), 305, kIdLdapPort, true, false},
      {"blank port", with([](auto& f) { f.port = "  "; }), 306, kIdLdapPort, true, true},
      {"port with a letter", with([](auto& f) { f.port = "38a9"; }), 310, kIdLdapPort, true, false},
      {"port 0", with([](auto& f) { f.port = "0"; }), 310, kIdLdapPort, true, false},
      {"port above 65535", with([](auto& f) { f.port = "99999999"; }), 310, kIdLdapPort, true, false},
      {"port 65535", with([](auto& f) { f.port = "65535"; }), 0, 0, false, false},
      {"no matches", with([](auto& f) { f.matches = ""; }), 353, kIdLdapMatches, true, false},
      {"matches 1001", with([](auto& f) { f.matches = "1001"; }), 355, kIdLdapMatches, true, false},
      {"matches 1", with([](auto& f) { f.matches = "1"; }), 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The blank server case depends on code page 932, where the bytes 81 40 are one full-width
    // space.
    const std::optional<LdapFieldFailure> failure = CheckLdapServerFields(932, c.fields);
    if (c.message == 0) {
      EXPECT_FALSE(failure.has_value());
      continue;
    }
    // Stops the whole test here, because the lines below dereference the optional.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, c.message);
    EXPECT_EQ(failure->control, c.control);
    EXPECT_EQ(failure->options_page, c.options_page);
    EXPECT_EQ(failure->clear, c.clear);
  }
}

}  // namespace
}  // namespace mfd::bookmgr
