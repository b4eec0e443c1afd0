// Event sinks: the IDispatch a client hands to a connection point, in place
// of ATL's IDispEventImpl and its sink map. A DispatchSink answers Invoke
// from a table of handlers by DISPID (and, when set, one handler for every
// other DISPID); SinkConnection advises it and unadvises it when it goes.
//
//   auto sink = mfd::com::DispatchSink::Make(DIID__ImgtEvents);
//   sink->On(mi_dispid::kOnNotify, [&](DISPPARAMS& params) { ...; return S_OK; });
//   mfd::com::SinkConnection connection;
//   HRESULT hr = connection.Connect(control.Get(), DIID__ImgtEvents, sink.Get());
//
// Handlers get the arguments as dispatch passes them (rgvarg holds the last
// argument first). A handler's exception becomes E_UNEXPECTED for the
// source (the boundary guard). A DISPID without a handler answers
// DISP_E_MEMBERNOTFOUND. Events may arrive on any thread: the table is set
// up before the sink is advised and not changed afterwards, so handlers
// must do their own locking. The sink has no type information
// (GetTypeInfoCount answers 0, GetIDsOfNames E_NOTIMPL).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/com/connection_point.h"
#include "platform/com/object.h"

namespace mfd::com {

class DispatchSink : public Object<DispatchSink, IDispatch> {
 public:
  using Handler = std::function<HRESULT(DISPPARAMS& params)>;
  using AnyHandler = std::function<HRESULT(DISPID id, DISPPARAMS& params)>;

  // A sink that also answers QueryInterface for the event interface
  // `events`. It locks `module` while it lives (a server's own sink).
  explicit DispatchSink(const IID& events, ModuleLock* module = nullptr)
      : Object(module), events_(events) {}
  // A new sink with one reference.
  static ComPtr<DispatchSink> Make(const IID& events) {
    return ComPtr<DispatchSink>(new DispatchSink(events));
  }

  // Adds the handler of `id` (set before advising).
  DispatchSink& On(DISPID id, Handler handler);
  // The handler of every DISPID without one of its own.
  DispatchSink& OnAny(AnyHandler handler);

  const IID& events() const { return events_; }

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                        DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excep, UINT* arg_err) override;

 protected:
  HRESULT QueryExtra(REFIID iid, void** out) override;

 private:
  const IID events_;
  std::vector<std::pair<DISPID, Handler>> handlers_;
  AnyHandler any_;
};

// One Advise of a sink on a source's connection point, undone (Unadvise)
// when the connection goes or is disconnected. Movable, not copyable.
class SinkConnection {
 public:
  SinkConnection() = default;
  SinkConnection(SinkConnection&& other) noexcept
      : point_(std::move(other.point_)), cookie_(std::exchange(other.cookie_, 0)) {}
  SinkConnection& operator=(SinkConnection&& other) noexcept;
  SinkConnection(const SinkConnection&) = delete;
  SinkConnection& operator=(const SinkConnection&) = delete;
  ~SinkConnection() { Disconnect(); }

  // Finds the connection point of `events` on `source` (through its
  // IConnectionPointContainer) and advises `sink`. A connection held before
  // is disconnected first. On failure the connection stays empty and the
  // failure of the step that failed is returned.
  HRESULT Connect(IUnknown* source, const IID& events, IUnknown* sink);
  // Unadvises; nothing when not connected.
  void Disconnect();
  bool connected() const { return cookie_ != 0; }

 private:
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

}  // namespace mfd::com
