// The in-process server kit through its test server (com_test_kit):
// registration, activation, when the library may go, its workers, and the
// boundary guard.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/guid.h"
#include "platform/com/server_module.h"
#include "platform/com/tests/kit_probe.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"
#include "platform/win32/sync.h"
#include "tests/support/wait.h"

namespace server_module_test {

using mfd::com::ComPtr;
using mfd::registry::Key;
using Clock = std::chrono::steady_clock;

constexpr char kLibrary[] = "com_test_kit";

HRESULT CallExport(mfd::win32::Library& library, const char* name) {
  auto function = library.Get<DllRegisterServerFunction>(name);
  return function != nullptr ? function() : E_FAIL;
}

HRESULT CallExport(const char* name) {
  mfd::win32::Library library(kLibrary);
  return library ? CallExport(library, name) : E_FAIL;
}

bool Loaded() { return GetModuleHandle(kLibrary) != nullptr; }

// Frees unused libraries until the test library is gone; false when it is
// still loaded after `limit`.
bool UnloadsWithin(std::chrono::milliseconds limit) {
  return mfd::test::WaitUntil(
      [] {
        CoFreeUnusedLibraries();
        return !Loaded();
      },
      limit);
}

// An event of platform/win32, closed at the end of the scope.
struct Event {
  Event() : handle(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() { CloseHandle(handle); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE handle;
};

void CollectKeys(HKEY root, const std::string& path, std::vector<std::string>* out) {
  for (const std::string& name : Key::Open(root, path).SubKeyNames()) {
    const std::string child = path.empty() ? name : path + "\\" + name;
    out->push_back(child);
    CollectKeys(root, child, out);
  }
}

TEST(ServerKit, RegistersActivatesByClassIdAndProgIdAndUnregisters) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  const std::string probe_key = "CLSID\\" + mfd::com::GuidToString(CLSID_KitProbe);
  Key server = Key::Open(HKEY_CLASSES_ROOT, probe_key + "\\InprocServer32");
  ASSERT_TRUE(server);
  EXPECT_NE(server.GetString("")->find("com_test_kit.so"), std::string::npos);
  EXPECT_EQ(server.GetString("ThreadingModel"), "Both");
  EXPECT_EQ(Key::Open(HKEY_CLASSES_ROOT, probe_key).GetString(""), "Kit Probe");
  // A class with its own script gets only what the script says.
  const std::string broken_key = "CLSID\\" + mfd::com::GuidToString(CLSID_KitBroken);
  EXPECT_TRUE(Key::Open(HKEY_CLASSES_ROOT, broken_key + "\\Broken"));
  EXPECT_FALSE(Key::Open(HKEY_CLASSES_ROOT, broken_key + "\\ProgID"));

  for (const char16_t* progid : {u"KitTest.Probe", u"KitTest.Probe.1"}) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(progid, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_KitProbe);
  }
  ComPtr<IKitProbe> probe;
  EXPECT_EQ(mfd::com::CreateInstance(CLSID_KitProbe, CLSCTX_INPROC_SERVER, &probe), S_OK);
  // Aggregation is refused for a class that does not offer it.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_KitProbe, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             factory.PutVoid()),
            S_OK);
  void* poison = &factory;
  EXPECT_EQ(factory->CreateInstance(probe.Get(), IID_IUnknown, &poison), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(poison, nullptr);
  factory.Reset();
  probe.Reset();

  // A class id the table lacks, asked of the library itself.
  mfd::win32::Library library(kLibrary);
  auto get = library.Get<DllGetClassObjectFunction>("DllGetClassObject");
  ASSERT_NE(get, nullptr);
  poison = &factory;
  EXPECT_EQ(get(IID_IUnknown, IID_IClassFactory, &poison), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(poison, nullptr);

  ASSERT_EQ(CallExport(library, "DllUnregisterServer"), S_OK);
  std::vector<std::string> left;
  CollectKeys(HKEY_CLASSES_ROOT, "", &left);
  EXPECT_EQ(left, std::vector<std::string>{"CLSID"});
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"KitTest.Probe", &clsid), CO_E_CLASSSTRING);
  CoUninitialize();
}

class ServerKitLoaded : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  }
  void TearDown() override { CoUninitialize(); }
};

// Each holder keeps the library; once it lets go, the library goes.
TEST_F(ServerKitLoaded, StaysLoadedWhileAnObjectClassObjectLockOrWorkerLives) {
  struct Case {
    const char* holder;
    // Takes hold; returns what lets go.
    std::function<std::function<void()>()> hold;
  };
  Event finish;
  Event stopped;
  const Case cases[] = {
      {"object",
       [] {
         auto probe = std::make_shared<ComPtr<IKitProbe>>();
         EXPECT_EQ(mfd::com::CreateInstance(CLSID_KitProbe, CLSCTX_INPROC_SERVER, probe.get()),
                   S_OK);
         return [probe] { probe->Reset(); };
       }},
      {"class object",
       [] {
         auto factory = std::make_shared<ComPtr<IClassFactory>>();
         EXPECT_EQ(CoGetClassObject(CLSID_KitProbe, CLSCTX_INPROC_SERVER, nullptr,
                                    IID_IClassFactory, factory->PutVoid()),
                   S_OK);
         return [factory] { factory->Reset(); };
       }},
      {"LockServer",
       [] {
         ComPtr<IClassFactory> factory;
         EXPECT_EQ(CoGetClassObject(CLSID_KitProbe, CLSCTX_INPROC_SERVER, nullptr,
                                    IID_IClassFactory, factory.PutVoid()),
                   S_OK);
         factory->LockServer(TRUE);
         // Unlocked through a factory got later, as a client would.
         return [] {
           ComPtr<IClassFactory> again;
           ASSERT_EQ(CoGetClassObject(CLSID_KitProbe, CLSCTX_INPROC_SERVER, nullptr,
                                      IID_IClassFactory, again.PutVoid()),
                     S_OK);
           again->LockServer(FALSE);
         };
       }},
      {"worker that ends by itself",
       [&] {
         ResetEvent(finish.handle);
         ComPtr<IKitProbe> probe;
         EXPECT_EQ(mfd::com::CreateInstance(CLSID_KitProbe, CLSCTX_INPROC_SERVER, &probe), S_OK);
         EXPECT_EQ(probe->StartWorker(finish.handle, stopped.handle), S_OK);
         return [&] { SetEvent(finish.handle); };  // the object went at once
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    std::function<void()> let_go = c.hold();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(Loaded()) << "unloaded under a live " << c.holder;
    let_go();
    EXPECT_TRUE(UnloadsWithin(std::chrono::seconds(10)));
  }
  EXPECT_NE(WaitForSingleObject(stopped.handle, 0), WAIT_OBJECT_0);  // no worker was stopped
}

TEST(ServerKit, WorkersAreAskedToStopAndJoinedWhenTheLibraryGoes) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  Event finish;  // never set
  Event stopped;
  {
    mfd::win32::Library library(kLibrary);
    ASSERT_TRUE(library);
    auto get = library.Get<DllGetClassObjectFunction>("DllGetClassObject");
    auto can_unload = library.Get<DllCanUnloadNowFunction>("DllCanUnloadNow");
    ASSERT_NE(get, nullptr);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(get(CLSID_KitProbe, IID_IClassFactory, factory.PutVoid()), S_OK);
    ComPtr<IKitProbe> probe;
    ASSERT_EQ(factory->CreateInstance(nullptr, IKitProbe::kIid, probe.PutVoid()), S_OK);
    ASSERT_EQ(probe->StartWorker(finish.handle, stopped.handle), S_OK);
    probe.Reset();
    factory.Reset();
    EXPECT_EQ(can_unload(), S_FALSE);  // only the worker is left
  }
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(WaitForSingleObject(stopped.handle, 0), WAIT_OBJECT_0);
  CoUninitialize();
}

// A library that keeps itself loaded (here by a worker, as a service keeps
// its own objects) goes all the same, with its module, and comes back fresh.
TEST_F(ServerKitLoaded, FreeAllLibrariesUnloadsWhatWouldStay) {
  Event finish;  // never set
  Event stopped;
  ComPtr<IKitProbe> probe;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_KitProbe, CLSCTX_INPROC_SERVER, &probe), S_OK);
  ASSERT_EQ(probe->StartWorker(finish.handle, stopped.handle), S_OK);
  probe.Reset();
  CoFreeUnusedLibraries();
  ASSERT_TRUE(Loaded());
  CoFreeAllLibraries();
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(WaitForSingleObject(stopped.handle, 0), WAIT_OBJECT_0);
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_KitProbe, CLSCTX_INPROC_SERVER, &probe), S_OK);
  probe.Reset();
  EXPECT_TRUE(UnloadsWithin(std::chrono::seconds(10)));
}

TEST_F(ServerKitLoaded, ExceptionsReachTheCallerAsFailureCodes) {
  ComPtr<IKitProbe> probe;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_KitProbe, CLSCTX_INPROC_SERVER, &probe), S_OK);
  EXPECT_EQ(probe->Throw(IKitProbe::kRuntimeError), E_UNEXPECTED);
  EXPECT_EQ(probe->Throw(IKitProbe::kOutOfMemory), E_OUTOFMEMORY);
  probe.Reset();

  // A constructor that throws: the failure, no object, no count left behind.
  void* poison = &probe;
  EXPECT_EQ(CoCreateInstance(CLSID_KitBroken, nullptr, CLSCTX_INPROC_SERVER, IKitProbe::kIid,
                             &poison),
            E_UNEXPECTED);
  EXPECT_EQ(poison, nullptr);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(Loaded());
}

// Threads create and release objects (some of whose last release keeps
// running the library's code for a moment) while another thread frees
// unused libraries without pause: the library must never go under a
// running release, and goes once everything is released.
TEST_F(ServerKitLoaded, CreatingAndReleasingWhileAnotherThreadFreesLibraries) {
  constexpr auto kRunFor = std::chrono::milliseconds(1500);
  std::atomic<bool> stop{false};
  std::atomic<int> made{0};
  std::thread freer([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    while (!stop) CoFreeUnusedLibraries();
    CoUninitialize();
  });
  std::vector<std::thread> creators;
  for (int t = 0; t < 4; ++t) {
    creators.emplace_back([&, t] {
      ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      const CLSID& clsid = t % 2 == 0 ? CLSID_KitProbe : CLSID_KitSlowRelease;
      const auto end = Clock::now() + kRunFor;
      while (Clock::now() < end) {
        ComPtr<IUnknown> object;
        if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             object.PutVoid()) == S_OK) {
          ++made;
        }
      }
      CoUninitialize();
    });
  }
  for (std::thread& creator : creators) creator.join();
  stop = true;
  freer.join();
  EXPECT_GT(made.load(), 0);
  EXPECT_TRUE(UnloadsWithin(std::chrono::seconds(10)));
}

}  // namespace server_module_test
