// Simulated SNMP devices for tests, on loopback only.
//
// SnmpSimulator runs snmpsimd serving record files (OID|TAG|VALUE lines,
// sorted by OID) at chosen 127.x.y.z addresses, all on one free UDP port, so
// that a test can place several devices and leave silent addresses between
// them. SnmpdAgent runs net-snmp's snmpd with a few writable values for SET
// tests. Both wait until the peer answers before Start returns, and stop it
// in Stop or the destructor.
//
//   mfd::test::SnmpSimulator sim;
//   ASSERT_TRUE(sim.Start({{"127.0.1.2", mfd::test::SnmpRecordFile("koralt2860")},
//                          {"127.0.1.4", mfd::test::SnmpRecordFile("foreign_laser")}}));
//   sim.ExportAgentPort();   // requests without a port now reach the simulator
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/peers/peer_process.h"

namespace mfd::test {

// tests/peers/snmp/records/<device>/public.snmprec in the source tree.
std::filesystem::path SnmpRecordFile(std::string_view device);

// A copy of record file `source` as `folder`/public.snmprec with the
// `extra` lines (OID|TAG|VALUE) added, every line in OID order as snmpsimd
// needs it.
std::filesystem::path SortedRecordCopy(const std::filesystem::path& source, const std::filesystem::path& folder,
                                       const std::vector<std::string>& extra = {});

// Sets SNMP_AGENT_PORT, the port requests go to when their address has none.
void SetSnmpAgentPort(std::uint16_t port);

struct SimulatedDevice {
  std::string address;             // dotted IPv4 in 127.0.0.0/8
  std::filesystem::path record;    // a .snmprec file
  std::string community = "public";
};

// For tests that run devices in network namespaces of their own.
struct SimulatorOptions {
  std::vector<std::string> launcher;  // e.g. {"ip", "netns", "exec", "ns1"}
  std::string probe_address;          // where to check readiness, when not the device address
  std::uint16_t port = 0;             // 0: a free port
};

class SnmpSimulator {
 public:
  SnmpSimulator() = default;
  ~SnmpSimulator() { Stop(); }
  SnmpSimulator(const SnmpSimulator&) = delete;
  SnmpSimulator& operator=(const SnmpSimulator&) = delete;

  // Serves every device at its address on one free port and waits (at most
  // 20 s) until each answers. With one device, values tagged writecache
  // accept SET; with several (one process, --v2c-arch) every SET is refused.
  // A device answers only its own community; others get no answer at all.
  testing::AssertionResult Start(const std::vector<SimulatedDevice>& devices,
                                 const SimulatorOptions& options = {});
  void Stop();

  std::uint16_t port() const { return port_; }
  void ExportAgentPort() const { SetSnmpAgentPort(port_); }
  // Output of snmpsimd, for failure messages.
  std::string Log() const;
  // Waits (at most `limit`) until a device has been asked for `oid`
  // (numeric, no leading dot); false on time-out.
  bool WaitForRequest(const std::string& oid,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

 private:
  testing::AssertionResult StartOnPort(const std::vector<SimulatedDevice>& devices,
                                       const SimulatorOptions& options, std::uint16_t port);

  PeerProcess process_;
  std::filesystem::path dir_;
  std::uint16_t port_ = 0;
};

// A value snmpd serves and lets SET change: type is snmpd's override type
// ("integer", "octet_str", "ipaddress", "counter", "unsigned", "timeticks",
// "object_id"), value its text.
struct WritableValue {
  std::string oid;
  std::string type;
  std::string value;
};

class SnmpdAgent {
 public:
  SnmpdAgent() = default;
  ~SnmpdAgent() { Stop(); }
  SnmpdAgent(const SnmpdAgent&) = delete;
  SnmpdAgent& operator=(const SnmpdAgent&) = delete;

  // Runs snmpd at address on a free port; read_community may read
  // everything, write_community may also set the given values (and the
  // standard writable objects such as sysName). Waits at most 20 s.
  testing::AssertionResult Start(const std::string& address,
                                 const std::vector<WritableValue>& values,
                                 const std::string& read_community = "public",
                                 const std::string& write_community = "private");
  void Stop();

  std::uint16_t port() const { return port_; }
  void ExportAgentPort() const { SetSnmpAgentPort(port_); }
  std::string Log() const;

 private:
  PeerProcess process_;
  std::filesystem::path dir_;
  std::uint16_t port_ = 0;
};

// True when a v1 GET to address:port with that community gets any answer
// within timeout_ms (used to wait for peers; independent of platform/snmp).
bool SnmpPeerAnswers(const std::string& address, std::uint16_t port,
                     const std::string& community, int timeout_ms);

}  // namespace mfd::test
