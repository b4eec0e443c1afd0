// Sandboxes for tests: every test starts with a fresh folder that holds its
// registry (the user's locale values included), temporary and home folders,
// and with the environment its suite's set-up left, so that tests pass in
// any order and in parallel under `ctest -j` (tests/support/test_main.cc).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace mfd::test {

// The sandbox folder of the running test: fresh for every test; the
// process's own outside tests (in SetUpTestSuite and TearDownTestSuite).
const std::filesystem::path& SandboxDir();

// A UDP or TCP port on 127.0.0.1 that was free a moment ago.
std::uint16_t FreeUdpPort();
std::uint16_t FreeTcpPort();

// A TCP port on 127.0.0.1 that refuses connections while this object lives:
// it holds the port bound but not listening, so no other test's peer can
// start serving there meanwhile.
class ClosedTcpPort {
 public:
  ClosedTcpPort();
  ~ClosedTcpPort();
  ClosedTcpPort(const ClosedTcpPort&) = delete;
  ClosedTcpPort& operator=(const ClosedTcpPort&) = delete;
  std::uint16_t port() const { return port_; }

 private:
  std::uint16_t port_ = 0;  // before fd_: written while fd_ is made
  int fd_ = -1;
};

// Folder of the running test program (build/<preset>/bin).
std::filesystem::path ProgramDir();

// While this object lives, no other test program of the build holding one
// for the same `file_name` runs: for tests that put a file into
// ProgramDir() or take it out (a component finds it beside itself there),
// so that no other test sees it come and go.
class ProgramDirFileLock {
 public:
  explicit ProgramDirFileLock(const std::string& file_name);
  ~ProgramDirFileLock();
  ProgramDirFileLock(const ProgramDirFileLock&) = delete;
  ProgramDirFileLock& operator=(const ProgramDirFileLock&) = delete;

 private:
  int fd_ = -1;
};

// Root of the source tree (for fixtures under tests/ and tests/peers/).
std::filesystem::path SourceDir();

}  // namespace mfd::test
