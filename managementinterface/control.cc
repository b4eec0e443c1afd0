/*
 * Carries out the calls a client makes on the management control. A client first picks a device
 * with select, either one from a discovery or a single ad-hoc one, and then reads, sets or counts
 * elements on it by number. The element number alone decides the route: discovery settings,
 * discovery data, traps or the device's own request manager. Each call packs its arguments into a
 * CmgtRequest, which the synchronous calls see through to its status and the asynchronous ones
 * only hand over. The device list and the discovery flag sit in a shared object that the discovery
 * callback holds too, so they can outlast the control.
 */
#include "managementinterface/control.h"

#include "managementinterface/target_elements.h"

#include "common/elements/discovery_ids.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_output.h"

namespace {

using mfd::com::Method;

// All these bounds are inclusive. The settings range stops at 0x1FFFE because the next number,
// 0x1FFFF, belongs to discovery data.
constexpr int kFirstDiscoveryId = 0x18000;
constexpr int kLastDiscoveryDataId = 0x18072;
constexpr int kFirstSettingsId = EID_DISCSETTINGS;
constexpr int kLastSettingsId = 0x1FFFE;
constexpr int kDiscoveryDataId = 0x1FFFF;
constexpr int kFirstTrapId = 0x28000;
constexpr int kLastTrapId = 0x2FFFF;

}  // namespace

// Each name list follows the parameter order of its method, so a changed signature needs the same
// change here.
const mfd::com::DispatchTable kImgtTable(
    IID_Imgt, "Imgt",
    {Method<&Imgt::select>("select", mi_dispid::kSelect)
         .Named({"selection", "instance"})
         .Help("method select"),
     Method<&Imgt::processCommand>("processCommand", mi_dispid::kProcessCommand)
         .Named({"command", "pVariant"})
         .Help("method processCommand"),
     Method<&Imgt::getElement>("getElement", mi_dispid::kGetElement)
         .Named({"elementID", "instance", "pVariant"})
         .Help("method getElement"),
     Method<&Imgt::getElementAsync>("getElementAsync", mi_dispid::kGetElementAsync)
         .Named({"elementID", "instance"})
         .Help("method getElementAsync"),
     Method<&Imgt::getElementCount>("getElementCount", mi_dispid::kGetElementCount)
         .Named({"elementID", "count"})
         .Help("method getElementCount"),
     Method<&Imgt::setElement>("setElement", mi_dispid::kSetElement)
         .Named({"elementID", "instance", "pVariant"})
         .Help("method setElement"),
     Method<&Imgt::setElementAsync>("setElementAsync", mi_dispid::kSetElementAsync)
         .Named({"elementID", "instance", "pVariant"})
         .Help("method setElementAsync")},
    "Imgt Interface");

// link_ goes into shared_, and shared_ into discovery_. Members are built in the order the class
// declares them, so the header must keep these three in this order.
Cmgt::Cmgt()
    : Object(&MgtModule()),
      link_(std::make_shared<CmgtEventLink>(&events_)),
      shared_(std::make_shared<CmgtShared>(link_)),
      discovery_(CmgtDiscoveryCallback::Make(shared_)) {
  AddConnectionPoint(&events_);
  AddConnectionPoint(&property_notify_);
}

Cmgt::~Cmgt() {
  // Comes first because others share link_ and may outlive the control, while events_, which it
  // points to, dies with it.
  link_->Detach();
  // The aborted run ends on its own: the service keeps what it calls until
  // then, and its reports reach nothing once the callback is gone. Waiting
  // here would hold up the thread that let the control go (a closing dialog).
  if (shared_->discovery_running) discovery_->AbortDiscovery();
  // The discovery callback may keep shared_ alive after this, so the list is emptied here and not
  // left to the destructor of shared_.
  shared_->devices.Clear();
}

// The settings range is tested first and wins any overlap. Numbers outside all ranges go to the
// device: 0x28000 is a trap, 0x30000 a device element.
Cmgt::Route Cmgt::RouteOf(int id) {
  if (id >= kFirstSettingsId && id <= kLastSettingsId) return Route::kSettings;
  if ((id >= kFirstDiscoveryId && id <= kLastDiscoveryDataId) || id == kDiscoveryDataId) {
    return Route::kDiscovery;
  }
  if (id >= kFirstTrapId && id <= kLastTrapId) return Route::kTrap;
  return Route::kDevice;
}

std::shared_ptr<CmgtRequest> Cmgt::NewRequest(int element_id, int instance) const {
  auto request = std::make_shared<CmgtRequest>();
  request->element_id = element_id;
  request->instance = instance;
  request->device = selected_;
  request->tandem_device = tandem_;
  return request;
}

// The returned pointer keeps the device alive for the caller even if the list is cleared
// meanwhile.
std::shared_ptr<CmgtDevice> Cmgt::Selected() const {
  return selected_ < 0 ? nullptr : shared_->devices.At(selected_);
}

HRESULT Cmgt::select(MI_SELECTION_TYPE selection, int instance) {
  if (selection == MI_SELECT_TANDEM_DEVICE) {
    // Stored unchecked; it only travels along in later requests and leaves the selected device as
    // it is.
    tandem_ = instance;
    return S_OK;
  }
  if (selection != MI_SELECT_DEVICE) return E_INVALIDARG;
  // Instance -1 resets the control: the list is emptied and the next selection counts as made
  // before any discovery.
  if (instance == -1) {
    shared_->devices.Clear();
    discovered_ = false;
  }
  // The unsigned comparison refuses negative numbers as well: with 3 devices 0 to 2 pass, while 3
  // and -2 do not. After a discovery that found nothing, even 0 is refused until -1 resets.
  if (discovered_ &&
      static_cast<unsigned>(instance) >= static_cast<unsigned>(shared_->devices.Count())) {
    return E_INVALIDARG;
  }
  if (!discovered_ && instance != 0 && instance != -1) return E_INVALIDARG;
  if (instance == selected_) return S_OK;
  if (selected_ != -1 && !discovered_) shared_->devices.Clear();  // drops the ad-hoc device
  selected_ = instance;
  if (!discovered_ && instance == 0) {
    // The ad-hoc device: the client sets its address through element 999.
    shared_->devices.Append(std::make_shared<CmgtDevice>(link_, nullptr, nullptr));
  }
  return S_OK;
}

HRESULT Cmgt::processCommand(MI_COMMAND_TYPE command, VARIANT*) {
  switch (command) {
    case MI_COMMAND_START_DISCOVERY: {
      // exchange tests and sets the flag in one step, so of two starts at once only one runs and
      // the other gets E_FAIL.
      if (shared_->discovery_running.exchange(true)) return E_FAIL;
      const HRESULT hr = discovery_->RunDiscovery(false);
      discovered_ = true;
      shared_->discovery_running = false;
      return hr;
    }
    case MI_COMMAND_START_ASYNC_DISCOVERY: {
      if (shared_->discovery_running.exchange(true)) return E_FAIL;
      const HRESULT hr = discovery_->RunDiscovery(true);
      // Set even when the start failed, so from here on select checks against the list and no
      // longer makes an ad-hoc device.
      discovered_ = true;
      if (FAILED(hr)) shared_->discovery_running = false;  // no end will be reported
      return hr;
    }
    case MI_COMMAND_ABORT_DISCOVERY:
      // The running flag is left alone here; with no run under way the abort succeeds without
      // doing anything.
      return shared_->discovery_running ? discovery_->AbortDiscovery() : S_OK;
    case MI_COMMAND_REFRESH:
      return S_OK;
    case MI_COMMAND_START_POLLING:
      SetMgtPollingEnabled(true);
      return S_OK;
    case MI_COMMAND_SUSPEND_POLLING:
      SetMgtPollingEnabled(false);
      return S_OK;
    case MI_COMMAND_ENABLE_CHANGE_NOTIFICATION:
      link_->set_change_notification(true);
      return S_OK;
    case MI_COMMAND_DISABLE_CHANGE_NOTIFICATION:
      link_->set_change_notification(false);
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

// Settings need no selected device; every other route fails with E_FAIL without one. A failed call
// returns its own code, otherwise the status stored in the request counts.
HRESULT Cmgt::RunSynchronous(const std::shared_ptr<CmgtRequest>& request) {
  const bool set = request->operation == CmgtOperation::kSet;
  const Route route = RouteOf(request->element_id);
  HRESULT hr = S_OK;
  std::shared_ptr<CmgtDevice> device;
  if (route == Route::kSettings) {
    hr = discovery_->SettingsRequest(*request);
  } else if (!(device = Selected())) {
    return E_FAIL;
  } else if (route == Route::kDiscovery) {
    hr = set ? device->SetDiscoveryElement(*request) : device->GetDiscoveryElement(*request);
  } else if (set && route == Route::kTrap) {
    hr = device->sink().SetElement(*request);
  } else {
    // The status is read right after this, so the request must be finished when SubmitRequest
    // returns. Only a request that succeeded is added for polling.
    hr = device->manager().SubmitRequest(request);
    if (SUCCEEDED(hr) && SUCCEEDED(request->status)) device->manager().AddPolledRequest(*request);
  }
  return SUCCEEDED(hr) ? request->status : hr;
}

HRESULT Cmgt::getElement(int elementID, int instance, VARIANT* pVariant) {
  if (pVariant == nullptr) return E_INVALIDARG;
  auto request = NewRequest(elementID, instance);
  request->value = *pVariant;
  const HRESULT hr = RunSynchronous(request);
  // On failure the caller's own value comes back unchanged.
  VariantCopy(pVariant, &request->value);
  return hr;
}

// Returns the result of handing the request over and does not look at its status, nor does it add
// the request for polling.
HRESULT Cmgt::StartAsync(const std::shared_ptr<CmgtRequest>& request) {
  const Route route = RouteOf(request->element_id);
  if (route == Route::kSettings) return discovery_->SettingsRequest(*request);
  std::shared_ptr<CmgtDevice> device = Selected();
  if (!device) return E_FAIL;
  if (route == Route::kDiscovery) {
    return request->operation == CmgtOperation::kSet ? device->SetDiscoveryElement(*request)
                                                     : device->GetDiscoveryElement(*request);
  }
  return device->manager().SubmitRequest(request);
}

HRESULT Cmgt::getElementAsync(int elementID, int instance) {
  auto request = NewRequest(elementID, instance);
  request->notify_code = MI_NOTIFY_ASYNC_GET;
  return StartAsync(request);
}

HRESULT Cmgt::setElementAsync(int elementID, int instance, VARIANT* pVariant) {
  if (pVariant == nullptr) return E_INVALIDARG;
  auto request = NewRequest(elementID, instance);
  request->notify_code = MI_NOTIFY_ASYNC_SET;
  request->operation = CmgtOperation::kSet;
  // This does not change the target, as StartAsync takes the device from Selected().
  request->device = 0;  // the notification reports device 0
  request->value = *pVariant;
  return StartAsync(request);
}

HRESULT Cmgt::setElement(int elementID, int instance, VARIANT* pVariant) {
  if (pVariant == nullptr) return E_INVALIDARG;
  auto request = NewRequest(elementID, instance);
  request->operation = CmgtOperation::kSet;
  request->value = *pVariant;
  return RunSynchronous(request);
}

void Cmgt::OnDraw(HDC dc, const RECTL& bounds) {
  Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  constexpr char kText[] = "ATL 3.0 : mgt";
  // Bounds from 0 to 200 across and 0 to 100 down put the text at (100, 50), with its baseline on
  // the middle line. The length leaves out the closing null.
  TextOut(dc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, kText,
          static_cast<int>(sizeof kText - 1));
}

// Any discovery element counts the devices in the list. For the rest, a request for instance 0
// brings the count back. The E_FAIL returns before that request leave the caller's count
// untouched.
HRESULT Cmgt::getElementCount(int elementID, int* count) {
  if (count == nullptr) return E_INVALIDARG;
  const Route route = RouteOf(elementID);
  if (route == Route::kSettings) return discovery_->SettingsElementCount(elementID, count);
  if (route == Route::kDiscovery) {
    if (!discovered_) return E_FAIL;
    *count = shared_->devices.Count();
    return S_OK;
  }
  std::shared_ptr<CmgtDevice> device = Selected();
  if (!device) return E_FAIL;
  auto request = NewRequest(elementID, 0);
  HRESULT hr = device->manager().SubmitRequest(request);
  if (FAILED(hr)) {
    *count = 0;
    return hr;
  }
  *count = static_cast<int>(request->element_count);
  // The count has been written by now even if the status is a failure, so callers must check the
  // result before using it.
  if (SUCCEEDED(request->status)) device->manager().AddPolledRequest(*request);
  return request->status;
}
