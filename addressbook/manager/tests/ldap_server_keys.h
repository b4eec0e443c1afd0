// Where the LDAP server dialog keeps its servers in the user's registry, as
// the tests read them back.
#pragma once

#include <string>

#include "platform/registry/registry.h"

namespace bookmgr_test {

inline constexpr char kLdap[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility\\LDAP";

// The key of server `n` (from 1).
inline std::string ServerKey(int n) { return std::string(kLdap) + "\\LDAPServer" + std::to_string(n); }

// "No of Servers"; 9999 when it cannot be read.
inline DWORD StoredCount() {
  return mfd::registry::Key::Open(HKEY_CURRENT_USER, std::string(kLdap) + "\\LDAPServerCount")
      .GetDword("No of Servers")
      .value_or(9999);
}

}  // namespace bookmgr_test
