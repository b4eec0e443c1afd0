// The control kit: what ATL's CComControl and its IViewObjectExImpl,
// IOleInPlaceObjectWindowlessImpl, IOleInPlaceActiveObjectImpl,
// IOleControlImpl, IOleObjectImpl, IPersistStreamInitImpl,
// IPersistStorageImpl, ISpecifyPropertyPagesImpl, IQuickActivateImpl,
// IDataObjectImpl and IProvideClassInfo2Impl give a class, with their
// default behaviour, so that a control class writes only what is its own
// (its class id, its misc status, its drawing, its window).
//
//   class CFoo : public Object<CFoo, DispatchImpl<IFoo, kFooTable>,
//                              ConnectionPointContainerImpl, OleControl> {
//     const CLSID& ControlClassId() const override { return CLSID_Foo; }
//     const IID& DefaultEventsIid() const override { return DIID__FooEvents; }
//     DWORD ControlMiscStatus() const override { return OLEMISC_INSIDEOUT; }
//     void OnDraw(HDC dc, const RECTL& bounds) override;
//   };
//
// Listed among Object's interfaces, the kit answers QueryInterface for, in
// this order: IViewObjectEx, IViewObject2, IViewObject,
// IOleInPlaceObjectWindowless, IOleInPlaceObject, IOleWindow,
// IOleInPlaceActiveObject, IOleControl, IOleObject, IPersistStreamInit,
// IPersist, ISpecifyPropertyPages, IQuickActivate, IPersistStorage,
// IDataObject, IProvideClassInfo, IProvideClassInfo2.
//
// State: the client site, the extent (HIMETRIC, 2 by 2 inches at first),
// the position in the container, whether the control is active in place
// and its view and OLE advise sinks. What is persisted is the extent alone
// (a version word and the two sizes, little-endian DWORDs); IPersistStorage
// keeps it in the stream "Contents" of the storage.
//
// In-place activation (DoVerb with OLEIVERB_INPLACEACTIVATE, _SHOW,
// _PRIMARY or _UIACTIVATE): the client site must be an IOleInPlaceSite that
// agrees (CanInPlaceActivate S_OK); the kit tells it OnInPlaceActivate, asks
// it for its window and the position, and has the class create its window
// there (CreateControlWindow); _UIACTIVATE also tells OnUIActivate.
// InPlaceDeactivate undoes it: the window goes and the site hears
// OnInPlaceDeactivate. A class without a window of its own
// (CreateControlWindow answers null) cannot be activated (E_FAIL).
//
// Differences from ATL: never windowless (OnWindowMessage answers S_FALSE);
// no property pages, ambient properties, verbs enumeration, monikers, data
// formats (IDataObject answers DV_E_FORMATETC or OLE_E_ADVISENOTSUPPORTED)
// or type information of the class itself (GetClassInfo E_NOTIMPL).
// Calls are expected on the object's apartment thread.
#pragma once

#include <vector>

#include "platform/com/class_info.h"
#include "platform/com/ole_control.h"

inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = MAKE_HRESULT_CODE(0x80040003);

namespace mfd::com {

class OleControl : public IViewObjectEx,
                   public IOleInPlaceObjectWindowless,
                   public IOleInPlaceActiveObject,
                   public IOleControl,
                   public IOleObject,
                   public IPersistStreamInit,
                   public ISpecifyPropertyPages,
                   public IQuickActivate,
                   public IPersistStorage,
                   public IDataObject,
                   public IProvideClassInfo2 {
 public:
  OleControl();
  OleControl(const OleControl&) = delete;
  OleControl& operator=(const OleControl&) = delete;

  // The interfaces above (see the top); *out untouched, E_NOINTERFACE, when
  // `iid` is none of them. Adds no reference.
  HRESULT KitQueryInterface(REFIID iid, void** out);

  // --- What the class says about itself ---
  virtual const CLSID& ControlClassId() const = 0;
  // GUIDKIND_DEFAULT_SOURCE_DISP_IID and the sink QuickActivate connects.
  virtual const IID& DefaultEventsIid() const = 0;
  // OLEMISC_* of GetMiscStatus and QuickActivate.
  virtual DWORD ControlMiscStatus() const { return 0; }
  // Draws the control within `bounds` on `dc` (IViewObject::Draw).
  virtual void OnDraw(HDC dc, const RECTL& bounds);
  // Makes the control's window as a child of `parent` at `position`; a
  // `style` of 0 asks for the class's own. Null: the control has none.
  virtual HWND CreateControlWindow(HWND parent, const RECT& position, DWORD style);
  virtual void DestroyControlWindow() {}
  virtual void MoveControlWindow(const RECT& position);
  // The window CreateControlWindow made, or null.
  virtual HWND ControlWindow() const { return nullptr; }

  // --- State the class may read ---
  IOleClientSite* client_site() const { return client_site_; }
  bool in_place_active() const { return in_place_active_; }
  const SIZEL& extent() const { return extent_; }

  // --- IViewObject, IViewObject2, IViewObjectEx ---
  HRESULT Draw(DWORD aspect, LONG index, void* aspect_info, DVTARGETDEVICE* device,
               HDC target_dc, HDC dc, const RECTL* bounds, const RECTL* window_bounds,
               BOOL (*keep_going)(ULONG_PTR), ULONG_PTR keep_going_argument) override;
  HRESULT GetColorSet(DWORD aspect, LONG index, void* aspect_info, DVTARGETDEVICE* device,
                      HDC target_dc, LOGPALETTE** colors) override;
  HRESULT Freeze(DWORD aspect, LONG index, void* aspect_info, DWORD* freeze) override;
  HRESULT Unfreeze(DWORD freeze) override;
  HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, SIZEL* size) override;
  HRESULT GetRect(DWORD aspect, RECTL* rect) override;
  HRESULT GetViewStatus(DWORD* status) override;
  HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, LONG close_hint,
                        DWORD* result) override;
  HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location, LONG close_hint,
                       DWORD* result) override;
  HRESULT GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, HDC target_dc,
                           DVEXTENTINFO* info, SIZEL* size) override;

  // --- IOleWindow, IOleInPlaceObject(Windowless), IOleInPlaceActiveObject ---
  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL enter) override;
  HRESULT InPlaceDeactivate() override;
  HRESULT UIDeactivate() override;
  HRESULT SetObjectRects(const RECT* position, const RECT* clip) override;
  HRESULT ReactivateAndUndo() override;
  HRESULT OnWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  HRESULT GetDropTarget(IUnknown** target) override;
  HRESULT TranslateAccelerator(MSG* message) override;
  HRESULT OnFrameWindowActivate(BOOL activate) override;
  HRESULT OnDocWindowActivate(BOOL activate) override;
  HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window,
                       BOOL frame_window) override;
  HRESULT EnableModeless(BOOL enable) override;

  // --- IOleControl ---
  HRESULT GetControlInfo(CONTROLINFO* info) override;
  HRESULT OnMnemonic(MSG* message) override;
  HRESULT OnAmbientPropertyChange(DISPID id) override;
  HRESULT FreezeEvents(BOOL freeze) override;

  // --- IOleObject ---
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT GetClientSite(IOleClientSite** site) override;
  HRESULT SetHostNames(LPCOLESTR container_app, LPCOLESTR container_object) override;
  HRESULT Close(DWORD save_option) override;
  HRESULT SetMoniker(DWORD which, IMoniker* moniker) override;
  HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  HRESULT InitFromData(IUnknown* data, BOOL creation, DWORD reserved) override;
  HRESULT GetClipboardData(DWORD reserved, IUnknown** data) override;
  HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent,
                 const RECT* position) override;
  HRESULT EnumVerbs(IEnumOLEVERB** verbs) override;
  HRESULT Update() override;
  HRESULT IsUpToDate() override;
  HRESULT GetUserClassID(CLSID* clsid) override;
  HRESULT GetUserType(DWORD form, LPOLESTR* name) override;
  HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT Advise(IAdviseSink* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumAdvise(IEnumSTATDATA** advises) override;
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT SetColorScheme(LOGPALETTE* palette) override;

  // --- IPersist, IPersistStreamInit, IPersistStorage ---
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clear_dirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT InitNew() override;
  HRESULT InitNew(IStorage* storage) override;
  HRESULT Load(IStorage* storage) override;
  HRESULT Save(IStorage* storage, BOOL same_as_load) override;
  HRESULT SaveCompleted(IStorage* storage) override;
  HRESULT HandsOffStorage() override;

  // --- ISpecifyPropertyPages, IQuickActivate ---
  HRESULT GetPages(CAUUID* pages) override;
  HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) override;
  HRESULT SetContentExtent(SIZEL* size) override;
  HRESULT GetContentExtent(SIZEL* size) override;

  // --- IDataObject ---
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                  DWORD* connection) override;
  HRESULT DUnadvise(DWORD connection) override;
  HRESULT EnumDAdvise(IEnumSTATDATA** advises) override;

  // --- IProvideClassInfo, IProvideClassInfo2 ---
  HRESULT GetClassInfo(ITypeInfo** info) override;
  HRESULT GetGUID(DWORD kind, GUID* guid) override;

 protected:
  // Lets go of the site and the sinks. The class destroys its own window.
  virtual ~OleControl();

 private:
  HRESULT InPlaceActivate(LONG verb);
  IUnknown* Self();

  IOleClientSite* client_site_ = nullptr;     // one reference
  IOleInPlaceSite* in_place_site_ = nullptr;  // one reference while active
  IAdviseSink* view_sink_ = nullptr;          // one reference
  DWORD view_aspects_ = 0;
  DWORD view_flags_ = 0;
  std::vector<IAdviseSink*> advise_sinks_;    // slot = cookie - 1; each one reference
  SIZEL extent_;
  bool dirty_ = false;
  bool in_place_active_ = false;
  bool ui_active_ = false;
  int frozen_events_ = 0;
};

}  // namespace mfd::com
