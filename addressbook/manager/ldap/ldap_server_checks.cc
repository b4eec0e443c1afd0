// The LDAP server fields' checks: server and logon texts present and not
// blank, then search base, port (1 to 65535) and matches (1 to 1000).

#include "addressbook/manager/ldap/ldap_server_checks.h"

#include <algorithm>
#include <string_view>

#include "addressbook/manager/resources/ldap_ids.h"
#include "common/ansitext/ansi_text.h"

namespace mfd::bookmgr {
namespace {

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The decimal value of a digits-only text, capped so that it cannot overflow.
long DecimalValue(std::string_view text) {
  long value = 0;
  for (char c : text) value = std::min(value * 10 + (c - '0'), 10'000'000L);
  return value;
}

}  // namespace

std::optional<LdapFieldFailure> CheckLdapServerFields(UINT code_page, const LdapServerFields& f) {
  auto blank = [&](const std::string& text) { return ansitext::IsBlankText(code_page, text); };
  if (f.server.empty()) return LdapFieldFailure{216, kIdLdapServer, false, false};
  if (blank(f.server)) return LdapFieldFailure{220, kIdLdapServer, false, true};
  if (f.logon) {
    if (f.account.empty()) return LdapFieldFailure{217, kIdLdapAccount, false, false};
    if (blank(f.account)) return LdapFieldFailure{221, kIdLdapAccount, false, true};
    if (f.password.empty()) return LdapFieldFailure{218, kIdLdapPassword, false, false};
    if (blank(f.password)) return LdapFieldFailure{222, kIdLdapPassword, false, true};
  }
  if (blank(f.search_base)) return LdapFieldFailure{223, kIdLdapSearchBase, true, true};
  if (f.port.empty()) return LdapFieldFailure{305, kIdLdapPort, true, false};
  if (blank(f.port)) return LdapFieldFailure{306, kIdLdapPort, true, true};
  // Ports outside 1 to 65535 cannot be connected to.
  if (!AllDigits(f.port) || DecimalValue(f.port) < 1 || DecimalValue(f.port) > 65535) {
    return LdapFieldFailure{310, kIdLdapPort, true, false};
  }
  if (f.matches.empty()) return LdapFieldFailure{353, kIdLdapMatches, true, false};
  if (!AllDigits(f.matches) || DecimalValue(f.matches) < 1 || DecimalValue(f.matches) > 1000) {
    return LdapFieldFailure{355, kIdLdapMatches, true, false};
  }
  return std::nullopt;
}

}  // namespace mfd::bookmgr
