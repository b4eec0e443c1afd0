// Hosting COM controls in dialogs, in place of the framework's control
// container (AfxEnableControlContainer, COleControlSite, CWnd::CreateControl,
// CWnd::InvokeHelper, GetControlUnknown) and its event sink maps
// (BEGIN_EVENTSINK_MAP / ON_EVENT).
//
// A dialog template names the control in an "ActiveX" slot with its class id
// ("{...}", or a ProgID); DoModal/Create create it with CoCreateInstance
// (in-process or local server) as a child window with that control id. When
// the class cannot be created, building the dialog fails (DoModal answers -1
// and OnInitDialog never runs). A wrapper class, derived from
// CControlWrapper, is bound to the slot with DDX_Control and turns method
// calls into late-bound IDispatch calls; events reach the dialog's handlers
// through its event sink map:
//
//   class CmgtLocal : public CControlWrapper {
//    public:
//     HRESULT select(int selection, int instance) {
//       return InvokeHelper(1, DISPATCH_METHOD, {I4(selection), I4(instance)});
//     }
//     HRESULT getElement(int id, int instance, VARIANT* value) {
//       return InvokeHelper(3, DISPATCH_METHOD, {I4(id), I4(instance), ByRef(value)});
//     }
//   };
//   class CDiscoveryLocal : public CDialog {
//     void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 15008, mgt_); }
//     const EventSinkMap* GetEventSinkMap() const override {
//       static const EventSinkMap map =
//           EventSinkMapBuilder<CDiscoveryLocal>(CDialog::GetEventSinkMap())
//               .OnEvent(15008, DIID__ImgtEvents, 1, &CDiscoveryLocal::OnMgtInterfaceNotify);
//       return &map;
//     }
//     void OnMgtInterfaceNotify(int code, int sub_code, int device, int tandem,
//                               int element_id, int instance, const VARIANT& data);
//     CmgtLocal mgt_;
//   };
//
// Event interfaces: the host connects a sink to the control's default source
// interface, when the control tells it through IProvideClassInfo2, and to
// every interface that the sink map names for the control id. An entry
// without an interface takes the event from any connected interface; an
// entry with one only from that interface. Entries are tried in the order
// written, then the base class's map.
//
// Handler parameters are converted from the event's arguments as dispatch
// converts method parameters (platform/com/dispatch.h): int and 4-byte enums
// (VT_I4; note that `long` is 64-bit here), the other scalar types, BSTR,
// VARIANT or const VARIANT&, interface pointers, and pointers for
// by-reference arguments. An event whose arguments do not convert or count
// differently does not reach the handler (the control gets
// DISP_E_TYPEMISMATCH or DISP_E_BADPARAMCOUNT).
//
// Threads: an event raised on the dialog's own thread runs its handler at
// once, before the control's Fire returns. An event raised on another thread
// (a control's worker or polling thread) is queued to the dialog's thread,
// with copies of its arguments, and runs there in order when the thread
// pumps its messages; Fire returns at once, and what the handler writes to
// by-reference arguments stays on the dialog's side. An event queued for a
// control whose dialog has gone is dropped.
//
// OLE controls (those with IOleObject): the host window is the control's
// client site and in-place site. The control gets the site before its
// IPersistStreamInit::InitNew when its misc status has
// OLEMISC_SETCLIENTSITEFIRST, after it otherwise; one with
// OLEMISC_INVISIBLEATRUNTIME is left inactive and its host window hidden;
// any other is activated in place (OLEIVERB_INPLACEACTIVATE) over the host
// window's client area.
//
// Lifetime: when the control's window is destroyed (the dialog ends), an
// OLE control is deactivated, closed and told its site is gone, the sinks
// are unadvised and the control released, on the dialog's thread.
//
// Differences from the framework: no windowless controls, ambient
// properties, property pages or persisted control state (InitNew only);
// method failures come back as HRESULTs (with EXCEPINFO) rather than as
// framework exceptions.
#pragma once

#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/class_info.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/ui/wnd.h"

// The event sink map of a window class (see the top of this file).
class EventSinkMap {
 public:
  // Calls the handler with the event's arguments (last first, as dispatch
  // passes them); answers S_OK or why the arguments did not fit.
  using Handler = std::function<HRESULT(CWnd& self, DISPPARAMS* params)>;

  struct Entry {
    UINT control_id = 0;
    bool any_interface = true;
    IID events{};  // when !any_interface
    DISPID dispid = 0;
    Handler handler;
  };

  explicit EventSinkMap(const EventSinkMap* base = nullptr) : base_(base) {}

  void Add(Entry entry) { entries_.push_back(std::move(entry)); }

  // The first entry, here then in the base maps, for event `dispid` of
  // interface `events` from control `control_id`; null when none.
  const Entry* Find(UINT control_id, const IID& events, DISPID dispid) const;
  // The interfaces the entries name for `control_id` (each once).
  std::vector<IID> NamedInterfaces(UINT control_id) const;

 private:
  const EventSinkMap* base_;
  std::vector<Entry> entries_;
};

namespace mfd::ui::internal {

// Loads each argument into its handler parameter and calls the handler.
template <class T, class... A, std::size_t... I>
HRESULT CallEventHandler(T& self, void (T::*handler)(A...), DISPPARAMS* params,
                         std::index_sequence<I...>) {
  constexpr std::size_t kCount = sizeof...(A);
  if (params == nullptr || params->cArgs != kCount || params->cNamedArgs != 0) {
    return DISP_E_BADPARAMCOUNT;
  }
  std::tuple<mfd::com::dispatch_internal::Adapter<std::remove_cvref_t<A>>...> adapters;
  HRESULT hr = S_OK;
  (void)((SUCCEEDED(hr = std::get<I>(adapters).Load(&params->rgvarg[kCount - 1 - I]))) && ...);
  if (FAILED(hr)) return hr;
  (self.*handler)(std::get<I>(adapters).Get()...);
  (std::get<I>(adapters).Finish(), ...);
  return S_OK;
}

}  // namespace mfd::ui::internal

// Builds the event sink map of class T (the class that declares the handlers).
template <class T>
class EventSinkMapBuilder {
 public:
  explicit EventSinkMapBuilder(const EventSinkMap* base) : map_(base) {}

  // Event `dispid` of control `control_id`, from whichever event interface
  // the control was connected through (normally its default one).
  template <class... A>
  EventSinkMapBuilder& OnEvent(UINT control_id, DISPID dispid, void (T::*handler)(A...)) {
    return Add(control_id, nullptr, dispid, handler);
  }
  // Event `dispid` of the event interface `events` of control `control_id`;
  // the host connects to that interface even when the control does not name
  // it as its default.
  template <class... A>
  EventSinkMapBuilder& OnEvent(UINT control_id, const IID& events, DISPID dispid,
                               void (T::*handler)(A...)) {
    return Add(control_id, &events, dispid, handler);
  }

  operator EventSinkMap() const { return map_; }  // NOLINT: builder

 private:
  template <class... A>
  EventSinkMapBuilder& Add(UINT control_id, const IID* events, DISPID dispid,
                           void (T::*handler)(A...)) {
    EventSinkMap::Entry entry;
    entry.control_id = control_id;
    entry.any_interface = events == nullptr;
    if (events != nullptr) entry.events = *events;
    entry.dispid = dispid;
    entry.handler = [handler](CWnd& self, DISPPARAMS* params) -> HRESULT {
      auto* t = dynamic_cast<T*>(&self);
      if (t == nullptr) return DISP_E_MEMBERNOTFOUND;
      return mfd::ui::internal::CallEventHandler(*t, handler, params,
                                                 std::index_sequence_for<A...>{});
    };
    map_.Add(std::move(entry));
    return *this;
  }

  EventSinkMap map_;
};

// Base of the wrapper classes of hosted controls (the framework's
// CWnd-derived control wrappers). Bind one to a template slot with
// DDX_Control, or create the control with CreateControl.
class CControlWrapper : public CWnd {
 public:
  // Creates control `clsid` as child `id` of `parent`, owned by this object.
  // FALSE when this object already has a window, `parent` has none, or the
  // class cannot be created (nothing is made then).
  BOOL CreateControl(REFCLSID clsid, std::string_view window_name, DWORD style,
                     const RECT& rect, CWnd* parent, UINT id);

  // The control's IUnknown and IDispatch (no reference added; valid while the
  // window exists); null when no control is attached or, for IDispatch, when
  // the control has none.
  IUnknown* GetControlUnknown() const;
  IDispatch* GetControlDispatch() const;

  // Calls `id` on the control's IDispatch with `args` first to last (they
  // stay the caller's). E_FAIL when no control is attached, E_NOINTERFACE
  // when it has no IDispatch; otherwise what Invoke answered (a failing
  // method gives DISP_E_EXCEPTION with its HRESULT in excep->scode).
  HRESULT InvokeHelper(DISPID id, WORD flags, std::vector<VARIANT> args,
                       VARIANT* result = nullptr, EXCEPINFO* excep = nullptr) const;

  // Argument helpers for InvokeHelper (no ownership taken).
  static VARIANT I4(int value);
  // VT_BYREF | VT_VARIANT pointing at `value` (an in-out VARIANT).
  static VARIANT ByRef(VARIANT* value);
  // VT_BYREF | VT_I4 pointing at `value` (an out integer).
  static VARIANT ByRef(int* value);
};
