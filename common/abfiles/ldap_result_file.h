// Name of the LDAP result file that the directory query writes and the
// address-book manager reads: "ldap_" + server text + ".dat" in the profile
// folder. Both sides build it here, so that they agree.
#pragma once

#include <string>
#include <string_view>

namespace mfd::abfiles {

// "ldap_<server>.dat", where every character of the server text that is not
// a letter, digit, '.', '-' or '_' becomes '_', so that no server text can
// name another folder or file. An empty server text gives "ldap_.dat".
std::string LdapResultFileName(std::string_view server);

// The file's full path in the profile folder.
std::string LdapResultFilePath(std::string_view server);

}  // namespace mfd::abfiles
