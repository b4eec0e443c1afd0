// Backend on OpenLDAP's libldap. One LDAP* per session; TLS options are set
// on the handle and a fresh TLS context is made for it, so sessions with
// different CA files do not share settings.

#include <ldap.h>
#include <sys/time.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ldap/ldap_client.h"
#include "platform/win32/trace.h"

namespace mfd::ldap {

struct Session::Handle {
  LDAP* ld = nullptr;
  ~Handle() {
    if (ld != nullptr) ldap_unbind_ext_s(ld, nullptr, nullptr);
  }
};

namespace {

// Seconds a connect or a TLS handshake may take before the open fails.
constexpr int kConnectTimeoutSeconds = 10;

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

std::string Uri(const std::string& host, int port, bool ssl) {
  std::string uri = ssl ? "ldaps://" : "ldap://";
  bool ipv6 = host.find(':') != std::string::npos;
  uri += ipv6 ? "[" + host + "]" : host;
  uri += ":" + std::to_string(port);
  return uri;
}

void CollectEntry(LDAP* ld, LDAPMessage* message, SearchResult* result) {
  Entry entry;
  if (char* dn = ldap_get_dn(ld, message)) {
    entry.dn = dn;
    ldap_memfree(dn);
  }
  BerElement* ber = nullptr;
  for (char* name = ldap_first_attribute(ld, message, &ber); name != nullptr;
       name = ldap_next_attribute(ld, message, ber)) {
    Attribute attribute;
    attribute.name = name;
    if (berval** values = ldap_get_values_len(ld, message, name)) {
      for (berval** v = values; *v != nullptr; ++v) {
        attribute.values.emplace_back((*v)->bv_val, (*v)->bv_len);
      }
      ldap_value_free_len(values);
    }
    entry.attributes.push_back(std::move(attribute));
    ldap_memfree(name);
  }
  if (ber != nullptr) ber_free(ber, 0);
  result->entries.push_back(std::move(entry));
}

}  // namespace

Session::Session(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
Session::~Session() = default;

std::unique_ptr<Session> Session::Open(const std::string& host, int port, bool ssl,
                                       const TlsOptions& tls, int* code) {
  *code = kSuccess;
  if (host.empty() || port <= 0 || port > 65535) {
    *code = kParamError;
    return nullptr;
  }
  auto handle = std::make_unique<Handle>();
  if (ldap_initialize(&handle->ld, Uri(host, port, ssl).c_str()) != LDAP_SUCCESS) {
    *code = kConnectError;
    return nullptr;
  }
  int version = LDAP_VERSION3;
  ldap_set_option(handle->ld, LDAP_OPT_PROTOCOL_VERSION, &version);
  ldap_set_option(handle->ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  timeval connect_timeout{kConnectTimeoutSeconds, 0};
  ldap_set_option(handle->ld, LDAP_OPT_NETWORK_TIMEOUT, &connect_timeout);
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
  return std::unique_ptr<Session>(new Session(std::move(handle)));
}

int Session::SimpleBind(const std::string& dn, const std::string& password) {
  if (!handle_->ld) return last_error_ = kServerDown;
  berval credentials{};
  credentials.bv_val = const_cast<char*>(password.data());
  credentials.bv_len = password.size();
  last_error_ = ldap_sasl_bind_s(handle_->ld, dn.empty() ? nullptr : dn.c_str(),
                                 LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr,
                                 nullptr);
  return last_error_ = ToClientCode(last_error_);
}

int Session::NegotiateBind() {
  mfd::Trace("ldap::Session::NegotiateBind: integrated logon is not available on this "
             "platform");
  return last_error_ = kAuthMethodNotSupported;
}

int Session::Search(const std::string& base, const std::string& filter,
                    int time_limit_seconds, int size_limit, SearchResult* result) {
  result->entries.clear();
  if (!handle_->ld) return last_error_ = kServerDown;
  timeval timeout{time_limit_seconds, 0};
  LDAPMessage* messages = nullptr;
  int rc = ldap_search_ext_s(handle_->ld, base.c_str(), LDAP_SCOPE_SUBTREE,
                             filter.c_str(), nullptr, 0, nullptr, nullptr,
                             time_limit_seconds > 0 ? &timeout : nullptr,
                             size_limit > 0 ? size_limit : LDAP_NO_LIMIT, &messages);
  if (messages != nullptr) {
    for (LDAPMessage* m = ldap_first_entry(handle_->ld, messages); m != nullptr;
         m = ldap_next_entry(handle_->ld, m)) {
      CollectEntry(handle_->ld, m, result);
    }
    ldap_msgfree(messages);
  }
  return last_error_ = ToClientCode(rc);
}

int Session::Unbind() {
  if (!handle_->ld) return last_error_ = kServerDown;
  int rc = ldap_unbind_ext_s(handle_->ld, nullptr, nullptr);
  handle_->ld = nullptr;
  return last_error_ = ToClientCode(rc);
}

}  // namespace mfd::ldap
