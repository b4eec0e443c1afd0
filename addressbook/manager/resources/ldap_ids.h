// Templates and controls of the LDAP server list dialog and its two pages.
#pragma once

#include "platform/ui/ui_types.h"

namespace mfd::bookmgr {

// These numbers tie the rows of the LDAP control tables to the dialog code that looks the controls
// up. The two pages sit inside the tab control of the server list dialog, and no control number is
// used twice across the three templates, so a command number alone tells which control sent it.
// Keep that so when adding one.
inline constexpr UINT kLdapServerListTemplate = 1005;
inline constexpr UINT kLdapServerPageTemplate = 1006;
inline constexpr UINT kLdapOptionsPageTemplate = 1007;

// Server list dialog (1005).
inline constexpr int kIdLdapTab = 1131;
inline constexpr int kIdLdapAdd = 1106;
inline constexpr int kIdLdapDelete = 1107;
inline constexpr int kIdLdapList = 1108;
inline constexpr int kIdLdapClose = 1110;
inline constexpr int kIdLdapListLabel = 1121;

// Server page (1006).
inline constexpr int kIdLdapServerLabel = 1134;
inline constexpr int kIdLdapServer = 1135;
// The check box has no separate label control, as its text is its own; the edits and drop-lists
// each have a label number.
inline constexpr int kIdLdapLogon = 1099;
inline constexpr int kIdLdapAccountLabel = 1101;
inline constexpr int kIdLdapAccount = 1100;
inline constexpr int kIdLdapPasswordLabel = 1103;
inline constexpr int kIdLdapPassword = 1102;
inline constexpr int kIdLdapSecurePassword = 1139;
inline constexpr int kIdLdapCharsetLabel = 1165;
inline constexpr int kIdLdapCharset = 1163;

// Options page (1007).
inline constexpr int kIdLdapConnectionGroup = 1140;
inline constexpr int kIdLdapPortLabel = 1142;
inline constexpr int kIdLdapPort = 1141;
inline constexpr int kIdLdapSsl = 1143;
inline constexpr int kIdLdapSearchGroup = 1144;
inline constexpr int kIdLdapTimeoutLabel = 1145;
inline constexpr int kIdLdapTimeout = 1148;
inline constexpr int kIdLdapMatchesLabel = 1146;
inline constexpr int kIdLdapMatches = 1149;
inline constexpr int kIdLdapSearchBaseLabel = 1105;
inline constexpr int kIdLdapSearchBase = 1150;

}  // namespace mfd::bookmgr
