// The LDAP server keys written, copied and deleted so that the count and the
// numbered keys stay in step when a registry call fails.

#include "addressbook/manager/ldap/ldap_server_store.h"

#include "common/ansitext/ansi_text.h"
#include "platform/registry/registry.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

using registry::Key;

// Keeps the list of LDAP servers in the current user's registry as keys numbered from 1 and a
// separate count. Changes read the count first, then write or remove server keys, and store the
// count last, so that it describes keys already in place. Replacing combines the two other
// changes: the new settings go to the end, then the old key is deleted and the later ones are
// copied down. Reading a server is all or nothing, which is why writing stores every value, even
// empty ones.
constexpr char kCountKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility\\LDAP\\LDAPServerCount";
constexpr char kCountValue[] = "No of Servers";
constexpr std::size_t kTextLimit = 255;

// The limits count the text's ANSI bytes, as the servers' buffers did; a cut
// never splits a character.
std::string Cut(std::string text, std::size_t limit) {
  const std::string ansi = win32::ToAnsi(text);
  // A text that fits comes back untouched, without the round trip through ANSI, which loses
  // characters the code page lacks.
  if (ansi.size() <= limit) return text;
  return win32::FromAnsi(ansitext::CutText(win32::AnsiCodePage(), ansi, limit));
}

bool WriteServer(int n, const LdapServerSettings& s) {
  const Key key = Key::Create(HKEY_CURRENT_USER, LdapServerKeyPath(n));
  if (!key) return false;
  const bool logon = s.logon == 1;
  // The chain stops at the first failed write and leaves the key half filled; the callers then
  // delete it. Without logon the credentials are stored as "" and 0 rather than left out, because
  // ReadLdapServer needs every value present.
  return key.SetString("LDAP Server", s.server) == ERROR_SUCCESS &&
         key.SetString("Account", logon ? s.account : "") == ERROR_SUCCESS &&
         key.SetString("Password", logon ? s.password : "") == ERROR_SUCCESS &&
         key.SetString("Search Base", s.search_base) == ERROR_SUCCESS &&
         key.SetDword("Server Logon", s.logon) == ERROR_SUCCESS &&
         key.SetDword("Secure Password", logon ? s.secure_password : 0) == ERROR_SUCCESS &&
         key.SetDword("SSL", s.ssl) == ERROR_SUCCESS &&
         key.SetDword("Search Timeout", s.search_timeout) == ERROR_SUCCESS &&
         key.SetDword("Matches Return", s.matches_return) == ERROR_SUCCESS &&
         key.SetString("Port Number", s.port) == ERROR_SUCCESS &&
         key.SetString("Character Set", s.character_set) == ERROR_SUCCESS;
}

bool DeleteKey(int n) {
  const Key ldap = Key::Open(HKEY_CURRENT_USER, kLdapKey, KEY_ALL_ACCESS);
  return ldap && ldap.DeleteTree("LDAPServer" + std::to_string(n)) == ERROR_SUCCESS;
}

bool KeyExists(int n) { return static_cast<bool>(Key::Open(HKEY_CURRENT_USER, LdapServerKeyPath(n))); }

// Every value of key `from` into key `to`, as stored (a server stored
// without some value moves as it is).
bool CopyKey(int from, int to) {
  const Key source = Key::Open(HKEY_CURRENT_USER, LdapServerKeyPath(from));
  if (!source) return false;
  const Key target = Key::Create(HKEY_CURRENT_USER, LdapServerKeyPath(to));
  if (!target) return false;
  for (const std::string& name : source.ValueNames()) {
    const std::optional<DWORD> type = source.GetType(name);
    std::optional<std::vector<BYTE>> data = source.GetBinary(name);
    // A failure part way leaves the target incomplete; DeleteLdapServer removes it.
    if (!type || !data) return false;
    // Texts are cut to 255 ANSI bytes and keep their type; other values are copied byte for byte.
    if (*type == REG_SZ || *type == REG_EXPAND_SZ) {
      std::optional<std::string> text = source.GetString(name);
      if (!text || target.SetString(name, Cut(*text, kTextLimit), *type) != ERROR_SUCCESS) return false;
      continue;
    }
    if (target.SetBinary(name, *data, *type) != ERROR_SUCCESS) return false;
  }
  return true;
}

bool WriteCount(int count) {
  const Key key = Key::Create(HKEY_CURRENT_USER, kCountKey);
  return key && key.SetDword(kCountValue, static_cast<DWORD>(count)) == ERROR_SUCCESS;
}

// The keys present from 1 upwards, looking no further than `limit`.
int PresentKeys(int limit) {
  // Stops at the first gap: with keys 1, 2 and 4 and a limit of 4 the result is 2.
  int n = 0;
  while (n < limit && KeyExists(n + 1)) ++n;
  return n;
}

}  // namespace

std::string LdapServerKeyPath(int n) {
  return std::string(kLdapKey) + "\\LDAPServer" + std::to_string(n);
}

std::optional<int> ReadLdapServerCount(bool create) {
  const Key key = create ? Key::Create(HKEY_CURRENT_USER, kCountKey)
                         : Key::Open(HKEY_CURRENT_USER, kCountKey);
  if (!key) return std::nullopt;
  if (std::optional<DWORD> count = key.GetDword(kCountValue)) {
    // Capped before the cast, since a stored 0xFFFFFFFF would otherwise turn into -1. The cap also
    // bounds the loops that run up to the count.
    return static_cast<int>(std::min<DWORD>(*count, 1000));
  }
  if (!create || key.SetDword(kCountValue, 0) != ERROR_SUCCESS) return std::nullopt;
  return 0;
}

std::optional<std::string> ReadLdapServerName(int n, std::size_t limit) {
  const Key key = Key::Open(HKEY_CURRENT_USER, LdapServerKeyPath(n));
  if (!key) return std::nullopt;
  std::optional<std::string> name = key.GetString("LDAP Server");
  if (!name) return std::nullopt;
  return Cut(std::move(*name), limit);
}

std::optional<LdapServerSettings> ReadLdapServer(int n) {
  const Key key = Key::Open(HKEY_CURRENT_USER, LdapServerKeyPath(n));
  if (!key) return std::nullopt;
  LdapServerSettings s;
  // Writes the member only when the value exists; the false result ends the chain below, and the
  // partly filled struct is dropped.
  auto text = [&](const char* name, std::string* out) {
    std::optional<std::string> value = key.GetString(name);
    if (value) *out = Cut(std::move(*value), kTextLimit);
    return value.has_value();
  };
  auto dword = [&](const char* name, DWORD* out) {
    std::optional<DWORD> value = key.GetDword(name);
    if (value) *out = *value;
    return value.has_value();
  };
  if (!text("Password", &s.password) || !text("Account", &s.account) ||
      !text("Character Set", &s.character_set) || !text("Search Base", &s.search_base) ||
      !text("Port Number", &s.port) || !text("LDAP Server", &s.server) ||
      !dword("Server Logon", &s.logon) || !dword("SSL", &s.ssl) ||
      !dword("Secure Password", &s.secure_password) || !dword("Search Timeout", &s.search_timeout) ||
      !dword("Matches Return", &s.matches_return)) {
    return std::nullopt;
  }
  return s;
}

StoreResult AppendLdapServer(const LdapServerSettings& settings) {
  const std::optional<int> count = ReadLdapServerCount(true);
  if (!count) return StoreResult::kRegistryError;
  if (*count >= kMaxLdapServers) return StoreResult::kFull;
  const int n = *count + 1;
  // The key is written before the count, so a raised count never refers to a key still to be
  // written.
  if (!WriteServer(n, settings) || !WriteCount(n)) {
    DeleteKey(n);
    return StoreResult::kRegistryError;
  }
  return StoreResult::kDone;
}

StoreResult ReplaceLdapServer(int n, const LdapServerSettings& settings) {
  const std::optional<int> count = ReadLdapServerCount(true);
  if (!count || n < 1 || n > *count) return StoreResult::kRegistryError;
  // There is no kFull check here: with 16 servers the new one is briefly number 17, until the
  // deletion brings the count back to 16.
  const int last = *count + 1;
  if (!WriteServer(last, settings) || !WriteCount(last)) {
    DeleteKey(last);
    return StoreResult::kRegistryError;
  }
  // With 3 servers and n = 2, key 4 is written, 2 is deleted, 3 moves to 2 and 4 to 3. An error
  // from this step does not mean that nothing changed, as the new settings are already stored.
  return DeleteLdapServer(n);
}

StoreResult DeleteLdapServer(int n) {
  const std::optional<int> count = ReadLdapServerCount(true);
  if (!count || n < 1 || n > *count) return StoreResult::kRegistryError;
  if (!DeleteKey(n)) return StoreResult::kRegistryError;
  bool moved = true;
  // Must run upwards, so that key k - 1 is already free when k is copied into it. Deleting 2 of 4
  // moves 3 to 2, then 4 to 3.
  for (int k = n + 1; k <= *count && moved; ++k) {
    moved = CopyKey(k, k - 1);
    if (!moved) {
      // Removes the partial copy, which PresentKeys would otherwise count as a server.
      DeleteKey(k - 1);
      break;
    }
    moved = DeleteKey(k);
  }
  // WriteCount stands first in the condition so that it runs even after a failed move. If copying
  // 3 to 2 fails among 4 servers, the count becomes 1, the keys before the gap.
  if (!WriteCount(PresentKeys(*count)) || !moved) return StoreResult::kRegistryError;
  return StoreResult::kDone;
}

}  // namespace mfd::bookmgr
