// Non-blocking socket, each wait a poll bounded by what is left of the
// caller's limit.

#include "platform/net/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mfd::net {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on `fd` until `deadline`: true when they came.
Result<bool> WaitFor(int fd, short events, Clock::time_point deadline) {
  // An interrupted poll comes back here and waits only for the time still left, so signals cannot
  // stretch the limit.
  for (;;) {
    // Rounded up: with 0.4 ms left, poll gets 1 ms. Rounding down would give 0 and report a
    // time-out before the deadline.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left.count()));
    // poll also wakes for an error or a hang-up that was not asked for. The caller finds out from
    // its next send or recv, or from SO_ERROR.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) {
      return MakeError(ErrorKind::kIo, std::string("poll: ") + std::strerror(errno));
    }
  }
}

// Takes the error as a number because connect may have it from SO_ERROR instead of errno, and
// because building the message could change errno.
Error SocketError(const char* what, int error) {
  return MakeError(ErrorKind::kIo, std::string(what) + ": " + std::strerror(error));
}

Error TimedOut(const char* what) {
  return MakeError(ErrorKind::kTimeout, std::string(what) + ": no answer in time");
}

}  // namespace

Result<TcpStream> TcpStream::Connect(std::string_view ipv4, std::uint16_t port,
                                     std::chrono::milliseconds limit) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  // inet_pton needs a terminated string, hence the copy, and takes only four decimal parts, so
  // "10.1" is refused here although ResolveIPv4 accepts it.
  if (inet_pton(AF_INET, std::string(ipv4).c_str(), &peer.sin_addr) != 1) {
    return MakeError(ErrorKind::kInvalidArgument, "not an IPv4 address: " + std::string(ipv4));
  }
  // Non-blocking, so that connect, send and recv return at once and WaitFor is the one place that
  // waits.
  win32::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) return SocketError("socket", errno);
  const auto deadline = Clock::now() + limit;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    if (errno != EINPROGRESS) return SocketError("connect", errno);
    Result<bool> writable = WaitFor(socket.get(), POLLOUT, deadline);
    if (!writable) return writable.error();
    if (!*writable) return TimedOut("connect");
    // The socket turns writable when the attempt ends, whether it succeeded or not. SO_ERROR tells
    // which: 0 means connected, ECONNREFUSED becomes kIo.
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) return SocketError("connect", error);
  }
  return TcpStream(std::move(socket));
}

Result<void> TcpStream::SendAll(std::string_view data, std::chrono::milliseconds limit) {
  // One deadline for the whole text, not a fresh limit for each piece.
  const auto deadline = Clock::now() + limit;
  while (!data.empty()) {
    const ssize_t sent = ::send(socket_.get(), data.data(), data.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      // send may take only a part: if 60 of 100 bytes went out, the next round starts at byte 60.
      data.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return SocketError("send", errno);
    Result<bool> writable = WaitFor(socket_.get(), POLLOUT, deadline);
    if (!writable) return writable.error();
    if (!*writable) return TimedOut("send");
  }
  return {};
}

Result<std::string> TcpStream::ReceiveUntil(std::string_view terminator, std::size_t max_bytes,
                                            std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::string received;
  // Searches everything received so far, so a terminator split between two reads is still found.
  // With max_bytes 0 nothing is read and the answer is empty.
  while (received.size() < max_bytes &&
         (terminator.empty() || received.find(terminator) == std::string::npos)) {
    char chunk[512];
    // Keeps the total within max_bytes: for 1000 the reads ask for at most 512, then 488 after a
    // full first one. Bytes beyond the limit stay in the socket.
    const std::size_t want = std::min(sizeof chunk, max_bytes - received.size());
    const ssize_t got = ::recv(socket_.get(), chunk, want, 0);
    if (got > 0) {
      received.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) break;  // the peer closed
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return SocketError("recv", errno);
    Result<bool> readable = WaitFor(socket_.get(), POLLIN, deadline);
    if (!readable) return readable.error();
    if (!*readable) return TimedOut("recv");
  }
  return received;
}

}  // namespace mfd::net
