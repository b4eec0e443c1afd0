// The steps of one directory query: connect and bind, search and collect the
// entries as result nodes, write the result file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addressbook/sources/dirquery/ldap_log.h"
#include "addressbook/sources/dirquery/ldap_result_node.h"
#include "platform/ldap/ldap_client.h"
#include "platform/win32/types.h"

namespace mfd::dirquery {

struct ConnectRequest {
  std::string server;
  int port = 389;
  bool ssl = false;
  bool secure_password = false;  // negotiated bind with the caller's identity
  std::string account;
  std::string password;
};

struct SearchRequest {
  std::string base;
  std::string filter;
  int timeout_minutes = 0;
  int matches_limit = 0;
  std::string character_set;
};

// Opens and binds a session into *session. 0, or kLdapNoConnection /
// kLdapBindFailed; a failed bind unbinds before it returns.
int ConnectLDAPServer(const ConnectRequest& request, LdapLog& log,
                      std::unique_ptr<ldap::Session>* session);

// Runs the search and collects at most matches_limit entries (at least one
// when there is one) into *nodes, converted into the process's ANSI code
// page. Stops early, keeping what it has, when the named event
// "LDAPFindStopEvent" exists and is set. Unbinds the session on every path.
// 0, or kLdapSearchFailed, kLdapNoLanguageLibrary, kLdapTimeLimitExceeded,
// kLdapTimedOut.
int SearchLDAPDirectory(ldap::Session& session, const SearchRequest& request, LdapLog& log,
                        std::vector<LDAPResultNode>* nodes);

// Writes the nodes to `path` (emptied first, owner-only). 0, or
// kLdapNoLanguageLibrary / kLdapResultFileFailed.
int WriteLDAPResultFile(const std::vector<LDAPResultNode>& nodes, const std::string& path);

// Fills the node's field that the attribute `name` selects from `values`.
// Fax numbers are copied as they are; other values are converted first.
// Returns false when a value cannot be converted (or `source` is unknown).
struct EntryConverter {
  bool has_source = false;
  int source = 0;  // SourceEncoding
  UINT system_code_page = 1252;
  bool Fill(LDAPResultNode& node, const std::string& name,
            const std::vector<std::string>& values) const;
};

}  // namespace mfd::dirquery
