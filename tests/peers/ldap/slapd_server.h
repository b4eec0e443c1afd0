// A real OpenLDAP server for tests: slapd on 127.0.0.1 with a fresh mdb
// database loaded from an LDIF text, plain and SSL listeners on free ports,
// and a test CA that signed the server's certificate. Stopped (and its
// folder removed) by the destructor. The CA and certificates are made once
// and shared by every test of the build tree (see slapd_server.cc).
#pragma once

#include <filesystem>
#include <string>

#include "tests/peers/peer_process.h"

namespace mfd::test {

class SlapdServer {
 public:
  static constexpr const char* kSuffix = "dc=example,dc=com";
  static constexpr const char* kRootDn = "cn=admin,dc=example,dc=com";
  static constexpr const char* kRootPassword = "secret";

  // Starts slapd with the entries of `ldif` (the suffix entry is added
  // before them). Fails the calling test (ADD_FAILURE) and leaves
  // running() false when slapd cannot be started.
  explicit SlapdServer(const std::string& ldif, bool with_tls = true);
  ~SlapdServer();
  SlapdServer(const SlapdServer&) = delete;
  SlapdServer& operator=(const SlapdServer&) = delete;

  bool running() const { return process_.pid() > 0; }
  int port() const { return port_; }
  int tls_port() const { return tls_port_; }
  // PEM file of the CA that signed the server certificate (CN 127.0.0.1).
  std::filesystem::path ca_file() const { return certificates_ / "ca.pem"; }
  // PEM file of an unrelated CA, for "not trusted" cases.
  std::filesystem::path other_ca_file() const { return certificates_ / "other-ca.pem"; }

 private:
  bool WriteConfig(const std::string& ldif, bool with_tls);
  testing::AssertionResult Start(bool with_tls);

  std::filesystem::path dir_;
  std::filesystem::path certificates_;
  int port_ = 0;
  int tls_port_ = 0;
  PeerProcess process_;
};

}  // namespace mfd::test
