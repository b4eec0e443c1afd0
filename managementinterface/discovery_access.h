// The control's access to the discovery service (discsvc), only through the
// service's element classes: runs of a synchronous or asynchronous
// discovery, the devices they add to the control's list, progress raised as
// OnNotify, aborts, and the discovery settings (ids 0x18073 to 0x1FFFE).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "common/elements/discovery_ids.h"
#include "common/elements/elements.h"
#include "managementinterface/element_manager.h"
#include "managementinterface/event_link.h"
#include "managementinterface/request.h"

// The control's device list. Guarded: the discovery service's worker thread
// appends while the caller's thread reads, selects and clears.
class CmgtDeviceList {
 public:
  int Count() const;
  std::shared_ptr<CmgtDevice> At(int index) const;
  // Destroys every device (outside the lock: each stops its polling thread).
  void Clear();
  void Append(std::shared_ptr<CmgtDevice> device);
  // Appends a device for `address` unless a listed device has an equal
  // address; true when appended.
  bool AppendIfNew(const std::shared_ptr<CmgtEventLink>& link, const VARIANT& address,
                   mfd::com::ComPtr<IMVX_COMPOSITE> discovery_element);

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<CmgtDevice>> devices_;
};

// What the control shares with its discovery callback.
struct CmgtShared {
  explicit CmgtShared(std::shared_ptr<CmgtEventLink> event_link) : link(std::move(event_link)) {}
  std::shared_ptr<CmgtEventLink> link;
  CmgtDeviceList devices;
  std::atomic<bool> discovery_running{false};
};

class CmgtDiscoveryCallback : public std::enable_shared_from_this<CmgtDiscoveryCallback> {
 public:
  static std::shared_ptr<CmgtDiscoveryCallback> Make(std::shared_ptr<CmgtShared> shared);

  HRESULT RunDiscovery(bool asynchronous);
  HRESULT AbortDiscovery();
  // IMVXCallback::Complete of the device collection (worker thread).
  HRESULT Complete(IMVX_ELEMENT* element);

  HRESULT SettingsRequest(CmgtRequest& request);
  HRESULT SettingsElementCount(int id, int* count);

 private:
  explicit CmgtDiscoveryCallback(std::shared_ptr<CmgtShared> shared) : shared_(std::move(shared)) {}
  HRESULT AddDiscoveredDevice(IMVX_COLLECTION* collection, ULONG position);
  HRESULT EnsureSettings();
  mfd::com::ComPtr<IMVX_COLLECTION> FindSettingsList(int id);
  HRESULT ServeSettings(CmgtRequest& request);
  // Reads the scalar into the request, or writes the request's value and
  // saves the settings.
  HRESULT ReadOrWrite(IMVX_SCALAR* scalar, CmgtRequest& request);

  std::shared_ptr<CmgtShared> shared_;
  mfd::com::ComPtr<IMVXCallback> callback_;
  std::atomic<bool> abort_{false};
  std::atomic<ULONG> known_count_{0};

  // The running asynchronous discovery's collection, for a report that
  // names no element. Released with the callback (or by the next run); the
  // service holds its own references to it and to callback_ until the run
  // has ended, so neither has to outlive the control.
  std::mutex run_mutex_;
  mfd::com::ComPtr<IMVX_COLLECTION> run_collection_;

  std::mutex settings_mutex_;
  mfd::com::ComPtr<IMVX_COMPOSITE> settings_;  // read once per control
};
