// snmpelem's module: load and unload, the class table (the element proxy's
// class object only once the provider's was handed out and the engine
// runs) and the engine's start.
#include "snmpprovider/module.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "common/elements/elements.h"
#include "common/elements/snmp_defaults.h"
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
  RequestTarget default_target;
};

ModuleState* g_module = nullptr;

std::string ModuleFolder() {
  std::string path = mfd::win32::ModulePathOf(&g_module);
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

HRESULT ProviderReady() {
  if (g_module == nullptr || !StartEngine()) return E_FAIL;
  g_module->provider_factory_given = true;
  return S_OK;
}

HRESULT ElementProxyReady() {
  return g_module != nullptr && g_module->provider_factory_given && g_module->engine_ready
             ? S_OK
             : E_FAIL;
}

HRESULT NewProvider(IUnknown*, REFIID iid, void** out) { return CreateProvider(iid, out); }
HRESULT NewElementProxy(IUnknown*, REFIID iid, void** out) {
  return CreateElementProxy(iid, out);
}

using mfd::com::ThreadingModel;
const mfd::com::ServerClass kClasses[] = {
    {&CLSID_MVX_Provider, "snmpelem's Element Provider", "snmpelem.MVX_Provider",
     "snmpelem.MVX_Provider.1", ThreadingModel::kNone, &NewProvider, nullptr, &ProviderReady},
    {&CLSID_MVX_SNMPElement, "SNMP Element", "snmpelem.MVX_SNMPElement",
     "snmpelem.MVX_SNMPElement.1", ThreadingModel::kNone, &NewElementProxy, nullptr,
     &ElementProxyReady},
};

mfd::com::ServerModuleOwner g_server({.classes = kClasses, .unknown_class = E_FAIL});

// The state lives from load to unload (destroyed before the module: defined
// after it). At process exit objects may still live in other libraries'
// statics: the state then stays for their last Release.
struct StateOwner {
  StateOwner() { g_module = new ModuleState; }
  ~StateOwner() {
    g_module->engine->Shutdown();
    if (g_server.get().GetLockCount() != 0) return;
    delete g_module;
    g_module = nullptr;
  }
  StateOwner(const StateOwner&) = delete;
  StateOwner& operator=(const StateOwner&) = delete;
} g_state;

}  // namespace

mfd::com::ServerModule& SnmpelemModule() { return g_server.get(); }

CSnmpEngine* ModuleEngine() {
  return g_module != nullptr && g_module->engine_ready ? g_module->engine.get() : nullptr;
}

const RequestTarget& DefaultTarget() { return g_module->default_target; }

}  // namespace mfd::snmpelem

MFD_COM_INPROC_SERVER(mfd::snmpelem::SnmpelemModule())
