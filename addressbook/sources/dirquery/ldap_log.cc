/*
 * Appends a line for each reported LDAP call to a text log in the book folder, when a per-user
 * registry setting asks for it. Start decides this once and keeps the answer in path_, where empty
 * means off. Call reopens the file for each line and clears path_ when opening or writing fails,
 * so later calls write nothing and the query itself goes on.
 */
#include "addressbook/sources/dirquery/ldap_log.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "common/abfiles/book_folder.h"
#include "platform/registry/registry.h"
#include "platform/win32/private_file.h"

namespace mfd::dirquery {
namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";

struct CodeName {
  int code;
  const char* name;
};

// Codes 92 and 94 share a name; the hex code on the log line, 0x5c or 0x5e, tells them apart.
constexpr CodeName kNames[] = {
    {0, "LDAP_SUCCESS"},
    {3, "LDAP_TIMELIMIT_EXCEEDED"},
    {4, "LDAP_SIZELIMIT_EXCEEDED"},
    {7, "LDAP_AUTH_METHOD_NOT_SUPPORTED"},
    {16, "LDAP_NO_SUCH_ATTRIBUTE"},
    {20, "LDAP_ATTRIBUTE_OR_VALUE_EXISTS"},
    {21, "LDAP_INVALID_SYNTAX"},
    {48, "LDAP_INAPPROPRIATE_AUTH"},
    {49, "LDAP_INVALID_CREDENTIALS"},
    {50, "LDAP_INSUFFICIENT_RIGHTS"},
    {51, "LDAP_BUSY"},
    {52, "LDAP_UNAVAILABLE"},
    {65, "LDAP_OBJECT_CLASS_VIOLATION"},
    {81, "LDAP_SERVER_DOWN"},
    {83, "LDAP_ENCODING_ERROR"},
    {84, "LDAP_DECODING_ERROR"},
    {85, "LDAP_TIMEOUT"},
    {86, "LDAP_AUTH_UNKNOWN"},
    {87, "LDAP_FILTER_ERROR"},
    {89, "LDAP_PARAM_ERROR"},
    {91, "LDAP_CONNECT_ERROR"},
    {92, "LDAP_NOT_SUPPORTED"},
    {93, "LDAP_CONTROL_NOT_FOUND"},
    {94, "LDAP_NOT_SUPPORTED"},
};

}  // namespace

const char* LdapErrorName(int code) {
  for (const CodeName& entry : kNames) {
    if (entry.code == code) return entry.name;
  }
  return "LDAP_ERROR";
}

LdapLog LdapLog::Start() {
  LdapLog log;
  auto settings = registry::Key::Open(HKEY_CURRENT_USER, kSettingsKey);
  // A missing value reads as 0, and any value other than 1 also leaves logging off.
  if (!settings || settings.GetDword("EnableLog").value_or(0) != 1) return log;
  // In the books' folder, checked as the books are.
  const std::optional<std::filesystem::path> folder = abfiles::OwnBookFolder();
  if (!folder) return log;
  const std::filesystem::path path = *folder / "ABVLDAPLog.dat";
  // A new empty file replaces the last run's log (or a link planted there).
  if (!win32::WritePrivateFile(path.string(), "")) return log;
  // Set last, so each earlier return hands back a log that is switched off.
  log.path_ = path.string();
  return log;
}

void LdapLog::Call(const char* call, int code) {
  if (path_.empty()) return;
  auto file = win32::OpenAppendLog(path_);
  if (!file) {
    path_.clear();
    return;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char line[512];
  const int length =
      std::snprintf(line, sizeof(line), "%d-%d-%d \t%d:%d:%d \t%s \t \t%s \tError Code:0x%x \n",
                    local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                    local.tm_min, local.tm_sec, call, LdapErrorName(code),
                    static_cast<unsigned>(code));
  // snprintf returns the length the whole line needed, not what fitted: 600 is cut to the 511
  // characters in the buffer, losing the newline. A negative result, an error, writes nothing.
  const std::size_t size = length < 0 ? 0 : std::min<std::size_t>(length, sizeof(line) - 1);
  if (!win32::WriteAll(*file, std::string_view(line, size))) path_.clear();
}

}  // namespace mfd::dirquery
