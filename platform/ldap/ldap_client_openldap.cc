// Backend on OpenLDAP's libldap. One LDAP* per session; TLS options are set
// on the handle and a fresh TLS context is made for it, so sessions with
// different CA files do not share settings.
//
// Binds and searches are sent without waiting and their replies awaited
// with ldap_result in slices of kStopPollInterval, so that the caller's stop
// request and the per-call deadline are looked at between slices; a request
// given up on is abandoned. LDAP_OPT_TIMEOUT bounds any wait libldap makes
// on its own. The reply cap sits on the connection's Sockbuf: libldap then
// refuses a message by its declared length, before it allocates for it.

#include <ldap.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ldap/ldap_client.h"
#include "platform/ldap/wire_text.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::ldap {
namespace {

using Clock = std::chrono::steady_clock;

// The longest a connect or a TLS handshake may take before the open fails.
constexpr std::chrono::milliseconds kConnectLimit = std::chrono::seconds(10);
// The longest per-call limit kept; deadlines past it could overflow the clock.
constexpr std::chrono::milliseconds kLongestCallLimit = std::chrono::hours(24);

}  // namespace

struct Session::Handle {
  LDAP* ld = nullptr;
  WaitLimits limits;
  std::size_t max_reply_bytes = kDefaultMaxReplyBytes;

  ~Handle() {
    if (ld != nullptr) ldap_unbind_ext_s(ld, nullptr, nullptr);
  }

  int Await(int msgid, Clock::time_point deadline, LDAPMessage** reply);
  int Abandon(int msgid, int code);
  int Collect(int msgid, Clock::time_point deadline, int size_limit,
              const std::function<void(const Entry&)>& on_entry);
};

namespace {

bool SetTlsOptions(LDAP* ld, const TlsOptions& tls) {
  int demand = LDAP_OPT_X_TLS_DEMAND;
  if (ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand) != LDAP_OPT_SUCCESS) {
    return false;
  }
  // libldap reads LDAPTLS_CACERT once per process; read it per session so
  // that the setting holds for every session opened after it is set.
  std::string ca_file = tls.ca_file;
  if (ca_file.empty()) {
    const char* setting = std::getenv("LDAPTLS_CACERT");
    if (setting != nullptr) ca_file = setting;
  }
  if (!ca_file.empty() &&
      ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, ca_file.c_str()) != LDAP_OPT_SUCCESS) {
    return false;
  }
  int is_server = 0;
  return ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &is_server) == LDAP_OPT_SUCCESS;
}

// libldap numbers its client-side codes -1 (server down) to -17; the Windows
// library numbers the same codes 81 to 97.
int ToClientCode(int rc) { return rc < 0 && rc >= -17 ? 80 - rc : rc; }

// The session's last libldap error as a client code; a connection that was
// dropped without one counts as kServerDown.
int LastClientCode(LDAP* ld) {
  int rc = LDAP_SERVER_DOWN;
  ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &rc);
  return rc == LDAP_SUCCESS ? kServerDown : ToClientCode(rc);
}

timeval ToTimeval(std::chrono::milliseconds span) {
  span = std::max(span, std::chrono::milliseconds(0));
  return timeval{static_cast<time_t>(span.count() / 1000),
                 static_cast<suseconds_t>(span.count() % 1000 * 1000)};
}

// The reply cap: LDAP_MAX_REPLY_BYTES when it is a positive number of
// bytes, else the default (a setting that is not one is traced).
std::size_t MaxReplyBytes() {
  const char* text = std::getenv("LDAP_MAX_REPLY_BYTES");
  if (text == nullptr || *text == '\0') return kDefaultMaxReplyBytes;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || *text == '-' || value == 0 || errno == ERANGE) {
    mfd::Trace("ldap::Session: LDAP_MAX_REPLY_BYTES \"%s\" is not a number of bytes; %zu used",
               text, kDefaultMaxReplyBytes);
    return kDefaultMaxReplyBytes;
  }
  return static_cast<std::size_t>(value);
}

bool CapReplies(LDAP* ld, std::size_t max_reply_bytes) {
  Sockbuf* socket_buffer = nullptr;
  if (ldap_get_option(ld, LDAP_OPT_SOCKBUF, &socket_buffer) != LDAP_OPT_SUCCESS ||
      socket_buffer == nullptr) {
    return false;
  }
  ber_len_t cap = max_reply_bytes;
  return ber_sockbuf_ctrl(socket_buffer, LBER_SB_OPT_SET_MAX_INCOMING, &cap) == 1;
}

std::string Uri(const std::string& host, int port, bool ssl) {
  std::string uri = ssl ? "ldaps://" : "ldap://";
  bool ipv6 = host.find(':') != std::string::npos;
  uri += ipv6 ? "[" + host + "]" : host;
  uri += ":" + std::to_string(port);
  return uri;
}

// Reads the entry of `message` into *entry, reusing the room its strings and
// lists have from the entry read before.
void ReadEntry(LDAP* ld, LDAPMessage* message, Entry* entry) {
  entry->dn.clear();
  if (char* dn = ldap_get_dn(ld, message)) {
    entry->dn = dn;
    ldap_memfree(dn);
  }
  std::size_t count = 0;
  BerElement* ber = nullptr;
  for (char* name = ldap_first_attribute(ld, message, &ber); name != nullptr;
       name = ldap_next_attribute(ld, message, ber)) {
    if (count == entry->attributes.size()) entry->attributes.emplace_back();
    Attribute& attribute = entry->attributes[count++];
    attribute.name = name;
    std::size_t values = 0;
    if (berval** found = ldap_get_values_len(ld, message, name)) {
      for (berval** v = found; *v != nullptr; ++v, ++values) {
        if (values == attribute.values.size()) attribute.values.emplace_back();
        attribute.values[values].assign((*v)->bv_val, (*v)->bv_len);
      }
      ldap_value_free_len(found);
    }
    attribute.values.resize(values);
    ldap_memfree(name);
  }
  if (ber != nullptr) ber_free(ber, 0);
  entry->attributes.resize(count);
}

}  // namespace

int Session::Handle::Abandon(int msgid, int code) {
  ldap_abandon_ext(ld, msgid, nullptr, nullptr);
  return code;
}

// Waits for the next message of request `msgid` until `deadline`, asking
// the stop request before each slice. kSuccess with *reply set (the caller
// frees it), or the code that ended the wait (the request then abandoned
// when the server may still answer it).
int Session::Handle::Await(int msgid, Clock::time_point deadline, LDAPMessage** reply) {
  for (;;) {
    if (limits.stop_requested && limits.stop_requested()) {
      return Abandon(msgid, kUserCancelled);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      mfd::Trace("ldap::Session: no answer within %lld ms; request abandoned",
                 static_cast<long long>(limits.per_call.count()));
      return Abandon(msgid, kTimeout);
    }
    timeval slice = ToTimeval(std::min(left, kStopPollInterval));
    *reply = nullptr;
    errno = 0;
    const int type = ldap_result(ld, msgid, LDAP_MSG_ONE, &slice, reply);
    if (type > 0) return kSuccess;
    if (type < 0) {
      if (errno == ERANGE) {
        mfd::Trace("ldap::Session: a reply over %zu bytes (LDAP_MAX_REPLY_BYTES) was refused",
                   max_reply_bytes);
      }
      return LastClientCode(ld);
    }
  }
}

// Reads the replies of search `msgid`, keeping its entries, until its end,
// the deadline, a stop, or size_limit kept entries (0: no limit).
int Session::Handle::Collect(int msgid, Clock::time_point deadline, int size_limit,
                             const std::function<void(const Entry&)>& on_entry) {
  Entry entry;
  int received = 0;
  for (;;) {
    LDAPMessage* reply = nullptr;
    if (int code = Await(msgid, deadline, &reply); code != kSuccess) return code;
    std::unique_ptr<LDAPMessage, int (*)(LDAPMessage*)> owned(reply, ldap_msgfree);
    switch (ldap_msgtype(reply)) {
      case LDAP_RES_SEARCH_ENTRY:
        ReadEntry(ld, reply, &entry);
        on_entry(entry);
        if (size_limit > 0 && ++received >= size_limit) {
          return Abandon(msgid, kSizeLimitExceeded);
        }
        break;
      case LDAP_RES_SEARCH_RESULT: {
        int code = LDAP_OTHER;
        const int rc = ldap_parse_result(ld, reply, &code, nullptr, nullptr, nullptr, nullptr, 0);
        return ToClientCode(rc != LDAP_SUCCESS ? rc : code);
      }
      default:  // references and intermediate replies are not followed
        break;
    }
  }
}

Session::Session(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
Session::~Session() = default;

std::unique_ptr<Session> Session::Open(const std::string& host, int port, bool ssl,
                                       const TlsOptions& tls, int* code, WaitLimits limits) {
  *code = kSuccess;
  if (host.empty() || port <= 0 || port > 65535) {
    *code = kParamError;
    return nullptr;
  }
  auto handle = std::make_unique<Handle>();
  if (limits.per_call.count() <= 0) limits.per_call = WaitLimits{}.per_call;
  limits.per_call = std::min(limits.per_call, kLongestCallLimit);
  handle->limits = std::move(limits);
  handle->max_reply_bytes = MaxReplyBytes();
  if (ldap_initialize(&handle->ld, Uri(host, port, ssl).c_str()) != LDAP_SUCCESS) {
    *code = kConnectError;
    return nullptr;
  }
  int version = LDAP_VERSION3;
  ldap_set_option(handle->ld, LDAP_OPT_PROTOCOL_VERSION, &version);
  ldap_set_option(handle->ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  timeval connect_limit = ToTimeval(std::min(kConnectLimit, handle->limits.per_call));
  timeval call_limit = ToTimeval(handle->limits.per_call);
  if (ldap_set_option(handle->ld, LDAP_OPT_NETWORK_TIMEOUT, &connect_limit) != LDAP_OPT_SUCCESS ||
      ldap_set_option(handle->ld, LDAP_OPT_TIMEOUT, &call_limit) != LDAP_OPT_SUCCESS) {
    *code = kLocalError;
    return nullptr;
  }
  if (ssl && !SetTlsOptions(handle->ld, tls)) {
    *code = kLocalError;
    return nullptr;
  }
  int rc = ldap_connect(handle->ld);
  if (rc != LDAP_SUCCESS) {
    mfd::Trace("ldap::Session::Open: connect to %s:%d failed: %s", host.c_str(), port,
               ldap_err2string(rc));
    *code = rc == LDAP_SERVER_DOWN ? kConnectError : ToClientCode(rc);
    return nullptr;
  }
  if (!CapReplies(handle->ld, handle->max_reply_bytes)) {
    *code = kLocalError;
    return nullptr;
  }
  return std::unique_ptr<Session>(new Session(std::move(handle)));
}

int Session::SimpleBind(const std::string& dn, const std::string& password) {
  if (!handle_->ld) return last_error_ = kServerDown;
  const UINT code_page = win32::AnsiCodePage();
  const std::string wire_dn = WireText(dn, code_page);
  std::string wire_password = WireText(password, code_page);
  berval credentials{};
  credentials.bv_val = wire_password.data();
  credentials.bv_len = wire_password.size();
  int msgid = -1;
  int rc = ldap_sasl_bind(handle_->ld, wire_dn.empty() ? nullptr : wire_dn.c_str(),
                          LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, &msgid);
  if (rc != LDAP_SUCCESS) return last_error_ = ToClientCode(rc);
  LDAPMessage* reply = nullptr;
  rc = handle_->Await(msgid, Clock::now() + handle_->limits.per_call, &reply);
  if (rc != kSuccess) return last_error_ = rc;
  int result = LDAP_OTHER;
  rc = ldap_parse_result(handle_->ld, reply, &result, nullptr, nullptr, nullptr, nullptr, 1);
  return last_error_ = ToClientCode(rc != LDAP_SUCCESS ? rc : result);
}

int Session::NegotiateBind() {
  mfd::Trace("ldap::Session::NegotiateBind: integrated logon is not available on this "
             "platform");
  return last_error_ = kAuthMethodNotSupported;
}

int Session::Search(const std::string& base, const std::string& filter,
                    int time_limit_seconds, int size_limit, SearchResult* result) {
  result->entries.clear();
  return Search(base, filter, time_limit_seconds, size_limit,
                [result](const Entry& entry) { result->entries.push_back(entry); });
}

int Session::Search(const std::string& base, const std::string& filter, int time_limit_seconds,
                    int size_limit, const std::function<void(const Entry&)>& on_entry) {
  if (!handle_->ld) return last_error_ = kServerDown;
  std::chrono::milliseconds wait = handle_->limits.per_call;
  if (time_limit_seconds > 0) {
    wait = std::min<std::chrono::milliseconds>(wait, std::chrono::seconds(time_limit_seconds));
  }
  timeval server_limit{time_limit_seconds, 0};
  const UINT code_page = win32::AnsiCodePage();
  const std::string wire_base = WireText(base, code_page);
  const std::string wire_filter = WireFilter(filter, code_page);
  int msgid = -1;
  int rc = ldap_search_ext(handle_->ld, wire_base.c_str(), LDAP_SCOPE_SUBTREE,
                           wire_filter.c_str(), nullptr, 0, nullptr, nullptr,
                           time_limit_seconds > 0 ? &server_limit : nullptr,
                           size_limit > 0 ? size_limit : LDAP_NO_LIMIT, &msgid);
  if (rc != LDAP_SUCCESS) return last_error_ = ToClientCode(rc);
  return last_error_ = handle_->Collect(msgid, Clock::now() + wait, size_limit, on_entry);
}

int Session::Unbind() {
  if (!handle_->ld) return last_error_ = kServerDown;
  int rc = ldap_unbind_ext_s(handle_->ld, nullptr, nullptr);
  handle_->ld = nullptr;
  return last_error_ = ToClientCode(rc);
}

}  // namespace mfd::ldap
