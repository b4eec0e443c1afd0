#include "tests/peers/snmp/broadcast_lan.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>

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

std::string BroadcastLan::Namespace(int host) const { return prefix_ + "_" + std::to_string(host); }

testing::AssertionResult BroadcastLan::Connect(const std::vector<Device>& devices) {
  // One `ip` for them all: a shell and an `ip` per step took seconds.
  std::string batch;
  for (const Device& device : devices) {
    const std::string ns = Namespace(device.host);
    const std::string outer = "vn" + std::to_string(device.host) + "a";
    const std::string inner = "vn" + std::to_string(device.host) + "b";
    namespaces_.push_back(ns);
    batch += "netns add " + ns + "\n" +
             "link add " + outer + " address " + Mac(device.host) + " type veth peer name " + inner +
             " netns " + ns + "\n" +
             "link set " + outer + " master br0 up\n" +
             "netns exec " + ns + " ip addr add " + Address(device.host) + "/24 brd + dev " + inner + "\n" +
             "netns exec " + ns + " ip link set " + inner + " up\n" +
             "netns exec " + ns + " ip link set lo up\n";
  }
  FILE* ip = ::popen("ip -batch - >/dev/null 2>&1", "w");
  if (ip == nullptr) return testing::AssertionFailure() << "cannot run ip";
  const bool written = std::fwrite(batch.data(), 1, batch.size(), ip) == batch.size();
  if (::pclose(ip) != 0 || !written) return testing::AssertionFailure() << "failed: ip -batch\n" << batch;
  return testing::AssertionSuccess();
}

testing::AssertionResult BroadcastLan::AddDevice(int host, const std::string& record) {
  return AddDevices({{host, record}});
}

testing::AssertionResult BroadcastLan::AddDevices(const std::vector<Device>& devices) {
  testing::AssertionResult connected = Connect(devices);
  if (!connected) return connected;
  std::vector<std::unique_ptr<mfd::test::SnmpSimulator>> started(devices.size());
  std::vector<std::future<testing::AssertionResult>> starts;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    started[i] = std::make_unique<mfd::test::SnmpSimulator>();
    starts.push_back(std::async(std::launch::async, [this, &device = devices[i],
                                                     &simulator = *started[i]] {
      const mfd::test::SimulatorOptions options{
          {"ip", "netns", "exec", Namespace(device.host)}, Address(device.host), port_};
      testing::AssertionResult result =
          simulator.Start({{"0.0.0.0", mfd::test::SnmpRecordFile(device.record)}}, options);
      if (!result) result << simulator.Log();
      return result;
    }));
  }
  testing::AssertionResult all = testing::AssertionSuccess();
  for (auto& start : starts) {
    testing::AssertionResult result = start.get();
    if (all && !result) all = result;
  }
  for (auto& simulator : started) devices_.push_back(std::move(simulator));
  return all;
}

testing::AssertionResult BroadcastLan::AddLocalAddress(int host) {
  return Run("ip addr add " + Address(host) + "/24 dev br0");
}

}  // namespace mfd::test
