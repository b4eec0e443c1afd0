#include "mgmthost/tests/server_process.h"

#include "platform/win32/process.h"

namespace mfd::mgmthost::test {

struct ServerProcess::Handle {
  PROCESS_INFORMATION info{};
  bool started = false;
};

ServerProcess::ServerProcess(const std::filesystem::path& program, const std::string& arguments)
    : handle_(std::make_unique<Handle>()) {
  std::string line = "\"" + program.string() + "\" " + arguments;
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  handle_->started = CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &handle_->info) != FALSE;
}

ServerProcess::~ServerProcess() {
  if (!handle_->started) return;
  if (Running()) {
    TerminateProcess(handle_->info.hProcess, 1);
    WaitForSingleObject(handle_->info.hProcess, 5000);
  }
  CloseHandle(handle_->info.hProcess);
}

bool ServerProcess::started() const { return handle_->started; }

bool ServerProcess::Running() const {
  return handle_->started && WaitForSingleObject(handle_->info.hProcess, 0) == WAIT_TIMEOUT;
}

bool ServerProcess::WaitEnded(std::chrono::milliseconds limit) const {
  return handle_->started &&
         WaitForSingleObject(handle_->info.hProcess, static_cast<DWORD>(limit.count())) ==
             WAIT_OBJECT_0;
}

unsigned long ServerProcess::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (handle_->started) GetExitCodeProcess(handle_->info.hProcess, &code);
  return code;
}

}  // namespace mfd::mgmthost::test
