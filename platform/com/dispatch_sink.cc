/*
 * Routes a COM source's events to registered handlers and ties each Advise to a connection
 * object's lifetime. On and OnAny fill the table, Connect then advises the sink, and the source's
 * calls arrive at Invoke. The table has no lock, so it must be complete before Connect.
 */
#include "platform/com/dispatch_sink.h"

#include "platform/win32/boundary.h"

namespace mfd::com {

DispatchSink& DispatchSink::On(DISPID id, Handler handler) {
  handlers_.emplace_back(id, std::move(handler));
  return *this;
}

DispatchSink& DispatchSink::OnAny(AnyHandler handler) {
  any_ = std::move(handler);
  return *this;
}

HRESULT DispatchSink::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT DispatchSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT DispatchSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

// Scans in the order of the On calls, so if a DISPID was added twice the first handler runs. The
// OnAny handler is reached only when the scan finds no match.
HRESULT DispatchSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                             EXCEPINFO*, UINT*) {
  if (params == nullptr) return E_POINTER;
  // No structured binding here: clang 14 cannot capture one in a lambda.
  for (const auto& entry : handlers_) {
    if (entry.first == id) {
      const auto& handler = entry.second;
      return GuardHresult("DispatchSink::Invoke", [&] { return handler(*params); });
    }
  }
  if (any_) return GuardHresult("DispatchSink::Invoke", [&] { return any_(id, *params); });
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT DispatchSink::QueryExtra(REFIID iid, void** out) {
  if (iid != events_) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

SinkConnection& SinkConnection::operator=(SinkConnection&& other) noexcept {
  if (this != &other) {
    // Must come before the members are overwritten: the old cookie is needed to unadvise the old
    // sink.
    Disconnect();
    point_ = std::move(other.point_);
    cookie_ = std::exchange(other.cookie_, 0);
  }
  return *this;
}

HRESULT SinkConnection::Connect(IUnknown* source, const IID& events, IUnknown* sink) {
  // Runs before the null check, so even a call that fails drops the earlier connection.
  Disconnect();
  if (source == nullptr || sink == nullptr) return E_POINTER;
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
  if (FAILED(hr)) return hr;
  ComPtr<IConnectionPoint> point;
  if (FAILED(hr = container->FindConnectionPoint(events, point.Put()))) return hr;
  DWORD cookie = 0;
  if (FAILED(hr = point->Advise(sink, &cookie))) return hr;
  // Stored only after Advise succeeds, so a failure leaves the cookie 0.
  point_ = std::move(point);
  cookie_ = cookie;
  return S_OK;
}

void SinkConnection::Disconnect() {
  if (cookie_ == 0) return;
  point_->Unadvise(cookie_);
  cookie_ = 0;
  point_.Reset();
}

}  // namespace mfd::com
