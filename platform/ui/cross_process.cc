// Cross-process windows over Unix-domain sockets.
//
// Design: a listener thread per UI process accepts one connection per
// request. A connection carries one frame each way (win32/socket_frame.h;
// the body is internal/wire.h). The listener answers posts at
// once (it only queues them) and runs sends and lookups through the ordinary
// message functions, so the window's own thread does the work. Remote handles
// are the other process's handle with its pid in the upper 32 bits.

#include "platform/ui/cross_process.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/ui/automation.h"
#include "platform/ui/internal/cross_process.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/internal/wire.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"
#include "platform/win32/runtime_dir.h"
#include "platform/win32/socket_frame.h"

namespace mfd::ui::internal {
namespace {

// Sized for two texts of the greatest length, as a request carries both a name and a text, with 64
// bytes left for the other fields. Both directions use this limit: Loop for requests and Call for
// replies.
constexpr std::uint32_t kMaxFrame = 2 * kMaxWireText + 64;
constexpr std::uint64_t kMaxListedWindows = 1024;

// The folder of this user's window sockets, held open, or nullopt when it
// cannot be made private.
std::optional<win32::RuntimeFolder> SocketFolder() {
  // Each Call and each directory listing opens the folder anew. The result has to outlive the use
  // of its path(), since socket paths go through the open folder.
  auto folder = win32::OpenPrivateRuntimeFolder("ui");
  if (!folder) return std::nullopt;
  return std::move(*folder);
}

// OtherProcesses parses this form back into a pid, so the two must change together: pid 4321 gives
// "4321.sock".
std::string SocketName(DWORD pid) { return std::to_string(pid) + ".sock"; }

// Drops the pid half, so a handle built by RemoteHandle in another process turns back into this
// process's own: 0x0000123400000010 becomes 0x10.
HWND LocalHandle(std::uint64_t value) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value & 0xFFFFFFFFu));
}

// Pid 0x1234 and local handle 0x10 give 0x0000123400000010. This needs 64-bit pointers and local
// handles that fit in the lower 32 bits.
HWND RemoteHandle(DWORD pid, std::uint64_t local) {
  return reinterpret_cast<HWND>((static_cast<std::uintptr_t>(pid) << 32) |
                                static_cast<std::uintptr_t>(local & 0xFFFFFFFFu));
}

// A registered message arrives by name, because its number belongs to the sender's registry;
// registering the name here gives the number this process uses. Other messages keep their number.
UINT LocalMessage(const WireRequest& request) {
  if (!request.name.empty()) return RegisterWindowMessage(request.name);
  return request.message;
}

// Top-level windows as EnumWindows lists them.
std::vector<HWND> ListedLocal() {
  std::vector<HWND> windows;
  for (const TopLevelInfo& info : TopLevelWindows()) {
    if (info.kind != WindowKind::kPopupMenu) windows.push_back(info.hwnd);
  }
  return windows;
}

// Runs `fn` on the window's own thread; false when it could not.
bool OnOwnThread(HWND hwnd, std::function<void(CWnd&)> fn) {
  // Blocks the calling thread for up to 2000 ms. Callers in other processes wait 3000 ms for these
  // operations, so a time-out here can still be reported to them as a failed reply.
  return automation::OnWindowThread(hwnd, std::move(fn), std::chrono::milliseconds(2000)).ok();
}

// Returns the first top-level window that passes every filter given; a null pointer or an empty
// kind filters nothing, and texts must match exactly. Pop-up menus are skipped before the kind is
// compared, so asking for that kind finds nothing.
HWND FindLocal(const std::string* class_name, const std::string* title,
               std::optional<WindowKind> kind = std::nullopt) {
  for (const TopLevelInfo& info : TopLevelWindows()) {
    if (info.kind == WindowKind::kPopupMenu) continue;
    if (kind && info.kind != *kind) continue;
    if (title != nullptr && info.title != *title) continue;
    if (class_name != nullptr && info.class_name != *class_name) continue;
    return info.hwnd;
  }
  return nullptr;
}

// Runs one request on the listener thread and builds its reply. Requests are served one after
// another, so a send that waits for its window also delays the requests queued behind it.
WireReply Handle(const WireRequest& request) {
  WireReply reply;
  // Failure is the starting answer: each case sets 0 only once it has succeeded, so an unknown
  // window, a time-out or an unhandled op is reported as 1.
  reply.status = 1;
  switch (request.op) {
    case WireOp::kPost: {
      UINT message = LocalMessage(request);
      if (message == 0) break;
      // The broadcast value is compared before the pid half is removed. A remote handle whose
      // lower half happens to be 0xFFFF still carries its pid and is therefore not taken for a
      // broadcast. A broadcast succeeds even when there are no windows to post to.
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
      // The window must belong to this process. The wait is capped at 5000 ms again here, whatever
      // the request asks for, because it holds up the listener thread.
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
      std::optional<WindowKind> kind;
      // The kind travels as its value plus one, which leaves 0 to mean any kind: kind 0 is sent as
      // 1 and comes back as 0.
      if (request.wparam != 0) kind = static_cast<WindowKind>(request.wparam - 1);
      HWND found = FindLocal(class_name, &request.text, kind);
      if (found != nullptr) {
        reply.status = 0;
        reply.hwnd = reinterpret_cast<std::uintptr_t>(found);
      }
      break;
    }
    case WireOp::kForeground:
      if (::SetForegroundWindow(LocalHandle(request.hwnd))) reply.status = 0;
      break;
    case WireOp::kEnum: {
      const std::vector<HWND> windows = ListedLocal();
      // The list is rebuilt for each request, so the index refers to the windows of this moment.
      // An index at or past the end leaves status 1, which is how the caller learns that the list
      // is finished.
      if (request.wparam < windows.size()) {
        reply.status = 0;
        reply.hwnd = reinterpret_cast<std::uintptr_t>(windows[request.wparam]);
      }
      break;
    }
    case WireOp::kShow: {
      const HWND hwnd = LocalHandle(request.hwnd);
      const int command = static_cast<int>(request.wparam);
      BOOL before = FALSE;
      if (IsLocalWindow(hwnd) &&
          OnOwnThread(hwnd, [&before, command](CWnd& w) { before = w.ShowWindow(command); })) {
        reply.status = 0;
        reply.result = before;
      }
      break;
    }
    case WireOp::kIsIconic: {
      const HWND hwnd = LocalHandle(request.hwnd);
      BOOL iconic = FALSE;
      if (IsLocalWindow(hwnd) && OnOwnThread(hwnd, [&iconic](CWnd& w) { iconic = w.IsIconic(); })) {
        reply.status = 0;
        reply.result = iconic;
      }
      break;
    }
  }
  return reply;
}

// Owns the socket and the thread that serves it. mu_ guards the two flags, and socket_ is set
// before the thread starts and cleared only after it has been joined, so Loop reads it without the
// lock.
class Listener {
 public:
  ~Listener() { Stop(); }

  bool Start() {
    std::lock_guard lock(mu_);
    if (running_) return true;
    // A failure is remembered: later calls return false at once and do not try the folder or the
    // socket again.
    if (failed_) return false;
    auto dir = SocketFolder();
    if (!dir) {
      failed_ = true;
      return false;
    }
    auto socket =
        win32::UnixListener::Listen(dir->path(), SocketName(static_cast<DWORD>(::getpid())));
    if (!socket) {
      failed_ = true;
      return false;
    }
    // Folder and socket must be in place before the thread is created, since Loop uses socket_
    // straight away.
    folder_.emplace(std::move(*dir));
    socket_.emplace(std::move(*socket));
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
    // Stopping the socket makes Accept fail with kCancelled, which ends Loop and lets the join
    // return. The socket is destroyed before the folder because its path goes through it.
    socket_->Stop();
    if (thread_.joinable()) thread_.join();
    socket_.reset();
    folder_.reset();
  }

 private:
  void Loop() {
    for (;;) {
      auto conn = socket_->Accept();
      if (!conn) {
        // Cancellation is the only way out of the loop; after another accept error it goes on to
        // the next connection.
        if (conn.error().kind == ErrorKind::kCancelled) return;
        continue;
      }
      win32::SetSocketTimeouts(*conn, 2000);
      auto frame = win32::ReceiveFrame(*conn, kMaxFrame);
      // An unreadable or undecodable request gets no reply. The connection closes as conn goes out
      // of scope, and the caller's Call returns nullopt.
      if (!frame) continue;
      auto request = DecodeRequest(*frame);
      if (!request) continue;
      (void)win32::SendFrame(*conn, EncodeReply(Handle(*request)));
    }
  }

  std::mutex mu_;
  bool running_ = false;
  bool failed_ = false;
  std::optional<win32::RuntimeFolder> folder_;  // the socket's path goes through it
  std::optional<win32::UnixListener> socket_;
  std::thread thread_;
};

// Created on first use and destroyed at normal process exit, where the destructor stops and joins
// the thread.
Listener& listener() {
  static Listener l;
  return l;
}

// One connection, one request, one reply. Returns nullopt when no reply could be had; a reply with
// a non-zero status means that the other process answered but could not do it, so callers check
// both.
std::optional<WireReply> Call(DWORD pid, const WireRequest& request, UINT timeout_ms) {
  auto dir = SocketFolder();
  if (!dir) return std::nullopt;
  auto conn = win32::ConnectUnixSocket(dir->path(), SocketName(pid));
  if (!conn) {
    if (conn.error().kind == ErrorKind::kNotFound) {
      // Left behind by a process that ended (not one still starting).
      win32::RemoveUnixSocketOfEndedProcess(dir->path(), SocketName(pid),
                                            static_cast<pid_t>(pid));
    }
    return std::nullopt;
  }
  win32::SetSocketTimeouts(*conn, timeout_ms);
  if (!win32::SendFrame(*conn, EncodeRequest(request))) return std::nullopt;
  auto frame = win32::ReceiveFrame(*conn, kMaxFrame);
  if (!frame) return std::nullopt;
  return DecodeReply(*frame);
}

std::vector<DWORD> OtherProcesses() {
  std::vector<DWORD> pids;
  auto dir = SocketFolder();
  if (!dir) return pids;
  DIR* d = ::opendir(dir->path().c_str());
  if (d == nullptr) return pids;
  auto self = static_cast<DWORD>(::getpid());
  while (dirent* entry = ::readdir(d)) {
    std::string name = entry->d_name;
    const std::string suffix = ".sock";
    // Requires at least one character before the suffix, so ".sock" alone is skipped.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    char* end = nullptr;
    unsigned long pid = std::strtoul(name.c_str(), &end, 10);
    // The number must end exactly where the suffix starts: "4321.sock" passes and "12a.sock" does
    // not. Pid 0 is refused because a zero upper half marks a local handle.
    if (end != name.c_str() + name.size() - suffix.size() || pid == 0 || pid == self) continue;
    pids.push_back(static_cast<DWORD>(pid));
  }
  ::closedir(d);
  return pids;
}

// Both parameters cross as plain numbers and nothing they point to goes along, so a pointer in
// them has no meaning for the receiver.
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

// A handle is local when its upper half is 0 or holds this process's own pid.
bool IsRemoteHandle(HWND hwnd) {
  auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  auto pid = static_cast<DWORD>(value >> 32);
  return pid != 0 && pid != static_cast<DWORD>(::getpid());
}

DWORD RemoteProcessOf(HWND hwnd) {
  return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(hwnd) >> 32);
}

// Can be called repeatedly: once the listener runs, further calls just return true.
bool EnsureListener() { return listener().Start(); }

void BroadcastToOtherProcesses(UINT message, WPARAM wparam, LPARAM lparam) {
  WireRequest request = MessageRequest(WireOp::kPost, 0xFFFF, message, wparam, lparam);
  // Processes are called one after another and their answers ignored, so one that does not respond
  // costs up to the time-out before the next is reached.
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
  // The other process gives up at the same time-out; a reply that comes
  // later is not waited for (a zero socket time-out would wait for ever).
  auto reply = Call(RemoteProcessOf(hwnd), request, std::max<UINT>(request.timeout_ms, 1));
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

// The first process with a match wins, in the order the folder lists them. A null title is sent as
// an empty text, which the receiver compares like any other title, so callers have to pass a real
// one.
HWND FindRemoteWindow(const std::string* class_name, const std::string* title,
                      std::optional<WindowKind> kind) {
  WireRequest request;
  request.op = WireOp::kFind;
  if (class_name != nullptr) request.name = *class_name;
  if (title != nullptr) request.text = *title;
  if (kind) request.wparam = static_cast<std::uint64_t>(*kind) + 1;
  for (DWORD pid : OtherProcesses()) {
    auto reply = Call(pid, request, 2000);
    if (reply && reply->status == 0) return RemoteHandle(pid, reply->hwnd);
  }
  return nullptr;
}

std::vector<HWND> RemoteTopLevelWindows() {
  std::vector<HWND> windows;
  for (DWORD pid : OtherProcesses()) {
    WireRequest request;
    request.op = WireOp::kEnum;
    // Bounded, so a peer that keeps answering cannot hold the caller.
    for (std::uint64_t index = 0; index < kMaxListedWindows; ++index) {
      request.wparam = index;
      auto reply = Call(pid, request, 2000);
      if (!reply || reply->status != 0) break;
      windows.push_back(RemoteHandle(pid, reply->hwnd));
    }
  }
  return windows;
}

std::optional<BOOL> ShowRemote(HWND hwnd, int show_command) {
  WireRequest request;
  request.op = WireOp::kShow;
  request.hwnd = reinterpret_cast<std::uintptr_t>(hwnd);
  request.wparam = static_cast<std::uint64_t>(show_command);
  auto reply = Call(RemoteProcessOf(hwnd), request, 3000);
  // Nullopt means the command was not confirmed, whereas FALSE is the result ShowWindow gave in
  // the other process.
  if (!reply || reply->status != 0) return std::nullopt;
  return reply->result != 0 ? TRUE : FALSE;
}

bool IsIconicRemote(HWND hwnd) {
  WireRequest request;
  request.op = WireOp::kIsIconic;
  request.hwnd = reinterpret_cast<std::uintptr_t>(hwnd);
  auto reply = Call(RemoteProcessOf(hwnd), request, 3000);
  // Also false when the other process cannot be reached or does not answer in time.
  return reply && reply->status == 0 && reply->result != 0;
}

}  // namespace mfd::ui::internal

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lparam) {
  if (callback == nullptr) return FALSE;
  // Local windows come first, so a callback that stops among them spares the calls to other
  // processes. The remote handles are all collected before the first of them is passed on.
  for (HWND hwnd : mfd::ui::internal::ListedLocal()) {
    if (!callback(hwnd, lparam)) return FALSE;
  }
  for (HWND hwnd : mfd::ui::internal::RemoteTopLevelWindows()) {
    if (!callback(hwnd, lparam)) return FALSE;
  }
  return TRUE;
}

HWND FindWindow(const char* class_name, const char* title) {
  std::string cls = class_name != nullptr ? class_name : "";
  std::string text = title != nullptr ? title : "";
  // The pointers keep the difference between a null argument, which matches anything, and an empty
  // string, which is compared.
  const std::string* cls_ptr = class_name != nullptr ? &cls : nullptr;
  const std::string* title_ptr = title != nullptr ? &text : nullptr;
  if (HWND local = mfd::ui::internal::FindLocal(cls_ptr, title_ptr)) return local;
  // A search by class alone stays within this process, because a request cannot express a missing
  // title.
  if (title_ptr == nullptr) return nullptr;
  return mfd::ui::internal::FindRemoteWindow(cls_ptr, title_ptr);
}

HWND FindWindowOfKind(mfd::ui::WindowKind kind, const char* title) {
  if (title == nullptr) return nullptr;
  const std::string text = title;
  if (HWND local = mfd::ui::internal::FindLocal(nullptr, &text, kind)) return local;
  return mfd::ui::internal::FindRemoteWindow(nullptr, &text, kind);
}
