// The one way a test fixture runs a peer program (snmpsimd, snmpd, slapd):
// start it with its output in a log file, wait until it serves, stop it, and
// start it again on other ports when the ports it was given were taken.
//
//   PeerProcess process;
//   testing::AssertionResult started = RetryOnPortClash([&] {
//     port = FreeTcpPort();  // free a moment ago, maybe not when the peer binds
//     if (!process.Start({"/usr/sbin/slapd", ...}, log)) return Failure("cannot start");
//     if (!process.WaitUntilReady([&] { return process.Accepts(port); })) return ...;
//     return testing::AssertionSuccess();
//   });
//
// Not for the programs under test: those run through platform/win32.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mfd::test {

// How long a peer may take to start serving. Generous: a Python peer on a
// loaded machine took over 20 s before it answered; only a peer that never
// starts waits this long.
inline constexpr std::chrono::seconds kPeerStartLimit{60};

// A child process owned by a fixture: stopped (SIGTERM, then SIGKILL after
// 5 s) by Stop, by a new Start or when the owner is destroyed.
class PeerProcess {
 public:
  PeerProcess() = default;
  ~PeerProcess() { Stop(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Starts argv[0] (looked up in PATH unless it holds a '/') with stdin
  // from /dev/null and stdout and stderr in log_file (truncated). False when
  // it cannot be started.
  bool Start(const std::vector<std::string>& argv, const std::filesystem::path& log_file);
  // Starts as Start does, but as a shell starts a command in a terminal: the
  // process leads a process group of its own, with SIGINT, SIGQUIT and
  // SIGTERM at their defaults, so that Interrupt reaches it and its children.
  bool StartAsTerminalCommand(const std::vector<std::string>& argv,
                              const std::filesystem::path& log_file);
  // Asks ready() until it holds (true), the process has ended or `limit`
  // has passed (false). ready() should itself wait a little when the peer
  // does not answer yet; between calls there is a short pause.
  bool WaitUntilReady(const std::function<bool()>& ready,
                      std::chrono::milliseconds limit = kPeerStartLimit);
  bool Running();
  void Stop();
  // What Ctrl+C in the process's terminal does: SIGINT to its whole process
  // group (started by StartAsTerminalCommand), then waits up to `limit` for
  // it to end. A process or a child still there after that is killed.
  struct Interruption {
    bool ended = false;       // the process ended within the limit
    int exit_code = -1;       // once ended: its exit code, 128 + N for signal N
    bool group_left = false;  // a process of its group (a child) outlived it
  };
  Interruption Interrupt(std::chrono::milliseconds limit);
  // True when 127.0.0.1:port accepts a TCP connection and this process
  // listens on the port itself: a port found free may meanwhile be served by
  // another test's peer, which would answer a bare probe.
  bool Accepts(std::uint16_t port);
  pid_t pid() const { return pid_; }

 private:
  bool Spawn(const std::vector<std::string>& argv, const std::filesystem::path& log_file,
             bool own_group);

  pid_t pid_ = -1;
  bool own_group_ = false;
};

// Runs `attempt` until it succeeds, at most three times. Each attempt picks
// its own free ports and starts the peer on them: a port found free may be
// bound by another test before the peer binds it.
testing::AssertionResult RetryOnPortClash(
    const std::function<testing::AssertionResult()>& attempt);

// The sockets on `port` (at any local address) in the network of process
// `pid`, from its /proc tables `tables` ("tcp", "tcp6", "udp"; of TCP only
// the listening ones): how many there are and how many the process holds.
// `known` is false when /proc does not tell which the process holds.
struct PortSockets {
  std::size_t all = 0;
  std::size_t held = 0;
  bool known = true;
};
PortSockets SocketsOnPort(pid_t pid, std::uint16_t port, const std::vector<std::string>& tables);

}  // namespace mfd::test
