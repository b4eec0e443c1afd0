// Message queue of a UI thread; the design is described in
// internal/thread_queue.h.

#include "platform/ui/internal/thread_queue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "platform/com/apartment.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/ui_backend.h"

namespace mfd::ui::internal {

// Gives a UI thread a queue of its own and hands out its work in a fixed order. Other threads add
// posts, tasks, sent items, paints and timers under the queue's mutex, then call Wake once the
// mutex is released. Get, run by the owning thread, first runs sent items, tasks and apartment
// calls, then looks for a post, a quit, a paint and a due timer, and sleeps in the backend when it
// finds none. A sender waits on its own queue, and the progress flags of its item are guarded by
// that queue's mutex, not the receiver's.
DWORD CurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

namespace {

std::mutex g_queues_mu;
// Holds weak pointers, so the registry does not keep a queue alive after its thread's holder is
// gone. The map is allocated once and not freed, so threads ending late in the process can still
// reach it.
std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>& Queues() {
  static auto* queues = new std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>;
  return *queues;
}

// Ends the thread's queue when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (queue == nullptr) return;
    // Shutdown comes first and outside g_queues_mu: a thread that already got this queue from
    // ForThread is then refused by Post or SendAndWait instead of waiting on a thread that has
    // ended.
    queue->Shutdown();
    std::lock_guard lock(g_queues_mu);
    Queues().erase(queue->thread_id());
  }
};
thread_local QueueHolder t_holder;

DWORD TickNow() {
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                Clock::now().time_since_epoch())
                                .count());
}

}  // namespace

ThreadQueue::ThreadQueue(DWORD thread_id) : thread_id_(thread_id) {}

std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
  if (t_holder.queue == nullptr) {
    t_holder.queue = std::make_shared<ThreadQueue>(CurrentThreadId());
    std::lock_guard lock(g_queues_mu);
    Queues()[t_holder.queue->thread_id()] = t_holder.queue;
  }
  return t_holder.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::ForThread(DWORD thread_id) {
  std::lock_guard lock(g_queues_mu);
  auto it = Queues().find(thread_id);
  return it == Queues().end() ? nullptr : it->second.lock();
}

// Compares with the holder directly, so asking does not create a queue for a thread that has none.
bool ThreadQueue::IsCurrentThread() const {
  return t_holder.queue.get() == this;
}

bool ThreadQueue::Post(const MSG& msg) {
  {
    std::lock_guard lock(mu_);
    if (!alive_) return false;
    Posted posted{msg};
    posted.msg.time = TickNow();
    posted_.push_back(posted);
  }
  // Called after the block has released mu_, because the backend's Wake must run with no framework
  // lock held.
  Wake();
  return true;
}

bool ThreadQueue::PostTask(std::function<void()> task) {
  {
    std::lock_guard lock(mu_);
    if (!alive_) return false;
    tasks_.push_back(std::move(task));
  }
  Wake();
  return true;
}

void ThreadQueue::NoteApartmentCall() {
  {
    std::lock_guard lock(mu_);
    calls_waiting_ = true;
  }
  Wake();
}

void ThreadQueue::RunTasksAndCallsLocked(std::unique_lock<std::mutex>& lock) {
  while (!tasks_.empty()) {
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // The task runs unlocked, since it may post to this queue and mu_ is not recursive.
    lock.unlock();
    task();
    task = nullptr;  // whatever it holds goes before the lock is taken again
    lock.lock();
  }
  mfd::com::Apartment* apartment = mfd::com::Apartment::Current();
  if (apartment == nullptr) return;
  // The callback is set each time round: the thread's apartment may have
  // ended and a new one begun since the last round. A call queued after the
  // flag is cleared sets it again, so a wait never misses it.
  calls_waiting_ = false;
  lock.unlock();
  // A weak pointer, so a callback still held by the apartment neither prolongs the queue's life
  // nor touches a dead one.
  std::weak_ptr<ThreadQueue> weak = weak_from_this();
  apartment->SetWakeCallback([weak] {
    if (auto queue = weak.lock()) queue->NoteApartmentCall();
  });
  apartment->ProcessPendingCalls();
  lock.lock();
}

// Quit is a flag, not a queued message, so Get delivers matching posts before it. A second call
// before WM_QUIT is taken just replaces the exit code.
void ThreadQueue::PostQuit(int exit_code) {
  {
    std::lock_guard lock(mu_);
    quit_ = true;
    quit_code_ = exit_code;
  }
  Wake();
}

void ThreadQueue::Wake() {
  wake_.notify_all();
  Backend().Wake(thread_id_);
}

void ThreadQueue::Invalidate(HWND hwnd) {
  {
    std::lock_guard lock(mu_);
    // A window is listed at most once, so several invalidations before a paint give one WM_PAINT.
    if (std::find(paint_.begin(), paint_.end(), hwnd) != paint_.end()) return;
    paint_.push_back(hwnd);
  }
  Wake();
}

bool ThreadQueue::TakePaint(HWND hwnd) {
  std::lock_guard lock(mu_);
  auto it = std::find(paint_.begin(), paint_.end(), hwnd);
  if (it == paint_.end()) return false;
  paint_.erase(it);
  return true;
}

void ThreadQueue::Complete(const std::shared_ptr<SentItem>& item) {
  ThreadQueue& reply = *item->reply_to;
  {
    // The sender tests done under this mutex before it sleeps, so setting it here cannot slip
    // between the test and the wait.
    std::lock_guard lock(reply.mu_);
    item->done = true;
  }
  reply.Wake();
}

void ThreadQueue::RunItem(const std::shared_ptr<SentItem>& item) {
  ThreadQueue& reply = *item->reply_to;
  {
    // Started and cancelled are decided under one mutex: either the item runs and its sender waits
    // on, or the sender has timed out and the item is skipped.
    std::lock_guard lock(reply.mu_);
    if (item->cancelled) return;
    item->started = true;
  }
  LRESULT result = 0;
  if (item->task) {
    // A stack of the tasks now running on this thread, innermost last; NoteNestedPump reads it
    // when a task starts pumping messages.
    running_tasks_.push_back(item);
    item->task();
    running_tasks_.pop_back();
  } else {
    result = DispatchToWindow(item->msg);
  }
  {
    std::lock_guard lock(reply.mu_);
    item->result = result;
  }
  Complete(item);
}

// Get calls this on entry. If a task is still running then, it has opened a message loop of its
// own, and a sender that asked for release_on_yield is let go while the task carries on.
void ThreadQueue::NoteNestedPump() {
  for (const auto& item : running_tasks_) {
    if (!item->release_on_yield) continue;
    ThreadQueue& reply = *item->reply_to;
    {
      std::lock_guard lock(reply.mu_);
      if (item->yielded) continue;
      item->yielded = true;
    }
    reply.Wake();
  }
}

void ThreadQueue::RunSentItems() {
  std::unique_lock lock(mu_);
  RunSentItemsLocked(lock);
}

void ThreadQueue::RunSentItemsLocked(std::unique_lock<std::mutex>& lock) {
  while (!sent_.empty()) {
    auto item = sent_.front();
    sent_.pop_front();
    lock.unlock();
    RunItem(item);
    lock.lock();
  }
}

bool ThreadQueue::SendAndWait(const std::shared_ptr<SentItem>& item,
                              Clock::time_point deadline) {
  std::shared_ptr<ThreadQueue> self = Current();
  item->reply_to = self;
  // A send to the own thread runs at once; queueing it would leave the thread waiting for itself.
  if (self.get() == this) {
    RunItem(item);
    return true;
  }
  {
    std::lock_guard lock(mu_);
    if (!alive_) return false;
    sent_.push_back(item);
  }
  Wake();

  std::unique_lock lock(self->mu_);
  for (;;) {
    if (item->done || (item->release_on_yield && item->yielded)) return true;
    // Serves items sent to this thread while it waits, so two threads sending to each other do not
    // deadlock.
    if (!self->sent_.empty()) {
      auto mine = self->sent_.front();
      self->sent_.pop_front();
      lock.unlock();
      self->RunItem(mine);
      lock.lock();
      continue;
    }
    // The deadline counts only until the item starts. With a 500 ms limit, an item started at 400
    // ms is waited for however long it runs.
    if (!item->started && Clock::now() >= deadline) {
      item->cancelled = true;
      return false;
    }
    Backend().WaitForWork(
        lock, self->wake_, item->started ? Clock::time_point::max() : deadline,
        [&] {
          return item->done || (item->release_on_yield && item->yielded) ||
                 !self->sent_.empty() ||
                 (!item->started && Clock::now() >= deadline);
        });
  }
}

bool ThreadQueue::Matches(const MSG& msg, HWND filter, UINT min, UINT max) const {
  if (filter != nullptr && msg.hwnd != filter) return false;
  // Min and max both 0 mean no range; the window filter above still applies.
  if (min == 0 && max == 0) return true;
  return msg.message >= min && msg.message <= max;
}

bool ThreadQueue::Get(MSG* msg, HWND filter, UINT min, UINT max, bool remove,
                      bool wait) {
  NoteNestedPump();
  std::unique_lock lock(mu_);
  for (;;) {
    RunSentItemsLocked(lock);
    RunTasksAndCallsLocked(lock);
    // The lock was released while tasks and calls ran, so sent items are checked again before any
    // message is handed out.
    if (!sent_.empty()) continue;  // a task or call sent to this thread
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
      if (!Matches(it->msg, filter, min, max)) continue;
      *msg = it->msg;
      if (remove) posted_.erase(it);
      return true;
    }
    // Not passed through Matches: a quit is returned whatever the filter.
    if (quit_) {
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(quit_code_);
      msg->time = TickNow();
      if (remove) quit_ = false;
      return true;
    }
    for (auto it = paint_.begin(); it != paint_.end(); ++it) {
      MSG paint_msg{};
      paint_msg.hwnd = *it;
      paint_msg.message = WM_PAINT;
      if (!Matches(paint_msg, filter, min, max)) continue;
      paint_msg.time = TickNow();
      *msg = paint_msg;
      if (remove) paint_.erase(it);
      return true;
    }
    Clock::time_point now = Clock::now();
    Clock::time_point next_due = Clock::time_point::max();
    for (Timer& timer : timers_) {
      MSG timer_msg{};
      timer_msg.hwnd = timer.hwnd;
      timer_msg.message = WM_TIMER;
      timer_msg.wParam = timer.id;
      timer_msg.lParam = reinterpret_cast<LPARAM>(timer.proc);
      if (!Matches(timer_msg, filter, min, max)) continue;
      if (timer.due <= now) {
        timer_msg.time = TickNow();
        *msg = timer_msg;
        // Counted from now, not from the old due time, so missed ticks merge. A 100 ms timer due
        // at 1000 and taken at 1250 is next due at 1350. Without remove it stays due and is found
        // again.
        if (remove) timer.due = now + timer.interval;
        return true;
      }
      next_due = std::min(next_due, timer.due);
    }
    if (!wait) {
      *msg = MSG{};
      return false;
    }
    // Posts left here did not match the filter. Waiting for the size to change, rather than for a
    // non-empty queue, keeps them from ending the wait at once.
    size_t posted_before = posted_.size();
    Backend().WaitForWork(lock, wake_, next_due, [&] {
      return !sent_.empty() || posted_.size() != posted_before || quit_ ||
             !paint_.empty() || !tasks_.empty() || calls_waiting_ ||
             Clock::now() >= next_due;
    });
  }
}

UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms,
                               TIMERPROC proc) {
  {
    std::lock_guard lock(mu_);
    // Only a timer with neither window nor id gets a fresh id; otherwise the pair of hwnd and id
    // names the timer, and setting it again replaces it and restarts its interval.
    if (hwnd == nullptr && id == 0) id = next_timer_id_++;
    if (elapse_ms == 0) elapse_ms = 1;
    Clock::duration interval = std::chrono::milliseconds(elapse_ms);
    Timer timer{hwnd, id, proc, interval, Clock::now() + interval};
    bool replaced = false;
    for (Timer& existing : timers_) {
      if (existing.hwnd == hwnd && existing.id == id) {
        existing = timer;
        replaced = true;
      }
    }
    if (!replaced) timers_.push_back(timer);
  }
  Wake();
  return id;
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(mu_);
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->hwnd == hwnd && it->id == id) {
      timers_.erase(it);
      return true;
    }
  }
  return false;
}

// Also drops the window's posted messages and its pending paint; sent items, tasks and a quit
// stay.
void ThreadQueue::KillTimersOf(HWND hwnd) {
  std::lock_guard lock(mu_);
  std::erase_if(timers_, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
  std::erase_if(posted_, [hwnd](const Posted& p) { return p.msg.hwnd == hwnd; });
  std::erase(paint_, hwnd);
}

void ThreadQueue::Shutdown() {
  // Declared outside the locked block so that the dropped tasks, and whatever they hold, are
  // destroyed after mu_ is released.
  std::deque<std::shared_ptr<SentItem>> pending;
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mu_);
    alive_ = false;
    pending.swap(sent_);
    dropped.swap(tasks_);
    posted_.clear();
    timers_.clear();
    paint_.clear();
  }
  // Releases the senders still waiting, their items not run. Done without mu_, as Complete locks
  // the sender's queue and two queue mutexes held together could deadlock.
  for (const auto& item : pending) Complete(item);
}

}  // namespace mfd::ui::internal
