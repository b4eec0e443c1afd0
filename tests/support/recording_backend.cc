// The recording backend: a mirror of every window, checked against the model
// each time a UI thread runs out of work.

#include "tests/support/recording_backend.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::test {

void RecordingBackend::WaitForWork(std::unique_lock<std::mutex>& lock, std::condition_variable&,
                                   Clock::time_point deadline,
                                   const std::function<bool()>& ready) {
  const DWORD me = GetCurrentUiThreadId();
  // The queue's lock is left while reading windows: reads may send messages.
  lock.unlock();
  CheckThread(me);
  lock.lock();
  while (!ready() && Clock::now() < deadline) {
    lock.unlock();
    {
      std::unique_lock mine(mu_);
      auto woken = [&] { return woken_.count(me) != 0; };
      waiting_.insert(me);
      if (deadline == Clock::time_point::max()) {
        signal_.wait(mine, woken);
      } else {
        signal_.wait_until(mine, deadline, woken);
      }
      waiting_.erase(me);
      woken_.erase(me);
    }
    lock.lock();
  }
}

void RecordingBackend::Wake(DWORD thread_id) {
  {
    std::lock_guard lock(mu_);
    woken_.insert(thread_id);
  }
  signal_.notify_all();
}

// A notice marks the window, and the thread reads its marked windows in a
// task it runs before its next message, as a rendering backend draws what it
// was told of: a change made after that read without a notice of its own is
// found, and a list of thousands of rows is read once, not once per row added.
void RecordingBackend::WindowCreated(CWnd& window) {
  const DWORD me = GetCurrentUiThreadId();
  {
    std::lock_guard lock(mu_);
    mirrors_[window.m_hWnd] = Mirror{me, {}, true};
  }
  ReadSoon(me);
}

void RecordingBackend::WindowChanged(CWnd& window, WindowChange) {
  const DWORD me = GetCurrentUiThreadId();
  {
    std::lock_guard lock(mu_);
    auto it = mirrors_.find(window.m_hWnd);
    if (it == mirrors_.end()) return;
    it->second.announced = true;
  }
  ReadSoon(me);
}

void RecordingBackend::ReadSoon(DWORD thread_id) {
  {
    std::lock_guard lock(mu_);
    if (!read_soon_.insert(thread_id).second) return;
  }
  const auto queue = internal::ThreadQueue::Current();
  if (queue != nullptr && queue->PostTask([this, thread_id] { ReadAnnounced(thread_id); })) return;
  ReadAnnounced(thread_id);  // a thread that takes no more work
}

void RecordingBackend::ReadAnnounced(DWORD thread_id) {
  std::vector<HWND> marked;
  {
    std::lock_guard lock(mu_);
    read_soon_.erase(thread_id);
    for (auto& [hwnd, mirror] : mirrors_) {
      if (mirror.thread_id != thread_id || !mirror.announced) continue;
      // Cleared before the read: a notice while reading marks it again.
      mirror.announced = false;
      marked.push_back(hwnd);
    }
  }
  for (HWND hwnd : marked) {
    CWnd* window = CWnd::FromHandle(hwnd);
    if (window == nullptr) continue;
    ShownState now = ReadShownState(*window);
    std::lock_guard lock(mu_);
    auto it = mirrors_.find(hwnd);
    if (it != mirrors_.end()) it->second.shown = std::move(now);
  }
}

void RecordingBackend::WindowDestroyed(CWnd& window) {
  std::lock_guard lock(mu_);
  mirrors_.erase(window.m_hWnd);
}

void RecordingBackend::CheckThread(DWORD thread_id) {
  ReadAnnounced(thread_id);
  std::vector<HWND> mine;
  {
    std::lock_guard lock(mu_);
    for (const auto& [hwnd, mirror] : mirrors_) {
      if (mirror.thread_id == thread_id) mine.push_back(hwnd);
    }
  }
  for (HWND hwnd : mine) {
    CWnd* window = CWnd::FromHandle(hwnd);
    if (window == nullptr) continue;
    ShownState now = ReadShownState(*window);
    std::string complaint;
    bool collect = false;
    {
      std::lock_guard lock(mu_);
      auto it = mirrors_.find(hwnd);
      // A notice that came while reading: its own read is due.
      if (it == mirrors_.end() || it->second.announced || it->second.shown == now) continue;
      complaint = window->GetClassName() + " " + std::to_string(window->GetDlgCtrlID()) + " \"" +
                  window->GetWindowText() + "\": " +
                  std::string(FirstDifference(it->second.shown, now)) +
                  " changed without a change notice";
      it->second.shown = std::move(now);  // report each change once
      collect = collect_;
      if (collect) unannounced_.push_back(complaint);
    }
    if (!collect) ADD_FAILURE() << complaint;
  }
}

bool RecordingBackend::IsWaiting(DWORD thread_id) {
  std::lock_guard lock(mu_);
  return waiting_.count(thread_id) != 0;
}

std::vector<std::string> RecordingBackend::TakeUnannounced() {
  std::lock_guard lock(mu_);
  return std::exchange(unannounced_, {});
}

}  // namespace mfd::ui::test
