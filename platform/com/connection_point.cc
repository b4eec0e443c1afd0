/*
 * Connects event sinks to an object and calls them when it raises an event. The container looks up
 * the point for an interface id, Advise stores what the sink answered for that id, and Fire
 * invokes a snapshot of the stored sinks. A mutex in the point guards its slots, while its
 * references are counted by the container.
 */
#include "platform/com/connection_point.h"

namespace mfd::com {

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (container == nullptr) return E_POINTER;
  *container = container_;
  container_->AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  ComPtr<IUnknown> answered;
  if (FAILED(sink->QueryInterface(iid_, answered.PutVoid()))) return CONNECT_E_CANNOTCONNECT;
  // Taken after the sink's QueryInterface, so the sink's code does not run under the mutex.
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) {
      // Reuses the first empty slot: after cookies 1, 2 and 3, Unadvise(2) makes the next sink get
      // cookie 2 again.
      slots_[i] = std::move(answered);
      *cookie = static_cast<DWORD>(i + 1);
      return S_OK;
    }
  }
  slots_.push_back(std::move(answered));
  *cookie = static_cast<DWORD>(slots_.size());
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  ComPtr<IUnknown> released;  // released outside the lock
  // Declared after `released`, so it unlocks first and the sink's Release may call back into this
  // point.
  std::lock_guard lock(mutex_);
  if (cookie == 0 || cookie > slots_.size() || !slots_[cookie - 1]) {
    return CONNECT_E_NOCONNECTION;
  }
  released = std::move(slots_[cookie - 1]);
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections != nullptr) *connections = nullptr;
  return E_NOTIMPL;
}

std::vector<ComPtr<IDispatch>> ConnectionPoint::Sinks() const {
  std::vector<ComPtr<IDispatch>> sinks;
  std::lock_guard lock(mutex_);
  for (const auto& slot : slots_) {
    // The connection interface is a dispatch interface: its table is IDispatch's.
    if (slot) sinks.emplace_back(reinterpret_cast<IDispatch*>(slot.Get()));
  }
  return sinks;
}

void ConnectionPoint::Fire(DISPID id, const std::vector<VARIANT>& args) {
  // Sinks() has dropped the mutex by now, so a handler may advise or unadvise; a sink removed
  // during the round still gets this event.
  for (const ComPtr<IDispatch>& sink : Sinks()) {
    Variant result;
    InvokeHelper(sink.Get(), id, DISPATCH_METHOD, args, &result);
  }
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points != nullptr) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  for (ConnectionPoint* candidate : points_) {
    if (candidate->iid() == iid) {
      *point = candidate;
      // Counts on the container, which therefore lives as long as the caller holds the point.
      candidate->AddRef();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

}  // namespace mfd::com
