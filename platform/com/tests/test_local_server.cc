// Local test server: serves Widget to other processes and ends by itself
// COM_TEST_IDLE_MS (default 500) after its last object or lock goes.

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/tests/test_widget.h"

namespace {

// The idle countdown of a local server: starts when the count first falls
// to zero and restarts on activity.
class IdleModule : public mfd::com::ModuleLock {
 public:
  LONG Unlock() override {
    const LONG left = ModuleLock::Unlock();
    if (left == 0) {
      std::lock_guard lock(mutex_);
      activity_ = true;
      idle_started_ = true;
      changed_.notify_all();
    }
    return left;
  }

  // Runs on its own thread; quits `apartment` once idle for `idle`.
  void Monitor(mfd::com::Apartment* apartment, std::chrono::milliseconds idle) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return idle_started_; });
    for (;;) {
      activity_ = false;
      changed_.wait_for(lock, idle, [&] { return activity_; });
      if (!activity_ && GetLockCount() == 0) break;
    }
    apartment->Quit();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool activity_ = false;
  bool idle_started_ = false;
};

IdleModule g_module;

}  // namespace

mfd::com::ModuleLock& WidgetModule() { return g_module; }

int main() {
  if (FAILED(CoInitialize(nullptr))) return 1;
  const char* idle_text = std::getenv("COM_TEST_IDLE_MS");
  const auto idle = std::chrono::milliseconds(idle_text != nullptr ? std::atoi(idle_text) : 500);
  mfd::com::Apartment* apartment = mfd::com::Apartment::Current();
  std::thread monitor([&] { g_module.Monitor(apartment, idle); });

  mfd::com::ComPtr<IClassFactory> factory = mfd::com::ClassFactory<Widget>::Make(&g_module);
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(CLSID_LocalWidget, factory.Get(), CLSCTX_LOCAL_SERVER,
                                   REGCLS_MULTIPLEUSE, &cookie))) {
    std::_Exit(2);
  }
  apartment->RunUntilQuit();
  CoRevokeClassObject(cookie);
  monitor.join();
  factory.Reset();
  CoUninitialize();
  return 0;
}
