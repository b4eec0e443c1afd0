/*
 * Starts programs for tests in two ways. ProgramProcess keeps a Win32-style process handle for a
 * program that runs beside the test, and its destructor ends what still runs. RunProgram uses
 * posix_spawn, waits for the end and returns the exit code with both output streams; EndsWithUsage
 * builds on it, and RegisterLocalServer on ProgramProcess. ProcessesOf instead searches /proc for
 * processes started by others.
 */
#include "tests/support/program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/win32/process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

extern char** environ;

namespace mfd::test {

struct ProgramProcess::Handle {
  PROCESS_INFORMATION info{};
  bool started = false;
};

ProgramProcess::ProgramProcess(const std::filesystem::path& program, const std::string& arguments)
    : handle_(std::make_unique<Handle>()) {
  // The program is quoted so that a path with spaces stays one word. CreateProcess takes a
  // writable command line, hence data() of a local string.
  std::string line = "\"" + program.string() + "\" " + arguments;
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  handle_->started = CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &handle_->info) != FALSE;
}

ProgramProcess::~ProgramProcess() {
  if (!handle_->started) return;
  // The handle is needed for both the kill and the wait, so it is closed last; the wait gives up
  // after 5 s.
  if (Running()) {
    TerminateProcess(handle_->info.hProcess, 1);
    WaitForSingleObject(handle_->info.hProcess, 5000);
  }
  CloseHandle(handle_->info.hProcess);
}

bool ProgramProcess::started() const { return handle_->started; }

bool ProgramProcess::Running() const {
  // A zero time-out only asks: WAIT_TIMEOUT means the process has not ended yet.
  return handle_->started && WaitForSingleObject(handle_->info.hProcess, 0) == WAIT_TIMEOUT;
}

bool ProgramProcess::WaitEnded(std::chrono::milliseconds limit) const {
  return handle_->started &&
         WaitForSingleObject(handle_->info.hProcess, static_cast<DWORD>(limit.count())) ==
             WAIT_OBJECT_0;
}

// Answers STILL_ACTIVE for a program that never started as well as for one still running.
unsigned long ProgramProcess::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (handle_->started) GetExitCodeProcess(handle_->info.hProcess, &code);
  return code;
}

namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      std::chrono::milliseconds limit) {
  // Files, not pipes: a program that writes much cannot block on them.
  static std::atomic<int> runs{0};
  // The atomic counter gives each run its own pair of files, even when threads run programs at
  // once.
  const std::string stem = "run" + std::to_string(++runs);
  const std::filesystem::path output = SandboxDir() / (stem + ".out");
  const std::filesystem::path errors = SandboxDir() / (stem + ".err");
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into `words`, so they are taken only once it is complete: growing it later
  // could move the strings.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  // Nothing was started, so there is no process to reap and no output to read.
  if (spawned != 0) return run;
  int status = 0;
  // WNOHANG makes each try return at once, and the try that succeeds also reaps the child. After a
  // time-out the child is killed and reaped below, so `status` is filled in either way.
  run.ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit);
  if (!run.ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  // An exit with 2 gives 2; a death by signal gives 128 plus its number, so a run killed at the
  // limit shows 137 (128 + 9).
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = ReadWholeFile(output);
  run.errors = ReadWholeFile(errors);
  return run;
}

testing::AssertionResult RegisterLocalServer(const std::filesystem::path& program,
                                             std::chrono::milliseconds limit) {
  ProgramProcess run(program, "/RegServer");
  if (!run.started()) return testing::AssertionFailure() << program << " did not start";
  // On a time-out the destructor of `run` terminates the program as this function returns.
  if (!run.WaitEnded(limit)) {
    return testing::AssertionFailure() << program << " /RegServer did not end within "
                                       << limit.count() << " ms";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult EndsWithUsage(const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments,
                                       const std::string& usage, ProgramRun* run) {
  ProgramRun ran = RunProgram(program, arguments, std::chrono::seconds(20));
  testing::AssertionResult result = testing::AssertionSuccess();
  if (!ran.ended) {
    result = testing::AssertionFailure() << "a start by hand waits for nothing, yet it ran on";
  } else if (ran.exit_code != 2 || ran.errors != usage) {
    result = testing::AssertionFailure() << "exit code " << ran.exit_code << " (not 2), errors \""
                                         << ran.errors << "\" (not the usage \"" << usage << "\")";
  }
  // Handed over on failure too, so the caller can look at the run; null when it does not care.
  if (run != nullptr) *run = std::move(ran);
  return result;
}

// Finds the processes that run `program` with this test's REGISTRY_ROOT, which leaves out those of
// tests with another registry. The path must be spelled as the kernel's exe link has it: absolute,
// with links resolved.
std::vector<int> ProcessesOf(const std::filesystem::path& program) {
  const char* root = std::getenv("REGISTRY_ROOT");
  const std::string registry = std::string("REGISTRY_ROOT=") + (root != nullptr ? root : "");
  std::vector<int> pids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code link_error;
    // A process that has ended or may not be inspected yields an empty path, which does not match.
    if (std::filesystem::read_symlink(entry.path() / "exe", link_error) != program) continue;
    std::ifstream in(entry.path() / "environ", std::ios::binary);
    std::string variable;
    // The entries of environ are separated by NUL bytes, and a whole entry must be equal, so a
    // root that merely begins alike does not count.
    while (std::getline(in, variable, '\0')) {
      if (variable == registry) pids.push_back(std::stoi(name));
    }
  }
  return pids;
}

}  // namespace mfd::test
