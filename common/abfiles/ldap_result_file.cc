/*
 * Turns a server text into the name of its result file, replacing characters one for one, so "a:1"
 * and "a_1" lead to the same file.
 */
#include "common/abfiles/ldap_result_file.h"

#include <filesystem>

#include "platform/win32/folders.h"

namespace mfd::abfiles {

std::string LdapResultFileName(std::string_view server) {
  std::string name = "ldap_";
  for (char c : server) {
    // The ranges are spelled out because isalnum would depend on the locale.
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '-' || c == '_';
    name.push_back(safe ? c : '_');
  }
  return name + ".dat";
}

std::string LdapResultFilePath(std::string_view server) {
  return (std::filesystem::path(win32::ProfileFolder()) / LdapResultFileName(server)).string();
}

}  // namespace mfd::abfiles
