/*
 * Supplies tests with directories, loopback ports and a lock between processes. The sandbox path
 * is a plain global, empty until SetSandboxDir is called, while the program directory is worked
 * out from the running executable on each call.
 */
#include "tests/support/test_env.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace mfd::test {
namespace {

std::filesystem::path g_sandbox;

// A socket of `type` bound to 127.0.0.1 at a port the system chose.
int BoundLoopbackSocket(int type, std::uint16_t* port) {
  int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 has the kernel choose; getsockname then reads the choice back.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

// The socket is closed before the number is returned, so nothing holds the port for the caller.
std::uint16_t FreePort(int type) {
  std::uint16_t port = 0;
  ::close(BoundLoopbackSocket(type, &port));
  return port;
}

}  // namespace

void SetSandboxDir(const std::filesystem::path& dir) { g_sandbox = dir; }

const std::filesystem::path& SandboxDir() { return g_sandbox; }

std::uint16_t FreeUdpPort() { return FreePort(SOCK_DGRAM); }
std::uint16_t FreeTcpPort() { return FreePort(SOCK_STREAM); }

// Bound but never listening, so connections are refused while the open socket keeps the port
// taken.
ClosedTcpPort::ClosedTcpPort() : fd_(BoundLoopbackSocket(SOCK_STREAM, &port_)) {}

ClosedTcpPort::~ClosedTcpPort() { ::close(fd_); }

ProgramDirFileLock::ProgramDirFileLock(const std::string& file_name) {
  const std::filesystem::path lock = ProgramDir() / (".lock-" + file_name);
  fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw std::runtime_error("cannot open " + lock.string());
  // Blocks until the holder lets go; a signal only restarts the wait.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) throw std::runtime_error("cannot lock " + lock.string());
  }
}

// Closing the descriptor releases the lock; the lock file itself stays.
ProgramDirFileLock::~ProgramDirFileLock() { ::close(fd_); }

std::filesystem::path ProgramDir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::filesystem::path SourceDir() { return MFD_SOURCE_DIR; }

}  // namespace mfd::test
