#include "tests/support/program_process.h"

#include "platform/win32/process.h"

namespace mfd::test {

struct ProgramProcess::Handle {
  PROCESS_INFORMATION info{};
  bool started = false;
};

ProgramProcess::ProgramProcess(const std::filesystem::path& program, const std::string& arguments)
    : handle_(std::make_unique<Handle>()) {
  std::string line = "\"" + program.string() + "\" " + arguments;
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  handle_->started = CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &handle_->info) != FALSE;
}

ProgramProcess::~ProgramProcess() {
  if (!handle_->started) return;
  if (Running()) {
    TerminateProcess(handle_->info.hProcess, 1);
    WaitForSingleObject(handle_->info.hProcess, 5000);
  }
  CloseHandle(handle_->info.hProcess);
}

bool ProgramProcess::started() const { return handle_->started; }

bool ProgramProcess::Running() const {
  return handle_->started && WaitForSingleObject(handle_->info.hProcess, 0) == WAIT_TIMEOUT;
}

bool ProgramProcess::WaitEnded(std::chrono::milliseconds limit) const {
  return handle_->started &&
         WaitForSingleObject(handle_->info.hProcess, static_cast<DWORD>(limit.count())) ==
             WAIT_OBJECT_0;
}

unsigned long ProgramProcess::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (handle_->started) GetExitCodeProcess(handle_->info.hProcess, &code);
  return code;
}

testing::AssertionResult RegisterLocalServer(const std::filesystem::path& program,
                                             std::chrono::milliseconds limit) {
  ProgramProcess run(program, "/RegServer");
  if (!run.started()) return testing::AssertionFailure() << program << " did not start";
  if (!run.WaitEnded(limit)) {
    return testing::AssertionFailure() << program << " /RegServer did not end within "
                                       << limit.count() << " ms";
  }
  return testing::AssertionSuccess();
}

}  // namespace mfd::test
