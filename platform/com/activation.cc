// Initialisation, the process's class table, in-process libraries and
// ProgID look-up. The local-server transport lives in remote_posix.cc.

#include "platform/com/activation.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/com/apartment.h"
#include "platform/com/guid.h"
#include "platform/com/remote.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"
#include "platform/win32/sync.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::com {

struct ApartmentAccess {
  static std::unique_ptr<Apartment> Make() { return std::unique_ptr<Apartment>(new Apartment()); }
};

namespace {

// One per thread. Only single-threaded initialisation fills apartment, so a null apartment means
// either a multithreaded thread or one that is not initialised; init_count tells the two apart.
struct ThreadState {
  // A thread that ends with COM initialised ends its apartment here; the
  // calls still queued are then destroyed (and answered), and what they
  // release must already see no apartment on this thread.
  ~ThreadState() { apartment.reset(); }
  // Successful CoInitializeEx calls not yet undone. S_OK and S_FALSE both count;
  // RPC_E_CHANGED_MODE does not, so a caller that got it must not call CoUninitialize.
  int init_count = 0;
  // Has meaning only while init_count is above zero; the next first initialisation overwrites it.
  bool single_threaded = false;
  std::unique_ptr<Apartment> apartment;
};
thread_local ThreadState t_state;

struct Registration {
  CLSID clsid;
  // Kept for the record: GetClassObject matches on clsid alone, whatever context was registered.
  DWORD clsctx;
  ComPtr<IUnknown> factory;
  // Stays null unless the class was registered with CLSCTX_LOCAL_SERVER.
  std::unique_ptr<remote::Listener> listener;
};

// A plain copyable record that does not own its module: whoever erases an entry must also call
// FreeLibrary on the handle.
struct LoadedLibrary {
  HMODULE module = nullptr;
  // Null when the library lacks the export; CoFreeUnusedLibraries then leaves it loaded.
  DllCanUnloadNowFunction can_unload = nullptr;
  // Activations in flight: until the class object has made its object, the
  // library may well answer DllCanUnloadNow with S_OK, yet must stay loaded.
  int activations = 0;
  // The process-wide number of its latest activation: a library activated
  // between the two looks of CoFreeUnusedLibraries stays.
  unsigned long long serial = 0;
  // The process-wide number of its loading.
  unsigned long long load_number = 0;
};

// The mutex guards every other field. It is not recursive, so code that holds it must not call a
// function here that locks it again.
struct ProcessState {
  std::mutex mutex;
  // Counts threads, not calls: a thread that initialises three times adds one.
  int initialised_threads = 0;
  DWORD next_cookie = 1;
  unsigned long long activation_serial = 0;
  unsigned long long loads = 0;
  std::map<DWORD, Registration> classes;
  // Keyed by the path text exactly as the registry gives it, so two spellings of one file make two
  // entries.
  std::map<std::string, LoadedLibrary> libraries;
  // Comparing raw bytes gives an order that is consistent, which is what the map needs; it is not
  // the numeric order of the GUID fields.
  std::map<GUID, DualProxyFactory, bool (*)(const GUID&, const GUID&)> dual_proxies{
      [](const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }};
};

ProcessState& Process() {
  static ProcessState* state = new ProcessState();  // outlives static destruction
  return *state;
}

// Keeps an in-process library loaded (CoFreeUnusedLibraries passes it by)
// from the look-up of its class object until the pin goes.
class ActivationPin {
 public:
  ActivationPin() = default;
  ActivationPin(const ActivationPin&) = delete;
  ActivationPin& operator=(const ActivationPin&) = delete;
  // Takes the process mutex, so a pin must never be destroyed by a thread that already holds it.
  ~ActivationPin() {
    // Nothing was pinned: the class came from this process or a local server, or the look-up
    // failed before the library was counted.
    if (path_.empty()) return;
    ProcessState& process = Process();
    std::lock_guard lock(process.mutex);
    auto it = process.libraries.find(path_);
    if (it != process.libraries.end()) --it->second.activations;
  }
  // Caller holds the process mutex and has counted the activation.
  void Hold(const std::string& path) { path_ = path; }

 private:
  std::string path_;
};

std::optional<std::string> ClassValue(const CLSID& clsid, const std::string& sub) {
  registry::Key key =
      registry::Key::Open(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\" + sub);
  if (!key) return std::nullopt;
  return key.GetString("");
}

// GetClassObject goes on to the local server only on REGDB_E_CLASSNOTREG, so a path that is
// registered but does not load must give another code.
HRESULT InprocClassObject(const CLSID& clsid, REFIID iid, void** object, ActivationPin* pin) {
  const std::optional<std::string> path = ClassValue(clsid, "InprocServer32");
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
  DllGetClassObjectFunction get = nullptr;
  {
    // Look-up, loading and counting happen under one lock, so CoFreeUnusedLibraries cannot unload
    // the library between finding it and pinning it. The library's load-time code therefore runs
    // with the mutex held and must not activate classes.
    ProcessState& process = Process();
    std::lock_guard lock(process.mutex);
    auto it = process.libraries.find(*path);
    if (it == process.libraries.end()) {
      HMODULE module = LoadLibrary(path->c_str());
      if (module == nullptr) return CO_E_DLLNOTFOUND;
      LoadedLibrary loaded;
      loaded.module = module;
      loaded.load_number = ++process.loads;
      loaded.can_unload =
          reinterpret_cast<DllCanUnloadNowFunction>(GetProcAddress(module, "DllCanUnloadNow"));
      it = process.libraries.emplace(*path, loaded).first;
    }
    ++it->second.activations;
    // A new serial cancels an unload in progress: if the first look noted 4 and this activation
    // makes it 5, the second look sees the difference and keeps the library, even when the
    // activation is already over.
    it->second.serial = ++process.activation_serial;
    pin->Hold(*path);
    get = reinterpret_cast<DllGetClassObjectFunction>(
        GetProcAddress(it->second.module, "DllGetClassObject"));
  }
  // The library stays in the map here, and the caller's pin still takes its count back down.
  if (get == nullptr) return CO_E_ERRORINDLL;
  // Called without the lock, since the library's code may itself activate other classes; the pin
  // alone keeps it loaded meanwhile.
  return get(clsid, iid, object);
}

}  // namespace

Apartment* Apartment::Current() { return t_state.apartment.get(); }

void RegisterDualProxy(const IID& iid, DualProxyFactory factory) {
  ProcessState& process = Process();
  std::lock_guard lock(process.mutex);
  // A second registration for the same interface id replaces the first.
  process.dual_proxies[iid] = factory;
}

DualProxyFactory FindDualProxy(const IID& iid) {
  ProcessState& process = Process();
  std::lock_guard lock(process.mutex);
  auto it = process.dual_proxies.find(iid);
  return it == process.dual_proxies.end() ? nullptr : it->second;
}

Result<CLSID> ClsidFromProgId(std::string_view progid) {
  if (progid.empty()) return MakeError(ErrorKind::kInvalidArgument, "empty ProgID");
  std::string name(progid);
  // Two passes allow one CurVer step. If "App.Doc" has no CLSID but its CurVer says "App.Doc.2",
  // the second pass reads the CLSID of "App.Doc.2"; should that have only a CurVer too, the loop
  // ends and the answer is not found. The limit also stops a CurVer that points to itself.
  for (int hop = 0; hop < 2; ++hop) {
    registry::Key key = registry::Key::Open(HKEY_CLASSES_ROOT, name);
    if (!key) break;
    registry::Key clsid_key = registry::Key::Open(key.get(), "CLSID");
    if (clsid_key) {
      std::optional<std::string> text = clsid_key.GetString("");
      // A CLSID key without a default value ends the search; CurVer is tried only when the key
      // itself is absent.
      if (!text) break;
      return GuidFromString(*text);
    }
    registry::Key cur_ver = registry::Key::Open(key.get(), "CurVer");
    std::optional<std::string> next = cur_ver ? cur_ver.GetString("") : std::nullopt;
    if (!next || next->empty()) break;
    name = *next;
  }
  return MakeError(ErrorKind::kNotFound, "ProgID not registered: " + std::string(progid));
}

}  // namespace mfd::com

using mfd::com::ComPtr;

HRESULT CoInitializeEx(void*, DWORD flags) {
  auto& state = mfd::com::t_state;
  // Any flags without COINIT_APARTMENTTHREADED, zero included if that bit is set in none of them,
  // ask for the multithreaded mode.
  const bool single = (flags & COINIT_APARTMENTTHREADED) != 0;
  if (state.init_count > 0) {
    if (state.single_threaded != single) return RPC_E_CHANGED_MODE;
    ++state.init_count;
    return S_FALSE;
  }
  state.init_count = 1;
  state.single_threaded = single;
  if (single) state.apartment = mfd::com::ApartmentAccess::Make();
  auto& process = mfd::com::Process();
  std::lock_guard lock(process.mutex);
  ++process.initialised_threads;
  return S_OK;
}

HRESULT CoInitialize(void* reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT OleInitialize(void* reserved) { return CoInitialize(reserved); }

void CoUninitialize() {
  auto& state = mfd::com::t_state;
  // A call without a matching initialisation is ignored, so neither count can drop below zero
  // through it.
  if (state.init_count == 0) return;
  if (--state.init_count > 0) return;
  // unique_ptr::reset stores null before it deletes, so Apartment::Current() already answers null
  // while the queued calls are destroyed. It runs outside the process mutex because what they
  // release may call back into this code.
  state.apartment.reset();
  bool last = false;
  {
    auto& process = mfd::com::Process();
    std::lock_guard lock(process.mutex);
    last = --process.initialised_threads == 0;
  }
  // Called after the lock is dropped, since it takes the mutex itself.
  if (last) CoFreeUnusedLibraries();
}

void OleUninitialize() { CoUninitialize(); }

namespace mfd::com {
namespace {

HRESULT GetClassObject(REFCLSID clsid, DWORD clsctx, REFIID iid, void** object,
                       ActivationPin* pin) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  {
    // Takes its own reference under the lock and uses it after, so another thread may revoke the
    // class meanwhile and QueryInterface runs without the mutex.
    ComPtr<IUnknown> registered;
    auto& process = mfd::com::Process();
    {
      std::lock_guard lock(process.mutex);
      for (auto& [cookie, entry] : process.classes) {
        if (entry.clsid == clsid) {
          registered = entry.factory;
          break;
        }
      }
    }
    // A registered class is final: if it lacks the interface, that error is returned and the
    // registry is not consulted.
    if (registered) return registered->QueryInterface(iid, object);
  }
  HRESULT hr = REGDB_E_CLASSNOTREG;
  if ((clsctx & CLSCTX_INPROC_SERVER) != 0) {
    hr = mfd::com::InprocClassObject(clsid, iid, object, pin);
    // With both contexts requested, a failure such as CO_E_DLLNOTFOUND ends the look-up here
    // instead of falling through to the local server.
    if (hr != REGDB_E_CLASSNOTREG) return hr;
  }
  if ((clsctx & CLSCTX_LOCAL_SERVER) != 0) {
    if (!mfd::com::ClassValue(clsid, "LocalServer32")) return REGDB_E_CLASSNOTREG;
    hr = mfd::com::remote::GetClassObject(clsid, iid, object);
  }
  return hr;
}

}  // namespace
}  // namespace mfd::com

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void*, REFIID iid, void** object) {
  mfd::com::ActivationPin pin;
  return mfd::com::GetClassObject(clsid, clsctx, iid, object, &pin);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID iid,
                         void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // The library stays loaded until its object exists (and holds it).
  mfd::com::ActivationPin pin;
  // Declared after the pin, so on every exit the factory is released while its library is still
  // held.
  ComPtr<IClassFactory> factory;
  HRESULT hr = mfd::com::GetClassObject(clsid, clsctx, IID_IClassFactory, factory.PutVoid(),
                                        &pin);
  if (SUCCEEDED(hr)) hr = factory->CreateInstance(outer, iid, object);
  factory.Reset();
  // A class that is not registered, or whose server fails, says which.
  if (FAILED(hr)) {
    mfd::Trace("CoCreateInstance: class %s failed (0x%08X)", mfd::com::GuidToString(clsid).c_str(),
               static_cast<unsigned>(hr));
  }
  return hr;
}

void CoFreeUnusedLibraries() {
  auto& process = mfd::com::Process();
  // Call with the process mutex held. The activation count is tested first, so a library in the
  // middle of an activation is not even asked.
  auto unused = [](const mfd::com::LoadedLibrary& library) {
    return library.activations == 0 && library.can_unload != nullptr &&
           library.can_unload() == S_OK;
  };
  // First look: the libraries that may go, with their activation serial.
  std::vector<std::pair<std::string, unsigned long long>> candidates;
  {
    std::lock_guard lock(process.mutex);
    for (const auto& [path, library] : process.libraries) {
      if (unused(library)) candidates.emplace_back(path, library.serial);
    }
  }
  if (candidates.empty()) return;
  // The release that brought a count to zero may still be running the
  // library's last instructions; the second look comes after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(mfd::com::kUnloadSecondLookMs));
  // Held from the second check to the erase, so no activation can find the entry in between. The
  // wait above runs without it, leaving other threads free to activate.
  std::lock_guard lock(process.mutex);
  for (const auto& [path, serial] : candidates) {
    auto it = process.libraries.find(path);
    // The entry may have gone during the wait, or gone and been loaded again under the same path;
    // serials are not reused, so a reloaded library does not match the noted one.
    if (it == process.libraries.end() || it->second.serial != serial || !unused(it->second)) {
      continue;
    }
    FreeLibrary(it->second.module);
    process.libraries.erase(it);
  }
}

void CoFreeAllLibraries() {
  auto& process = mfd::com::Process();
  // The library map is sorted by path; this one sorts the modules by load number, which gives the
  // unloading order.
  std::map<unsigned long long, HMODULE> by_load;
  {
    std::lock_guard lock(process.mutex);
    for (auto it = process.libraries.begin(); it != process.libraries.end();) {
      // A library with an activation in flight stays loaded and keeps its entry, because a pin
      // will still count it down.
      if (it->second.activations != 0) {
        ++it;
        continue;
      }
      by_load.emplace(it->second.load_number, it->second.module);
      it = process.libraries.erase(it);
    }
  }
  // Outside the lock: a library's unloading releases objects of others.
  for (const auto& [number, module] : by_load) FreeLibrary(module);
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD clsctx, DWORD,
                              DWORD* cookie) {
  if (factory == nullptr || cookie == nullptr) return E_INVALIDARG;
  auto& process = mfd::com::Process();
  {
    std::lock_guard lock(process.mutex);
    // An early answer that avoids opening a listener for a class this process already has; the
    // check that decides comes after Listen, which runs without the lock.
    for (auto& [id, entry] : process.classes) {
      if (entry.clsid == clsid) return CO_E_OBJISREG;
    }
  }
  mfd::com::Registration entry;
  entry.clsid = clsid;
  entry.clsctx = clsctx;
  entry.factory = ComPtr<IUnknown>(factory);
  if ((clsctx & CLSCTX_LOCAL_SERVER) != 0) {
    mfd::com::Apartment* apartment = mfd::com::Apartment::Current();
    HRESULT hr = mfd::com::remote::Listen(
        clsid, factory, apartment != nullptr ? apartment->Poster() : nullptr, &entry.listener);
    if (FAILED(hr)) return hr;
  }
  {
    // Checked again: another thread may have registered the class meanwhile.
    std::lock_guard lock(process.mutex);
    bool taken = false;
    for (auto& [id, registered] : process.classes) taken = taken || registered.clsid == clsid;
    if (!taken) {
      // A cookie is used up only when the registration succeeds.
      const DWORD id = process.next_cookie++;
      process.classes.emplace(id, std::move(entry));
      *cookie = id;
      return S_OK;
    }
  }
  entry.listener.reset();  // outside the lock, as in CoRevokeClassObject
  return CO_E_OBJISREG;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  // Declared outside the locked block so that the factory reference, too, is released only after
  // the mutex is free.
  mfd::com::Registration removed;
  {
    auto& process = mfd::com::Process();
    std::lock_guard lock(process.mutex);
    auto it = process.classes.find(cookie);
    if (it == process.classes.end()) return CO_E_OBJNOTREG;
    removed = std::move(it->second);
    process.classes.erase(it);
  }
  removed.listener.reset();  // stops accepting; outside the lock
  return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* clsid) {
  if (progid == nullptr || clsid == nullptr) return E_INVALIDARG;
  auto found = mfd::com::ClsidFromProgId(mfd::win32::Utf16ToUtf8(std::u16string_view(progid)));
  // Every failure gives this one code: an empty or unknown ProgID as well as CLSID text that does
  // not parse.
  if (!found) return CO_E_CLASSSTRING;
  *clsid = *found;
  return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progid) {
  if (progid == nullptr) return E_INVALIDARG;
  const std::optional<std::string> text = mfd::com::ClassValue(clsid, "ProgID");
  if (!text) return REGDB_E_CLASSNOTREG;
  const std::u16string wide = mfd::win32::Utf8ToUtf16(*text);
  // One extra unit for the terminator: a ProgID of 10 UTF-16 units takes 11 * 2 = 22 bytes. The
  // caller owns the block and frees it with CoTaskMemFree.
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::copy(wide.begin(), wide.end(), copy);
  copy[wide.size()] = 0;
  *progid = copy;
  return S_OK;
}

HRESULT GetActiveObject(REFCLSID, void*, IUnknown** unknown) {
  if (unknown != nullptr) *unknown = nullptr;
  return MK_E_UNAVAILABLE;
}

HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD timeout, ULONG count, HANDLE* handles,
                                 DWORD* index) {
  if (handles == nullptr || index == nullptr || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
    return E_INVALIDARG;
  }
  const BOOL wait_all = (flags & COWAIT_WAITALL) != 0;
  mfd::com::Apartment* apartment = mfd::com::Apartment::Current();
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    // Runs before the handles are looked at, so even a timeout of 0 serves the pending calls once.
    if (apartment != nullptr) apartment->ProcessPendingCalls();
    const ULONGLONG waited = GetTickCount64() - start;
    // An apartment thread wakes every 10 ms to serve its queue; a thread without one can sleep for
    // the whole timeout.
    DWORD slice = apartment != nullptr ? 10 : timeout;
    if (timeout != INFINITE) {
      // Guards against unsigned wrap when the calls overran the timeout. With a timeout of 25 and
      // 20 ms gone, 5 are left and the slice shrinks from 10 to 5; with 30 gone, the slice is 0
      // and the handles get a last look.
      const ULONGLONG left = timeout > waited ? timeout - waited : 0;
      slice = static_cast<DWORD>(std::min<ULONGLONG>(slice, left));
    }
    const DWORD result = WaitForMultipleObjects(count, handles, wait_all, slice);
    // WAIT_TIMEOUT (258) and WAIT_FAILED both lie above the largest allowed count, so a result in
    // this range is a handle's index.
    if (result < WAIT_OBJECT_0 + count) {
      *index = result - WAIT_OBJECT_0;
      return S_OK;
    }
    if (result == WAIT_FAILED) return HRESULT_FROM_WIN32(GetLastError());
    // Time spent running calls counts towards the timeout, as it is measured from the start and
    // not summed from the slices.
    if (timeout != INFINITE && GetTickCount64() - start >= timeout) return RPC_S_CALLPENDING;
  }
}
