// ABVLDAPLog.dat: one line per LDAP call with its result code, written when
// the address-book setting EnableLog is 1.
#pragma once

#include <string>

namespace mfd::dirquery {

// Name of an LDAP result code for the log ("LDAP_SUCCESS", ...).
const char* LdapErrorName(int code);

class LdapLog {
 public:
  // Reads EnableLog; when it is 1, replaces the log with an empty one
  // (owner-only).
  static LdapLog Start();
  // A log that writes to `path` (tests).
  explicit LdapLog(std::string path) : path_(std::move(path)) {}

  // Appends "<date> \t<time> \t<call> \t \t<name> \tError Code:0x<code> ".
  // The first line that cannot be written turns logging off, as does a link
  // or another user's file at the path.
  void Call(const char* call, int code);

 private:
  LdapLog() = default;
  std::string path_;  // empty: logging off
};

}  // namespace mfd::dirquery
