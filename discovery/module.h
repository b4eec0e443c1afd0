// The discovery service's module state, one per process: the engine, the
// module worker that performs a run (one per run; while it runs the library
// stays loaded), the run in progress and the lists shared by the element
// objects.
//
// A run is requested by a device collection's GetValue. The module keeps a
// reference to that collection and to the caller's callback until the run's
// end has been reported, so a caller that lets go of either early cannot
// pull them from under the worker. Without a callback GetValue waits for the
// end of the run, never for a worker that does not exist.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "discovery/elements.h"
#include "discovery/engine.h"
#include "platform/com/server_module.h"

namespace mfd::discovery {

// discsvc's server module (class table, lock count, workers).
mfd::com::ServerModule& DiscsvcServer();

class DiscoveryModule {
 public:
  // Made on first use (loads the settings).
  static DiscoveryModule& Get();
  // Stops a run in progress and waits for its worker.
  ~DiscoveryModule();
  DiscoveryModule(const DiscoveryModule&) = delete;
  DiscoveryModule& operator=(const DiscoveryModule&) = delete;

  mfd::com::ModuleLock* lock() { return &DiscsvcServer(); }
  CDiscoveryEngine& engine() { return engine_; }
  bool busy() const;

  // GetValue of a device collection: E_FAIL while a run is in progress or
  // when its worker cannot start; otherwise starts a run and returns S_OK
  // at once (with a callback) or after the run (without).
  HRESULT RequestDiscovery(MVX_DiscCl* collection, IMVXCallback* callback);

  // The device-element list (made on first use; null when it cannot be).
  ElementListPtr DeviceElements();
  // The settings list (made on first use) and its refill from the engine.
  ElementListPtr SettingsList();
  HRESULT FillSettings();

 private:
  DiscoveryModule();
  // The body of a run's worker.
  void Run();
  // Reports a device added (event 1) or the end of the run (0); true when
  // a callback took the end.
  bool NotifyDiscoveryClient(int event);

  CDiscoveryEngine engine_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  bool busy_ = false;
  bool quit_ = false;
  std::shared_ptr<mfd::com::ModuleWorker> worker_;  // of the latest run
  mfd::com::ComPtr<IMVX_COLLECTION> collection_;  // of the run in progress
  mfd::com::ComPtr<IMVXCallback> callback_;

  std::mutex lists_mutex_;
  ElementListPtr device_elements_;
  ElementListPtr settings_;
};

}  // namespace mfd::discovery
