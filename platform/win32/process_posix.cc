// Processes on posix_spawn. One reaper thread per child waits for it and
// then signals its handle, so a process handle works in any wait.

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/win32/ascii.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/module.h"
#include "platform/win32/process.h"

// Passed to the child when the caller gives no environment block, so it inherits this process's
// variables.
extern char** environ;

namespace mfd::win32 {

// Works in two passes, as the program name and the arguments have different quoting rules. A blank
// line gives an empty vector; otherwise element 0 is the program name. `"C:\My Dir\a.exe" -x`
// gives `C:\My Dir\a.exe` and `-x`.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  auto skip_space = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  skip_space();
  if (i >= line.size()) return args;
  // The program name: quotes group, backslashes are plain.
  std::string program;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      break;
    } else {
      program += c;
    }
  }
  // Pushed even when empty, so that a line starting with `""` does not turn its first argument
  // into the program name.
  args.push_back(program);
  while (true) {
    skip_space();
    if (i >= line.size()) break;
    std::string arg;
    quoted = false;
    while (i < line.size()) {
      char c = line[i];
      if (c == '\\') {
        std::size_t slashes = 0;
        while (i < line.size() && line[i] == '\\') ++slashes, ++i;
        // Backslashes are special just before a quote. Three and a quote give one backslash and a
        // literal quote. Two and a quote give one backslash, and the quote stays at `i` for the
        // next turn to open or close quoting.
        if (i < line.size() && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        // "" inside quotes is a literal quote.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      if (!quoted && (c == ' ' || c == '\t')) break;
      arg += c;
      ++i;
    }
    // An argument written as `""` arrives here empty and is kept. A quote left open runs to the
    // end of the line.
    args.push_back(arg);
  }
  return args;
}

namespace internal {
namespace {

// One child process, shared by its handles and its reaper thread. The fields are atomic because
// Reap() writes them on that thread while callers ask for the exit code or terminate the child.
class ProcessObject : public KernelObject {
 public:
  explicit ProcessObject(pid_t pid) : pid_(pid) {}
  bool IsSignaled() override { return done_.load(); }
  pid_t pid() const { return pid_; }
  // Exit statuses are 0 to 255 and signal codes start at 128 + 1, so neither reaches STILL_ACTIVE
  // (259); a code given to Terminate() could equal it.
  DWORD ExitCode() const { return done_.load() ? exit_code_.load() : STILL_ACTIVE; }

  // Runs once, on the thread that CreateProcess starts, and blocks there until the child ends.
  // Waiting also lets the system release the child's process entry.
  void Reap() {
    int status = 0;
    pid_t rc;
    do {
      rc = ::waitpid(pid_, &status, 0);
    } while (rc < 0 && errno == EINTR);
    DWORD code = 0;
    // An exit with status 3 gives 3; death by SIGKILL (9) gives 137.
    if (rc == pid_ && WIFEXITED(status)) code = static_cast<DWORD>(WEXITSTATUS(status));
    if (rc == pid_ && WIFSIGNALED(status)) code = 128 + static_cast<DWORD>(WTERMSIG(status));
    // A child killed through Terminate() would otherwise show 137 instead of the code its caller
    // chose.
    if (terminated_.load()) code = terminate_code_.load();
    // The code is stored before `done_`, so whoever sees `done_` set reads the final code.
    // SignalChange() comes last, when IsSignaled() already answers true.
    exit_code_.store(code);
    done_.store(true);
    SignalChange();
  }

  void Terminate(DWORD code) {
    // After the child has been waited for, its pid may belong to another process, so no signal is
    // sent.
    if (done_.load()) return;
    // Code first, then flag, then the kill: Reap() wakes as a result of the kill and must find
    // both in place.
    terminate_code_.store(code);
    terminated_.store(true);
    ::kill(pid_, SIGKILL);
  }

 private:
  pid_t pid_;
  std::atomic<bool> done_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<DWORD> exit_code_{0};
  std::atomic<DWORD> terminate_code_{0};
};

// Folders usually carry execute permission as well, hence the test for a regular file.
bool IsExecutable(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string Lower(std::string_view s) { return LowerAscii(s); }

// Where `name` runs from, or "" when it is nowhere.
std::string FindProgram(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  // A name with a folder is not searched for. `tools\Conv.EXE` is tried as `tools/Conv.EXE`, then
  // as `tools/Conv`; the length test keeps a bare ".exe" from becoming empty.
  if (name.find('/') != std::string::npos) {
    if (IsExecutable(name)) return name;
    if (name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".exe" &&
        IsExecutable(name.substr(0, name.size() - 4))) {
      return name.substr(0, name.size() - 4);
    }
    return {};
  }
  std::string bare = name;
  if (bare.size() > 4 && Lower(bare.substr(bare.size() - 4)) == ".exe") {
    bare.resize(bare.size() - 4);
  }
  std::error_code ec;
  std::string folder = ProgramFolder();
  // The whole folder is scanned for the full name before the bare one, so `tool.exe` wins over
  // `tool` when both are there. The path returned has the spelling found on disk.
  for (const std::string& wanted : {Lower(name), Lower(bare)}) {
    // The error_code forms do not throw on file system errors; a folder that cannot be listed just
    // moves the search on to PATH.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (Lower(it->path().filename().string()) == wanted &&
          IsExecutable(it->path().string())) {
        return it->path().string();
      }
    }
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Shells take an empty PATH entry as the current folder; here it is skipped.
    if (!dir.empty()) {
      // Unlike the search beside the program, this one compares letter case exactly.
      for (const std::string& candidate : {dir + "/" + name, dir + "/" + bare}) {
        if (IsExecutable(candidate)) return candidate;
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// "A=1\0B=2\0\0" gives two strings; the + 1 steps over each terminator, and the empty string ends
// the loop. A null block gives none.
std::vector<std::string> SplitEnvironment(const char* block) {
  std::vector<std::string> vars;
  while (block != nullptr && *block != '\0') {
    vars.emplace_back(block);
    block += vars.back().size() + 1;
  }
  return vars;
}

}  // namespace
}  // namespace internal
}  // namespace mfd::win32

using namespace mfd::win32::internal;

BOOL CreateProcess(LPCSTR application_name, LPSTR command_line,
                   LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                   DWORD creation_flags, LPVOID environment,
                   LPCSTR current_directory, LPSTARTUPINFOA,
                   LPPROCESS_INFORMATION info) {
  if ((application_name == nullptr && command_line == nullptr) || info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (creation_flags & 0x4 /* CREATE_SUSPENDED */) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::vector<std::string> args =
      mfd::win32::SplitCommandLine(command_line ? command_line : "");
  // The application name chooses what runs, but argv[0] still comes from the command line:
  // application `b` with the line `a x` runs b with the arguments "a" and "x".
  std::string program_name = application_name ? application_name
                                              : (args.empty() ? "" : args[0]);
  if (args.empty()) args.push_back(program_name);
  std::string program = FindProgram(program_name);
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // These pointers reach into the strings of `args`, so `args` must not change or go away until
  // posix_spawn() has returned. The same holds for `envp` and `env_strings`.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings =
      SplitEnvironment(static_cast<const char*>(environment));
  std::vector<char*> envp;
  for (std::string& var : env_strings) envp.push_back(var.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (current_directory != nullptr && *current_directory != '\0') {
    posix_spawn_file_actions_addchdir_np(&actions, current_directory);
  }
  pid_t pid;
  // FindProgram has done the searching, so the variant that walks PATH is not needed. The error is
  // the return value, not errno. A block that is given but empty starts the child with no
  // variables at all.
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                       environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND
                 : rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT
                                 : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto process = std::make_shared<ProcessObject>(pid);
  // The thread's own reference keeps the object alive until the child ends, even if the caller
  // closes both handles at once.
  std::thread([process] { process->Reap(); }).detach();
  // Two handles on one object: waiting on either waits for the process, and the caller closes
  // both.
  info->hProcess = AddHandle(process);
  info->hThread = AddHandle(process);
  info->dwProcessId = static_cast<DWORD>(pid);
  info->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

BOOL CreateProcessA(LPCSTR application_name, LPSTR command_line,
                    LPSECURITY_ATTRIBUTES process_attributes,
                    LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles,
                    DWORD creation_flags, LPVOID environment,
                    LPCSTR current_directory, LPSTARTUPINFOA startup_info,
                    LPPROCESS_INFORMATION process_information) {
  return CreateProcess(application_name, command_line, process_attributes,
                       thread_attributes, inherit_handles, creation_flags,
                       environment, current_directory, startup_info,
                       process_information);
}

UINT WinExec(LPCSTR command_line, UINT) {
  if (command_line == nullptr) return ERROR_INVALID_PARAMETER;
  // CreateProcess takes a writable command line, so the constant one is copied.
  std::string line = command_line;
  PROCESS_INFORMATION info{};
  if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     nullptr, nullptr, &info)) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND
           : error == ERROR_BAD_EXE_FORMAT ? ERROR_BAD_FORMAT
                                           : ERROR_ACCESS_DENIED;
  }
  // Closing the handles does not stop the program; the reaper thread still waits for it.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return 33;
}

// A null `exit_code` is reported as ERROR_INVALID_HANDLE too.
BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exit_code) {
  auto process = LookUpAs<ProcessObject>(handle);
  if (!process || exit_code == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exit_code = process->ExitCode();
  return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exit_code) {
  auto process = LookUpAs<ProcessObject>(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Returns without waiting for the process to end; its handle is signalled later, when the reaper
  // thread has collected it. For a process that has already ended this changes nothing and still
  // gives TRUE.
  process->Terminate(exit_code);
  return TRUE;
}
