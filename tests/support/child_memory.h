// Running a call in a forked child so that the memory it takes at its peak
// is its own and not the test program's, read from the child's
// /proc/self/status. Under AddressSanitizer the figures are inflated: tests
// relax their bounds when MFD_ADDRESS_SANITIZER is set.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace mfd::test {

// What the child's memory did around the call, in KiB.
struct ChildMemory {
  std::int64_t peak_kib = -1;         // VmHWM after the call
  std::int64_t peak_growth_kib = -1;  // VmHWM after the call over VmRSS before it
};

// The child's report, or why there is none.
template <class Report>
struct ChildRun {
  std::optional<Report> report;
  ChildMemory memory;
  std::chrono::milliseconds took{0};  // the call's own time, in the child
  std::string failure;                // set when `report` is empty
};

// The untyped form: `call` answers the report's bytes.
ChildRun<std::string> RunBytesInChild(const std::function<std::string()>& call,
                                      std::chrono::milliseconds limit, std::uint64_t memory_cap_bytes);

// Runs `call` in a forked child, with the peak reset just before it. The
// child is killed when it has not reported within `limit` or grows past
// `memory_cap_bytes` (a guard for the machine should a limit not hold).
// The process's other threads must hold no lock at the fork: the
// sanitizer's allocator does not prepare itself for one.
template <class Report>
  requires std::is_trivially_copyable_v<Report>
ChildRun<Report> RunInChild(const std::function<Report()>& call, std::chrono::milliseconds limit,
                            std::uint64_t memory_cap_bytes = std::uint64_t{2} << 30) {
  ChildRun<std::string> bytes = RunBytesInChild(
      [&call] {
        const Report report = call();
        return std::string(reinterpret_cast<const char*>(&report), sizeof report);
      },
      limit, memory_cap_bytes);
  ChildRun<Report> run{std::nullopt, bytes.memory, bytes.took, bytes.failure};
  if (bytes.report && bytes.report->size() == sizeof(Report)) {
    Report report;
    std::memcpy(&report, bytes.report->data(), sizeof report);
    run.report = report;
  } else if (bytes.report) {
    run.failure = "the child's report has the wrong size";
  }
  return run;
}

}  // namespace mfd::test
