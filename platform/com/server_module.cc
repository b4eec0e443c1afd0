// The kit's class object, registration from the class table, and the
// module's workers. The class object and the worker's thread entry live in
// this layer (never unloaded), so the code that runs after they count
// themselves out is never the server's.

#include "platform/com/server_module.h"

#include <new>
#include <system_error>

#include "platform/com/guid.h"
#include "platform/win32/module.h"
#include "platform/win32/trace.h"

namespace mfd::com {
namespace {

// Turns a server's class table into class objects and registry scripts, and tells when the library
// may go. MakeClassObject finds a row by class id and hands out a KitClassFactory pointing at that
// row, whose create function then makes the objects. Registration walks the same table, running a
// row's own script or the one StandardScript builds. Factories and LockServer feed the module's
// lock count, workers a separate counter, and CanUnloadNow wants both at zero. The worker list is
// guarded by workers_mutex_, which is not held during a join.
class KitClassFactory final : public IClassFactory {
 public:
  // `holds_lock`: the factory counts as a lock of the module while it lives.
  KitClassFactory(ServerModule* module, const ServerClass* entry, bool holds_lock)
      : module_(module), entry_(entry), holds_lock_(holds_lock) {
    if (holds_lock_) module_->Lock();
  }
  KitClassFactory(const KitClassFactory&) = delete;
  KitClassFactory& operator=(const KitClassFactory&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      // Both members are copied first because the delete ends their life. Unlock comes last, since
      // it may bring the lock count to zero and the factory must be gone by then.
      ServerModule* module = module_;
      const bool holds_lock = holds_lock_;
      delete this;
      if (holds_lock) module->Unlock();
    }
    return left;
  }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr && !entry_->aggregatable) return CLASS_E_NOAGGREGATION;
    if (entry_->create == nullptr) return E_NOTIMPL;
    return GuardHresult("IClassFactory::CreateInstance",
                        [&] { return entry_->create(outer, iid, out); });
  }
  HRESULT LockServer(BOOL lock) override {
    // The lock is taken on the module, not on this factory, so it outlasts the factory and counts
    // even when holds_lock_ is false.
    if (lock) {
      module_->Lock();
    } else {
      module_->Unlock();
    }
    return S_OK;
  }

 private:
  ServerModule* module_;
  const ServerClass* entry_;
  bool holds_lock_;
  std::atomic<ULONG> refs_{0};
};

const char* ThreadingName(ThreadingModel model) {
  switch (model) {
    case ThreadingModel::kFree:
      return "Free";
    case ThreadingModel::kBoth:
      return "Both";
    // kNone would land here too, but StandardScript writes no ThreadingModel for it.
    default:
      return "Apartment";
  }
}

std::string Quoted(const std::string& text) { return "'" + EscapeScriptText(text) + "'"; }

}  // namespace

std::string StandardScript(const ServerClass& entry, const TypeLibraryInfo* type_library) {
  const std::string clsid = GuidToString(*entry.clsid);
  const std::string description = Quoted(entry.description);
  std::string script = "HKCR\n{\n";
  // A row with only one of the two ProgIDs gets neither key, and the same test below leaves out
  // the values naming them. With lib.Foo and lib.Foo.1, both keys carry the CLSID, and lib.Foo
  // also gets CurVer 'lib.Foo.1'.
  if (entry.progid != nullptr && entry.versioned_progid != nullptr) {
    script += "  " + Quoted(entry.versioned_progid) + " = s " + description + "\n  {\n" +
              "    CLSID = s '" + clsid + "'\n  }\n";
    script += "  " + Quoted(entry.progid) + " = s " + description + "\n  {\n" +
              "    CLSID = s '" + clsid + "'\n    CurVer = s " + Quoted(entry.versioned_progid) +
              "\n  }\n";
  }
  script += "  NoRemove CLSID\n  {\n    ForceRemove " + clsid + " = s " + description +
            "\n    {\n";
  if (entry.progid != nullptr && entry.versioned_progid != nullptr) {
    script += "      ProgID = s " + Quoted(entry.versioned_progid) + "\n" +
              "      VersionIndependentProgID = s " + Quoted(entry.progid) + "\n";
  }
  // %MODULE% stays as text here; RunScripts supplies the path when the script runs.
  script += "      InprocServer32 = s '%MODULE%'\n";
  if (entry.threading != ThreadingModel::kNone) {
    script += std::string("      {\n        val ThreadingModel = s '") +
              ThreadingName(entry.threading) + "'\n      }\n";
  }
  if (type_library != nullptr) {
    script += "      'TypeLib' = s '" + GuidToString(type_library->libid) + "'\n";
  }
  script += "    }\n  }\n}\n";
  return script;
}

void ModuleWorker::Join() {
  if (thread_.get_id() == std::this_thread::get_id()) return;
  // StopWorkers and a holder of the handle may join at the same time: the second waits here, then
  // finds the thread no longer joinable.
  std::lock_guard lock(join_mutex_);
  if (thread_.joinable()) thread_.join();
}

// The description is copied, but its span still points at the server's own table, which must
// outlive the module and its factories.
ServerModule::ServerModule(ServerDescription description) : description_(description) {}

ServerModule::~ServerModule() { StopWorkers(); }

ServerModuleOwner::~ServerModuleOwner() {
  // Joined before the count is read, because a running body could still take or drop locks and
  // RunWorker touches the module after the body ends.
  module_->StopWorkers();
  if (module_->GetLockCount() == 0) delete module_;
}

// The list is swapped out under the mutex and joined without it, so a body that calls StartWorker
// meanwhile cannot deadlock. All are asked to stop before the first join, so their endings overlap
// instead of adding up. A second call finds the list empty.
void ServerModule::StopWorkers() {
  std::vector<std::shared_ptr<ModuleWorker>> workers;
  {
    std::lock_guard lock(workers_mutex_);
    workers.swap(workers_);
  }
  for (const auto& worker : workers) worker->RequestStop();
  for (const auto& worker : workers) worker->Join();
}

HRESULT ServerModule::GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return MakeClassObject(clsid, iid, true, out);
}

HRESULT ServerModule::GetLocalClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return MakeClassObject(clsid, iid, false, out);
}

HRESULT ServerModule::MakeClassObject(REFCLSID clsid, REFIID iid, bool holds_lock, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  for (const ServerClass& entry : description_.classes) {
    // If two rows share a class id, the first one answers.
    if (clsid != *entry.clsid) continue;
    if (entry.ready != nullptr) {
      const HRESULT ready = entry.ready();
      if (FAILED(ready)) return ready;
    }
    auto* factory = new (std::nothrow) KitClassFactory(this, &entry, holds_lock);
    if (factory == nullptr) return E_OUTOFMEMORY;
    // Keeps the factory alive through the query: the count goes 0, 1, then 2 if the query
    // succeeds, and Release leaves the caller's 1. If the query fails, Release takes it from 1 to
    // 0, which deletes the factory and returns its lock.
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
  }
  return description_.unknown_class;
}

HRESULT ServerModule::CanUnloadNow() {
  return GetLockCount() == 0 && running_workers_.load() == 0 ? S_OK : S_FALSE;
}

HRESULT ServerModule::RunScripts(bool do_register, const void* address) {
  const std::string path = mfd::win32::ModulePathOf(address);
  if (path.empty()) return SELFREG_E_CLASS;
  // Escaped because the path lands inside the quotes of '%MODULE%'.
  const Replacements replacements = {{"MODULE", EscapeScriptText(path)}};
  HRESULT first_failure = S_OK;
  for (const ServerClass& entry : description_.classes) {
    const std::string script = entry.script != nullptr
                                   ? std::string(entry.script)
                                   : StandardScript(entry, description_.type_library);
    const HRESULT hr = UpdateRegistryFromScript(script, do_register, replacements);
    // A failure does not stop the loop. Results of S_OK, E_FAIL, E_ACCESSDENIED still run all
    // three scripts and return E_FAIL.
    if (FAILED(hr) && SUCCEEDED(first_failure)) first_failure = hr;
  }
  return first_failure;
}

HRESULT ServerModule::RegisterServer(const void* address) {
  const HRESULT hr = RunScripts(true, address);
  if (FAILED(hr) || description_.type_library == nullptr) return hr;
  return RegisterTypeLibrary(*description_.type_library, mfd::win32::ModulePathOf(address));
}

HRESULT ServerModule::UnregisterServer(const void* address) {
  if (description_.on_unregister != nullptr) description_.on_unregister();
  const HRESULT hr = RunScripts(false, address);
  if (description_.type_library == nullptr) return hr;
  // Removed even when a class script failed; that earlier failure is still the one returned.
  const HRESULT library = UnregisterTypeLibrary(*description_.type_library);
  return FAILED(hr) ? hr : library;
}

void ServerModule::RunWorker(ServerModule* module, ModuleWorker* worker,
                             std::function<void(std::stop_token)> body) {
  Guard("module worker", 0, [&] {
    body(worker->stop_.get_token());
    return 0;
  });
  body = nullptr;  // the last of the server's code this thread runs
  // The worker is marked finished before it is counted out, and the decrement is this thread's
  // last use of the module. The raw worker pointer stays valid because the module keeps its
  // reference until the thread is joined.
  worker->running_ = false;
  --module->running_workers_;
}

std::shared_ptr<ModuleWorker> ServerModule::StartWorker(
    std::function<void(std::stop_token)> body) {
  JoinFinishedWorkers();
  auto worker = std::make_shared<ModuleWorker>();
  std::lock_guard lock(workers_mutex_);
  // Counted before the thread exists: a short body could otherwise count itself out first, taking
  // the counter to -1, and CanUnloadNow could miss a running worker. The catch below takes the
  // count back.
  ++running_workers_;
  try {
    worker->thread_ = std::thread(&ServerModule::RunWorker, this, worker.get(), std::move(body));
  } catch (const std::system_error& error) {
    --running_workers_;
    Trace("ServerModule: a worker cannot start: %s", error.what());
    return nullptr;
  }
  workers_.push_back(worker);
  return worker;
}

// Keeps ended threads from piling up in the list. A worker that calls StartWorker from its body
// still counts as running, so it is never asked to join itself.
void ServerModule::JoinFinishedWorkers() {
  std::vector<std::shared_ptr<ModuleWorker>> finished;
  {
    std::lock_guard lock(workers_mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if ((*it)->Running()) {
        ++it;
      } else {
        finished.push_back(std::move(*it));
        it = workers_.erase(it);
      }
    }
  }
  for (const auto& worker : finished) worker->Join();
}

}  // namespace mfd::com
