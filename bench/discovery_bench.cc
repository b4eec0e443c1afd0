// Discovery of simulated loopback networks (one snmpsimd serving every
// device on one port; every other address silent), by the engine and, on
// the same hosts and port, by onesixtyone (and braa when it is installed):
//
//   range254:   127.0.1.1 to 127.0.1.254 holding 4 devices;
//   range65536: 127.1.0.0/16 holding 8 devices;
//   answers65536: 127.2.0.0/16 where every address answers at once (a
//     responder of the bench's own), asked as the engine's batch asks, at
//     the default send rate and with no retry, so that "lost" counts the
//     answers the receive buffer dropped.
//
// Retry models, stated because they decide the times:
//   ours (rows range254 and range65536): the engine's own model: each
//     address gets the probe's first request, asked again once when silent
//     for the time-out (the registry value TimeOut, hundredths of a second,
//     the argument here): silent addresses cost 2 x time-out; answering ones
//     get the further requests of a probe. First requests leave from one
//     socket at the send rate (kDefaultSendRate, the registry value SendRate
//     unset), retries paced apart at the same rate.
//   ours (rows range254_no_retry and range65536_no_retry): the same engine
//     with the registry value Retries 0: every request asked once, as
//     onesixtyone asks, so that those rows compare like with like.
//   onesixtyone: one request per host, never repeated, sent with the wait
//     between packets given (-w 0: as fast as it can), then a fixed wait
//     for late answers; it asks only for sysDescr. It runs again in the
//     no_retry rows, beside the engine asking once.
//   braa: its own defaults (skipped with a note when it is not installed).
// The one-at-a-time engine scan runs the small range only, at a time-out of
// 20 (at 500 it would take 250 x 10 s). A scanner runs with the argument of
// the engine run it is set beside (it does not use it): the side-by-side
// table pairs names whose arguments match. "last_first_ms" is when the first
// datagram reached the range's last address after the run began (a silent
// listener there notes it).
//
//   build/default/bin/discovery_bench

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/side_by_side.h"
#include "discovery/engine.h"
#include "platform/registry/registry.h"
#include "platform/snmp/snmp.h"
#include "tests/peers/snmp/raw_responder.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_env.h"

namespace mfd::test {
void SetSandboxDir(const std::filesystem::path& dir);
}  // namespace mfd::test

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Range {
  const char* engine_text;  // as the engine's range setting
  const char* last;         // its last address
  int devices;
  int hosts;
};

const Range kSmall{"127.0.1.1::127.0.1.254", "127.0.1.254", 4, 254};
const Range kLarge{"127.1.0.0::127.1.255.255", "127.1.255.255", 8, 65536};

struct Network {
  fs::path dir;
  mfd::test::SnmpSimulator simulator;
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
    const fs::path koralt = mfd::test::SnmpRecordFile("koralt2860");
    const fs::path foreign = mfd::test::SnmpRecordFile("foreign_laser");
    const fs::path qv3 = records / "qv3_c550.snmprec";
    const fs::path other = records / "other_model.snmprec";
    testing::AssertionResult started = made->simulator.Start(
        {{"127.0.1.10", koralt}, {"127.0.1.60", qv3}, {"127.0.1.130", foreign},
         {"127.0.1.200", other}, {"127.1.3.7", koralt}, {"127.1.40.1", qv3},
         {"127.1.99.99", foreign}, {"127.1.128.0", other}, {"127.1.170.33", koralt},
         {"127.1.200.200", qv3}, {"127.1.230.5", foreign}, {"127.1.255.254", other}});
    if (!started) {
      std::fprintf(stderr, "%s\n%s\n", started.message(), made->simulator.Log().c_str());
      std::abort();
    }
    made->simulator.ExportAgentPort();
    std::atexit([] {
      TheNetwork().simulator.Stop();
      fs::remove_all(TheNetwork().dir);
    });
    return made;
  }();
  return *network;
}

// Notes when the first datagram reaches `address` on the simulator's port.
class FirstArrival {
 public:
  FirstArrival(const char* address, std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    inet_pton(AF_INET, address, &at.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 20) == 1) {
          arrived_ = Clock::now();
          return;
        }
      }
    });
  }
  ~FirstArrival() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  // Milliseconds from `start` to the first datagram, or -1.
  double MillisecondsAfter(Clock::time_point start) {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (arrived_ == Clock::time_point()) return -1;
    return std::chrono::duration<double, std::milli>(arrived_ - start).count();
  }

 private:
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  Clock::time_point arrived_{};
  std::thread thread_;
};

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// How often the engine asks a silent address again.
enum class Retries { kEngineDefault, kNone };

// The probes' time-out and retries as the engine reads them at its start.
void SetProbeModel(DWORD hundredths, Retries retries) {
  const mfd::registry::Key key =
      mfd::registry::Key::Create(HKEY_CURRENT_USER, mfd::discovery::kProbeTimeoutKey);
  key.SetDword("TimeOut", hundredths);
  if (retries == Retries::kNone) {
    key.SetDword("Retries", 0);
  } else {
    key.DeleteValue("Retries");
  }
}

void Discover(benchmark::State& state, const Range& range, std::size_t in_flight,
              Retries retries = Retries::kEngineDefault) {
  Network& network = TheNetwork();
  SetProbeModel(static_cast<DWORD>(state.range(0)), retries);
  double last_first_ms = -1;
  for (auto _ : state) {
    mfd::discovery::CDiscoveryEngine engine;
    engine.set_max_probes_in_flight(in_flight);
    engine.SetIPXEnabled(0);
    engine.AddIPRange("0", range.engine_text);
    FirstArrival last(range.last, network.simulator.port());
    const Clock::time_point start = Clock::now();
    engine.Run();
    last_first_ms = last.MillisecondsAfter(start);
    if (engine.GetDeviceCount() != static_cast<std::size_t>(range.devices)) {
      state.SkipWithError("not every device was found");
    }
  }
  state.counters["last_first_ms"] = last_first_ms;
  state.counters["peak_MB"] = PeakMegabytes();
  // Requests a silent address gets: the retry model of the row.
  state.counters["asks"] = retries == Retries::kNone ? 1 : 1 + SnmpTarget::kDefaultRetries;
}

void BM_Range254(benchmark::State& state) { Discover(state, kSmall, 256); }
void BM_Range254OneAtATime(benchmark::State& state) { Discover(state, kSmall, 1); }
void BM_Range65536(benchmark::State& state) { Discover(state, kLarge, 256); }
void BM_Range254NoRetry(benchmark::State& state) { Discover(state, kSmall, 256, Retries::kNone); }
void BM_Range65536NoRetry(benchmark::State& state) {
  Discover(state, kLarge, 256, Retries::kNone);
}

// The engine's batch over a /16 where every address answers: all 65536
// answers arrive at about the rate the requests leave.
void BM_Answers65536(benchmark::State& state) {
  TheNetwork();  // the sandbox
  mfd::test::RawResponder responder(
      [](long id) { return std::vector<std::string>{mfd::test::SnmpAnswer("public", id, "up")}; },
      "0.0.0.0");
  std::vector<GenAddress> addresses;
  addresses.reserve(65536);
  const std::string port = "/" + std::to_string(responder.port());
  for (int i = 0; i < 65536; ++i) {
    const std::string text = "127.2." + std::to_string(i >> 8) + "." + std::to_string(i & 255);
    addresses.emplace_back((text + port).c_str());
  }
  Pdu pdu;
  pdu += Vb(Oid("1.3.6.1.2.1.1.5.0"));
  CTarget target;
  target.set_timeout(100);
  target.set_retry(0);
  int status = SNMP_CLASS_ERROR;
  Snmp snmp(status);
  for (auto _ : state) {
    const int asked_before = responder.requests();
    std::vector<BatchAnswer> answers;
    if (snmp.get_batch(pdu, target, addresses, mfd::discovery::kDefaultSendRate, answers) !=
        SNMP_CLASS_SUCCESS) {
      state.SkipWithError("the batch could not start");
      break;
    }
    int answered = 0;
    for (const BatchAnswer& answer : answers) answered += answer.status == SNMP_CLASS_SUCCESS;
    // Requests the responder missed are its loss; answers it sent and we
    // never took were dropped on our side.
    state.counters["answered"] = answered;
    state.counters["lost"] = responder.requests() - asked_before - answered;
  }
}

// A scanner's command over the range's hosts; counts its answer lines.
void Scanner(benchmark::State& state, const Range& range, const std::string& tool,
             const std::string& arguments, const std::string& marker) {
  Network& network = TheNetwork();
  const fs::path hosts = network.dir / ("hosts" + std::to_string(range.hosts));
  if (!fs::exists(hosts)) {
    std::ofstream out(hosts);
    if (range.hosts == 254) {
      for (int i = 1; i <= 254; ++i) out << "127.0.1." << i << "\n";
    } else {
      for (int i = 0; i < 65536; ++i) out << "127.1." << (i >> 8) << "." << (i & 255) << "\n";
    }
  }
  if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
    state.SkipWithError((tool + " is not installed: no comparison").c_str());
    return;
  }
  std::string command = tool + " " + arguments;
  const std::string port = std::to_string(network.simulator.port());
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{port}", port},
                                   {"{hosts}", hosts.string()}}) {
    for (std::size_t at; (at = command.find(key)) != std::string::npos;) {
      command.replace(at, key.size(), value);
    }
  }
  for (auto _ : state) {
    FILE* output = popen((command + " 2>/dev/null").c_str(), "r");
    if (output == nullptr) {
      state.SkipWithError("the scanner cannot be run");
      break;
    }
    int answers = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, output) != nullptr) {
      if (std::string(line).find(marker) != std::string::npos) ++answers;
    }
    pclose(output);
    state.counters["answers"] = answers;
    if (answers < range.devices) state.SkipWithError("the scanner did not find every device");
  }
}

void BM_Onesixtyone254(benchmark::State& state) {
  Scanner(state, kSmall, "onesixtyone", "-w 0 -p {port} -i {hosts} public", " [public] ");
}
void BM_Onesixtyone65536(benchmark::State& state) {
  Scanner(state, kLarge, "onesixtyone", "-w 0 -p {port} -i {hosts} public", " [public] ");
}
void BM_Braa254(benchmark::State& state) {
  Scanner(state, kSmall, "braa", "public@127.0.1.1-127.0.1.254:{port}:.1.3.6.1.2.1.1.5.0",
          "127.0.1.");
}

}  // namespace

int main(int argc, char** argv) {
  auto once = [](benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  // Time-outs: 500 beside the scanners' few seconds of waiting, 20 beside
  // the one-at-a-time scan, 100 (one second) for the large range.
  benchmark::RegisterBenchmark("range254/ours", BM_Range254)->Arg(20)->Arg(500)->Apply(once);
  benchmark::RegisterBenchmark("range254/one_at_a_time", BM_Range254OneAtATime)->Arg(20)
      ->Apply(once);
  benchmark::RegisterBenchmark("range254/onesixtyone", BM_Onesixtyone254)->Arg(500)->Apply(once);
  benchmark::RegisterBenchmark("range254/braa", BM_Braa254)->Arg(500)->Apply(once);
  benchmark::RegisterBenchmark("range65536/ours", BM_Range65536)->Arg(100)->Apply(once);
  benchmark::RegisterBenchmark("range65536/onesixtyone", BM_Onesixtyone65536)->Arg(100)
      ->Apply(once);
  // Like for like: the engine asking each address once beside onesixtyone.
  benchmark::RegisterBenchmark("range254_no_retry/ours", BM_Range254NoRetry)->Arg(500)
      ->Apply(once);
  benchmark::RegisterBenchmark("range254_no_retry/onesixtyone", BM_Onesixtyone254)->Arg(500)
      ->Apply(once);
  benchmark::RegisterBenchmark("range65536_no_retry/ours", BM_Range65536NoRetry)->Arg(100)
      ->Apply(once);
  benchmark::RegisterBenchmark("range65536_no_retry/onesixtyone", BM_Onesixtyone65536)->Arg(100)
      ->Apply(once);
  benchmark::RegisterBenchmark("answers65536/batch", BM_Answers65536)->Apply(once);
  return bench::RunSideBySide(argc, argv, 3);
}
