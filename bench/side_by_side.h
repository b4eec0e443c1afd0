// Ratios of our benchmarks to their peers', printed after the usual table.
//
// Benchmarks that run side by side are named "<case>/ours" and
// "<case>/<peer>" (any further "/arg" parts of Google Benchmark's name come
// after; a peer without them stands beside each of our variants). The reporter keeps every iteration run's real time per name and,
// once all have run, prints for each case and peer the median times and
// peer time / our time: above 1 means we are faster. A benchmark run with
// --benchmark_repetitions=N gives N times per name. Used as the display
// reporter by RunSideBySide, which also interleaves the repetitions of all
// benchmarks at random (so that a machine whose speed drifts slows both
// sides alike) unless the command line says otherwise:
//
//   int main(int argc, char** argv) { return bench::RunSideBySide(argc, argv); }
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the table often goes to a file.
  SideBySideReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      times_[name].push_back(run.GetAdjustedRealTime() /
                             benchmark::GetTimeUnitMultiplier(run.time_unit));
      units_[name] = run.time_unit;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const auto& [name, times] : times_) {
      const std::size_t at = name.find("/ours");
      if (at == std::string::npos) continue;
      const std::string stem = name.substr(0, at + 1);
      const std::string tail = name.substr(at + 5);
      for (const auto& [peer, peer_times] : times_) {
        if (peer == name || peer.compare(0, stem.size(), stem) != 0) continue;
        const std::size_t slash = peer.find('/', stem.size());
        const std::string peer_tail = slash == std::string::npos ? "" : peer.substr(slash);
        // A peer without arguments stands beside each of our variants.
        if (!peer_tail.empty() && peer_tail != tail) continue;
        const std::string row = peer_tail == tail ? peer : peer + " vs ours" + tail;
        const benchmark::TimeUnit unit = units_[name];
        const double scale = benchmark::GetTimeUnitMultiplier(unit);
        const double ours = Median(times) * scale;
        const double theirs = Median(peer_times) * scale;
        if (!header) {
          std::printf("\n%-48s %14s %14s %8s\n", "ours vs peer (medians)", "ours", "peer",
                      "peer/ours");
          header = true;
        }
        const char* unit_text = benchmark::GetTimeUnitString(unit);
        std::printf("%-48s %11.3f %-2s %11.3f %-2s %8.2f\n", row.c_str(), ours, unit_text,
                    theirs, unit_text, ours > 0 ? theirs / ours : 0.0);
      }
    }
  }

 private:
  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, benchmark::TimeUnit> units_;
};

// Runs the registered benchmarks with `repetitions` interleaved repetitions
// each by default and prints the ratios; returns main's result.
inline int RunSideBySide(int argc, char** argv, int repetitions_by_default = 5) {
  std::vector<char*> args(argv, argv + argc);
  static std::string repetitions_flag;
  repetitions_flag = "--benchmark_repetitions=" + std::to_string(repetitions_by_default);
  char* repetitions = repetitions_flag.data();
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  bool has_repetitions = false;
  bool has_interleave = false;
  for (int i = 1; i < argc; ++i) {
    has_repetitions |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    has_interleave |= std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
  }
  if (!has_repetitions) args.insert(args.begin() + 1, repetitions);
  if (!has_interleave) args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
