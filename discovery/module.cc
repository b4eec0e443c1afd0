/*
 * Runs discoveries one at a time on a worker and reports their progress to the client.
 * RequestDiscovery records the collection and callback and starts the worker; Run drives the
 * engine, whose device-added hook leads to NotifyDiscoveryClient, and then reports the end. The
 * run's state is guarded by mutex_ and the creation of the shared lists by lists_mutex_; callbacks
 * are called with neither held.
 */
#include "discovery/module.h"

#include "common/elements/discovery_ids.h"
#include "platform/snmp/snmp.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/trace.h"

namespace mfd::discovery {
namespace {

using mfd::com::ComPtr;

}  // namespace

DiscoveryModule& DiscoveryModule::Get() {
  static DiscoveryModule module;
  return module;
}

DiscoveryModule::DiscoveryModule() {
  // The SNMP library is set up once per process, on the loading thread,
  // before the worker and the probe helpers exist.
  int status = SNMP_CLASS_SUCCESS;
  Snmp setup(status);
  if (status != SNMP_CLASS_SUCCESS) Trace("DiscoveryModule: SNMP: %s", Snmp::error_msg(status));
  // net-snmp cannot be shut down and set up again within a process, so once
  // set up the SNMP layer stays loaded even when this library is unloaded.
  mfd::win32::Library(
      mfd::win32::ModulePathOf(reinterpret_cast<const void*>(&Snmp::error_msg)))
      .release();
  engine_.LoadSettings();
  engine_.set_device_added([this] { NotifyDiscoveryClient(1); });
  engine_.set_missing_language_report([] {
    // Once per run, from the worker thread: no owner, the default caption.
    MessageBox(nullptr, "Could not load Language dll", nullptr, MB_OK);
  });
}

DiscoveryModule::~DiscoveryModule() {
  {
    // With quit_ set first, a worker that has not begun returns at once and new requests are
    // refused. The lock must be free again before Join, because the worker takes it to report and
    // to finish.
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  engine_.Stop();
  changed_.notify_all();
  if (worker_) worker_->Join();
  collection_.Reset();
  callback_.Reset();
}

bool DiscoveryModule::busy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return busy_;
}

ElementListPtr DiscoveryModule::DeviceElements() {
  std::lock_guard<std::mutex> lock(lists_mutex_);
  if (!device_elements_) device_elements_ = std::make_shared<CElementList>();
  return device_elements_;
}

ElementListPtr DiscoveryModule::SettingsList() {
  std::lock_guard<std::mutex> lock(lists_mutex_);
  if (!settings_) settings_ = std::make_shared<CElementList>();
  return settings_;
}

HRESULT DiscoveryModule::FillSettings() {
  // The list is emptied before it is refilled, so a failure part-way returns E_OUTOFMEMORY and
  // leaves the elements appended so far.
  ElementListPtr list = SettingsList();
  list->Clear();
  const DiscoverySettings settings = engine_.GetSettings();
  auto texts = [](const std::vector<SettingEntry>& entries) {
    std::vector<std::string> result;
    for (const SettingEntry& entry : entries) result.push_back(entry.text);
    return result;
  };
  ComPtr<IMVX_COLLECTION> ranges =
      MVX_DiscCl::MakeList(EID_DISCIPRANGES, EID_DISCIPRANGE, texts(settings.ip_ranges));
  if (!ranges) return E_OUTOFMEMORY;
  list->Append(ranges.Get());
  ComPtr<IMVX_COLLECTION> servers =
      MVX_DiscCl::MakeList(EID_DISCIPXSERVERS, EID_DISCIPXSERVER, texts(settings.ipx_servers));
  if (!servers) return E_OUTOFMEMORY;
  list->Append(servers.Get());
  const std::pair<int, int> switches[] = {{EID_DISCTIMEOUT, settings.timeout},
                                          {EID_DISCIPENABLED, settings.ip_enabled},
                                          {EID_DISCIPXENABLED, settings.ipx_enabled},
                                          {EID_DISCLOCAL, settings.local},
                                          {EID_DISCNETWORK, settings.network}};
  for (const auto& [id, value] : switches) {
    ComPtr<IMVX_SCALAR> scalar =
        MVX_DiscSc::Make(id, mfd::com::Variant(static_cast<LONG>(value)));
    if (!scalar) return E_OUTOFMEMORY;
    list->Append(scalar.Get());
  }
  return S_OK;
}

HRESULT DiscoveryModule::RequestDiscovery(MVX_DiscCl* collection, IMVXCallback* callback) {
  ElementListPtr devices = DeviceElements();
  // Held from the busy check until the request is recorded. The new worker blocks on the same
  // mutex at the top of Run, so it cannot report before collection_ and callback_ are set.
  std::unique_lock<std::mutex> lock(mutex_);
  if (busy_ || quit_ || !devices) return E_FAIL;
  std::shared_ptr<mfd::com::ModuleWorker> worker =
      DiscsvcServer().StartWorker([this](std::stop_token) { Run(); });
  if (!worker) return E_FAIL;
  // Reached once the worker exists, so a refused request leaves the devices of the previous run
  // listed.
  collection->set_list(devices);
  devices->Clear();
  collection_ = ComPtr<IMVX_COLLECTION>(collection);
  callback_ = ComPtr<IMVXCallback>(callback);
  busy_ = true;
  done_ = false;
  worker_ = std::move(worker);
  if (callback != nullptr) return S_OK;
  // Waiting gives up the mutex, which is what lets Run proceed. quit_ ends the wait too, when the
  // module is destroyed.
  changed_.wait(lock, [this] { return done_ || quit_; });
  done_ = false;
  return S_OK;
}

void DiscoveryModule::Run() {
  {
    // The run starts once its request is recorded.
    std::unique_lock<std::mutex> lock(mutex_);
    if (quit_) return;
  }
  engine_.Run();
  // The end is reported while busy_ is still true, so a client that asks for another run from
  // inside this last Complete gets E_FAIL.
  const bool callback_took_end = NotifyDiscoveryClient(0);
  ComPtr<IMVX_COLLECTION> collection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moved to a local so that the reference is let go when Run returns, outside the lock.
    collection = std::move(collection_);
    busy_ = false;
    if (!callback_took_end) done_ = true;
  }
  changed_.notify_all();
}

bool DiscoveryModule::NotifyDiscoveryClient(int event) {
  ComPtr<IMVX_COLLECTION> collection;
  ComPtr<IMVXCallback> callback;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    collection = collection_;
    callback = callback_;
  }
  if (event == 1) {
    // The newest device is the last one in the engine's list: with a count of 3 it is index 2.
    const std::size_t count = engine_.GetDeviceCount();
    if (count > 0) {
      if (std::optional<DiscoveredDevice> device = engine_.GetDevice(count - 1)) {
        ComPtr<IMVX_COMPOSITE> composite = MVX_DiscCm::MakeDevice(*device);
        if (composite) DeviceElements()->Append(composite.Get());
      }
    }
    if (callback && collection) callback->Complete(collection.Get());
    return false;
  }
  bool taken = false;
  if (callback && collection) {
    callback->Complete(collection.Get());
    taken = true;
  } else if (collection) {
    // The downcast holds because RequestDiscovery, where collection_ is set, takes an MVX_DiscCl.
    static_cast<MVX_DiscCl*>(collection.Get())->set_stored_count(engine_.GetDeviceCount());
  }
  ComPtr<IMVXCallback> released;  // let go outside the lock
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released = std::move(callback_);
  }
  return taken;
}

}  // namespace mfd::discovery
