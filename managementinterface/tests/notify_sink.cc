/*
 * Records the control's events under a mutex and lets a test thread wait for them, and sets up a
 * client with such a sink. An incoming OnNotify call reaches Record, which turns its arguments
 * into a Notification, appends it and wakes the waiting threads. Events, Clear and WaitFor take
 * the same lock.
 */
#include <gtest/gtest.h>

#include "managementinterface/tests/notify_sink.h"

#include "platform/com/activation.h"
#include "platform/com/bstr.h"

namespace mgt_test {

NotifySink::NotifySink() : DispatchSink(DIID__ImgtEvents) {
  On(mi_dispid::kOnNotify, [this](DISPPARAMS& params) { return Record(params); });
}

HRESULT NotifySink::Record(const DISPPARAMS& params) {
  if (params.cArgs != 7) return DISP_E_MEMBERNOTFOUND;
  // Arguments arrive last first.
  const VARIANTARG* args = params.rgvarg;
  Notification event;
  // With seven arguments, the first one (the code) is args[6] and the last one (the data) is
  // args[0].
  event.code = args[6].lVal;
  event.sub_code = args[5].lVal;
  event.device = args[4].lVal;
  event.tandem = args[3].lVal;
  event.element_id = args[2].lVal;
  event.instance = args[1].lVal;
  event.data = args[0];
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
  changed_.notify_all();
  return S_OK;
}

std::vector<Notification> NotifySink::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void NotifySink::Clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

bool NotifySink::WaitFor(const std::function<bool(const std::vector<Notification>&)>& done,
                         std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // The predicate runs with the mutex held, so it must use the vector it is given and not call
  // back into the sink.
  return changed_.wait_for(lock, limit, [&] { return done(events_); });
}

::testing::AssertionResult Client::Create() {
  HRESULT hr = CoCreateInstance(CLSID_mgt, nullptr, CLSCTX_INPROC_SERVER, IID_Imgt,
                                control.PutVoid());
  if (FAILED(hr)) return ::testing::AssertionFailure() << "CoCreateInstance " << std::hex << hr;
  sink = mfd::com::ComPtr<NotifySink>(new NotifySink());
  hr = connection.Connect(control.Get(), DIID__ImgtEvents, sink.Get());
  if (FAILED(hr)) return ::testing::AssertionFailure() << "Advise " << std::hex << hr;
  return ::testing::AssertionSuccess();
}

void Client::Disconnect() { connection.Disconnect(); }

std::string Text(const VARIANT& value) {
  mfd::com::Variant text;
  // A value that has no text form gives "?" instead of an error.
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return "?";
  return mfd::com::BstrToUtf8(text.bstrVal);
}

}  // namespace mgt_test
