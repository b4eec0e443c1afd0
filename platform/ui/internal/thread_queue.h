// The message queue of one UI thread (internal to platform/ui).
//
// Design: every thread that makes a window, sends a message or pumps gets one
// queue, created on first use and kept alive by shared pointers (windows and
// senders of other threads hold it). The queue holds three kinds of work, all
// under one mutex:
//   - sent items: SendMessage from another thread and automation tasks; they
//     run first, inside GetMessage/PeekMessage and while this thread itself
//     waits for a send to another thread (so two threads sending to each
//     other do not deadlock);
//   - posted messages, in order, then WM_QUIT once they are drained;
//   - timers, which produce WM_TIMER when nothing is posted, as on Windows;
//   - posted tasks (events of hosted controls raised on other threads), run
//     in order after the sent items, like posted messages that need no
//     window procedure.
// A thread with a single-threaded COM apartment also runs the apartment's
// queued calls each time round (after the sent items, before the posted
// messages); the apartment's wake callback wakes a waiting loop. Calls nest
// in the nested loops of modal dialogs, as on Windows.
// Waiting goes through the UI backend. When the thread ends, its pending sent
// items are answered with 0 and the queue refuses further work.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/messages.h"

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

namespace mfd::ui::internal {

using Clock = std::chrono::steady_clock;

class ThreadQueue;

// A piece of work sent to a queue and waited for by its sender.
struct SentItem {
  MSG msg;                        // a message to dispatch, or
  std::function<void()> task;     // a task to run (automation)
  std::shared_ptr<ThreadQueue> reply_to;  // woken when done or yielded
  LRESULT result = 0;
  bool started = false;
  bool done = false;
  bool yielded = false;    // the task entered a nested message loop
  bool cancelled = false;  // the sender gave up before it started
  bool release_on_yield = false;
};

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
 public:
  explicit ThreadQueue(DWORD thread_id);
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  // The calling thread's queue, created on first use.
  static std::shared_ptr<ThreadQueue> Current();
  // The queue of a live thread, or null.
  static std::shared_ptr<ThreadQueue> ForThread(DWORD thread_id);

  DWORD thread_id() const { return thread_id_; }
  bool IsCurrentThread() const;

  // Any thread. False when the thread has ended.
  bool Post(const MSG& msg);
  // Any thread: runs `task` on this queue's thread the next time it pumps.
  // False (and `task` dropped) when the thread has ended.
  bool PostTask(std::function<void()> task);
  void PostQuit(int exit_code);

  // Runs `item` on this queue's thread and waits, from the calling thread,
  // until it is done (or yielded, when item->release_on_yield), pumping the
  // caller's own sent items meanwhile. Gives up when `deadline` passes before
  // the item started. Returns false when it did not run.
  bool SendAndWait(const std::shared_ptr<SentItem>& item,
                   Clock::time_point deadline);

  // This thread only. Takes the next message for `filter` (null: any window
  // and thread messages) in [min, max] (0, 0: all); with `wait`, blocks until
  // one comes. Sent items met on the way are run. Returns false with
  // msg->message == WM_NULL when nothing is there (no wait).
  bool Get(MSG* msg, HWND filter, UINT min, UINT max, bool remove, bool wait);

  // This thread only: answers sent items now.
  void RunSentItems();

  // Timers of this thread. `id` 0 with a null window makes a fresh id.
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void KillTimersOf(HWND hwnd);

  // Wakes this thread where it waits for work (Get, SendAndWait): the
  // condition variable and, through the backend, a wait inside a toolkit.
  // Any thread; call it without holding the queue's lock.
  void Wake();

  // This thread only: the window needs a WM_PAINT when nothing else waits.
  void Invalidate(HWND hwnd);
  // This thread only: takes the window's pending WM_PAINT; false when none
  // is pending.
  bool TakePaint(HWND hwnd);

  // Called when the owning thread ends.
  void Shutdown();

  // Marks automation tasks running on this thread as yielded (called when
  // the thread starts pumping inside one).
  void NoteNestedPump();

 private:
  struct Posted {
    MSG msg;
  };
  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    TIMERPROC proc;
    Clock::duration interval;
    Clock::time_point due;
  };

  void RunItem(const std::shared_ptr<SentItem>& item);
  // Runs the posted tasks and the apartment's calls; `lock` holds mu_ and is
  // released around them.
  void RunTasksAndCallsLocked(std::unique_lock<std::mutex>& lock);
  // Apartment wake callback: a call waits (any thread).
  void NoteApartmentCall();
  // Runs the sent items; `lock` holds mu_ and is released around each.
  void RunSentItemsLocked(std::unique_lock<std::mutex>& lock);
  bool Matches(const MSG& msg, HWND filter, UINT min, UINT max) const;
  void Complete(const std::shared_ptr<SentItem>& item);

  const DWORD thread_id_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<SentItem>> sent_;
  std::deque<Posted> posted_;
  std::vector<Timer> timers_;
  std::vector<HWND> paint_;
  std::deque<std::function<void()>> tasks_;
  bool calls_waiting_ = false;  // the apartment queued a call since the last drain
  bool quit_ = false;
  int quit_code_ = 0;
  bool alive_ = true;
  UINT_PTR next_timer_id_ = 1;
  std::vector<std::shared_ptr<SentItem>> running_tasks_;  // this thread only
};

// Thread id as the UI layer counts it (the kernel's thread id).
DWORD CurrentThreadId();

}  // namespace mfd::ui::internal
