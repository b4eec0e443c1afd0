// Sockets and frames. Socket addresses hold kMaxSocketPath bytes; a longer
// path goes through "/proc/self/fd/<folder descriptor>/<name>", which the
// kernel resolves to the same file, so bind and connect see one name
// whatever the folder's depth.

#include "platform/win32/socket_frame.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace mfd::win32 {
namespace {

// Ties the limit to the platform's address field, so a path of kMaxSocketPath bytes and its
// terminator just fit the copy in AddressOf.
static_assert(sizeof(sockaddr_un::sun_path) == kMaxSocketPath + 1);

// Takes errno as an argument, so the value is read before the string building here can change it.
Error SocketError(const char* what, const std::string& path, int error) {
  return MakeError(ErrorKind::kIo, std::string(what) + " " + path + ": " + std::strerror(error));
}

// A socket address for "<folder>/<name>", and the folder descriptor it
// may lean on (kept open while the address is in use).
struct SocketAddress {
  sockaddr_un address{};
  UniqueFd folder;
};

// Builds the address from the plain path when that fits and through a folder descriptor otherwise.
// The name must be a single component, so a slash cannot lead out of the folder.
Result<SocketAddress> AddressOf(const std::string& folder, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) {
    return MakeError(ErrorKind::kInvalidArgument, "bad socket name " + name);
  }
  SocketAddress out;
  out.address.sun_family = AF_UNIX;
  std::string path = folder + "/" + name;
  if (path.size() > kMaxSocketPath) {
    // O_PATH is enough, since the descriptor only serves as a starting point for path lookup and
    // is not read.
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SocketError("cannot open", folder, errno);
    // The address text contains this descriptor's number, so the result must own it: once closed,
    // the path would lead nowhere or to another folder.
    out.folder.reset(fd);
    path = "/proc/self/fd/" + std::to_string(fd) + "/" + name;
    if (path.size() > kMaxSocketPath) {
      return MakeError(ErrorKind::kTooLarge, "socket name too long: " + name);
    }
  }
  std::memcpy(out.address.sun_path, path.c_str(), path.size() + 1);
  return out;
}

Result<UniqueFd> NewSocket() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return SocketError("cannot make", "a socket", errno);
  return UniqueFd(fd);
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that could end the process.
bool SendAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Fails when the peer closes early or a receive timeout expires; bytes read so far are then lost
// to the caller. A size of 0 succeeds without touching the socket, which is how an empty body
// passes.
bool ReceiveAll(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Lowest byte first, whatever the machine's byte order: 0x2C, 0x01 and then zeros give 44 + 256 =
// 300.
std::uint32_t LengthOf(std::span<const std::uint8_t, kFrameHeaderSize> header) {
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < kFrameHeaderSize; ++i) {
    length |= static_cast<std::uint32_t>(header[i]) << (8 * i);
  }
  return length;
}

}  // namespace

// Writes the length in the byte order LengthOf reads. The length is narrowed to 32 bits here, so
// the body must not exceed UINT32_MAX; SendFrame checks that before calling.
std::vector<std::uint8_t> EncodeFrame(std::span<const std::uint8_t> body) {
  const auto length = static_cast<std::uint32_t>(body.size());
  std::vector<std::uint8_t> frame(kFrameHeaderSize + body.size());
  for (std::size_t i = 0; i < kFrameHeaderSize; ++i) {
    frame[i] = static_cast<std::uint8_t>(length >> (8 * i));
  }
  std::copy(body.begin(), body.end(), frame.begin() + kFrameHeaderSize);
  return frame;
}

// The body in the result is a view into input, not a copy, so input must outlive it. Bytes after
// the frame are ignored; the second value, header plus body, tells where they start.
Result<DecodedFrame> DecodeFrame(std::span<const std::uint8_t> input, std::uint32_t max_body) {
  if (input.size() < kFrameHeaderSize) {
    return MakeError(ErrorKind::kTruncated, "frame header incomplete");
  }
  const std::uint32_t length = LengthOf(input.first<kFrameHeaderSize>());
  if (length > max_body) return MakeError(ErrorKind::kTooLarge, "frame too large");
  // The header check above keeps this subtraction from wrapping, and comparing this way avoids
  // adding to a length the sender chose.
  if (input.size() - kFrameHeaderSize < length) {
    return MakeError(ErrorKind::kTruncated, "frame body incomplete");
  }
  return DecodedFrame{input.subspan(kFrameHeaderSize, length), kFrameHeaderSize + length};
}

Result<void> SendFrame(const UniqueFd& socket, std::span<const std::uint8_t> body) {
  if (body.size() > UINT32_MAX) return MakeError(ErrorKind::kTooLarge, "frame too large");
  const std::vector<std::uint8_t> frame = EncodeFrame(body);
  if (!SendAll(socket.get(), frame.data(), frame.size())) {
    return MakeError(ErrorKind::kIo, "connection ended while sending");
  }
  return {};
}

Result<std::vector<std::uint8_t>> ReceiveFrame(const UniqueFd& socket, std::uint32_t max_body) {
  std::uint8_t header[kFrameHeaderSize];
  if (!ReceiveAll(socket.get(), header, sizeof(header))) {
    return MakeError(ErrorKind::kIo, "connection ended before a frame");
  }
  const std::uint32_t length = LengthOf(header);
  // Checked before the allocation, so a peer cannot make this side reserve more than max_body. The
  // body stays unread, so the stream is no longer at a frame boundary.
  if (length > max_body) return MakeError(ErrorKind::kTooLarge, "frame too large");
  std::vector<std::uint8_t> body(length);
  if (!ReceiveAll(socket.get(), body.data(), body.size())) {
    return MakeError(ErrorKind::kIo, "connection ended inside a frame");
  }
  return body;
}

// The limit holds for each single send or receive, not for a whole frame. 1500 ms becomes 1 s and
// 500000 us; 0 means no limit.
void SetSocketTimeouts(const UniqueFd& socket, unsigned milliseconds) {
  timeval limit{};
  limit.tv_sec = milliseconds / 1000;
  limit.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

// Ends traffic both ways but leaves the descriptor open, so a thread blocked on it wakes without
// the number being reused under it.
void ShutdownSocket(const UniqueFd& socket) { ::shutdown(socket.get(), SHUT_RDWR); }

UnixListener::UnixListener(UniqueFd socket, std::string folder, std::string name)
    : socket_(std::move(socket)),
      folder_(std::move(folder)),
      name_(std::move(name)),
      path_(folder_ + "/" + name_) {}

// The listener held so far is closed and its file removed first, while the old path and file
// identity are still here to find it.
UnixListener& UnixListener::operator=(UnixListener&& other) noexcept {
  if (this != &other) {
    Remove();
    socket_ = std::move(other.socket_);
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    path_ = std::move(other.path_);
    file_ = other.file_;
  }
  return *this;
}

UnixListener::~UnixListener() { Remove(); }

// A valid socket marks a listener that still owns its file; without one there is nothing to
// remove, so a second call does nothing.
void UnixListener::Remove() {
  if (!socket_.valid()) return;
  socket_.reset();
  // Only our own file: a later listener may have taken the name since.
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == file_.device &&
      info.st_ino == file_.inode) {
    RemoveUnixSocket(folder_, name_);
  }
}

Result<UnixListener> UnixListener::Listen(const std::string& folder, const std::string& name) {
  // The socket is made ready under a name of its own and only then renamed
  // into place: a client never finds a file nobody listens on yet, which it
  // would take for the file of an ended process.
  static std::atomic<unsigned> serial{0};
  // The process id separates processes and the atomic counter separates calls within one, so two
  // simultaneous listeners do not share a temporary name.
  const std::string temporary =
      name + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".new";
  auto address = AddressOf(folder, temporary);
  if (!address) return address.error();
  // An empty name gets past the first check, because the temporary name built from it is not
  // empty; it is refused here before any file is made.
  if (auto final_address = AddressOf(folder, name); !final_address) return final_address.error();
  auto socket = NewSocket();
  if (!socket) return socket.error();
  const std::string path = folder + "/" + name;
  const char* bound = address->address.sun_path;
  ::unlink(bound);
  const auto* raw = reinterpret_cast<const sockaddr*>(&address->address);
  if (::bind(socket->get(), raw, sizeof(address->address)) != 0) {
    return SocketError("cannot bind", path, errno);
  }
  // From here the listener owns the temporary file under its temporary name, so the error returns
  // below clean up through its destructor.
  UnixListener listener(std::move(*socket), folder, temporary);
  struct stat info {};
  // Device and inode are kept to recognise the file later; the rename below changes neither.
  if (::lstat(bound, &info) == 0) listener.file_ = {info.st_dev, info.st_ino};
  // Done before listen, so no client can connect while the file still has the mode the umask gave
  // it.
  if (::chmod(bound, 0600) != 0) return SocketError("cannot protect", path, errno);
  if (::listen(listener.socket_.get(), 16) != 0) return SocketError("cannot listen on", path, errno);
  const std::string from = folder + "/" + temporary;
  // Replaces a file already under the final name in one step, so clients see either the old socket
  // or the new one.
  if (::rename(from.c_str(), path.c_str()) != 0) return SocketError("cannot place", path, errno);
  // Switched only after the rename succeeded; until then Remove must look for the temporary name.
  listener.name_ = name;
  listener.path_ = path;
  return listener;
}

// Blocks until a process of this user connects. Interrupted calls and clients that gave up while
// queued are retried.
Result<UniqueFd> UnixListener::Accept() {
  for (;;) {
    const int fd = ::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // A listening socket that was shut down answers EINVAL.
      if (errno == EINVAL) return MakeError(ErrorKind::kCancelled, "listener stopped");
      return SocketError("cannot accept on", path_, errno);
    }
    UniqueFd connection(fd);
    ucred peer{};
    socklen_t size = sizeof(peer);
    // The kernel reports the peer's user, not the peer itself. A connection from another user, or
    // one that cannot be checked, is closed as it goes out of scope, and the loop waits for the
    // next.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid()) {
      return connection;
    }
  }
}

// Makes a blocked Accept return kCancelled; the socket file stays until the listener is destroyed
// or assigned over.
void UnixListener::Stop() { ShutdownSocket(socket_); }

Result<UniqueFd> ConnectUnixSocket(const std::string& folder, const std::string& name) {
  auto address = AddressOf(folder, name);
  if (!address) return address.error();
  auto socket = NewSocket();
  if (!socket) return socket;
  const auto* raw = reinterpret_cast<const sockaddr*>(&address->address);
  const std::string path = folder + "/" + name;
  if (::connect(socket->get(), raw, sizeof(address->address)) != 0) {
    // No file, or a file whose listener is gone, both mean that no server runs, which callers can
    // tell from other failures by kNotFound.
    if (errno == ENOENT || errno == ECONNREFUSED) {
      return MakeError(ErrorKind::kNotFound, "nothing listens on " + path);
    }
    return SocketError("cannot connect to", path, errno);
  }
  // Whatever put the socket there, only a process of this user is talked to.
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (::getsockopt(socket->get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
      peer.uid != ::getuid()) {
    return MakeError(ErrorKind::kInvalidArgument, path + " is served by another user");
  }
  return socket;
}

void RemoveUnixSocket(const std::string& folder, const std::string& name) {
  ::unlink((folder + "/" + name).c_str());
}

bool RemoveUnixSocketOfEndedProcess(const std::string& folder, const std::string& name,
                                    pid_t pid) {
  // Signal 0 only tests for existence. Pids of 0 or less would address process groups, and any
  // error but ESRCH, such as EPERM for another user's process, leaves the file alone.
  if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) return false;
  RemoveUnixSocket(folder, name);
  return true;
}

}  // namespace mfd::win32
