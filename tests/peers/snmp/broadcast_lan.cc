#include "tests/peers/snmp/broadcast_lan.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/test_env.h"

namespace mfd::test {
namespace {

int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

testing::AssertionResult Run(const std::string& command) {
  if (Shell(command) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "failed: " << command;
}

// Fixed MAC addresses, so the bridge's own address never changes as ports
// join (a device that learnt an earlier one would answer into the void).
std::string Mac(int host) {
  char text[24];
  std::snprintf(text, sizeof text, "02:00:0a:e7:01:%02x", host & 0xFF);
  return text;
}

}  // namespace

BroadcastLan::~BroadcastLan() {
  devices_.clear();
  for (const std::string& ns : namespaces_) Shell("ip netns del " + ns);
}

bool BroadcastLan::Possible() { return ::geteuid() == 0; }

testing::AssertionResult BroadcastLan::Enter() {
  if (::unshare(CLONE_NEWNET) != 0) return testing::AssertionFailure() << "unshare failed";
  prefix_ = "mfdnd" + std::to_string(::getpid());
  for (const std::string& command :
       {std::string("ip link set lo up"),
        std::string("ip link add br0 address 02:00:0a:e7:00:01 type bridge"),
        std::string("ip addr add 10.231.0.1/24 brd + dev br0"), std::string("ip link set br0 up"),
        std::string("ip route add 255.255.255.255/32 dev br0")}) {
    testing::AssertionResult done = Run(command);
    if (!done) return done;
  }
  port_ = mfd::test::FreeUdpPort();
  mfd::test::SetSnmpAgentPort(port_);
  return testing::AssertionSuccess();
}

testing::AssertionResult BroadcastLan::AddDevice(int host, const std::string& record) {
  const std::string ns = prefix_ + "_" + std::to_string(host);
  const std::string outer = "vn" + std::to_string(host) + "a";
  const std::string inner = "vn" + std::to_string(host) + "b";
  const std::string address = Address(host);
  testing::AssertionResult made = Run("ip netns add " + ns);
  if (!made) return made;
  namespaces_.push_back(ns);
  for (const std::string& command :
       {"ip link add " + outer + " address " + Mac(host) + " type veth peer name " + inner,
        "ip link set " + inner + " netns " + ns, "ip link set " + outer + " master br0 up",
        "ip netns exec " + ns + " ip addr add " + address + "/24 brd + dev " + inner,
        "ip netns exec " + ns + " ip link set " + inner + " up",
        "ip netns exec " + ns + " ip link set lo up"}) {
    testing::AssertionResult done = Run(command);
    if (!done) return done;
  }
  auto device = std::make_unique<mfd::test::SnmpSimulator>();
  mfd::test::SimulatorOptions options{{"ip", "netns", "exec", ns}, address, port_};
  testing::AssertionResult started =
      device->Start({{"0.0.0.0", mfd::test::SnmpRecordFile(record)}}, options);
  if (!started) return started << device->Log();
  devices_.push_back(std::move(device));
  return testing::AssertionSuccess();
}

testing::AssertionResult BroadcastLan::AddLocalAddress(int host) {
  return Run("ip addr add " + Address(host) + "/24 dev br0");
}

}  // namespace mfd::test
