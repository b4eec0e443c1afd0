// The checks the LDAP server dialog makes before it stores a server, in
// their fixed order: the first failing one names its message (language
// text), the control to focus (on which page) and whether that control is
// emptied. Texts are ANSI bytes.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/types.h"

namespace mfd::bookmgr {

struct LdapServerFields {
  std::string server{}, account{}, password{}, search_base{}, port{}, matches{};
  bool logon = false;
};

struct LdapFieldFailure {
  UINT message;
  int control;
  bool options_page;  // else the server page
  bool clear;
};

std::optional<LdapFieldFailure> CheckLdapServerFields(UINT code_page, const LdapServerFields& fields);

}  // namespace mfd::bookmgr
