// Local test server: serves Widget to other processes and ends by itself
// COM_TEST_IDLE_MS (default 500) after its last object or lock goes.
//
// With COM_TEST_END_APARTMENT it instead ends its apartment while client
// calls are still queued: once a third object exists it stops draining its
// queue (busy, as a thread in a long piece of work), waits until three more
// calls are queued (or 3 s), and ends the apartment, by CoUninitialize
// ("uninitialize") or by its thread ending with COM still initialised
// ("thread-exit"). It then lives on for 30 s with the class still
// registered, so clients meet the ended apartment, not a dead process.

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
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
  LONG Lock() override {
    const LONG count = ModuleLock::Lock();
    if (count >= 3) three_objects_ = true;
    return count;
  }
  // Whether the count has ever reached three.
  bool ReachedThree() const { return three_objects_; }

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
  std::atomic<bool> three_objects_{false};
};

IdleModule g_module;

// Calls queued since the third object came (COM_TEST_END_APARTMENT).
struct QueuedCalls {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
};
QueuedCalls g_queued;

void ServeThenEndApartment(bool uninitialize) {
  if (FAILED(CoInitialize(nullptr))) std::_Exit(1);
  mfd::com::Apartment* apartment = mfd::com::Apartment::Current();
  apartment->SetWakeCallback([] {
    if (!g_module.ReachedThree()) return;
    std::lock_guard lock(g_queued.mutex);
    ++g_queued.count;
    g_queued.changed.notify_all();
  });
  mfd::com::ComPtr<IClassFactory> factory = mfd::com::ClassFactory<Widget>::Make(&g_module);
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(CLSID_LocalWidget, factory.Get(), CLSCTX_LOCAL_SERVER,
                                   REGCLS_MULTIPLEUSE, &cookie))) {
    std::_Exit(2);
  }
  apartment->WaitFor([] { return g_module.ReachedThree(); }, std::chrono::seconds(10));
  {
    std::unique_lock lock(g_queued.mutex);
    g_queued.changed.wait_for(lock, std::chrono::seconds(3), [] { return g_queued.count >= 3; });
  }
  if (uninitialize) CoUninitialize();
}

}  // namespace

mfd::com::ModuleLock& WidgetModule() { return g_module; }

int main() {
  if (const char* mode = std::getenv("COM_TEST_END_APARTMENT"); mode != nullptr) {
    const bool uninitialize = std::strcmp(mode, "uninitialize") == 0;
    std::thread([uninitialize] { ServeThenEndApartment(uninitialize); }).join();
    std::this_thread::sleep_for(std::chrono::seconds(30));
    std::_Exit(0);
  }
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
