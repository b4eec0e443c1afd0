// A test server's listening socket and the stop pipe that ends its waits.
#include "tests/peers/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace mfd::test {

LoopbackListener::LoopbackListener() {
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) stop_pipe_[0] = stop_pipe_[1] = -1;
}

LoopbackListener::~LoopbackListener() {
  for (int fd : {listener_, stop_pipe_[0], stop_pipe_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

bool LoopbackListener::Listen(const std::string& address, std::uint16_t port) {
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
  port_ = 0;
  if (stop_pipe_[0] < 0) return false;
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return false;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  socklen_t length = sizeof local;
  if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1 ||
      ::bind(listener, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::listen(listener, 8) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    const int error = errno;
    ::close(listener);
    errno = error;
    return false;
  }
  listener_ = listener;
  port_ = ntohs(local.sin_port);
  return true;
}

int LoopbackListener::Accept() {
  while (Wait(listener_, POLLIN, -1)) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) return connection;
  }
  return -1;
}

bool LoopbackListener::WaitReadable(int fd, std::optional<std::chrono::milliseconds> limit) {
  return Wait(fd, POLLIN, limit ? static_cast<int>(limit->count()) : -1);
}

bool LoopbackListener::WaitWritable(int fd) { return Wait(fd, POLLOUT, -1); }

bool LoopbackListener::Pause(std::chrono::milliseconds pause) {
  Wait(-1, 0, static_cast<int>(pause.count()));
  return !stopping();
}

bool LoopbackListener::stopping() const {
  pollfd stop{stop_pipe_[0], POLLIN, 0};
  return ::poll(&stop, 1, 0) != 0;
}

void LoopbackListener::Stop() {
  // The byte stays in the pipe, so every later wait sees it too.
  const char stop = 's';
  (void)!::write(stop_pipe_[1], &stop, 1);
}

// True when `fd` is ready for `events` (or failed: the caller's next call
// says how), false when stopped or `limit_ms` passed. A negative `fd` is
// left out by poll: then only the stop or the limit ends the wait.
bool LoopbackListener::Wait(int fd, short events, int limit_ms) {
  for (;;) {
    pollfd entries[2] = {{stop_pipe_[0], POLLIN, 0}, {fd, events, 0}};
    const int ready = ::poll(entries, 2, limit_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || entries[0].revents != 0) return false;
    return entries[1].revents != 0;
  }
}

}  // namespace mfd::test
