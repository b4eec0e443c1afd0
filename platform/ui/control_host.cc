// Control hosting: the control site kept as the control window's state, the
// event sinks connected to the control, and the event sink maps.
//
// A site owns the control's IUnknown and IDispatch and one sink per
// connected event interface. A sink knows only the control's window handle,
// its event interface and the queue of the window's thread: each event
// looks the window up again, so an event for a window that has gone finds
// nothing and is dropped, and a sink the control still holds after the site
// is gone stays harmless.

#include "platform/ui/control_host.h"

#include <algorithm>
#include <memory>

#include "platform/com/activation.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_sink.h"
#include "platform/com/guid.h"
#include "platform/com/object.h"
#include "platform/ui/internal/control_site.h"
#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/internal/window_core.h"
#include "platform/win32/boundary.h"
#include "platform/win32/trace.h"

using mfd::com::ComPtr;
using mfd::ui::internal::ThreadQueue;

const EventSinkMap::Entry* EventSinkMap::Find(UINT control_id, const IID& events,
                                              DISPID dispid) const {
  for (const EventSinkMap* map = this; map != nullptr; map = map->base_) {
    for (const Entry& entry : map->entries_) {
      if (entry.control_id == control_id && entry.dispid == dispid &&
          (entry.any_interface || entry.events == events)) {
        return &entry;
      }
    }
  }
  return nullptr;
}

std::vector<IID> EventSinkMap::NamedInterfaces(UINT control_id) const {
  std::vector<IID> named;
  for (const EventSinkMap* map = this; map != nullptr; map = map->base_) {
    for (const Entry& entry : map->entries_) {
      if (entry.control_id != control_id || entry.any_interface) continue;
      if (std::find(named.begin(), named.end(), entry.events) == named.end()) {
        named.push_back(entry.events);
      }
    }
  }
  return named;
}

namespace mfd::ui::internal {
namespace {

// Runs event `dispid` of interface `events` from the control window `window`
// through the sink map of the window's parent (on the window's thread).
HRESULT DeliverEvent(HWND window, const IID& events, DISPID dispid, DISPPARAMS* params) {
  CWnd* control = CWnd::FromHandle(window);
  CWnd* parent = control != nullptr ? control->GetParent() : nullptr;
  const EventSinkMap* map = parent != nullptr ? parent->GetEventSinkMap() : nullptr;
  if (map == nullptr) return S_OK;
  const EventSinkMap::Entry* entry =
      map->Find(static_cast<UINT>(control->GetDlgCtrlID()), events, dispid);
  if (entry == nullptr) return S_OK;
  // Never let a handler's exception cross into the control's Fire.
  return mfd::GuardHresult("control event handler",
                           [&] { return entry->handler(*parent, params); });
}

// An event raised on another thread, with copies of its arguments: a
// by-reference argument becomes a reference to a copy of its value, so the
// handler sees the same shape.
struct QueuedEvent {
  HWND window;
  IID events;
  DISPID dispid;
  std::vector<mfd::com::Variant> values;  // first to last
  std::vector<VARIANT> args;              // last first, as dispatch passes them

  void Run() {
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    DeliverEvent(window, events, dispid, &params);
  }
};

// The sink of event interface `events` of the control window `window`:
// every event goes to the window's thread (at once when raised there).
ComPtr<mfd::com::DispatchSink> MakeControlEventSink(const IID& events, HWND window,
                                                    std::shared_ptr<ThreadQueue> queue) {
  auto sink = mfd::com::DispatchSink::Make(events);
  sink->OnAny([events, window, queue](DISPID id, DISPPARAMS& params) -> HRESULT {
    if (params.cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    if (queue->IsCurrentThread()) return DeliverEvent(window, events, id, &params);
    auto event = std::make_shared<QueuedEvent>();
    event->window = window;
    event->events = events;
    event->dispid = id;
    const UINT count = params.cArgs;
    event->values.resize(count);
    for (UINT i = 0; i < count; ++i) {
      // rgvarg holds the last argument first.
      HRESULT hr = VariantCopyInd(&event->values[i], &params.rgvarg[count - 1 - i]);
      if (FAILED(hr)) return hr;
    }
    event->args.resize(count);
    for (UINT i = 0; i < count; ++i) {
      const VARIANT& given = params.rgvarg[count - 1 - i];
      VARIANT& arg = event->args[count - 1 - i];
      if ((given.vt & VT_BYREF) != 0) {
        arg.vt = VT_BYREF | VT_VARIANT;
        arg.pvarVal = &event->values[i];
      } else {
        arg = event->values[i];  // shallow: the copy stays owned by `values`
      }
    }
    queue->PostTask([event] { event->Run(); });
    return S_OK;
  });
  return sink;
}

// The state of a hosted control's window.
class ControlSite final : public ControlState {
 public:
  explicit ControlSite(ComPtr<IUnknown> unknown) : unknown_(std::move(unknown)) {
    unknown_.As(&dispatch_);
  }
  ControlSite(const ControlSite&) = delete;
  ControlSite& operator=(const ControlSite&) = delete;
  ~ControlSite() override {
    connections_.clear();  // unadvises each sink
    dispatch_.Reset();
    unknown_.Reset();
  }

  IUnknown* unknown() const { return unknown_.Get(); }
  IDispatch* dispatch() const { return dispatch_.Get(); }

  // Connects a sink to each event interface of the control that the parent's
  // sink map may want: the control's default one and those the map names.
  void Connect(CWnd& window) {
    std::vector<IID> wanted;
    ComPtr<IProvideClassInfo2> info;
    GUID source{};
    if (SUCCEEDED(unknown_.As(&info)) &&
        SUCCEEDED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source))) {
      wanted.push_back(source);
    }
    CWnd* parent = window.GetParent();
    const EventSinkMap* map = parent != nullptr ? parent->GetEventSinkMap() : nullptr;
    if (map != nullptr) {
      for (const IID& iid : map->NamedInterfaces(static_cast<UINT>(window.GetDlgCtrlID()))) {
        if (std::find(wanted.begin(), wanted.end(), iid) == wanted.end()) wanted.push_back(iid);
      }
    }
    for (const IID& iid : wanted) {
      ComPtr<mfd::com::DispatchSink> sink =
          MakeControlEventSink(iid, window.m_hWnd, window.core()->queue);
      mfd::com::SinkConnection connection;
      const HRESULT hr = connection.Connect(unknown_.Get(), iid, sink.Get());
      if (FAILED(hr)) {
        mfd::Trace("ControlSite::Connect: control %d: no events %s (0x%08X)",
                   window.GetDlgCtrlID(), mfd::com::GuidToString(iid).c_str(),
                   static_cast<unsigned>(hr));
        continue;
      }
      connections_.push_back(std::move(connection));
    }
  }

 private:
  ComPtr<IUnknown> unknown_;
  ComPtr<IDispatch> dispatch_;
  std::vector<mfd::com::SinkConnection> connections_;
};

// Creates an instance of the control class; null when it cannot be made.
ComPtr<IUnknown> CreateControlObject(const CLSID& clsid) {
  ComPtr<IUnknown> unknown;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                IID_IUnknown, unknown.PutVoid());
  if (FAILED(hr)) {
    mfd::Trace("ControlSite: class %s cannot be created (0x%08X)",
                      mfd::com::GuidToString(clsid).c_str(), static_cast<unsigned>(hr));
    return nullptr;
  }
  return unknown;
}

// Makes `window` (just created) the site of `unknown` and connects its events.
void AttachSite(CWnd& window, ComPtr<IUnknown> unknown) {
  auto site = std::make_unique<ControlSite>(std::move(unknown));
  ControlSite* raw = site.get();
  window.core()->state = std::move(site);
  raw->Connect(window);
}

const ControlSite* SiteOf(const CWnd& window) {
  return dynamic_cast<const ControlSite*>(window.control_state());
}

}  // namespace

CWnd* HostTemplateControl(CWnd* parent, const ControlResource& control, const RECT& rect) {
  const std::string_view text = control.clsid != nullptr ? control.clsid : "";
  CLSID clsid{};
  if (auto parsed = mfd::com::GuidFromString(text)) {
    clsid = *parsed;
  } else if (auto by_progid = mfd::com::ClsidFromProgId(text)) {
    clsid = *by_progid;
  } else {
    mfd::Trace("ControlSite: slot %d names no class (\"%.*s\")", control.id,
                      static_cast<int>(text.size()), text.data());
    return nullptr;
  }
  ComPtr<IUnknown> unknown = CreateControlObject(clsid);
  if (!unknown) return nullptr;
  CWnd* window =
      CreateOwnedChild(parent, kControlSiteClass, control.text != nullptr ? control.text : "",
                       control.style | WS_CHILD, rect, static_cast<UINT>(control.id));
  if (window == nullptr) return nullptr;
  AttachSite(*window, std::move(unknown));
  return window;
}

}  // namespace mfd::ui::internal

BOOL CControlWrapper::CreateControl(REFCLSID clsid, std::string_view window_name, DWORD style,
                                    const RECT& rect, CWnd* parent, UINT id) {
  if (m_hWnd != nullptr || parent == nullptr || parent->m_hWnd == nullptr) return FALSE;
  ComPtr<IUnknown> unknown = mfd::ui::internal::CreateControlObject(clsid);
  if (!unknown) return FALSE;
  if (!CreateEx(0, mfd::ui::internal::kControlSiteClass, window_name, style | WS_CHILD, rect,
                parent, id)) {
    return FALSE;
  }
  mfd::ui::internal::AttachSite(*this, std::move(unknown));
  return TRUE;
}

IUnknown* CControlWrapper::GetControlUnknown() const {
  const auto* site = mfd::ui::internal::SiteOf(*this);
  return site != nullptr ? site->unknown() : nullptr;
}

IDispatch* CControlWrapper::GetControlDispatch() const {
  const auto* site = mfd::ui::internal::SiteOf(*this);
  return site != nullptr ? site->dispatch() : nullptr;
}

HRESULT CControlWrapper::InvokeHelper(DISPID id, WORD flags, std::vector<VARIANT> args,
                                      VARIANT* result, EXCEPINFO* excep) const {
  const auto* site = mfd::ui::internal::SiteOf(*this);
  if (site == nullptr) return E_FAIL;
  if (site->dispatch() == nullptr) return E_NOINTERFACE;
  return mfd::com::InvokeHelper(site->dispatch(), id, flags, std::move(args), result, excep);
}

VARIANT CControlWrapper::I4(int value) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT CControlWrapper::ByRef(VARIANT* value) {
  VARIANT v{};
  v.vt = VT_BYREF | VT_VARIANT;
  v.pvarVal = value;
  return v;
}

VARIANT CControlWrapper::ByRef(int* value) {
  VARIANT v{};
  v.vt = VT_BYREF | VT_I4;
  v.plVal = value;
  return v;
}
