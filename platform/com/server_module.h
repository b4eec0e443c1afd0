// The in-process server kit: what ATL's CAtlDllModuleT, object map and
// DllMain boilerplate give a Windows server. A server describes its classes
// in a table, keeps one ServerModule, and defines its four exports with
// MFD_COM_INPROC_SERVER; it writes no factory, lock count or registration
// code of its own.
//
//   const mfd::com::ServerClass kClasses[] = {
//       {&CLSID_Foo, "Foo Class", "lib.Foo", "lib.Foo.1",
//        mfd::com::ThreadingModel::kApartment, &mfd::com::CreateOf<CFoo>},
//   };
//   mfd::com::ServerModuleOwner g_server({kClasses});
//   mfd::com::ServerModule& FooModule() { return g_server.get(); }
//   MFD_COM_INPROC_SERVER(FooModule())
//
// The module is the lock count of the server (object.h's ModuleLock): every
// live object passes it to Object's constructor, every class object it hands
// out counts, and so does every LockServer(TRUE). Worker threads the server
// needs are started by the module (StartWorker); DllCanUnloadNow answers
// S_FALSE while any runs, and when the library goes (the last FreeLibrary,
// or process exit) the module's owner asks each to stop and joins it before
// the server's code disappears.
//
// Unloading under a running release: an object's last Release decrements
// the count and then still runs a few instructions of the library (the end
// of its destructor, the return). CoFreeUnusedLibraries therefore unloads a
// library only after it answered S_OK at two looks some time apart
// (activation.h), with no activation of one of its classes in between: once
// the count is zero and nothing new was handed out, only the tail of that
// last release can still be inside the library, and the pause outlasts it.
// Pinning the library until the releasing call returns was the other
// choice; it needs code that runs after the release's return, which a C++
// object cannot place outside its own library. A worker never leaves
// library code running after it counts itself out: the module's thread
// entry lives in this layer and calls the server's body, destroys it, and
// only then counts the worker out.
//
// Differences from ATL: no DllMain; ThreadingModel is written for clients
// and tools but not acted on (activation.h: objects run on the caller's
// thread); no per-user registration.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/export.h"
#include "platform/com/object.h"
#include "platform/com/registrar.h"
#include "platform/win32/boundary.h"

namespace mfd::com {

enum class ThreadingModel { kNone, kApartment, kFree, kBoth };

// Makes an object of a class and asks it for `iid` (*out null on failure).
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

// The create function of an Object<> class.
template <typename T>
HRESULT CreateOf(IUnknown* outer, REFIID iid, void** out) {
  return T::Create(outer, iid, out);
}

// One row of a server's class table.
struct ServerClass {
  const CLSID* clsid;
  // Default value of CLSID\{clsid} and of the ProgID keys.
  const char* description;
  // Version-independent and versioned ProgID ("lib.Class", "lib.Class.1").
  const char* progid;
  const char* versioned_progid;
  ThreadingModel threading = ThreadingModel::kApartment;
  CreateFunction create = nullptr;
  // A registrar script (registrar.h; %MODULE% is the library's path) that
  // replaces the standard keys (StandardScript), or null.
  const char* script = nullptr;
  // Asked before the class object is handed out; a failure is what
  // DllGetClassObject answers. Null: always ready.
  HRESULT (*ready)() = nullptr;
  // Whether CreateInstance accepts an outer object (else CLASS_E_NOAGGREGATION).
  bool aggregatable = false;
};

struct ServerDescription {
  std::span<const ServerClass> classes;
  // Registered after the classes and removed with them, when set.
  const TypeLibraryInfo* type_library = nullptr;
  // DllGetClassObject's answer for a class id not in the table.
  HRESULT unknown_class = CLASS_E_CLASSNOTAVAILABLE;
  // Runs first in DllUnregisterServer (keys of the server's own settings).
  void (*on_unregister)() = nullptr;
};

// The registrar script of a class's standard keys: both ProgID keys (with
// CLSID and CurVer), and CLSID\{clsid} (replaced whole) with ProgID,
// VersionIndependentProgID, InprocServer32 (%MODULE%, with ThreadingModel
// unless kNone) and, given a type library, a TypeLib key naming it.
std::string StandardScript(const ServerClass& entry, const TypeLibraryInfo* type_library);

// A worker thread started by a ServerModule. The handle may be dropped at
// any time: the module keeps the thread until it has joined it.
class ModuleWorker {
 public:
  ModuleWorker() = default;
  ModuleWorker(const ModuleWorker&) = delete;
  ModuleWorker& operator=(const ModuleWorker&) = delete;

  // Sets the stop token the body was given.
  void RequestStop() { stop_.request_stop(); }
  // Waits until the body has returned. From the worker itself it returns at
  // once (the module joins it later).
  void Join();
  bool Running() const { return running_.load(); }

 private:
  friend class ServerModule;
  std::stop_source stop_;
  std::thread thread_;
  std::mutex join_mutex_;
  std::atomic<bool> running_{true};
};

class ServerModule : public ModuleLock {
 public:
  explicit ServerModule(ServerDescription description);
  // Stops the workers (StopWorkers).
  ~ServerModule() override;

  // The bodies of the four exports. `address` is any address inside the
  // server's library (its registration names that library's path).
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);
  HRESULT CanUnloadNow();
  HRESULT RegisterServer(const void* address);
  HRESULT UnregisterServer(const void* address);

  // A class object for a local server to register (CoRegisterClassObject):
  // as GetClassObject's, except that holding it does not lock the module,
  // so that a server whose class objects are registered can still become
  // idle. LockServer(TRUE) on it locks the module as ever.
  HRESULT GetLocalClassObject(REFCLSID clsid, REFIID iid, void** out);

  // Starts `body` on a new thread of the module; it should return soon
  // after its token asks it to stop. An exception leaving it is traced.
  // Null when no thread can be started.
  std::shared_ptr<ModuleWorker> StartWorker(std::function<void(std::stop_token)> body);
  // Workers whose body has not returned yet.
  LONG RunningWorkers() const { return running_workers_.load(); }
  // Asks every worker to stop and joins it (the library is going).
  void StopWorkers();

 private:
  static void RunWorker(ServerModule* module, ModuleWorker* worker,
                        std::function<void(std::stop_token)> body);
  HRESULT MakeClassObject(REFCLSID clsid, REFIID iid, bool holds_lock, void** out);
  HRESULT RunScripts(bool do_register, const void* address);
  void JoinFinishedWorkers();

  ServerDescription description_;
  std::atomic<LONG> running_workers_{0};
  std::mutex workers_mutex_;
  std::vector<std::shared_ptr<ModuleWorker>> workers_;
};

// Owns a server's module for the life of its library (one static object
// per server, defined before anything that uses the module when the library
// goes): made when the library loads. When the library goes, the module's
// workers are stopped and joined, and the module is deleted unless objects
// still live: at process exit objects may live on in other libraries'
// statics, and their last Release still counts itself out of the module.
class ServerModuleOwner {
 public:
  explicit ServerModuleOwner(ServerDescription description)
      : module_(new ServerModule(description)) {}
  ~ServerModuleOwner();
  ServerModuleOwner(const ServerModuleOwner&) = delete;
  ServerModuleOwner& operator=(const ServerModuleOwner&) = delete;

  ServerModule& get() const { return *module_; }

 private:
  ServerModule* module_;
};

}  // namespace mfd::com

// Defines the four exports of an in-process server over `module_expression`
// (an expression giving its ServerModule&). Each runs through the boundary
// guard: no exception leaves them.
#define MFD_COM_INPROC_SERVER(module_expression)                                           \
  extern "C" MFD_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) { \
    return ::mfd::GuardHresult("DllGetClassObject", [&] {                                   \
      return (module_expression).GetClassObject(clsid, iid, out);                           \
    });                                                                                     \
  }                                                                                         \
  extern "C" MFD_EXPORT HRESULT DllCanUnloadNow() {                                         \
    return ::mfd::GuardHresult("DllCanUnloadNow",                                           \
                               [&] { return (module_expression).CanUnloadNow(); });         \
  }                                                                                         \
  extern "C" MFD_EXPORT HRESULT DllRegisterServer() {                                       \
    return ::mfd::GuardHresult("DllRegisterServer", [&] {                                   \
      return (module_expression)                                                            \
          .RegisterServer(reinterpret_cast<const void*>(&DllGetClassObject));               \
    });                                                                                     \
  }                                                                                         \
  extern "C" MFD_EXPORT HRESULT DllUnregisterServer() {                                     \
    return ::mfd::GuardHresult("DllUnregisterServer", [&] {                                 \
      return (module_expression)                                                            \
          .UnregisterServer(reinterpret_cast<const void*>(&DllGetClassObject));             \
    });                                                                                     \
  }
