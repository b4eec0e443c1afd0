// The converter's command line, each path quoted as one argument, and the
// run that waits for its end and reads its exit code.

#include "addressbook/manager/converter/converter_run.h"

#include <filesystem>
#include <vector>

#include "platform/java/java_runtime.h"
#include "platform/win32/process.h"
#include "platform/win32/shell_execute.h"

namespace mfd::bookmgr {

std::string ConverterCommandLine(const std::string& java, const ConverterJob& job) {
  const std::vector<std::string> arguments = {
      java, "-jar", job.jar, "-i", job.source, "-t", job.source_operation, "-o", job.destination,
      "-T", job.destination_operation, "-v", job.machine_type};
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += win32::QuoteArgument(argument);
  }
  return line;
}

ConverterEnd RunConverter(const std::string& java, const std::string& command_line) {
  // A log left by an earlier run must not pass for this one's.
  std::error_code ignored;
  std::filesystem::remove(java::ConverterLogPath(), ignored);
  std::string line = command_line;
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcess(java.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                     nullptr, &startup, &process)) {
    return ConverterEnd::kNotStarted;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exit_code == 0 ? ConverterEnd::kSucceeded : ConverterEnd::kFailed;
}

}  // namespace mfd::bookmgr
