// A program of the build started by a test as its peer (through
// platform/win32's CreateProcess, as the system starts its own programs),
// killed when the test is done with it. Programs that are not ours run as
// tests/peers' PeerProcess.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace mfd::test {

class ProgramProcess {
 public:
  ProgramProcess(const std::filesystem::path& program, const std::string& arguments);
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  bool started() const;
  bool Running() const;
  // True when the process ended within `limit`.
  bool WaitEnded(std::chrono::milliseconds limit) const;
  // The exit code once ended; STILL_ACTIVE (259) while running.
  unsigned long ExitCode() const;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// A command-line program of the build run to its end, what it wrote to
// standard output and standard error kept apart.
struct ProgramRun {
  bool ended = false;  // by itself within the limit; else it was killed
  int exit_code = -1;  // once ended: its exit code, 128 + N for signal N
  std::string output;
  std::string errors;
};

// Runs `program` with `arguments` (each passed as it stands) and standard
// input empty, in the test's environment; kills it when it has not ended
// within `limit`.
ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      std::chrono::milliseconds limit = std::chrono::seconds(40));

// Whether `program` started by hand with `arguments` ends at once, within
// 20 s, with exit code 2 and exactly `usage` on its standard error; `run`
// (when given) receives the run.
testing::AssertionResult EndsWithUsage(const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments,
                                       const std::string& usage, ProgramRun* run = nullptr);

// Registers a local server of the build into the test's registry: runs
// `program /RegServer` and waits for it to end.
testing::AssertionResult RegisterLocalServer(
    const std::filesystem::path& program,
    std::chrono::milliseconds limit = std::chrono::seconds(60));

// The running processes of `program` that use this test's registry (the
// servers it, or COM for it, started), by their environment.
std::vector<int> ProcessesOf(const std::filesystem::path& program);

}  // namespace mfd::test
