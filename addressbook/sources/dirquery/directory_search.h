// The steps of one directory query: connect and bind, search and convert the
// entries into the result file's text as they come, write the result file.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/sources/dirquery/ldap_log.h"
#include "addressbook/sources/dirquery/ldap_result_node.h"
#include "addressbook/sources/dirquery/ldap_result_writer.h"
#include "platform/ldap/ldap_client.h"
#include "platform/win32/types.h"

namespace mfd::dirquery {

// The search time-out of a caller that gave none (0 or less): the address
// book's own default of one minute.
inline constexpr int kDefaultTimeoutMinutes = 1;

// How long each wait for the server may last for a caller's search
// time-out in minutes: that time-out, or kDefaultTimeoutMinutes.
std::chrono::milliseconds WaitLimitOf(int timeout_minutes);

// ConnectLDAPServer's answer when the stop event ended the bind: not an
// error, the query ends with nothing collected. Never a GetLDAPData result.
inline constexpr int kQueryStopped = 1;

// The one stop signal of a query: the named auto-reset event
// "LDAPFindStopEvent", when the caller made one before the query began.
// Checking it consumes a signal.
class StopEvent {
 public:
  StopEvent();
  ~StopEvent();
  StopEvent(const StopEvent&) = delete;
  StopEvent& operator=(const StopEvent&) = delete;

  bool Signalled() const;

 private:
  HANDLE handle_;
};

struct ConnectRequest {
  std::string server;
  int port = 389;
  bool ssl = false;
  bool secure_password = false;  // negotiated bind with the caller's identity
  std::string account;
  std::string password;
  std::chrono::milliseconds wait_limit = WaitLimitOf(kDefaultTimeoutMinutes);
};

struct SearchRequest {
  std::string base;
  std::string filter;
  // Asked of the server (in whole seconds) and the longest wait for it.
  std::chrono::milliseconds time_limit = WaitLimitOf(kDefaultTimeoutMinutes);
  int matches_limit = 0;
  std::string character_set;
};

// Opens and binds a session into *session; its waits (the connect's at most
// 10 s) last at most request.wait_limit each and end when `stop` is
// signalled, which must outlive the session. 0, or kLdapNoConnection,
// kLdapBindFailed, kLdapTimedOut (no answer to the bind), kQueryStopped; a
// failed or stopped bind unbinds before it returns.
int ConnectLDAPServer(const ConnectRequest& request, const StopEvent& stop, LdapLog& log,
                      std::unique_ptr<ldap::Session>* session);

// Runs the search, asking the server for at most matches_limit entries (at
// least one) and reading no more than that, and appends each to `file` as it
// arrives, converted into the process's ANSI code page (starting `file` with
// the language library). Stops early, keeping what it has, when the stop
// event the session waits with is signalled. Unbinds the session on every
// path. 0, or kLdapSearchFailed (a reply over the session's cap included,
// or a value that cannot be converted), kLdapNoLanguageLibrary,
// kLdapTimeLimitExceeded, kLdapTimedOut; `file` must not be saved after a
// failure.
int SearchLDAPDirectory(ldap::Session& session, const SearchRequest& request, LdapLog& log,
                        LdapResultWriter* file);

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
