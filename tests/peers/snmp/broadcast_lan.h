// A private network for broadcast tests (root only): the test process
// enters a network namespace of its own with a bridge 10.231.0.1/24 (the
// route of the limited broadcast goes out on it), and each simulated device
// runs in a namespace of its own behind the bridge at 10.231.0.<host>, all
// on one port that SNMP requests then go to. Nothing leaves the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/peers/snmp/snmp_peers.h"

namespace mfd::test {

class BroadcastLan {
 public:
  BroadcastLan() = default;
  ~BroadcastLan();
  BroadcastLan(const BroadcastLan&) = delete;
  BroadcastLan& operator=(const BroadcastLan&) = delete;

  // False when not root or the namespace cannot be made (tests skip).
  static bool Possible();
  // Enters the namespace and builds the bridge; picks the port.
  testing::AssertionResult Enter();
  // A simulated device serving tests/peers/snmp/records/<record> at
  // 10.231.0.<host>.
  testing::AssertionResult AddDevice(int host, const std::string& record);
  struct Device {
    int host;
    std::string record;
  };
  // Several devices, their simulators started side by side (each takes a
  // second or more to start on a loaded machine).
  testing::AssertionResult AddDevices(const std::vector<Device>& devices);
  // 10.231.0.<host> as a further address of the test's own namespace (on
  // the bridge), for a RawResponder there to answer from.
  testing::AssertionResult AddLocalAddress(int host);

  std::uint16_t port() const { return port_; }
  static std::string Address(int host) { return "10.231.0." + std::to_string(host); }

 private:
  std::string prefix_;
  std::uint16_t port_ = 0;
  std::string Namespace(int host) const;
  // Makes the namespaces of the devices' addresses and joins them to the
  // bridge.
  testing::AssertionResult Connect(const std::vector<Device>& devices);

  std::vector<std::string> namespaces_;
  std::vector<std::unique_ptr<SnmpSimulator>> devices_;
};

}  // namespace mfd::test
