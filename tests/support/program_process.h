// A mgmthost process started by a test (through platform/win32's
// CreateProcess), killed when the test is done with it.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace mfd::mgmthost::test {

class ServerProcess {
 public:
  ServerProcess(const std::filesystem::path& program, const std::string& arguments);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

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

}  // namespace mfd::mgmthost::test
