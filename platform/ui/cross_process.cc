// Cross-process windows over Unix-domain sockets.
//
// Design: a listener thread per UI process accepts one connection per
// request. A connection carries one frame each way: a 32-bit little-endian
// length, then the frame (internal/wire.h). The listener answers posts at
// once (it only queues them) and runs sends and lookups through the ordinary
// message functions, so the window's own thread does the work. Remote handles
// are the other process's handle with its pid in the upper 32 bits.

#include "platform/ui/cross_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/ui/internal/cross_process.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/internal/wire.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The user's private folder, or nullopt when it is missing and cannot be
// made, or is not safe to use.
std::optional<std::string> PrivateFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  std::string dir = base + "/mfd-ui-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    return std::nullopt;
  }
  return dir;
}

std::string SocketPath(const std::string& dir, DWORD pid) {
  return dir + "/" + std::to_string(pid) + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof(addr->sun_path)) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteFrame(int fd, const std::vector<std::uint8_t>& frame) {
  std::uint8_t length[4];
  for (int i = 0; i < 4; ++i) length[i] = static_cast<std::uint8_t>(frame.size() >> (8 * i));
  return WriteAll(fd, length, 4) && WriteAll(fd, frame.data(), frame.size());
}

std::optional<std::vector<std::uint8_t>> ReadFrame(int fd) {
  std::uint8_t length[4];
  if (!ReadAll(fd, length, 4)) return std::nullopt;
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(length[i]) << (8 * i);
  if (n > 2 * kMaxWireText + 64) return std::nullopt;
  std::vector<std::uint8_t> frame(n);
  if (!ReadAll(fd, frame.data(), n)) return std::nullopt;
  return frame;
}

void SetTimeouts(int fd, UINT timeout_ms) {
  timeval tv{};
  tv.tv_sec = timeout_ms / 1000;
  tv.tv_usec = static_cast<suseconds_t>((timeout_ms % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

HWND LocalHandle(std::uint64_t value) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value & 0xFFFFFFFFu));
}

HWND RemoteHandle(DWORD pid, std::uint64_t local) {
  return reinterpret_cast<HWND>((static_cast<std::uintptr_t>(pid) << 32) |
                                static_cast<std::uintptr_t>(local & 0xFFFFFFFFu));
}

UINT LocalMessage(const WireRequest& request) {
  if (!request.name.empty()) return RegisterWindowMessage(request.name);
  return request.message;
}

HWND FindLocal(const std::string* class_name, const std::string* title) {
  for (const TopLevelInfo& info : TopLevelWindows()) {
    if (info.kind == WindowKind::kPopupMenu) continue;
    if (title != nullptr && info.title != *title) continue;
    if (class_name != nullptr && info.class_name != *class_name) continue;
    return info.hwnd;
  }
  return nullptr;
}

WireReply Handle(const WireRequest& request) {
  WireReply reply;
  reply.status = 1;
  switch (request.op) {
    case WireOp::kPost: {
      UINT message = LocalMessage(request);
      if (message == 0) break;
      if (request.hwnd == 0xFFFF) {
        for (const TopLevelInfo& info : TopLevelWindows()) {
          ::PostMessage(info.hwnd, message, static_cast<WPARAM>(request.wparam),
                        static_cast<LPARAM>(request.lparam));
        }
        reply.status = 0;
      } else if (::PostMessage(LocalHandle(request.hwnd), message,
                               static_cast<WPARAM>(request.wparam),
                               static_cast<LPARAM>(request.lparam))) {
        reply.status = 0;
      }
      break;
    }
    case WireOp::kSend: {
      UINT message = LocalMessage(request);
      DWORD_PTR result = 0;
      if (message != 0 && IsLocalWindow(LocalHandle(request.hwnd)) &&
          ::SendMessageTimeout(LocalHandle(request.hwnd), message,
                               static_cast<WPARAM>(request.wparam),
                               static_cast<LPARAM>(request.lparam), SMTO_NORMAL,
                               std::min<UINT>(request.timeout_ms, 5000), &result)) {
        reply.status = 0;
        reply.result = static_cast<std::int64_t>(result);
      }
      break;
    }
    case WireOp::kFind: {
      const std::string* class_name = request.name.empty() ? nullptr : &request.name;
      HWND found = FindLocal(class_name, &request.text);
      if (found != nullptr) {
        reply.status = 0;
        reply.hwnd = reinterpret_cast<std::uintptr_t>(found);
      }
      break;
    }
    case WireOp::kForeground:
      if (::SetForegroundWindow(LocalHandle(request.hwnd))) reply.status = 0;
      break;
  }
  return reply;
}

class Listener {
 public:
  ~Listener() { Stop(); }

  bool Start() {
    std::lock_guard lock(mu_);
    if (running_) return true;
    if (failed_) return false;
    auto dir = PrivateFolder();
    sockaddr_un addr{};
    if (!dir || !FillAddress(SocketPath(*dir, static_cast<DWORD>(::getpid())), &addr)) {
      failed_ = true;
      return false;
    }
    path_ = addr.sun_path;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int pipe_fds[2];
    if (!fd.valid() || ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
      failed_ = true;
      return false;
    }
    stop_read_ = Fd(pipe_fds[0]);
    stop_write_ = Fd(pipe_fds[1]);
    ::unlink(path_.c_str());
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd.get(), 16) != 0) {
      failed_ = true;
      return false;
    }
    listen_ = std::move(fd);
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    return true;
  }

  void Stop() {
    {
      std::lock_guard lock(mu_);
      if (!running_) return;
      running_ = false;
    }
    char byte = 0;
    (void)!::write(stop_write_.get(), &byte, 1);
    if (thread_.joinable()) thread_.join();
    ::unlink(path_.c_str());
  }

 private:
  void Loop() {
    for (;;) {
      pollfd fds[2] = {{listen_.get(), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      Fd conn(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!conn.valid()) continue;
      ucred cred{};
      socklen_t len = sizeof(cred);
      if (::getsockopt(conn.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
          cred.uid != ::getuid()) {
        continue;
      }
      SetTimeouts(conn.get(), 2000);
      auto frame = ReadFrame(conn.get());
      if (!frame) continue;
      auto request = DecodeRequest(*frame);
      if (!request) continue;
      WriteFrame(conn.get(), EncodeReply(Handle(*request)));
    }
  }

  std::mutex mu_;
  bool running_ = false;
  bool failed_ = false;
  std::string path_;
  Fd listen_;
  Fd stop_read_;
  Fd stop_write_;
  std::thread thread_;
};

Listener& listener() {
  static Listener l;
  return l;
}

std::optional<WireReply> Call(DWORD pid, const WireRequest& request, UINT timeout_ms) {
  auto dir = PrivateFolder();
  if (!dir) return std::nullopt;
  std::string path = SocketPath(*dir, pid);
  sockaddr_un addr{};
  if (!FillAddress(path, &addr)) return std::nullopt;
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return std::nullopt;
  SetTimeouts(fd.get(), timeout_ms);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    if (errno == ECONNREFUSED) ::unlink(path.c_str());  // its process ended
    return std::nullopt;
  }
  if (!WriteFrame(fd.get(), EncodeRequest(request))) return std::nullopt;
  auto frame = ReadFrame(fd.get());
  if (!frame) return std::nullopt;
  return DecodeReply(*frame);
}

std::vector<DWORD> OtherProcesses() {
  std::vector<DWORD> pids;
  auto dir = PrivateFolder();
  if (!dir) return pids;
  DIR* d = ::opendir(dir->c_str());
  if (d == nullptr) return pids;
  auto self = static_cast<DWORD>(::getpid());
  while (dirent* entry = ::readdir(d)) {
    std::string name = entry->d_name;
    const std::string suffix = ".sock";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    char* end = nullptr;
    unsigned long pid = std::strtoul(name.c_str(), &end, 10);
    if (end != name.c_str() + name.size() - suffix.size() || pid == 0 || pid == self) continue;
    pids.push_back(static_cast<DWORD>(pid));
  }
  ::closedir(d);
  return pids;
}

WireRequest MessageRequest(WireOp op, std::uint64_t hwnd, UINT message, WPARAM wparam,
                           LPARAM lparam) {
  WireRequest request;
  request.op = op;
  request.hwnd = hwnd;
  request.message = message;
  request.wparam = wparam;
  request.lparam = lparam;
  if (message >= kFirstRegisteredMessage) request.name = RegisteredMessageName(message);
  return request;
}

}  // namespace

bool IsRemoteHandle(HWND hwnd) {
  auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  auto pid = static_cast<DWORD>(value >> 32);
  return pid != 0 && pid != static_cast<DWORD>(::getpid());
}

DWORD RemoteProcessOf(HWND hwnd) {
  return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(hwnd) >> 32);
}

bool EnsureListener() { return listener().Start(); }

void BroadcastToOtherProcesses(UINT message, WPARAM wparam, LPARAM lparam) {
  WireRequest request = MessageRequest(WireOp::kPost, 0xFFFF, message, wparam, lparam);
  for (DWORD pid : OtherProcesses()) Call(pid, request, 2000);
}

bool PostToRemote(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  auto reply = Call(RemoteProcessOf(hwnd), MessageRequest(WireOp::kPost, value, message, wparam, lparam), 2000);
  return reply && reply->status == 0;
}

std::optional<LRESULT> SendToRemote(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT timeout_ms) {
  auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  WireRequest request = MessageRequest(WireOp::kSend, value, message, wparam, lparam);
  request.timeout_ms = std::min<UINT>(timeout_ms, 5000);
  auto reply = Call(RemoteProcessOf(hwnd), request, request.timeout_ms + 1000);
  if (!reply || reply->status != 0) return std::nullopt;
  return static_cast<LRESULT>(reply->result);
}

bool SetForegroundRemote(HWND hwnd) {
  WireRequest request;
  request.op = WireOp::kForeground;
  request.hwnd = reinterpret_cast<std::uintptr_t>(hwnd);
  auto reply = Call(RemoteProcessOf(hwnd), request, 2000);
  return reply && reply->status == 0;
}

HWND FindRemoteWindow(const std::string* class_name, const std::string* title) {
  WireRequest request;
  request.op = WireOp::kFind;
  if (class_name != nullptr) request.name = *class_name;
  if (title != nullptr) request.text = *title;
  for (DWORD pid : OtherProcesses()) {
    auto reply = Call(pid, request, 2000);
    if (reply && reply->status == 0) return RemoteHandle(pid, reply->hwnd);
  }
  return nullptr;
}

}  // namespace mfd::ui::internal

HWND FindWindow(const char* class_name, const char* title) {
  std::string cls = class_name != nullptr ? class_name : "";
  std::string text = title != nullptr ? title : "";
  const std::string* cls_ptr = class_name != nullptr ? &cls : nullptr;
  const std::string* title_ptr = title != nullptr ? &text : nullptr;
  if (HWND local = mfd::ui::internal::FindLocal(cls_ptr, title_ptr)) return local;
  if (title_ptr == nullptr) return nullptr;
  return mfd::ui::internal::FindRemoteWindow(cls_ptr, title_ptr);
}
