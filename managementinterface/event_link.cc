/*
 * Delivers the control's notifications to its connected sinks. Both raising methods end in Fire,
 * which copies the sink list under the mutex that Detach also takes, then calls the sinks after
 * releasing it. A Fire that starts after Detach finds a null pointer and drops the event.
 */
#include "managementinterface/event_link.h"

#include <vector>

void CmgtEventLink::Detach() {
  std::lock_guard lock(mutex_);
  events_ = nullptr;
}

void CmgtEventLink::Raise(CmgtRequest& request) {
  if (FAILED(request.status)) request.element_id = MI_FAILED_ELEMENT_ID;
  Fire(request.notify_code, request.notify_sub_code, request.device, request.tandem_device,
       request.element_id, request.instance, request.value);
}

void CmgtEventLink::RaiseSimple(MI_NOTIFY code, const VARIANT& data) {
  Fire(code, 0, 0, 0, 0, 0, data);
}

void CmgtEventLink::Fire(MI_NOTIFY code, int sub_code, int device, int tandem, int element_id,
                         int instance, const VARIANT& data) {
  std::vector<mfd::com::ComPtr<IDispatch>> sinks;
  {
    std::lock_guard lock(mutex_);
    if (events_ == nullptr) return;
    // The copied pointers keep the sinks referenced during the calls, and with the lock released a
    // sink may call back, even into Detach, without deadlock.
    sinks = events_->Sinks();
  }
  for (const auto& sink : sinks) {
    // Each sink gets its own copy of the value.
    mfd::com::Variant value(data);
    std::vector<VARIANT> args(6);
    const int numbers[6] = {code, sub_code, device, tandem, element_id, instance};
    for (int i = 0; i < 6; ++i) {
      args[i].vt = VT_I4;
      args[i].lVal = numbers[i];
    }
    // The value goes last, as the seventh argument. The args entries are plain VARIANTs that free
    // nothing themselves, so `value` has to outlive the call.
    args.push_back(value);
    mfd::com::Variant result;
    mfd::com::InvokeHelper(sink.Get(), mi_dispid::kOnNotify, DISPATCH_METHOD, std::move(args),
                           &result);
  }
}
