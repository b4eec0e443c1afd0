/*
 * Measures a call's peak memory by making it in a forked child that sends its figures and result
 * back over a pipe. The child writes a fixed-size Header, then the report's bytes. The parent
 * gathers them until the pipe closes, looking at the child's size and the clock while the pipe is
 * quiet, then reaps the child and checks the length before it hands the report on.
 */
#include "tests/support/child_memory.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace mfd::test {
namespace {

using Clock = std::chrono::steady_clock;

// A field of a /proc status file in KiB ("VmRSS", "VmHWM"); -1 when absent.
std::int64_t StatusKib(const std::string& status_file, const std::string& field) {
  std::ifstream status(status_file);
  for (std::string line; std::getline(status, line);) {
    // The colon is part of the match, so a longer name that starts alike is passed over. In
    // "VmRSS:  5120 kB" stoll skips the blanks and stops at the unit, giving 5120.
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stoll(line.substr(field.size() + 1));
  }
  return -1;
}

// What the child writes before the report's bytes.
struct Header {
  ChildMemory memory;
  std::int64_t took_ms = 0;
  std::uint64_t report_size = 0;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

[[noreturn]] void RunChild(int fd, const std::function<std::string()>& call) {
  // The temporary stream closes at the end of this statement, so the reset is done before VmRSS is
  // read as the baseline.
  std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to VmRSS
  const std::int64_t before = StatusKib("/proc/self/status", "VmRSS");
  const Clock::time_point started = Clock::now();
  const std::string report = call();
  Header header;
  header.took_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  header.memory.peak_kib = StatusKib("/proc/self/status", "VmHWM");
  header.memory.peak_growth_kib = header.memory.peak_kib - before;
  header.report_size = report.size();
  // _exit skips the exit handlers and the buffered output that the child inherited from the test
  // program.
  const bool written = WriteAll(fd, reinterpret_cast<const char*>(&header), sizeof header) &&
                       WriteAll(fd, report.data(), report.size());
  ::_exit(written ? 0 : 1);
}

// Reads what the child wrote until it closes its end; the bytes so far.
std::string ReadToEnd(int fd, pid_t child, Clock::time_point deadline, std::uint64_t memory_cap_bytes,
                      std::string* failure) {
  std::string bytes;
  const std::string child_status = "/proc/" + std::to_string(child) + "/status";
  while (true) {
    pollfd readable{fd, POLLIN, 0};
    // A closed pipe wakes poll too, and read then gives 0. The guards below run only when 50 ms
    // pass with nothing to read.
    if (::poll(&readable, 1, 50) == 1) {
      char buffer[4096];
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (StatusKib(child_status, "VmRSS") * 1024 > static_cast<std::int64_t>(memory_cap_bytes)) {
      *failure = "the child grew past " + std::to_string(memory_cap_bytes) + " bytes";
      return bytes;
    } else if (Clock::now() > deadline) {
      *failure = "the child did not report in time";
      return bytes;
    }
  }
}

}  // namespace

ChildRun<std::string> RunBytesInChild(const std::function<std::string()>& call,
                                      std::chrono::milliseconds limit, std::uint64_t memory_cap_bytes) {
  ChildRun<std::string> run;
  int fds[2];
  if (::pipe(fds) != 0) return {std::nullopt, {}, {}, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    RunChild(fds[1], call);
  }
  ::close(fds[1]);
  if (child < 0) {
    ::close(fds[0]);
    return {std::nullopt, {}, {}, "no fork"};
  }
  // The parent's own write end must be closed by now, or the read would never see the end of the
  // pipe.
  const std::string bytes = ReadToEnd(fds[0], child, Clock::now() + limit, memory_cap_bytes, &run.failure);
  ::close(fds[0]);
  // The wait below has no limit, so a child that overran must be killed first.
  if (!run.failure.empty()) ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  if (!run.failure.empty()) return run;
  Header header;
  if (bytes.size() < sizeof header) {
    run.failure = "the child ended without a report";
    return run;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  // With the 32-byte header and a 10-byte report, exactly 42 bytes pass.
  if (bytes.size() != sizeof header + header.report_size) {
    run.failure = "the child's report is cut short";
    return run;
  }
  run.memory = header.memory;
  run.took = std::chrono::milliseconds(header.took_ms);
  run.report = bytes.substr(sizeof header);
  return run;
}

}  // namespace mfd::test
