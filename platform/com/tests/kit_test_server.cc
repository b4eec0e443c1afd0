// The kit's test server: three classes on one ServerModule.

#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/com/server_module.h"
#include "platform/com/tests/kit_probe.h"
#include "platform/win32/sync.h"

namespace {

// Declared ahead of its definition because the classes below call it, while the table that
// g_server is built from needs those classes complete.
mfd::com::ServerModule& KitModule();

class Probe : public mfd::com::Object<Probe, IKitProbe> {
 public:
  Probe() : Object(&KitModule()) {}

  HRESULT Throw(INT failure) override {
    // The guard turns what the lambda throws into a return code: server_module_test expects
    // E_OUTOFMEMORY for kOutOfMemory and E_UNEXPECTED for kRuntimeError. Any value other than
    // kOutOfMemory takes the runtime_error path.
    return mfd::GuardHresult("Probe::Throw", [&]() -> HRESULT {
      if (failure == kOutOfMemory) throw std::bad_alloc();
      throw std::runtime_error("probe failure");
    });
  }
  HRESULT StartWorker(HANDLE finish, HANDLE stopped) override {
    // The worker outlives this call, so it copies the two handles; the caller must keep both
    // events open until the worker has ended.
    auto worker = KitModule().StartWorker([finish, stopped](std::stop_token stop) {
      // The 5 ms timeout is what lets the loop look at the stop token between waits. When `finish`
      // is set the loop ends without touching `stopped`, so a test can tell the two endings apart.
      while (WaitForSingleObject(finish, 5) != WAIT_OBJECT_0) {
        if (stop.stop_requested()) {
          SetEvent(stopped);
          return;
        }
      }
    });
    return worker ? S_OK : E_FAIL;
  }
};

class Broken : public mfd::com::Object<Broken, IKitProbe> {
 public:
  Broken() : Object(&KitModule()) { throw std::runtime_error("cannot construct"); }
  HRESULT Throw(INT) override { return S_OK; }
  HRESULT StartWorker(HANDLE, HANDLE) override { return E_NOTIMPL; }
};

class SlowRelease final : public IUnknown {
 public:
  SlowRelease() { KitModule().Lock(); }
  SlowRelease(const SlowRelease&) = delete;
  SlowRelease& operator=(const SlowRelease&) = delete;

  static HRESULT Create(IUnknown* outer, REFIID iid, void** out) {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* object = new SlowRelease();
    // refs_ starts at 0, so this takes a temporary reference. If QueryInterface succeeds the count
    // goes 1, 2, and the Release below leaves 1 for the caller; if it fails, that Release goes
    // from 1 to 0 and deletes the object.
    object->AddRef();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // Kept in a local because refs_ is gone once the object is deleted.
    const ULONG left = --refs_;
    if (left == 0) {
      delete this;
      KitModule().Unlock();
      // Still inside the library, as every release is for a moment.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return left;
  }

 private:
  std::atomic<ULONG> refs_{0};
};

constexpr char kBrokenScript[] = R"(
HKCR
{
  NoRemove CLSID
  {
    ForceRemove {5E3C9A03-7B2D-4C11-8E41-2A906D13B703} = s 'Kit Broken'
    {
      InprocServer32 = s '%MODULE%'
      'Broken'
    }
  }
}
)";

const mfd::com::ServerClass kClasses[] = {
    {&CLSID_KitProbe, "Kit Probe", "KitTest.Probe", "KitTest.Probe.1",
     mfd::com::ThreadingModel::kBoth, &mfd::com::CreateOf<Probe>},
    {&CLSID_KitBroken, "Kit Broken", nullptr, nullptr, mfd::com::ThreadingModel::kNone,
     &mfd::com::CreateOf<Broken>, kBrokenScript},
    {&CLSID_KitSlowRelease, "Kit Slow Release", "KitTest.SlowRelease", "KitTest.SlowRelease.1",
     mfd::com::ThreadingModel::kFree, &SlowRelease::Create},
};

// Defined after kClasses because objects in one file are initialised in order of definition, and
// the module is built from that table.
mfd::com::ServerModuleOwner g_server({kClasses});

mfd::com::ServerModule& KitModule() { return g_server.get(); }

}  // namespace

MFD_COM_INPROC_SERVER(KitModule())
