#include "tests/peers/peer_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace mfd::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStopLimit = std::chrono::seconds(5);
constexpr auto kPollPause = std::chrono::milliseconds(10);
constexpr int kPortAttempts = 3;

// True when 127.0.0.1:port accepts a TCP connection.
bool TcpPortAccepts(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return accepted;
}

}  // namespace

bool PeerProcess::Start(const std::vector<std::string>& argv,
                        const std::filesystem::path& log_file) {
  return Spawn(argv, log_file, false);
}

bool PeerProcess::StartAsTerminalCommand(const std::vector<std::string>& argv,
                                         const std::filesystem::path& log_file) {
  return Spawn(argv, log_file, true);
}

bool PeerProcess::Spawn(const std::vector<std::string>& argv,
                        const std::filesystem::path& log_file, bool own_group) {
  Stop();
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (own_group) {
    // A shell without job control would leave SIGINT ignored in its
    // background children; a terminal's command gets it.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int stop_signal : {SIGINT, SIGQUIT, SIGTERM}) sigaddset(&defaults, stop_signal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  pid_ = pid;
  own_group_ = own_group;
  return true;
}

bool PeerProcess::WaitUntilReady(const std::function<bool()>& ready,
                                 std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (Running()) {
    if (ready()) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollPause);
  }
  return false;
}

bool PeerProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

void PeerProcess::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const Clock::time_point deadline = Clock::now() + kStopLimit;
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kPollPause);
  }
  pid_ = -1;
}

PeerProcess::Interruption PeerProcess::Interrupt(std::chrono::milliseconds limit) {
  Interruption result;
  if (pid_ <= 0 || !own_group_) return result;
  const pid_t group = pid_;
  ::kill(-group, SIGINT);
  const Clock::time_point deadline = Clock::now() + limit;
  int status = 0;
  while (!(result.ended = ::waitpid(pid_, &status, WNOHANG) == pid_) && Clock::now() < deadline) {
    std::this_thread::sleep_for(kPollPause);
  }
  if (result.ended) {
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
  }
  // A child that outlived it belongs to init now, which reaps it soon after
  // it ended; one still there at the deadline was left running.
  while ((result.group_left = ::kill(-group, 0) == 0) && Clock::now() < deadline) {
    std::this_thread::sleep_for(kPollPause);
  }
  if (!result.ended || result.group_left) {
    ::kill(-group, SIGKILL);
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
    pid_ = -1;
    const Clock::time_point reaped = Clock::now() + kStopLimit;
    while (::kill(-group, 0) == 0 && Clock::now() < reaped) std::this_thread::sleep_for(kPollPause);
  }
  return result;
}

bool PeerProcess::Accepts(std::uint16_t port) {
  // Asked first, so that no probe goes to another process's socket.
  const PortSockets sockets = SocketsOnPort(pid_, port, {"tcp", "tcp6"});
  if (sockets.known && sockets.held == 0) return false;
  return TcpPortAccepts(port);
}

testing::AssertionResult RetryOnPortClash(
    const std::function<testing::AssertionResult()>& attempt) {
  testing::AssertionResult result = testing::AssertionFailure();
  for (int i = 0; i < kPortAttempts && !result; ++i) result = attempt();
  return result;
}

PortSockets SocketsOnPort(pid_t pid, std::uint16_t port, const std::vector<std::string>& tables) {
  namespace fs = std::filesystem;
  const fs::path process = "/proc/" + std::to_string(pid);
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  std::set<std::string> on_port;
  for (const std::string& name : tables) {
    const bool tcp = name.starts_with("tcp");
    std::ifstream table(process / "net" / name);
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
      // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
      std::istringstream fields(line);
      std::string field[10];
      for (std::string& value : field) fields >> value;
      constexpr const char* kListening = "0A";
      if (field[1].ends_with(wanted) && (!tcp || field[3] == kListening)) {
        on_port.insert("socket:[" + field[9] + "]");
      }
    }
  }
  PortSockets sockets;
  sockets.all = on_port.size();
  std::error_code unreadable;
  fs::directory_iterator descriptors(process / "fd", unreadable);
  if (unreadable) {
    sockets.known = false;
    return sockets;
  }
  for (const fs::directory_entry& descriptor : descriptors) {
    std::error_code gone;
    if (on_port.contains(fs::read_symlink(descriptor.path(), gone).string())) ++sockets.held;
  }
  return sockets;
}

}  // namespace mfd::test
