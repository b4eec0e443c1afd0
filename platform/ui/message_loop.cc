// Public message functions over the thread queues and the window table.

#include "platform/ui/message_loop.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "platform/ui/internal/cross_process.h"
#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/wnd.h"
#include "platform/win32/ascii.h"

using mfd::ui::internal::Clock;
using mfd::ui::internal::ThreadQueue;

namespace {

// Carries messages between windows, threads and processes on top of the per-thread queues. Posting
// queues a message and returns, while sending ends in SendInternal, which dispatches directly,
// waits for another thread or asks another process. The loops fetch messages, offer them to
// WalkPreTranslateTree and give the rest to DispatchMessage, which calls a timer procedure or the
// window. A nested pump that meets WM_QUIT posts it again, so that the loop around it also ends.
// Registered message names live in two process-wide maps, which this mutex guards.
std::mutex g_registered_mu;
// Allocated once and never destroyed, so the map can still be used while the process shuts down.
// Callers hold g_registered_mu.
std::map<std::string, UINT>& RegisteredByName() {
  static auto* names = new std::map<std::string, UINT>;
  return *names;
}
std::map<UINT, std::string>& RegisteredById() {
  static auto* ids = new std::map<UINT, std::string>;
  return *ids;
}

std::string FoldCase(const std::string& name) { return mfd::win32::LowerAscii(name); }

// Cut to 32 bits, so the value wraps to 0 about every 49.7 days.
DWORD TickNow() {
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                Clock::now().time_since_epoch())
                                .count());
}

}  // namespace

// Names that differ only in ASCII case share an id. Entries are never removed, so the map's size
// is the next free offset: the third distinct name gets kFirstRegisteredMessage + 2. Returns 0 for
// an empty name or once the range is used up.
UINT RegisterWindowMessage(const std::string& name) {
  if (name.empty()) return 0;
  std::lock_guard lock(g_registered_mu);
  std::string key = FoldCase(name);
  auto it = RegisteredByName().find(key);
  if (it != RegisteredByName().end()) return it->second;
  UINT id = kFirstRegisteredMessage + static_cast<UINT>(RegisteredByName().size());
  if (id > kLastRegisteredMessage) return 0;
  RegisteredByName().emplace(key, id);
  // Keeps the first caller's spelling, which is what RegisteredMessageName gives back.
  RegisteredById().emplace(id, name);
  return id;
}

std::string RegisteredMessageName(UINT message) {
  std::lock_guard lock(g_registered_mu);
  auto it = RegisteredById().find(message);
  return it == RegisteredById().end() ? std::string() : it->second;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd == HWND_BROADCAST) {
    for (const auto& info : mfd::ui::internal::TopLevelWindows()) {
      // Each window takes the ordinary path by its own handle; a post that fails here does not
      // change the TRUE answered for the broadcast.
      PostMessage(info.hwnd, message, wparam, lparam);
    }
    mfd::ui::internal::BroadcastToOtherProcesses(message, wparam, lparam);
    return TRUE;
  }
  if (mfd::ui::internal::IsRemoteHandle(hwnd)) {
    return mfd::ui::internal::PostToRemote(hwnd, message, wparam, lparam) ? TRUE : FALSE;
  }
  std::shared_ptr<ThreadQueue> queue;
  if (hwnd == nullptr) {
    // Without a window the message goes to the calling thread's own queue.
    queue = ThreadQueue::Current();
  } else {
    queue = mfd::ui::internal::QueueOf(hwnd);
  }
  if (queue == nullptr) return FALSE;
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  return queue->Post(msg) ? TRUE : FALSE;
}

// The message has a null window, so DispatchMessage hands it to no window; the receiving loop must
// pick it out itself.
BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  auto queue = ThreadQueue::ForThread(thread_id);
  if (queue == nullptr) return FALSE;
  MSG msg{};
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  return queue->Post(msg) ? TRUE : FALSE;
}

namespace {

// Sends by one of three routes and returns false, with `result` untouched, when no answer came.
// The deadline bounds the remote and cross-thread routes only; a direct dispatch runs as long as
// the window takes.
bool SendInternal(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                  Clock::time_point deadline, LRESULT* result) {
  if (mfd::ui::internal::IsRemoteHandle(hwnd)) {
    // A send without a deadline still waits at most 5000 ms for another process. Otherwise the
    // time left is passed on, and 0 once the deadline is behind.
    auto remote_ms = deadline == Clock::time_point::max()
                         ? 5000u
                         : static_cast<UINT>(std::max<long long>(
                               0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - Clock::now())
                                      .count()));
    auto answer = mfd::ui::internal::SendToRemote(hwnd, message, wparam, lparam, remote_ms);
    if (!answer) return false;
    *result = *answer;
    return true;
  }
  auto queue = mfd::ui::internal::QueueOf(hwnd);
  if (queue == nullptr) return false;
  // A window of this thread is called directly, since waiting on the own queue would block the one
  // thread that could answer.
  if (queue->IsCurrentThread()) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    *result = mfd::ui::internal::DispatchToWindow(msg);
    return true;
  }
  // The item is shared, so a queue that still holds it after a timeout does not refer to a call
  // that has returned.
  auto item = std::make_shared<mfd::ui::internal::SentItem>();
  item->msg.hwnd = hwnd;
  item->msg.message = message;
  item->msg.wParam = wparam;
  item->msg.lParam = lparam;
  if (!queue->SendAndWait(item, deadline)) return false;
  *result = item->result;
  return true;
}

}  // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd == HWND_BROADCAST) {
    for (const auto& info : mfd::ui::internal::TopLevelWindows()) {
      SendMessage(info.hwnd, message, wparam, lparam);
    }
    mfd::ui::internal::BroadcastToOtherProcesses(message, wparam, lparam);
    return 0;
  }
  LRESULT result = 0;
  // A failed send also gives 0, so callers that must tell failure from an answer of 0 use
  // SendMessageTimeout.
  SendInternal(hwnd, message, wparam, lparam, Clock::time_point::max(), &result);
  return result;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wparam,
                           LPARAM lparam, UINT, UINT timeout_ms,
                           DWORD_PTR* result) {
  LRESULT answer = 0;
  if (!SendInternal(hwnd, message, wparam, lparam,
                    Clock::now() + std::chrono::milliseconds(timeout_ms), &answer)) {
    return FALSE;
  }
  if (result != nullptr) *result = static_cast<DWORD_PTR>(answer);
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max) {
  if (hwnd != nullptr) {
    auto queue = mfd::ui::internal::QueueOf(hwnd);
    // A thread can only fetch for its own windows. The -1 counts as true in a plain condition, so
    // a loop that passes a window must test for it.
    if (queue == nullptr || !queue->IsCurrentThread()) return -1;
  }
  ThreadQueue::Current()->Get(msg, hwnd, filter_min, filter_max, true, true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  // Fetched into a local first, so the caller's MSG keeps its contents when nothing is found.
  MSG found{};
  if (!ThreadQueue::Current()->Get(&found, hwnd, filter_min, filter_max,
                                   (remove & PM_REMOVE) != 0, false)) {
    return FALSE;
  }
  *msg = found;
  return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  // A timer with a procedure carries it in lParam. This test comes before the null check below
  // because such a timer may have no window.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), TickNow());
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  return mfd::ui::internal::DispatchToWindow(*msg);
}

void PostQuitMessage(int exit_code) { ThreadQueue::Current()->PostQuit(exit_code); }

BOOL WaitMessageTimeout(UINT timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    MSG msg{};
    // Looks without removing, and before the clock is read, so a timeout of 0 still reports a
    // message that is already queued.
    if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    if (Clock::now() >= deadline) return FALSE;
    // Sleep in short steps: a queued message ends the wait within 5 ms.
    ::usleep(5000);
  }
}

BOOL WalkPreTranslateTree(MSG* msg) {
  CWnd* wnd = CWnd::FromHandle(msg->hwnd);
  while (wnd != nullptr) {
    if (wnd->PreTranslateMessage(msg)) return TRUE;
    // The walk ends at the first window that is not a child, so the owner of a popup or dialog is
    // not asked about its messages.
    if ((wnd->GetStyle() & WS_CHILD) == 0) break;
    wnd = wnd->GetParent();
  }
  return FALSE;
}

int RunMessageLoop() {
  MSG msg{};
  for (;;) {
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (!WalkPreTranslateTree(&msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // WM_QUIT carries the exit code in wParam, and GetMessage has filled `msg` with it even though
  // it answered FALSE.
  return static_cast<int>(msg.wParam);
}

namespace {

// Pre-translation first, as the modal loop does.
void DispatchWithPreTranslation(MSG& msg) {
  if (!WalkPreTranslateTree(&msg)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Dispatches what is queued now; the exit code of a WM_QUIT met on the way
// is kept in `quit` (the rest of the queue is still dispatched).
void DispatchQueue(std::optional<int>& quit) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = static_cast<int>(msg.wParam);
      // Not posted back here, since this loop could then meet it again on every turn; the callers
      // do that once they are finished.
      continue;
    }
    DispatchWithPreTranslation(msg);
  }
}

}  // namespace

void mfd::ui::PumpMessagesUntil(const std::function<bool()>& done) {
  std::optional<int> quit;
  while (!done()) {
    DispatchQueue(quit);
    // Asked again after dispatching, so that a condition just met does not cost a wait. The wait
    // is at most 20 ms, so a change made by another thread without a message is noticed too.
    if (done()) break;
    WaitMessageTimeout(20);
  }
  // A quit does not end this pump; it is held back until `done` is true and then handed to the
  // outer loop.
  if (quit) PostQuitMessage(*quit);
}

bool mfd::ui::PumpMessagesUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Unlike the pump without a limit, this one gives up on WM_QUIT, which the call has already
    // posted again.
    if (!DispatchQueuedMessages()) return false;
    if (done()) break;
    // Never waits past the limit: with 50 ms left it waits up to 20, with 7 left up to 7.
    WaitMessageTimeout(static_cast<UINT>(std::min<long long>(left.count(), 20)));
  }
  return true;
}

bool mfd::ui::DispatchQueuedMessages() {
  std::optional<int> quit;
  DispatchQueue(quit);
  if (!quit) return true;
  PostQuitMessage(*quit);
  return false;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
  if (hwnd == nullptr) return ThreadQueue::Current()->SetTimer(nullptr, id, elapse_ms, proc);
  auto queue = mfd::ui::internal::QueueOf(hwnd);
  // Timers can be set only for windows of the calling thread; 0 means none was set. KillTimer
  // makes no such check.
  if (queue == nullptr || !queue->IsCurrentThread()) return 0;
  return queue->SetTimer(hwnd, id, elapse_ms, proc);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto queue = hwnd == nullptr ? ThreadQueue::Current() : mfd::ui::internal::QueueOf(hwnd);
  if (queue == nullptr) return FALSE;
  return queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
  if (mfd::ui::internal::IsRemoteHandle(hwnd)) {
    if (process_id != nullptr) *process_id = mfd::ui::internal::RemoteProcessOf(hwnd);
    // The thread of a remote window is not known here, so 0 is returned although the process id
    // has been filled in.
    return 0;
  }
  auto queue = mfd::ui::internal::QueueOf(hwnd);
  if (queue == nullptr) return 0;
  if (process_id != nullptr) *process_id = static_cast<DWORD>(::getpid());
  return queue->thread_id();
}

DWORD GetCurrentUiThreadId() { return ThreadQueue::Current()->thread_id(); }
