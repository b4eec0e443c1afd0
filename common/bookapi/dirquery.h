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
// failure), searches the subtree `search_base` with `filter`, converts the
// entries from `character_set` into the process's ANSI code page and writes
// at most `matches_limit` of them (at least one) to "ldap_<server>.dat" in
// the profile folder; no more than that are asked for or read. Each wait for
// the server (the bind's, the search's) lasts at most `timeout_minutes`, one
// minute when it is 0 or less; a wait that runs out answers kLdapTimedOut.
// A reply larger than LDAP_MAX_REPLY_BYTES fails the search.
// When the named event "LDAPFindStopEvent" is set the query stops at once,
// whatever it waits for, and writes what it collected (0 or more entries).
// The export's type, for callers that bind it by name.
using GetLDAPDataFn = int (*)(const char* server, const char* account, const char* password,
                              const char* search_base, const char* filter, int port, BYTE ssl,
                              int timeout_minutes, int matches_limit, BYTE secure_password,
                              const char* character_set);

extern "C" MFD_EXPORT int GetLDAPData(const char* server, const char* account, const char* password,
                           const char* search_base, const char* filter, int port,
                           BYTE ssl, int timeout_minutes, int matches_limit,
                           BYTE secure_password, const char* character_set);
