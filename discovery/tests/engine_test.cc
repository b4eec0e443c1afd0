// The engine's stages, order and stop, with the SNMP probe replaced by a
// table of answering addresses (the SNMP path is tested in discsvc_test).

#include "discovery/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/peers/snmp/snmp_peers.h"

namespace mfd::discovery {
namespace {

class FakeNetwork {
 public:
  explicit FakeNetwork(std::set<std::string> devices) : devices_(std::move(devices)) {}

  void Attach(CDiscoveryEngine* engine) {
    engine->set_prober(
        [this](const std::string& address, int source) -> std::optional<DiscoveredDevice> {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            probed_.push_back(address);
          }
          // Later addresses answer sooner, so results arrive out of order.
          if (delay_) std::this_thread::sleep_for(std::chrono::milliseconds(
                          std::max(1, 40 - static_cast<int>(probed_count() % 40))));
          if (devices_.count(address) == 0) return std::nullopt;
          DiscoveredDevice device;
          device.address = address;
          device.name = "device " + address;
          device.source = source;
          return device;
        },
        [](const std::string&, const std::string&) { return false; });
  }

  std::vector<std::string> probed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return probed_;
  }
  std::size_t probed_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return probed_.size();
  }
  void set_delay(bool delay) { delay_ = delay; }

 private:
  std::set<std::string> devices_;
  mutable std::mutex mutex_;
  std::vector<std::string> probed_;
  bool delay_ = false;
};

std::vector<std::string> Addresses(const CDiscoveryEngine& engine) {
  std::vector<std::string> result;
  for (std::size_t i = 0; i < engine.GetDeviceCount(); ++i) {
    result.push_back(engine.GetDevice(i)->address);
  }
  return result;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(DiscoveryEngine, RangeEdgesProbeTheRightAddresses) {
  struct Case {
    const char* range;
    std::vector<std::string> probed;
  } const cases[] = {
      {"10.0.0.5::10.0.0.5", {"10.0.0.5"}},
      {"10.0.0.9::10.0.0.5", {}},  // reversed: nothing
      {"10.0.0.254::10.0.1.1", {"10.0.0.254", "10.0.0.255", "10.0.1.0", "10.0.1.1"}},
      {"255.255.255.254::255.255.255.255", {"255.255.255.254", "255.255.255.255"}},
      {"10.0.0.1", {}},                // no separator: skipped
      {"10.0.0.1::", {}},              // nothing after the separator: skipped
      {"10.0.0.0::10.1.0.0", {}},      // too large: refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    CDiscoveryEngine engine;
    FakeNetwork network({});
    network.Attach(&engine);
    engine.SetIPXEnabled(0);
    engine.AddIPRange("0", c.range);
    engine.Run();
    EXPECT_EQ(Sorted(network.probed()), Sorted(c.probed));
  }
}

TEST(DiscoveryEngine, ResultsKeepTheSequentialOrder) {
  CDiscoveryEngine engine;
  FakeNetwork network({"10.0.0.3", "10.0.0.17", "10.0.0.18", "10.0.0.60", "10.0.1.2"});
  network.Attach(&engine);
  network.set_delay(true);
  engine.set_max_probes_in_flight(16);
  engine.SetIPXEnabled(0);
  engine.AddIPRange("0", "10.0.0.1::10.0.0.80");
  engine.AddIPRange("1", "10.0.1.1::10.0.1.5");
  engine.AddLastDiscovered("0", "10.0.0.60", 1);
  engine.AddLastDiscovered("1", "192.168.7.7", 1);  // outside every range: not probed
  std::vector<std::string> reported;
  engine.set_device_added([&] { reported.push_back(engine.GetDevice(engine.GetDeviceCount() - 1)->address); });
  engine.Run();
  const std::vector<std::string> expected = {"10.0.0.60", "10.0.0.3", "10.0.0.17", "10.0.0.18",
                                             "10.0.1.2"};
  EXPECT_EQ(Addresses(engine), expected);  // last discovered first, then the ranges
  EXPECT_EQ(reported, expected);           // one report per device, listed once
  EXPECT_EQ(network.probed().size(), 1u + 80u + 5u);
  const std::vector<std::string> probed = network.probed();
  EXPECT_EQ(std::count(probed.begin(), probed.end(), "10.0.0.60"), 2);  // known, then in range

  // Saved: the last-discovered list holds this run's network devices.
  DiscoverySettings settings = engine.GetSettings();
  ASSERT_EQ(settings.last_ip.size(), 5u);
  EXPECT_EQ(settings.last_ip[0], (SettingEntry{"0", "10.0.0.60"}));
  EXPECT_EQ(settings.ip_ranges[1], (SettingEntry{"1", "10.0.1.1::10.0.1.5"}));
}

TEST(DiscoveryEngine, StopEndsTheScanAndStillSaves) {
  for (std::size_t in_flight : {std::size_t{1}, std::size_t{8}}) {
    SCOPED_TRACE(in_flight);
    CDiscoveryEngine engine;
    FakeNetwork network({"10.0.0.2", "10.0.0.3", "10.0.0.150"});
    network.Attach(&engine);
    engine.set_max_probes_in_flight(in_flight);
    engine.SetIPXEnabled(0);
    engine.AddIPRange("0", "10.0.0.1::10.0.0.200");
    engine.set_device_added([&] {
      if (engine.GetDeviceCount() == 2) engine.Stop();
    });
    engine.Run();
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_EQ(Addresses(engine), (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}));
    // Probes already sent may finish; nothing near the end of the range is tried.
    EXPECT_LE(network.probed().size(), 3 + in_flight * 4);
    EXPECT_EQ(engine.GetSettings().last_ip.size(), 2u);
  }
}

// Helpers that ran ahead and wait for lookahead room when the stop comes
// must still be woken, or Run never returns.
TEST(DiscoveryEngine, StopWhileHelpersWaitForRoomEnds) {
  CDiscoveryEngine engine;
  std::set<std::string> everyone;
  for (int i = 1; i <= 100; ++i) everyone.insert("10.0.0." + std::to_string(i));
  FakeNetwork network(everyone);
  network.Attach(&engine);
  engine.set_max_probes_in_flight(2);
  engine.SetIPXEnabled(0);
  engine.AddIPRange("0", "10.0.0.1::10.0.0.100");
  engine.set_device_added([&] {
    // Long enough for both helpers to fill the lookahead and wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine.Stop();
  });
  std::promise<void> ended;
  std::future<void> ended_future = ended.get_future();
  std::thread run([&] {
    engine.Run();
    ended.set_value();
  });
  if (ended_future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::fprintf(stderr, "Run did not end after a stop\n");
    std::_Exit(1);  // the run thread is stuck; nothing can be cleaned up
  }
  run.join();
  EXPECT_EQ(Addresses(engine), (std::vector<std::string>{"10.0.0.1"}));
}

TEST(DiscoveryEngine, BothStagesOffProbeNothingAndEmptyTheLastDiscovered) {
  CDiscoveryEngine engine;
  FakeNetwork network({"10.0.0.1"});
  network.Attach(&engine);
  engine.SetLocal(0);
  engine.SetNetwork(0);
  engine.AddIPRange("0", "10.0.0.1::10.0.0.3");
  engine.AddLastDiscovered("0", "10.0.0.1", 1);
  engine.Run();
  EXPECT_TRUE(network.probed().empty());
  EXPECT_EQ(engine.GetDeviceCount(), 0u);
  EXPECT_TRUE(engine.GetSettings().last_ip.empty());
  mfd::registry::Key key = mfd::registry::Key::Open(
      HKEY_CURRENT_USER, std::string(kDiscoveryKey) + "\\IP\\LastDiscovered");
  ASSERT_TRUE(key);
  EXPECT_TRUE(key.ValueNames().empty());
  EXPECT_EQ(mfd::registry::Key::Open(HKEY_CURRENT_USER, kDiscoveryKey).GetDword("Network"), 0u);
}

TEST(DiscoveryEngine, MissingLanguageLibraryIsReportedOncePerRun) {
  CDiscoveryEngine engine;
  FakeNetwork network({"10.0.0.1", "10.0.0.2"});
  network.Attach(&engine);
  engine.set_language_library("NoSuchLanguage.dll");
  int reports = 0;
  engine.set_missing_language_report([&] { ++reports; });
  engine.SetIPXEnabled(0);
  engine.AddIPRange("0", "10.0.0.1::10.0.0.20");
  engine.Run();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(engine.GetDeviceCount(), 0u);  // every address skipped
  engine.Run();
  EXPECT_EQ(reports, 2);
}

TEST(DiscoveryEngine, IpxIsAbsentSoItsStageFindsNothing) {
  CDiscoveryEngine engine;
  FakeNetwork network({"0000000a:00000000001b"});
  network.Attach(&engine);
  engine.SetIPEnabled(0);
  engine.AddLastDiscovered("0", "0000000a:00000000001b", 2);
  engine.AddIPXServer("0", "FS1");
  engine.Run();
  EXPECT_TRUE(network.probed().empty());
  EXPECT_EQ(engine.GetSettings().ipx_servers, (std::vector<SettingEntry>{{"0", "FS1"}}));
}

TEST(DiscoveryEngine, PrinterPortsGiveTheAddressesToProbe) {
  std::string error;
  ASSERT_EQ(mfd::registry::ImportRegText(R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\A]
"Port"="10.0.0.7:9100"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\B]
"Port"="LPT1:"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\C]
"Port"="IP_10.0.0.9"
"Description"="10.0.0.8"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\D]
"Port"="IP_10.0.0.9"
"Description"="not an address"

[HKEY_CURRENT_USER\Printers\Connections\,,srv,E]
"Port"="10.0.0.7"
)", &error), ERROR_SUCCESS) << error;
  CDiscoveryEngine engine;
  FakeNetwork network({"10.0.0.7", "10.0.0.8"});
  network.Attach(&engine);
  engine.SetLocal(1);
  engine.SetNetwork(0);
  engine.Run();
  // B has no address and is never probed with A's; D's comment is no address.
  EXPECT_EQ(network.probed(), (std::vector<std::string>{"10.0.0.7", "10.0.0.8", "10.0.0.7"}));
  ASSERT_EQ(engine.GetDeviceCount(), 2u);
  EXPECT_EQ(engine.GetDevice(0)->source, 1);
  EXPECT_EQ(engine.GetDevice(1)->address, "10.0.0.8");
  // Devices found through a port are not remembered as network devices.
  EXPECT_TRUE(engine.GetSettings().last_ip.empty());
}

// With the SNMP probe: the probe's registry settings (here LocalDiscovery,
// changed as the first device is listed) are read once per run, so a change
// during a run applies from the next run on.
TEST(DiscoveryEngineSnmp, ProbeSettingsChangedDuringARunApplyFromTheNextRun) {
  mfd::test::SnmpSimulator simulator;
  ASSERT_TRUE(simulator.Start({{"127.0.4.2", mfd::test::SnmpRecordFile("koralt2860")},
                               {"127.0.4.5", mfd::test::SnmpRecordFile("foreign_laser")}}))
      << simulator.Log();
  simulator.ExportAgentPort();
  mfd::registry::Key::Create(HKEY_CURRENT_USER, kProbeTimeoutKey).SetDword("TimeOut", 50);
  mfd::registry::Key discovery = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDiscoveryKey);
  ASSERT_EQ(discovery.SetDword("LocalDiscovery", 0), ERROR_SUCCESS);
  CDiscoveryEngine engine;
  engine.set_max_probes_in_flight(1);  // the second device is probed after the first is listed
  engine.SetIPXEnabled(0);
  engine.AddIPRange("0", "127.0.4.1::127.0.4.6");
  engine.set_device_added([&] { discovery.SetDword("LocalDiscovery", 1); });
  engine.Run();
  EXPECT_EQ(Addresses(engine), (std::vector<std::string>{"127.0.4.2", "127.0.4.5"}))
      << "the network path, which takes any printer, all through the first run";
  engine.Run();
  EXPECT_EQ(Addresses(engine), (std::vector<std::string>{"127.0.4.2"}))
      << "the local path, which takes known models only, in the next";
}

}  // namespace
}  // namespace mfd::discovery
