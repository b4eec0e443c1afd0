// The configured LDAP directories in the registry (HKCU): the count key
// "LDAP\LDAPServerCount" with "No of Servers", and one key "LDAP\LDAPServer<n>"
// per directory, numbered from 1 without gaps. Texts are UTF-8 as the
// registry layer stores them.
//
// Changes keep two rules even when a registry call fails half-way: a server
// is never deleted before its replacement is fully written, and "No of
// Servers" always equals the number of keys present from 1 upwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace mfd::bookmgr {

inline constexpr char kViewerSettingsKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
inline constexpr char kLdapKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility\\LDAP";
inline constexpr int kMaxLdapServers = 16;

struct LdapServerSettings {
  std::string server;
  std::string account;
  std::string password;
  std::string search_base;
  DWORD logon = 0;
  DWORD secure_password = 0;
  DWORD ssl = 0;
  DWORD search_timeout = 1;
  DWORD matches_return = 100;
  std::string port = "389";
  std::string character_set;
};

// "...\LDAP\LDAPServer<n>".
std::string LdapServerKeyPath(int n);

// "No of Servers"; nullopt when the key or value cannot be read. With
// `create`, a missing key is made and a missing value written as 0.
std::optional<int> ReadLdapServerCount(bool create);

// "LDAP Server" of key n, cut to `limit` bytes of the ANSI code page (never
// inside a character); nullopt when unreadable.
std::optional<std::string> ReadLdapServerName(int n, std::size_t limit);

// Every value of key n; nullopt when the key or any value is missing.
std::optional<LdapServerSettings> ReadLdapServer(int n);

enum class StoreResult {
  kDone,
  kFull,          // already kMaxLdapServers servers
  kRegistryError  // a key or value could not be read, written or deleted
};

// Writes `settings` as server count + 1 and raises the count.
StoreResult AppendLdapServer(const LdapServerSettings& settings);

// Server n replaced by `settings`, stored as the last server: written first
// at the end, then n is deleted and the later keys move down. A failed
// write leaves server n as it was.
StoreResult ReplaceLdapServer(int n, const LdapServerSettings& settings);

// Deletes server n and moves the later keys down by one.
StoreResult DeleteLdapServer(int n);

}  // namespace mfd::bookmgr
