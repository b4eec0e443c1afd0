// Headless backend: windows exist only in memory, so there is nothing to
// mirror; a UI thread waits on its queue's condition variable (so Wake has
// nothing more to do), there is no GUI thread, and a beep makes no sound.

#include "platform/ui/ui_backend.h"

namespace mfd::ui {
namespace {

class HeadlessBackend final : public UiBackend {
 public:
  std::string_view Name() const override { return "headless"; }

  void WaitForWork(std::unique_lock<std::mutex>& lock,
                   std::condition_variable& wake, Clock::time_point deadline,
                   const std::function<bool()>& ready) override {
    if (deadline == Clock::time_point::max()) {
      wake.wait(lock, ready);
    } else {
      wake.wait_until(lock, deadline, ready);
    }
  }

  void WindowCreated(CWnd&) override {}
  void WindowChanged(CWnd&, WindowChange) override {}
  void WindowDestroyed(CWnd&) override {}
  void Beep(UINT) override {}
  void Wake(DWORD) override {}
  void RunOnGuiThread(std::function<void()> task) override { task(); }
};

}  // namespace

std::unique_ptr<UiBackend> CreateHeadlessUiBackend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace mfd::ui
