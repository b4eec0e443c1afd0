// LDAP client: stands in for the Windows LDAP library (wldap32) as the
// directory query uses it: open a session plain or over SSL, bind with a
// simple name and password, run one subtree search with a time limit, walk
// the entries and their attribute values, unbind.
//
// Differences from the Windows library, each failing clearly:
// - The negotiated bind (the caller's own logon identity) has no counterpart
//   here: NegotiateBind() answers kAuthMethodNotSupported and traces why.
// - Over SSL the server's certificate is always verified, against the
//   system's trust store or the CA file of the environment setting
//   LDAPTLS_CACERT (or TlsOptions::ca_file). An unverified server is refused.
// - Open() connects at once (as ldap_open does), so a closed port or an SSL
//   handshake that fails is reported by Open(), not by the first bind.
// - Every wait for the server is bounded (WaitLimits), and a bind's or a
//   search's can be stopped by the caller (Open's connect, at most 10 s,
//   cannot); a reply message larger than the
//   setting LDAP_MAX_REPLY_BYTES (default kDefaultMaxReplyBytes) is refused
//   before it is read, and the session answers kServerDown from then on.
//
// Strings given to a session (search base, filter, bind name, password) are
// in the process's ANSI code page, read at each call, and are sent as UTF-8,
// as the Windows library's narrow functions send them (see wire_text.h for
// the filter's escapes). Entries come back as the server sent them: DNs and
// values in UTF-8 (or whatever bytes the directory holds), for the caller to
// convert.
//
// Calls return the LDAP result codes of RFC 4511 and the client-side codes
// (kServerDown 81, kTimeout 85, kConnectError 91, ...), which match the
// Windows library's numbers (libldap's negative client codes are mapped).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mfd::ldap {

// Result codes the callers look at, with the numbers of the wire protocol
// and of the client library.
enum ResultCode : int {
  kSuccess = 0,
  kTimeLimitExceeded = 3,
  kSizeLimitExceeded = 4,
  kAuthMethodNotSupported = 7,
  kInvalidCredentials = 49,
  kServerDown = 81,
  kLocalError = 82,
  kTimeout = 85,
  kFilterError = 87,
  kUserCancelled = 88,
  kParamError = 89,
  kNoMemory = 90,
  kConnectError = 91,
};

struct TlsOptions {
  std::string ca_file;  // empty: LDAPTLS_CACERT, else the system trust store
};

// The largest reply message a session reads unless LDAP_MAX_REPLY_BYTES
// says otherwise: room for entries with photos and certificates, far below
// what a hostile server could make the process hold.
inline constexpr std::size_t kDefaultMaxReplyBytes = 8 * 1024 * 1024;

// What ends a session's waits for the server besides an answer.
struct WaitLimits {
  // The longest one call (Open, a bind, a search) waits for the server: it
  // then abandons its request and answers kTimeout. Open's connect and SSL
  // handshake wait at most 10 s of it. Zero or less: the default; more than
  // a day: a day.
  std::chrono::milliseconds per_call{std::chrono::minutes(1)};
  // Asked before each slice of at most kStopPollInterval of a bind's or a
  // search's wait; true abandons the request and the call answers
  // kUserCancelled. Empty: never stopped. Called on the calling thread.
  std::function<bool()> stop_requested;
};

// How promptly a wait notices stop_requested.
inline constexpr std::chrono::milliseconds kStopPollInterval{100};

struct Attribute {
  std::string name;                 // as the server spells it
  std::vector<std::string> values;  // raw bytes of each value
};

struct Entry {
  std::string dn;
  std::vector<Attribute> attributes;  // in the server's order
};

// Entries of one search, in the server's order. A search stopped by a time
// or size limit keeps the entries received before the limit.
struct SearchResult {
  std::vector<Entry> entries;
};

class Session {
 public:
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens a session to host:port and connects; `limits` bound this and
  // every later call of the session. On failure returns null and sets *code
  // (kConnectError, kServerDown, kTimeout, kLocalError for TLS set-up).
  static std::unique_ptr<Session> Open(const std::string& host, int port, bool ssl,
                                       const TlsOptions& tls, int* code,
                                       WaitLimits limits = {});

  // Simple bind (`dn` and `password` in the ANSI code page, empty `dn`:
  // anonymous); kInvalidCredentials for a wrong password, kTimeout or
  // kUserCancelled when the wait ended first.
  int SimpleBind(const std::string& dn, const std::string& password);

  // Negotiated bind with the caller's logon identity: not available here.
  int NegotiateBind();

  // Subtree search for all attributes; `base` and `filter` (RFC 4515 text)
  // in the ANSI code page. time_limit_seconds (0 = none) is
  // asked of the server and, with the session's per-call limit, bounds the
  // wait. size_limit (0 = none) is asked of the server and also kept here:
  // once that many entries arrived the rest is abandoned and the search
  // answers kSizeLimitExceeded. Entries received before a limit, a time-out
  // or a stop are kept in *result even when the code is not kSuccess.
  int Search(const std::string& base, const std::string& filter,
             int time_limit_seconds, int size_limit, SearchResult* result);

  // The same search, handing each entry to `on_entry` as it arrives instead
  // of keeping it: a caller that converts or writes entries does so while
  // the server sends the next ones. The entry lives only during the call.
  int Search(const std::string& base, const std::string& filter, int time_limit_seconds,
             int size_limit, const std::function<void(const Entry&)>& on_entry);

  // Ends the session; later calls answer kServerDown. Safe to call twice.
  int Unbind();

  // The session's last result code.
  int LastError() const { return last_error_; }

 private:
  struct Handle;
  explicit Session(std::unique_ptr<Handle> handle);

  std::unique_ptr<Handle> handle_;
  int last_error_ = kSuccess;
};

}  // namespace mfd::ldap
