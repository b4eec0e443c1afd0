// snmpelem's module: load and unload, the two class factories, the lock
// count that decides DllCanUnloadNow, and registration.
#include "snmpprovider/module.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "common/elements/elements.h"
#include "common/elements/snmp_defaults.h"
#include "platform/com/activation.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"
#include "snmpprovider/element_objects.h"

namespace mfd::snmpelem {
namespace {

struct ModuleState {
  std::unique_ptr<CSnmpEngine> engine = std::make_unique<CSnmpEngine>();
  std::mutex start_mutex;                 // guards the start of the engine
  bool start_attempted = false;
  std::atomic<bool> engine_ready{false};
  std::atomic<bool> provider_factory_given{false};
  std::atomic<LONG> live_objects{0};
  std::atomic<LONG> server_locks{0};
  RequestTarget default_target;
};

ModuleState* g_module = nullptr;

__attribute__((constructor)) void OnLoad() { g_module = new ModuleState; }

// Unloaded only when no object lives (DllCanUnloadNow); at process exit
// objects may still live in other libraries' statics: the state then stays
// for their last Release.
__attribute__((destructor)) void OnUnload() {
  if (g_module == nullptr) return;
  g_module->engine->Shutdown();
  if (g_module->live_objects != 0) return;
  delete g_module;
  g_module = nullptr;
}

std::string ModulePath() { return mfd::win32::ModulePathOf(reinterpret_cast<const void*>(&OnLoad)); }

std::string ModuleFolder() {
  std::string path = ModulePath();
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Runs the engine's start once; true when it is running.
bool StartEngine() {
  std::lock_guard<std::mutex> lock(g_module->start_mutex);
  if (!g_module->start_attempted) {
    g_module->start_attempted = true;
    RequestTarget& target = g_module->default_target;
    target.read_community = mfd::win32::ToAnsi(mfd::elements::DefaultReadCommunity());
    target.write_community = mfd::win32::ToAnsi(mfd::elements::DefaultWriteCommunity());
    target.timeout = mfd::elements::kDefaultSnmpTimeout;
    target.retries = mfd::elements::kDefaultSnmpRetries;
    const HRESULT hr = g_module->engine->Init(ModuleFolder());
    if (FAILED(hr)) mfd::Trace("DllGetClassObject: engine did not start (0x%08X)", static_cast<unsigned>(hr));
    g_module->engine_ready = SUCCEEDED(hr);
  }
  return g_module->engine_ready;
}

class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(bool provider) : provider_(provider) { ObjectCreated(); }
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;
  ~ClassFactory() { ObjectDestroyed(); }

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
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return provider_ ? CreateProvider(iid, out) : CreateElementProxy(iid, out);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      ++g_module->server_locks;
    } else {
      --g_module->server_locks;
    }
    return S_OK;
  }

 private:
  bool provider_;
  std::atomic<ULONG> refs_{1};
};

HRESULT HandOutFactory(bool provider, REFIID iid, void** out) {
  auto* factory = new (std::nothrow) ClassFactory(provider);
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

struct ClassEntry {
  const CLSID* clsid;
  const char* description;
  const char* progid;
  const char* progid_versioned;
};

constexpr ClassEntry kClasses[] = {
    {&CLSID_MVX_Provider, "snmpelem's Element Provider", "snmpelem.MVX_Provider",
     "snmpelem.MVX_Provider.1"},
    {&CLSID_MVX_SNMPElement, "SNMP Element", "snmpelem.MVX_SNMPElement",
     "snmpelem.MVX_SNMPElement.1"},
};

// Writes one key's default value; false when it cannot be written.
bool WriteKey(const std::string& path, const std::string& value) {
  mfd::registry::Key key = mfd::registry::Key::Create(HKEY_CLASSES_ROOT, path);
  return key && key.SetString("", value) == ERROR_SUCCESS;
}

bool RegisterClass(const ClassEntry& entry, const std::string& module_path) {
  const std::string clsid = mfd::com::GuidToString(*entry.clsid);
  const std::string key = std::string("CLSID\\") + clsid;
  bool ok = true;
  ok &= WriteKey(key, entry.description);
  ok &= WriteKey(key + "\\InprocServer32", module_path);
  ok &= WriteKey(key + "\\ProgID", entry.progid_versioned);
  ok &= WriteKey(key + "\\VersionIndependentProgID", entry.progid);
  ok &= WriteKey(entry.progid, entry.description);
  ok &= WriteKey(std::string(entry.progid) + "\\CLSID", clsid);
  ok &= WriteKey(std::string(entry.progid) + "\\CurVer", entry.progid_versioned);
  ok &= WriteKey(entry.progid_versioned, entry.description);
  ok &= WriteKey(std::string(entry.progid_versioned) + "\\CLSID", clsid);
  return ok;
}

bool DeleteTree(const std::string& path) {
  const LONG status = RegDeleteTree(HKEY_CLASSES_ROOT, path.c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace

CSnmpEngine* ModuleEngine() {
  return g_module != nullptr && g_module->engine_ready ? g_module->engine.get() : nullptr;
}

void ObjectCreated() { ++g_module->live_objects; }
void ObjectDestroyed() {
  if (g_module != nullptr) --g_module->live_objects;
}

const RequestTarget& DefaultTarget() { return g_module->default_target; }

}  // namespace mfd::snmpelem

using mfd::snmpelem::g_module;

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (g_module == nullptr) return E_FAIL;
  if (clsid == CLSID_MVX_Provider) {
    if (!mfd::snmpelem::StartEngine()) return E_FAIL;
    const HRESULT hr = mfd::snmpelem::HandOutFactory(true, iid, out);
    if (SUCCEEDED(hr)) g_module->provider_factory_given = true;
    return hr;
  }
  if (clsid == CLSID_MVX_SNMPElement) {
    if (!g_module->provider_factory_given || !g_module->engine_ready) return E_FAIL;
    return mfd::snmpelem::HandOutFactory(false, iid, out);
  }
  return E_FAIL;
}

// S_OK only when no object of the module lives and no LockServer holds it.
extern "C" HRESULT DllCanUnloadNow() {
  if (g_module == nullptr) return S_OK;
  return g_module->server_locks == 0 && g_module->live_objects == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT DllRegisterServer() {
  const std::string path = mfd::snmpelem::ModulePath();
  if (path.empty()) return SELFREG_E_CLASS;
  bool ok = true;
  for (const auto& entry : mfd::snmpelem::kClasses) ok &= mfd::snmpelem::RegisterClass(entry, path);
  return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT DllUnregisterServer() {
  bool ok = true;
  for (const auto& entry : mfd::snmpelem::kClasses) {
    ok &= mfd::snmpelem::DeleteTree(std::string("CLSID\\") + mfd::com::GuidToString(*entry.clsid));
    ok &= mfd::snmpelem::DeleteTree(entry.progid);
    ok &= mfd::snmpelem::DeleteTree(entry.progid_versioned);
  }
  return ok ? S_OK : SELFREG_E_CLASS;
}
