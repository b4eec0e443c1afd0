// The per-device machinery that turns the control's element calls into
// element operations of the SNMP element provider (snmpelem):
//
// - CmgtElementManager: the device's SNMP target as five elements of its own
//   (999 address, 996 read community, 995 write community, 997 time-out,
//   998 retries) in a target composite that the provider's elements take as
//   their parent; the provider and its element factory; poll tables that
//   group requests by the table (collection) they read, so one SNMP read
//   answers every column and row; and the device's polling thread.
// - CmgtElementSink: starts elements whose completion is reported as a trap.
// - CmgtDevice: one listed device: its manager, its trap sink and, for a
//   discovered device, the discovery service's device composite.
//
// Threads: the caller's thread submits requests; the provider completes a
// read on the thread that started it (caller or polling thread). One mutex
// per manager guards its tables; it is never held while an element is read
// from the device nor while OnNotify is raised, so a sink may call the
// control back from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/elements/elements.h"
#include "managementinterface/event_link.h"
#include "managementinterface/request.h"
#include "managementinterface/target_elements.h"

// One SNMP read unit: the provider's element for a table id and the requests
// served from its last read.
struct CmgtPollTable {
  int table_id = 0;
  MVX_ELEMENT_TYPE type = MVX_SCALAR;
  mfd::com::ComPtr<IMVX_ELEMENT> element;  // the typed interface, as IMVX_ELEMENT
  std::vector<std::shared_ptr<CmgtRequest>> requests;
  ULONG item_count = 0;
  bool completed = false;  // false while a read runs
  std::int64_t due_ms = 0;  // start of the running read, or the next poll

  // The add rule: an entry for the same element id, instance and tandem
  // device takes the new value (unless it is empty) and nothing is
  // appended. True when `request` was appended.
  bool AddRequest(const std::shared_ptr<CmgtRequest>& request);
  void Remove(const CmgtRequest* request);
  bool Holds(const CmgtRequest* request) const;
};

class CmgtElementManager : public std::enable_shared_from_this<CmgtElementManager> {
 public:
  // `address`: the device address (null for the ad-hoc device, whose address
  // the client sets through element 999).
  static std::shared_ptr<CmgtElementManager> Make(std::shared_ptr<CmgtEventLink> link,
                                                  const VARIANT* address);
  CmgtElementManager(const CmgtElementManager&) = delete;
  CmgtElementManager& operator=(const CmgtElementManager&) = delete;
  // Stops this manager's polling thread (only its own) and drops its tables.
  ~CmgtElementManager();

  // Serves one get or set request. A synchronous request has completed when
  // this returns; an asynchronous one is raised through the link when it
  // completes (which with snmpelem is before this returns).
  HRESULT SubmitRequest(const std::shared_ptr<CmgtRequest>& request);
  // Keeps a polled copy of `request` in the table it was read from.
  void AddPolledRequest(const CmgtRequest& request);
  // IMVXCallback::Complete of the provider's elements.
  HRESULT Complete(IMVX_ELEMENT* element);

  // The address element's value (for recognising a known device).
  mfd::com::Variant Address() const { return address_->Value(); }
  // The target composite (999 and the other target elements).
  IMVX_COMPOSITE* target() const { return target_.Get(); }

 private:
  explicit CmgtElementManager(std::shared_ptr<CmgtEventLink> link);
  HRESULT CreateProvider();
  int GetTableId(int element_id);
  HRESULT ServeTargetElement(const std::shared_ptr<CmgtRequest>& request);
  HRESULT StartRead(const std::shared_ptr<CmgtRequest>& request,
                    std::unique_lock<std::mutex>& lock);
  HRESULT WaitForCompletion(const std::shared_ptr<CmgtRequest>& request);
  CmgtPollTable* FindTable(int table_id);
  // Completes `request` from `element` (the table's element or one of its
  // children), by the element's type. Requests that must be raised are
  // collected in `raise` and raised once the lock is released.
  void CompleteRequest(CmgtPollTable& table, const std::shared_ptr<CmgtRequest>& request,
                       IMVX_ELEMENT* element, MVX_ELEMENT_STATE state,
                       std::vector<std::shared_ptr<CmgtRequest>>* raise);
  void OnRequestComplete(CmgtPollTable& table, const std::shared_ptr<CmgtRequest>& request,
                         IMVX_SCALAR* scalar, MVX_ELEMENT_STATE state,
                         std::vector<std::shared_ptr<CmgtRequest>>* raise);
  void RaiseCompleted(const std::vector<std::shared_ptr<CmgtRequest>>& raise);
  // A read that could not start: its waiting requests fail with `status`.
  void AbortRead(int table_id, HRESULT status);
  void PollDueTables();
  std::chrono::milliseconds WaitLimit() const;

  std::shared_ptr<CmgtEventLink> link_;
  mfd::com::ComPtr<CmgtComposite> target_;
  mfd::com::ComPtr<CmgtScalar> address_, read_community_, write_community_, timeout_, retries_;
  mfd::com::ComPtr<IMVXCallback> callback_;

  std::mutex provider_mutex_;
  mfd::com::ComPtr<IMVX_EP> provider_;
  mfd::com::ComPtr<IClassFactory> factory_;

  std::mutex mutex_;  // guards tables_ and every table
  std::vector<std::unique_ptr<CmgtPollTable>> tables_;

  // Shared with the polling thread, which never touches the manager's
  // members outside a round (the manager may end on that thread).
  struct PollStop {
    std::mutex mutex;
    std::condition_variable cv;
    bool stop = false;
  };
  std::shared_ptr<PollStop> poll_stop_ = std::make_shared<PollStop>();
  std::shared_ptr<mfd::com::ModuleWorker> polling_worker_;
};

// Starts elements with trap ids (0x28000-0x2FFFF); each completion raises
// MI_NOTIFY_TRAP with the element's id and value.
class CmgtElementSink : public std::enable_shared_from_this<CmgtElementSink> {
 public:
  static std::shared_ptr<CmgtElementSink> Make(std::shared_ptr<CmgtEventLink> link,
                                               const VARIANT* address);
  ~CmgtElementSink();
  HRESULT SetElement(const CmgtRequest& request);
  HRESULT Complete(IMVX_ELEMENT* element);

 private:
  explicit CmgtElementSink(std::shared_ptr<CmgtEventLink> link) : link_(std::move(link)) {}
  std::shared_ptr<CmgtEventLink> link_;
  mfd::com::ComPtr<CmgtComposite> target_;  // holds only 999
  mfd::com::ComPtr<IMVXCallback> callback_;
  std::mutex mutex_;
  mfd::com::ComPtr<IMVX_EP> provider_;
  mfd::com::ComPtr<IClassFactory> factory_;
};

class CmgtDevice {
 public:
  CmgtDevice(std::shared_ptr<CmgtEventLink> link, const VARIANT* address,
             mfd::com::ComPtr<IMVX_COMPOSITE> discovery_element);
  CmgtDevice(const CmgtDevice&) = delete;
  CmgtDevice& operator=(const CmgtDevice&) = delete;

  CmgtElementManager& manager() { return *manager_; }
  CmgtElementSink& sink() { return *sink_; }
  mfd::com::Variant Address() const { return manager_->Address(); }

  // Discovery data (ids 0x18000-0x18072 and 0x1FFFF) from the device
  // composite of the discovery service; E_FAIL for the ad-hoc device. An
  // asynchronous request is raised here.
  HRESULT GetDiscoveryElement(CmgtRequest& request);
  HRESULT SetDiscoveryElement(CmgtRequest& request);

 private:
  HRESULT DiscoveryElement(CmgtRequest& request, bool set);

  std::shared_ptr<CmgtEventLink> link_;
  std::shared_ptr<CmgtElementManager> manager_;
  std::shared_ptr<CmgtElementSink> sink_;
  mfd::com::ComPtr<IMVX_COMPOSITE> discovery_element_;
};
