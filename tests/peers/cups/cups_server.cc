/*
 * Runs a private cupsd on a loopback port, with its configuration, spool, state and logs in a
 * temporary folder. The constructor writes the queues, starts the server and only then points
 * CUPS_SERVER at it, so that CUPS clients in this process and tools started by Run reach this
 * server. The destructor stops the server, restores the variable and removes the folder.
 * CUPS_SERVER is shared by the whole process, so servers that overlap must be destroyed in reverse
 * order of creation.
 */
#include "tests/peers/cups/cups_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tests/support/test_env.h"
#include "tests/support/wait.h"
#include "tests/support/test_files.h"

// POSIX leaves this declaration to the program. Run passes it on so that the tools inherit
// CUPS_SERVER.
extern char** environ;

namespace mfd::test {
namespace {

namespace fs = std::filesystem;

// A CUPS tool run against the server may take this long.
constexpr auto kToolLimit = std::chrono::seconds(30);

// Schemes lpadmin accepts for a device URI: the server checks that a
// backend of that name exists. These never run, since no job is printed.
// The make and model of the test printer description.
constexpr char kTestMakeAndModel[] = "Vandrix v-KORALT2860 PCL6";

// WriteConfig creates one stub script per name; a queue whose URI uses another scheme needs its
// name added here.
constexpr const char* kBackends[] = {"socket", "lpd", "ipp",    "ipps", "http",
                                     "https",  "usb", "parallel", "serial"};

bool WriteFile(const fs::path& path, const std::string& text, fs::perms mode) {
  {
    // The inner scope closes the file, and so flushes the text, before the mode is set. Setting
    // the mode afterwards makes it exact whatever the umask is.
    std::ofstream out(path);
    out << text;
    if (!out) return false;
  }
  std::error_code error;
  fs::permissions(path, mode, error);
  return !error;
}

// Waits for `pid` until `limit`; kills it when it runs longer. Its exit
// status, or -1 when it had to be killed.
int WaitFor(pid_t pid, std::chrono::steady_clock::duration limit) {
  // A child that ended by a signal of its own gives -1 as well, since it has no exit status.
  const std::optional<int> status =
      WaitForChildExit(pid, std::chrono::duration_cast<std::chrono::milliseconds>(limit));
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

}  // namespace

CupsQueueSpec PlainQueue(std::string name, std::string uri) {
  CupsQueueSpec queue;
  queue.name = std::move(name);
  queue.uri = std::move(uri);
  return queue;
}

CupsServer::CupsServer(const std::vector<CupsQueueSpec>& queues) {
  // Saved before it is overwritten. An unset variable stays distinct from an empty one, so the
  // destructor knows whether to restore or to unset it.
  if (const char* server = std::getenv("CUPS_SERVER")) previous_server_ = server;
  std::string pattern = (fs::temp_directory_path() / "cupsd.XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable string, which afterwards
  // holds the real name. dir_ is set only on success, so the destructor never removes a folder
  // that was not created here.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  dir_ = pattern;
  if (!WriteConfig(queues)) {
    ADD_FAILURE() << "could not write the cupsd configuration in " << dir_;
    return;
  }
  if (testing::AssertionResult started = Start(); !started) {
    ADD_FAILURE() << started.message();
    return;
  }
  ::setenv("CUPS_SERVER", address().c_str(), 1);
}

CupsServer::~CupsServer() {
  // A process halted by SIGSTOP acts on a signal such as SIGTERM only once it continues, so
  // thawing comes before stopping.
  Thaw();
  process_.Stop();
  if (previous_server_) {
    ::setenv("CUPS_SERVER", previous_server_->c_str(), 1);
  } else {
    ::unsetenv("CUPS_SERVER");
  }
  if (!dir_.empty()) {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
}

std::string CupsServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

// Writes what does not depend on the port. Start writes cupsd.conf itself, because each attempt
// listens on another port.
bool CupsServer::WriteConfig(const std::vector<CupsQueueSpec>& queues) {
  std::error_code error;
  for (const char* sub : {"conf/ppd", "spool/tmp", "state", "cache", "log", "bin/backend"}) {
    fs::create_directories(dir_ / sub, error);
    if (error) return false;
  }
  // The server runs helpers as user lp: its folders must be reachable.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                  error);
  // ServerBin points at the private bin folder, so the installed helper programs are linked in
  // while the backends beside them are stubs.
  fs::create_directory_symlink("/usr/lib/cups/daemon", dir_ / "bin" / "daemon", error);
  for (const char* backend : kBackends) {
    if (!WriteFile(dir_ / "bin" / "backend" / backend, "#!/bin/sh\nexit 1\n",
                   fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                       fs::perms::others_read | fs::perms::others_exec)) {
      return false;
    }
  }
  const fs::perms conf_mode = fs::perms::owner_read | fs::perms::owner_write |
                              fs::perms::group_read | fs::perms::others_read;
  std::string printers;
  for (const CupsQueueSpec& queue : queues) {
    // cupsd finds a queue's PPD by the queue name. Copying does not overwrite, so two queues of
    // the same name make this fail.
    fs::copy_file(MFD_CUPS_TEST_PPD, dir_ / "conf" / "ppd" / (queue.name + ".ppd"), error);
    if (error) return false;
    printers += "<Printer " + queue.name + ">\n";
    if (!queue.info.empty()) printers += "Info " + queue.info + "\n";
    if (!queue.location.empty()) printers += "Location " + queue.location + "\n";
    // The enabled flag drives two settings: a disabled queue is written as "State Stopped" and
    // "Accepting No", so it neither prints nor takes jobs.
    printers += std::string("MakeModel ") + kTestMakeAndModel + "\nDeviceURI " + queue.uri +
                "\nState " + (queue.enabled ? "Idle" : "Stopped") + "\nAccepting " +
                (queue.enabled ? "Yes" : "No") + "\nShared " + (queue.shared ? "Yes" : "No") +
                "\n</Printer>\n";
  }
  if (!WriteFile(dir_ / "conf" / "printers.conf", printers, conf_mode)) return false;
  const std::string d = dir_.string();
  // Each path is placed under the temporary folder, which keeps this server apart from an
  // installed one. FileDevice lets queues use file: device URIs.
  return WriteFile(dir_ / "conf" / "cups-files.conf",
                   "ServerRoot " + d + "/conf\nServerBin " + d + "/bin\nRequestRoot " + d +
                       "/spool\nTempDir " + d + "/spool/tmp\nStateDir " + d +
                       "/state\nCacheDir " + d + "/cache\nErrorLog " + d +
                       "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                       "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n",
                   conf_mode);
}

testing::AssertionResult CupsServer::Start() {
  const fs::path log = dir_ / "log" / "cupsd.out";
  return RetryOnPortClash([&]() -> testing::AssertionResult {
    // Chosen inside the retried step and before the file is written, so the Listen line names the
    // port of this attempt.
    port_ = FreeTcpPort();
    const bool written = WriteFile(dir_ / "conf" / "cupsd.conf",
                                   "Listen 127.0.0.1:" + std::to_string(port_) +
                                       "\nBrowsing Off\nWebInterface No\nLogLevel warn\n"
                                       "DefaultAuthType None\n"
                                       "<Location />\n  Order allow,deny\n  Allow all\n"
                                       "</Location>\n<Policy default>\n  <Limit All>\n"
                                       "    Order deny,allow\n    Allow all\n  </Limit>\n"
                                       "</Policy>\n",
                                   fs::perms::owner_read | fs::perms::owner_write |
                                       fs::perms::group_read | fs::perms::others_read);
    if (!written) return testing::AssertionFailure() << "cannot write cupsd.conf";
    // With -f cupsd stays in the foreground, so process_ tracks the server itself and not a parent
    // that exits after forking.
    if (!process_.Start({"/usr/sbin/cupsd", "-f", "-c", (dir_ / "conf" / "cupsd.conf").string(),
                         "-s", (dir_ / "conf" / "cups-files.conf").string()},
                        log)) {
      return testing::AssertionFailure() << "cannot start cupsd";
    }
    if (process_.WaitUntilReady([&] { return process_.Accepts(static_cast<std::uint16_t>(port_)); })) {
      return testing::AssertionSuccess();
    }
    // The process may still be alive without accepting connections, so it is stopped before
    // another attempt starts one.
    process_.Stop();
    return testing::AssertionFailure() << "cupsd did not start on port " << port_ << ":\n"
                                       << mfd::test::ReadFileBytes(log) << mfd::test::ReadFileBytes(dir_ / "log" / "error_log");
  });
}

// Needs a running server: lpadmin learns its address from CUPS_SERVER, which the constructor sets
// last.
testing::AssertionResult CupsServer::AddQueue(const CupsQueueSpec& queue) const {
  std::vector<std::string> argv = {"lpadmin", "-p", queue.name, "-v", queue.uri, "-P",
                                   MFD_CUPS_TEST_PPD, "-o",
                                   queue.shared ? "printer-is-shared=true"
                                                : "printer-is-shared=false"};
  if (!queue.info.empty()) argv.insert(argv.end(), {"-D", queue.info});
  if (!queue.location.empty()) argv.insert(argv.end(), {"-L", queue.location});
  // Must follow -p: there it enables the queue and makes it accept jobs, whereas before -p lpadmin
  // reads -E as a request for encryption.
  if (queue.enabled) argv.push_back("-E");
  // Tests whether there is a result, not its text, so a tool that prints nothing still counts as
  // successful.
  if (!Run(argv)) return testing::AssertionFailure() << "lpadmin could not add " << queue.name;
  return testing::AssertionSuccess();
}

// Returns the tool's standard output, or nullopt after recording a test failure. argv must not be
// empty, and its first entry is looked up in PATH. The two output files are reused and truncated
// by each call, so calls must not overlap.
std::optional<std::string> CupsServer::Run(const std::vector<std::string>& argv) const {
  const fs::path out = dir_ / "log" / "tool.out";
  const fs::path err = dir_ / "log" / "tool.err";
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers but does not change the strings; they stay valid because
  // argv outlives the call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A tool that asks for input, such as a password, reads end of file at once and does not wait on
  // the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // The error comes back as the return value, not through errno, and pid is meaningful only when
  // it is 0.
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run " << argv[0];
    return std::nullopt;
  }
  if (const int status = WaitFor(pid, kToolLimit); status != 0) {
    ADD_FAILURE() << argv[0] << " failed (" << status << "): " << mfd::test::ReadFileBytes(err);
    return std::nullopt;
  }
  return mfd::test::ReadFileBytes(out);
}

// SIGSTOP cannot be caught, so the server halts at once with its sockets open. The kernel can
// still complete new connections from the listen queue, but clients get no answer until Thaw.
void CupsServer::Freeze() {
  if (running()) ::kill(process_.pid(), SIGSTOP);
}

// SIGCONT does nothing to a process that is not stopped, so the destructor can call this without
// knowing whether the server was frozen.
void CupsServer::Thaw() {
  if (running()) ::kill(process_.pid(), SIGCONT);
}

}  // namespace mfd::test
