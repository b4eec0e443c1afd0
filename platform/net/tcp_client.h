// A TCP stream client with time-outs, in place of the blocking Winsock
// calls (socket, connect, send, recv) a component makes for one exchange
// with a device: connect, send everything, read the answer.
//
// Differences from Winsock: every wait is bounded (a blocking connect or
// recv would hang the caller's dialog on a silent device); a send never
// raises SIGPIPE; IPv4 only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/win32/unique_fd.h"

namespace mfd::net {

class TcpStream {
 public:
  // Connects to `ipv4` (dotted text) on `port`, waiting at most `limit`.
  // kInvalidArgument for a text that is not an address, kTimeout when the
  // peer did not accept in time, kIo when it refused or the network failed.
  static Result<TcpStream> Connect(std::string_view ipv4, std::uint16_t port,
                                   std::chrono::milliseconds limit);

  TcpStream(TcpStream&&) noexcept = default;
  TcpStream& operator=(TcpStream&&) noexcept = default;

  // Sends all of `data` within `limit` (kTimeout, or kIo on a broken
  // connection).
  Result<void> SendAll(std::string_view data, std::chrono::milliseconds limit);

  // Reads until the text read holds `terminator` (when not empty), `max_bytes`
  // have come or the peer closed, whichever is first; answers what came.
  // kTimeout when `limit` passed first (even if some bytes came), kIo on a
  // broken connection.
  Result<std::string> ReceiveUntil(std::string_view terminator, std::size_t max_bytes,
                                   std::chrono::milliseconds limit);

 private:
  explicit TcpStream(win32::UniqueFd socket) : socket_(std::move(socket)) {}

  win32::UniqueFd socket_;
};

}  // namespace mfd::net
