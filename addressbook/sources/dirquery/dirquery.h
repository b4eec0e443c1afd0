// dirquery.so: searches an LDAP directory for address-book entries and
// writes them to the result file that the address-book manager reads.
#pragma once

#include "platform/base/export.h"
#include "platform/win32/types.h"

// Result codes of GetLDAPData (0 or more: entries written).
inline constexpr int kLdapNoConnection = -401;
inline constexpr int kLdapBindFailed = -402;
inline constexpr int kLdapResultFileFailed = -404;
inline constexpr int kLdapSearchFailed = -405;
inline constexpr int kLdapNoLanguageLibrary = -406;
inline constexpr int kLdapTimeLimitExceeded = -407;
inline constexpr int kLdapTimedOut = -408;

// Connects to `server`:`port` (over SSL when `ssl` is 1), binds with
// `account` and `password` (or, when `secure_password` is 1, with the
// caller's logon identity, which this platform does not offer: bind
// failure), searches the subtree `search_base` with `filter` for at most
// `timeout_minutes`, converts the entries from `character_set` into the
// process's ANSI code page and writes at most `matches_limit` of them to
// "ldap_<server>.dat" in the profile folder. The search stops early when the
// named event "LDAPFindStopEvent" is set.
// The export's type, for callers that bind it by name.
using GetLDAPDataFn = int (*)(const char* server, const char* account, const char* password,
                              const char* search_base, const char* filter, int port, BYTE ssl,
                              int timeout_minutes, int matches_limit, BYTE secure_password,
                              const char* character_set);

extern "C" MFD_EXPORT int GetLDAPData(const char* server, const char* account, const char* password,
                           const char* search_base, const char* filter, int port,
                           BYTE ssl, int timeout_minutes, int matches_limit,
                           BYTE secure_password, const char* character_set);
