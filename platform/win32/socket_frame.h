// Unix-domain sockets between this user's processes, and the frames they
// carry: a 32-bit little-endian body length, then the body.
//
// Sockets live in a folder (normally a PrivateRuntimeFolder) under a short
// name. A path longer than a socket address holds (kMaxSocketPath bytes) is
// reached through a descriptor of its folder, so a deep folder works as well
// as a short one; only the name itself must fit. A listener serves only
// peers running as this user (SO_PEERCRED); others are hung up on.
//
// DecodeFrame reads one frame from a bounded view and never past it; the
// socket functions use it, and so may callers that buffer bytes themselves.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/win32/unique_fd.h"

namespace mfd::win32 {

// Bytes of a socket path, without its terminator.
inline constexpr std::size_t kMaxSocketPath = 107;
inline constexpr std::size_t kFrameHeaderSize = 4;

// The length header followed by `body`.
std::vector<std::uint8_t> EncodeFrame(std::span<const std::uint8_t> body);

struct DecodedFrame {
  std::span<const std::uint8_t> body;  // inside the input
  std::size_t size = 0;                // header and body: where the next frame starts
};
// The frame at the start of `input`: kTruncated when the header or body is
// not complete yet, kTooLarge when the length exceeds `max_body` (offset 0
// in both). Nothing past the frame is read.
Result<DecodedFrame> DecodeFrame(std::span<const std::uint8_t> input, std::uint32_t max_body);

// Sends one frame (no SIGPIPE when the peer has gone).
Result<void> SendFrame(const UniqueFd& socket, std::span<const std::uint8_t> body);
// Receives one frame: kIo when the connection ends or fails first (or a
// time-out set by SetSocketTimeouts passes), kTooLarge for a length over
// `max_body` (nothing of the body is read then).
Result<std::vector<std::uint8_t>> ReceiveFrame(const UniqueFd& socket, std::uint32_t max_body);

// Limits each later send and receive on `socket` to `milliseconds`.
void SetSocketTimeouts(const UniqueFd& socket, unsigned milliseconds);
// Ends both directions: a thread blocked on the socket returns.
void ShutdownSocket(const UniqueFd& socket);

// A listening socket "<folder>/<name>" (mode 0600). It is bound and
// listening under a name of its own before it is renamed into place, so a
// client finds either no file or one that answers. A socket file already
// there is replaced, so the caller must know its owner has gone. The file is
// removed when the listener is destroyed, unless another has taken its name.
class UnixListener {
 public:
  static Result<UnixListener> Listen(const std::string& folder, const std::string& name);
  UnixListener(UnixListener&&) noexcept = default;
  UnixListener& operator=(UnixListener&&) noexcept;
  UnixListener(const UnixListener&) = delete;
  UnixListener& operator=(const UnixListener&) = delete;
  ~UnixListener();

  // Waits for the next connection of this user; kCancelled once Stop ran.
  Result<UniqueFd> Accept();
  // From any thread: wakes Accept, which then fails from now on.
  void Stop();

  const std::string& path() const { return path_; }

 private:
  UnixListener(UniqueFd socket, std::string folder, std::string name);
  void Remove();

  struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
  };

  UniqueFd socket_;
  std::string folder_;
  std::string name_;
  std::string path_;
  FileId file_;
};

// Connects to "<folder>/<name>": kNotFound when nothing listens there (no
// socket file, or one whose listener has gone: ECONNREFUSED),
// kInvalidArgument when the listener runs as another user (SO_PEERCRED; the
// connection is closed before anything is sent), kIo otherwise.
Result<UniqueFd> ConnectUnixSocket(const std::string& folder, const std::string& name);

// Removes a socket file whose listener has gone.
void RemoveUnixSocket(const std::string& folder, const std::string& name);

// Removes the socket file of process `pid` only when that process has ended
// (kill(pid, 0) gives ESRCH): a refused connection alone does not show it.
// Whether it was removed.
bool RemoveUnixSocketOfEndedProcess(const std::string& folder, const std::string& name,
                                    pid_t pid);

}  // namespace mfd::win32
