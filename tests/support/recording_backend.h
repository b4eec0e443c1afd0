// A UI backend for tests that keeps the framework honest about its seam:
//   - it mirrors what each window shows (shown_state.h), read again after
//     each notice before the thread's next message (as a rendering backend
//     draws), and each time a UI thread runs out of work it compares the
//     mirror with the model: a change made without a notice fails the
//     running test, naming the window and what changed;
//   - a UI thread waits only on the backend's own signal, never on the
//     queue's condition variable, so work given to a thread without a Wake
//     leaves it asleep (and the test's watchdog fires).
// Every test program whose process holds the dialog framework runs under it
// (recording_backend_install.cc, linked by mfd_test) unless it installs a
// backend itself.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/shown_state.h"
#include "platform/ui/ui_backend.h"

namespace mfd::ui::test {

class RecordingBackend final : public UiBackend {
 public:
  std::string_view Name() const override { return "recording"; }
  void WaitForWork(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   Clock::time_point deadline, const std::function<bool()>& ready) override;
  void WindowCreated(CWnd& window) override;
  void WindowChanged(CWnd& window, WindowChange change) override;
  void WindowDestroyed(CWnd& window) override;
  void Beep(UINT) override {}
  void Wake(DWORD thread_id) override;
  void RunOnGuiThread(std::function<void()> task) override { task(); }

  // Changes found without a notice are collected instead of failing the
  // test (for the test of this backend itself), until called with false.
  void CollectInsteadOfFailing(bool collect = true) {
    std::lock_guard lock(mu_);
    collect_ = collect;
  }
  std::vector<std::string> TakeUnannounced();

  // True while UI thread `thread_id` sleeps in WaitForWork.
  bool IsWaiting(DWORD thread_id);

  // The backend recording_backend_install.cc installed, else null.
  static RecordingBackend* Installed();

 private:
  struct Mirror {
    DWORD thread_id;
    ShownState shown;
    bool announced;  // a notice came since `shown` was read
  };
  // Has the thread read its marked windows before its next message.
  void ReadSoon(DWORD thread_id);
  void ReadAnnounced(DWORD thread_id);
  // Compares the windows of the calling thread with their mirrors.
  void CheckThread(DWORD thread_id);

  std::mutex mu_;
  std::condition_variable signal_;
  std::set<DWORD> woken_;
  std::set<DWORD> waiting_;
  std::set<DWORD> read_soon_;  // threads with a read of marked windows queued
  std::map<HWND, Mirror> mirrors_;
  bool collect_ = false;
  std::vector<std::string> unannounced_;
};

}  // namespace mfd::ui::test
