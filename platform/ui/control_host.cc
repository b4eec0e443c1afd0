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
#include "platform/com/ole_control.h"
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

// What a hosted OLE control sees of its container: the client site and
// in-place site of its host window. It knows the window by handle only and
// is detached when the host goes, so a control that keeps it longer finds
// no window.
class ClientSite final
    : public mfd::com::Object<ClientSite, IOleClientSite, IOleInPlaceSite> {
 public:
  static ComPtr<ClientSite> Make(HWND window) {
    ComPtr<ClientSite> site(new ClientSite());
    site->window_ = window;
    return site;
  }
  void Detach() { window_ = nullptr; }

  HRESULT SaveObject() override { return S_OK; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetContainer(IOleContainer** container) override {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

  HRESULT GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return window_ != nullptr ? S_OK : E_FAIL;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT CanInPlaceActivate() override { return window_ != nullptr ? S_OK : S_FALSE; }
  HRESULT OnInPlaceActivate() override { return S_OK; }
  HRESULT OnUIActivate() override { return S_OK; }
  // The control takes the whole client area of its host window.
  HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                           RECT* position, RECT* clip, OLEINPLACEFRAMEINFO*) override {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr) {
      return E_POINTER;
    }
    *frame = nullptr;
    *document = nullptr;
    CWnd* host = window_ != nullptr ? CWnd::FromHandle(window_) : nullptr;
    if (host == nullptr) return E_FAIL;
    host->GetClientRect(position);
    *clip = *position;
    return S_OK;
  }
  HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT OnInPlaceDeactivate() override { return S_OK; }
  HRESULT DiscardUndoState() override { return S_OK; }
  HRESULT DeactivateAndUndo() override { return S_OK; }
  HRESULT OnPosRectChange(const RECT*) override { return S_OK; }

 private:
  HWND window_ = nullptr;
};

// The state of a hosted control's window.
class ControlSite final : public ControlState {
 public:
  explicit ControlSite(ComPtr<IUnknown> unknown) : unknown_(std::move(unknown)) {
    unknown_.As(&dispatch_);
  }
  ControlSite(const ControlSite&) = delete;
  ControlSite& operator=(const ControlSite&) = delete;
  ~ControlSite() override {
    if (ole_object_) {
      ComPtr<IOleInPlaceObject> in_place;
      if (SUCCEEDED(ole_object_.As(&in_place))) in_place->InPlaceDeactivate();
      ole_object_->Close(OLECLOSE_NOSAVE);
      ole_object_->SetClientSite(nullptr);
      ole_object_.Reset();
    }
    if (client_site_) client_site_->Detach();
    connections_.clear();  // unadvises each sink
    dispatch_.Reset();
    unknown_.Reset();
  }

  // An OLE control gets its client site (first or after its initialisation,
  // as its misc status asks) and is activated in place in `window`, unless
  // it is invisible at run time: then `window` stays hidden.
  void Activate(CWnd& window) {
    if (FAILED(unknown_.As(&ole_object_))) return;  // a plain automation object
    DWORD misc = 0;
    if (FAILED(ole_object_->GetMiscStatus(DVASPECT_CONTENT, &misc))) misc = 0;
    client_site_ = ClientSite::Make(window.m_hWnd);
    const bool site_first = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
    if (site_first) ole_object_->SetClientSite(client_site_.Get());
    ComPtr<IPersistStreamInit> persist;
    if (SUCCEEDED(unknown_.As(&persist))) persist->InitNew();
    if (!site_first) ole_object_->SetClientSite(client_site_.Get());
    if ((misc & OLEMISC_INVISIBLEATRUNTIME) != 0) {
      window.ShowWindow(SW_HIDE);
      return;
    }
    RECT position;
    window.GetClientRect(&position);
    const HRESULT hr = ole_object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, client_site_.Get(),
                                           0, window.m_hWnd, &position);
    if (FAILED(hr)) {
      mfd::Trace("ControlSite::Activate: control %d: not active in place (0x%08X)",
                 window.GetDlgCtrlID(), static_cast<unsigned>(hr));
    }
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
  ComPtr<IOleObject> ole_object_;
  ComPtr<ClientSite> client_site_;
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
  raw->Activate(window);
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
