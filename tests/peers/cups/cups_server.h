// A real CUPS server for tests: cupsd on a free port of 127.0.0.1 with its
// own configuration, spool, state and cache folders and stub backends (no
// job is ever printed), every operation allowed without authentication.
// While it runs, CUPS_SERVER names it, so that the code under test and the
// CUPS tools the test runs (lpadmin, lpstat) reach it. Stopped, its folder
// removed and CUPS_SERVER restored by the destructor.
//
//   mfd::test::CupsServer cups;
//   ASSERT_TRUE(cups.running());
//   ASSERT_TRUE(cups.AddQueue("office", "socket://127.0.0.5"));
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/peers/peer_process.h"

namespace mfd::test {

struct CupsQueueSpec {
  std::string name;
  std::string uri;
  std::string info;      // printer-info, "" for the server's choice
  std::string location;  // printer-location
  bool shared = false;
  bool enabled = true;   // accepting and started
};

// An enabled, unshared queue without info or location.
CupsQueueSpec PlainQueue(std::string name, std::string uri);

class CupsServer {
 public:
  // Starts cupsd, with `queues` already configured (written to its
  // printers.conf before it starts: many queues at once, without lpadmin);
  // fails the calling test (ADD_FAILURE) and leaves running() false when it
  // cannot.
  explicit CupsServer(const std::vector<CupsQueueSpec>& queues = {});
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  bool running() const { return process_.pid() > 0; }
  int port() const { return port_; }
  // "127.0.0.1:<port>", the CUPS_SERVER value.
  std::string address() const;

  // lpadmin with the test printer description.
  testing::AssertionResult AddQueue(const CupsQueueSpec& queue) const;
  testing::AssertionResult AddQueue(const std::string& name, const std::string& uri) const {
    return AddQueue(PlainQueue(name, uri));
  }
  // Runs a CUPS tool (lpadmin, lpstat, cupsdisable...) against this server:
  // its standard output, or nullopt (with the failure added) when it fails.
  std::optional<std::string> Run(const std::vector<std::string>& argv) const;

  // SIGSTOP and SIGCONT: a server that accepts connections and never answers.
  void Freeze();
  void Thaw();

 private:
  bool WriteConfig(const std::vector<CupsQueueSpec>& queues);
  testing::AssertionResult Start();

  std::filesystem::path dir_;
  int port_ = 0;
  std::optional<std::string> previous_server_;
  PeerProcess process_;
};

}  // namespace mfd::test
