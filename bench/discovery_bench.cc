// Discovery of the loopback range 127.0.1.1 to 127.0.1.254 holding four
// simulated devices (one snmpsimd, one port; every other address silent):
// the engine probing many addresses at once, the same engine one address at
// a time, and onesixtyone scanning the same range for comparison.
//
// The probe time-out is the registry value TimeOut (hundredths of a second)
// and each request is sent twice (the SNMP library's one retry).
// onesixtyone waits a fixed 5 s for answers after its last request, so the
// comparison runs the engine with a time-out of 500. The one-at-a-time scan
// runs with a time-out of 20 only: at 500 it would take 250 x 10 s.
//
//   build/default/bin/discovery_bench

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "discovery/engine.h"
#include "platform/registry/registry.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_env.h"

namespace mfd::test {
void SetSandboxDir(const std::filesystem::path& dir);
}  // namespace mfd::test

namespace {

namespace fs = std::filesystem;

constexpr int kDevices = 4;

struct Network {
  fs::path dir;
  mfd::test::SnmpSimulator simulator;
  fs::path hosts;
};

Network& TheNetwork() {
  static Network* network = [] {
    auto* made = new Network;
    char pattern[] = "/tmp/discovery-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    made->dir = pattern;
    mfd::test::SetSandboxDir(made->dir);
    setenv("REGISTRY_ROOT", (made->dir / "registry").c_str(), 1);
    const fs::path records = mfd::test::SourceDir() / "discovery/tests/records";
    testing::AssertionResult started = made->simulator.Start(
        {{"127.0.1.10", mfd::test::SnmpRecordFile("koralt2860")},
         {"127.0.1.60", records / "qv3_c550.snmprec"},
         {"127.0.1.130", mfd::test::SnmpRecordFile("foreign_laser")},
         {"127.0.1.200", records / "other_model.snmprec"}});
    if (!started) {
      std::fprintf(stderr, "%s\n%s\n", started.message(), made->simulator.Log().c_str());
      std::abort();
    }
    made->simulator.ExportAgentPort();
    made->hosts = made->dir / "hosts";
    std::ofstream hosts(made->hosts);
    for (int i = 1; i <= 254; ++i) hosts << "127.0.1." << i << "\n";
    std::atexit([] {
      TheNetwork().simulator.Stop();
      fs::remove_all(TheNetwork().dir);
    });
    return made;
  }();
  return *network;
}

void SetProbeTimeout(DWORD hundredths) {
  mfd::registry::Key::Create(HKEY_CURRENT_USER, mfd::discovery::kProbeTimeoutKey)
      .SetDword("TimeOut", hundredths);
}

void Discover(benchmark::State& state, std::size_t in_flight) {
  TheNetwork();
  SetProbeTimeout(static_cast<DWORD>(state.range(0)));
  for (auto _ : state) {
    mfd::discovery::CDiscoveryEngine engine;
    engine.set_max_probes_in_flight(in_flight);
    engine.SetIPXEnabled(0);
    engine.AddIPRange("0", "127.0.1.1::127.0.1.254");
    engine.Run();
    if (engine.GetDeviceCount() != kDevices) state.SkipWithError("not every device was found");
  }
}

void BM_DiscoverInParallel(benchmark::State& state) {
  Discover(state, mfd::discovery::kDefaultProbesInFlight);
}
BENCHMARK(BM_DiscoverInParallel)->Arg(20)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DiscoverOneAtATime(benchmark::State& state) { Discover(state, 1); }
BENCHMARK(BM_DiscoverOneAtATime)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// onesixtyone over the same hosts; the argument is its wait between
// requests in milliseconds (10 is its default).
void BM_Onesixtyone(benchmark::State& state) {
  Network& network = TheNetwork();
  const std::string command = "onesixtyone -w " + std::to_string(state.range(0)) + " -p " +
                              std::to_string(network.simulator.port()) + " -i " +
                              network.hosts.string() + " public";
  for (auto _ : state) {
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
      state.SkipWithError("onesixtyone cannot be run");
      break;
    }
    int answers = 0;
    char line[512];
    while (std::fgets(line, sizeof line, output) != nullptr) {
      if (std::string(line).find(" [public] ") != std::string::npos) ++answers;
    }
    if (pclose(output) != 0 || answers != kDevices) {
      state.SkipWithError("onesixtyone did not find every device");
    }
  }
}
BENCHMARK(BM_Onesixtyone)->Arg(10)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
