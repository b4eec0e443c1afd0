// The OLE control interfaces a container uses on an ActiveX control, as COM
// declares them: drawing (IViewObject, IViewObject2, IViewObjectEx),
// in-place activation (IOleWindow, IOleInPlaceObject,
// IOleInPlaceObjectWindowless, IOleInPlaceActiveObject), IOleControl,
// IOleObject, persistence (IPersist, IPersistStreamInit, IPersistStorage over
// IStream and IStorage), ISpecifyPropertyPages, IQuickActivate, IDataObject,
// IPropertyNotifySink, and the container's side the control calls
// (IOleClientSite, IOleInPlaceSite, IAdviseSink, IOleControlSite).
//
// Window, device-context and rectangle types come from the base layer
// (platform/win32/window_types.h), which the dialog framework shares, so
// this layer does not depend on the framework.
//
// Differences from Windows: no compound files (IStorage is a store of named
// streams, memory_storage.h), no monikers, no clipboard formats
// in IDataObject, no palettes; enumerators are not offered (E_NOTIMPL).
#pragma once

#include "platform/com/unknown.h"
#include "platform/win32/window_types.h"

struct IMoniker;
// Declared ahead because IOleInPlaceUIWindow::SetActiveObject takes a pointer to one, while the
// definition comes later, with the control's side.
struct IOleInPlaceActiveObject;
struct IEnumOLEVERB;
struct IEnumFORMATETC;
struct IEnumSTATDATA;
struct IOleContainer;
struct IDispatch;
struct ITypeInfo;

struct SIZEL {
  LONG cx = 0;
  LONG cy = 0;
};
struct POINTL {
  LONG x = 0;
  LONG y = 0;
};
struct RECTL {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
struct POINTF {
  float x = 0;
  float y = 0;
};

// A plain struct where the Windows headers have a union, so there is no LowPart or HighPart to
// use.
struct ULARGE_INTEGER {
  std::uint64_t QuadPart = 0;
};
// Signed, because Seek moves backward with a negative value. The zero initialiser matters:
// MemoryStorage::OpenStream declares one without setting it and relies on it to seek to offset 0.
struct LARGE_INTEGER {
  std::int64_t QuadPart = 0;
};

// Placeholders of types the controls here never read.
struct DVTARGETDEVICE;
struct LOGPALETTE;
struct FORMATETC;
struct STGMEDIUM;
struct STATSTG;
struct OLEINPLACEFRAMEINFO;
struct CONTROLINFO {
  // The initialiser records the size of the structure its creator was compiled with, from which a
  // receiver can tell which fields exist.
  ULONG cb = sizeof(CONTROLINFO);
  void* hAccel = nullptr;
  WORD cAccel = 0;
  DWORD dwFlags = 0;
};
struct DVEXTENTINFO {
  ULONG cb = sizeof(DVEXTENTINFO);
  DWORD dwExtentMode = 0;
  SIZEL sizelProposed;
};
// A counted array that ISpecifyPropertyPages::GetPages fills. The two fields must agree; the
// initial zero and null describe an empty list.
struct CAUUID {
  ULONG cElems = 0;
  GUID* pElems = nullptr;  // task memory (CoTaskMemAlloc), the caller frees it
};

// DVASPECT, OLEIVERB, OLEMISC, OLECLOSE, USERCLASSTYPE, VIEWSTATUS, HITRESULT.
inline constexpr DWORD DVASPECT_CONTENT = 1;
// The predefined verbs are zero or negative; positive numbers are left to an object's own verbs.
inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr LONG OLEIVERB_DISCARDUNDOSTATE = -6;
inline constexpr LONG OLEIVERB_PROPERTIES = -7;
// Independent bits that are reported together: OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE is
// 0x180. Test for one with &, not with ==.
inline constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
inline constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
inline constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;
inline constexpr DWORD USERCLASSTYPE_FULL = 1;
inline constexpr DWORD VIEWSTATUS_OPAQUE = 1;
inline constexpr DWORD VIEWSTATUS_SOLIDBKGND = 2;
// These are single values, not bits like VIEWSTATUS above, so compare with ==; HITRESULT_HIT is 3
// without being a combination of two flags.
inline constexpr DWORD HITRESULT_OUTSIDE = 0;
inline constexpr DWORD HITRESULT_HIT = 3;
inline constexpr DWORD OLEGETMONIKER_ONLYIFTHERE = 1;
inline constexpr DWORD OLEWHICHMK_CONTAINER = 1;

inline constexpr HRESULT OLE_E_NOCONNECTION = MAKE_HRESULT_CODE(0x80040004);
inline constexpr HRESULT OLE_E_NOTRUNNING = MAKE_HRESULT_CODE(0x80040005);
inline constexpr HRESULT OLE_E_BLANK = MAKE_HRESULT_CODE(0x80040007);
inline constexpr HRESULT OLE_E_INVALIDRECT = MAKE_HRESULT_CODE(0x8004000D);
// A success other than S_OK: the top bit is clear, so SUCCEEDED holds and a caller that cares must
// compare. In the same way OLEOBJ_S_INVALIDVERB and OLEOBJ_E_INVALIDVERB differ only in that bit,
// 0x00040181 against 0x80040181.
inline constexpr HRESULT OLE_S_USEREG = MAKE_HRESULT_CODE(0x00040000);
inline constexpr HRESULT OLEOBJ_S_INVALIDVERB = MAKE_HRESULT_CODE(0x00040181);
inline constexpr HRESULT OLEOBJ_E_NOVERBS = MAKE_HRESULT_CODE(0x80040180);
inline constexpr HRESULT OLEOBJ_E_INVALIDVERB = MAKE_HRESULT_CODE(0x80040181);
inline constexpr HRESULT DV_E_FORMATETC = MAKE_HRESULT_CODE(0x80040064);
inline constexpr HRESULT DV_E_LINDEX = MAKE_HRESULT_CODE(0x80040068);
inline constexpr HRESULT DV_E_DVASPECT = MAKE_HRESULT_CODE(0x8004006B);
// Storage errors carry facility 3, the OLE errors above facility 4. The memory streams report a
// null pointer as STG_E_INVALIDPOINTER, while Object in object.h answers E_POINTER, so code that
// compares exact values must know which layer replied.
inline constexpr HRESULT STG_E_INVALIDFUNCTION = MAKE_HRESULT_CODE(0x80030001);
inline constexpr HRESULT STG_E_FILENOTFOUND = MAKE_HRESULT_CODE(0x80030002);
inline constexpr HRESULT STG_E_READFAULT = MAKE_HRESULT_CODE(0x8003001E);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = MAKE_HRESULT_CODE(0x80030050);
inline constexpr HRESULT STG_E_INVALIDPOINTER = MAKE_HRESULT_CODE(0x80030009);
inline constexpr HRESULT STG_E_MEDIUMFULL = MAKE_HRESULT_CODE(0x80030070);

// --- Storage -------------------------------------------------------------------

struct ISequentialStream : IUnknown {
  // Object::QueryInterface finds an interface by this constant. A derived interface must declare
  // its own, since an inherited one would make the two indistinguishable; the static_assert in
  // AnswersFor rejects that.
  static constexpr IID kIid = {0x0C733A30, 0x2A1C, 0x11CE,
                               {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
  // Declaration order fixes the vtable slots, here and in the interfaces below, so reordering or
  // inserting a method breaks callers compiled against the old order. A short read is told by
  // `read` and S_FALSE, which SUCCEEDED accepts.
  virtual HRESULT Read(void* data, ULONG size, ULONG* read) = 0;
  virtual HRESULT Write(const void* data, ULONG size, ULONG* written) = 0;

 protected:
  // Protected and non-virtual, so an object cannot be deleted through an interface pointer and the
  // vtable gains no extra slot. Objects end through Release, which deletes the complete type.
  ~ISequentialStream() = default;
};

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

// `Base` lets an object that lists IStream answer for ISequentialStream too. The same pointer
// serves both, because single inheritance puts them at one address.
struct IStream : ISequentialStream {
  static constexpr IID kIid = {0x0000000C, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  using Base = ISequentialStream;
  // The origin picks the base that `move` is added to: with 100 bytes, STREAM_SEEK_END and -20
  // give position 80. A zero move from STREAM_SEEK_CUR just reports the position.
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  // Copying starts at this stream's current position and writes at the current position of `to`.
  // The two counts differ when the target accepts fewer bytes than were read.
  virtual HRESULT CopyTo(IStream* to, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                         ULARGE_INTEGER* written) = 0;
  // MemoryStream applies writes at once, so its Commit has nothing left to do and its Revert
  // undoes nothing, though both answer S_OK.
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) = 0;
  // MemoryStream does not offer this; its length can be had from Seek with STREAM_SEEK_END and a
  // non-null `position`, at the price of moving the position.
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** copy) = 0;

 protected:
  ~IStream() = default;
};

// The access mode is a number, not a set of bits: STGM_READ is 0 and cannot be tested with &, and
// STGM_READWRITE is not STGM_READ | STGM_WRITE. Other flags are added on top: STGM_CREATE |
// STGM_SHARE_EXCLUSIVE | STGM_READWRITE is 0x1012.
inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr DWORD STGM_CREATE = 0x1000;

// A store of named streams (no nested storages here).
struct IStorage : IUnknown {
  static constexpr IID kIid = {0x0000000B, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                               IStream** stream) = 0;
  // Mind the argument order: `mode` comes third here but second in CreateStream.
  virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2,
                             IStream** stream) = 0;
  virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                IStorage** storage) = 0;
  virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, void* exclude,
                              DWORD reserved, IStorage** storage) = 0;
  virtual HRESULT CopyTo(DWORD exclude_count, const IID* exclude, void* exclude_names,
                         IStorage* to) = 0;
  virtual HRESULT MoveElementTo(LPCOLESTR name, IStorage* to, LPCOLESTR new_name,
                                DWORD flags) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                               void** elements) = 0;
  virtual HRESULT DestroyElement(LPCOLESTR name) = 0;
  virtual HRESULT RenameElement(LPCOLESTR old_name, LPCOLESTR new_name) = 0;
  virtual HRESULT SetElementTimes(LPCOLESTR name, const void* created, const void* accessed,
                                  const void* modified) = 0;
  // MemoryStorage accepts the class, the state bits and the element times without keeping them, so
  // its S_OK does not mean they can be read back.
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

 protected:
  ~IStorage() = default;
};

// --- Persistence -----------------------------------------------------------------

struct IPersist : IUnknown {
  static constexpr IID kIid = {0x0000010C, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  // A container stores this identifier beside the data, so that it can create the same class again
  // before it calls Load.
  virtual HRESULT GetClassID(CLSID* clsid) = 0;

 protected:
  ~IPersist() = default;
};

struct IPersistStreamInit : IPersist {
  static constexpr IID kIid = {0x7FD52380, 0x4E07, 0x101B,
                               {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
  using Base = IPersist;
  // S_OK means changed and S_FALSE unchanged; both pass SUCCEEDED, so compare with S_OK. In a
  // class that also implements IPersistStorage, one override serves both interfaces, since the
  // signatures match.
  virtual HRESULT IsDirty() = 0;
  // A new object gets either Load or InitNew, not both. Loading starts at the stream's current
  // position, so the caller must place the stream first.
  virtual HRESULT Load(IStream* stream) = 0;
  // `clear_dirty` is FALSE when a copy goes elsewhere, so that the object still counts as changed
  // against its own stored data.
  virtual HRESULT Save(IStream* stream, BOOL clear_dirty) = 0;
  // An upper bound in bytes that lets the caller reserve room; Save may write less.
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
  virtual HRESULT InitNew() = 0;

 protected:
  ~IPersistStreamInit() = default;
};

struct IPersistStorage : IPersist {
  static constexpr IID kIid = {0x0000010A, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  using Base = IPersist;
  virtual HRESULT IsDirty() = 0;
  // Unlike a stream, the storage given to InitNew or Load stays with the object, which holds a
  // reference until HandsOffStorage or a replacement in SaveCompleted.
  virtual HRESULT InitNew(IStorage* storage) = 0;
  virtual HRESULT Load(IStorage* storage) = 0;
  // After Save the object must leave its storage unwritten until SaveCompleted. `same_as_load` is
  // TRUE when the target is the storage it was loaded from.
  virtual HRESULT Save(IStorage* storage, BOOL same_as_load) = 0;
  virtual HRESULT SaveCompleted(IStorage* storage) = 0;
  virtual HRESULT HandsOffStorage() = 0;

 protected:
  ~IPersistStorage() = default;
};

// --- The container's side ------------------------------------------------------------

struct IAdviseSink : IUnknown {
  static constexpr IID kIid = {0x0000010F, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  // These notifications return nothing, so a sink can neither refuse one nor report an error.
  virtual void OnDataChange(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual void OnViewChange(DWORD aspect, LONG index) = 0;
  virtual void OnRename(IMoniker* moniker) = 0;
  virtual void OnSave() = 0;
  virtual void OnClose() = 0;

 protected:
  ~IAdviseSink() = default;
};

struct IOleClientSite : IUnknown {
  static constexpr IID kIid = {0x00000118, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  // The container responds by calling the object's persistence interface, so the control must be
  // ready to be re-entered during this call.
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
  virtual HRESULT GetContainer(IOleContainer** container) = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;

 protected:
  ~IOleClientSite() = default;
};

struct IOleWindow : IUnknown {
  static constexpr IID kIid = {0x00000114, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  // A windowless object has no window to give and answers with a failure, so check the result
  // before using the handle.
  virtual HRESULT GetWindow(HWND* window) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;

 protected:
  ~IOleWindow() = default;
};

struct IOleInPlaceUIWindow : IOleWindow {
  static constexpr IID kIid = {0x00000115, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  using Base = IOleWindow;
  virtual HRESULT GetBorder(RECT* border) = 0;
  virtual HRESULT RequestBorderSpace(const RECT* widths) = 0;
  // The RECT holds four border thicknesses, not corners: left 0, top 30, right 0 and bottom 0 ask
  // for a strip of 30 pixels along the top.
  virtual HRESULT SetBorderSpace(const RECT* widths) = 0;
  virtual HRESULT SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) = 0;

 protected:
  ~IOleInPlaceUIWindow() = default;
};

struct IOleInPlaceFrame : IOleInPlaceUIWindow {
  static constexpr IID kIid = {0x00000116, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  using Base = IOleInPlaceUIWindow;
  // Shared menus follow an order: InsertMenus adds the container's items, SetMenu shows the
  // result, and RemoveMenus takes those items out again before the object destroys the menu.
  virtual HRESULT InsertMenus(HMENU shared, void* widths) = 0;
  virtual HRESULT SetMenu(HMENU shared, void* descriptor, HWND active_object) = 0;
  virtual HRESULT RemoveMenus(HMENU shared) = 0;
  virtual HRESULT SetStatusText(LPCOLESTR text) = 0;
  virtual HRESULT EnableModeless(BOOL enable) = 0;
  virtual HRESULT TranslateAccelerator(MSG* message, WORD id) = 0;

 protected:
  ~IOleInPlaceFrame() = default;
};

struct IOleInPlaceSite : IOleWindow {
  static constexpr IID kIid = {0x00000119, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  using Base = IOleWindow;
  // Activation runs from here through OnInPlaceActivate to OnUIActivate, and the way down is the
  // reverse, OnUIDeactivate before OnInPlaceDeactivate. S_FALSE here is a refusal that SUCCEEDED
  // does not catch.
  virtual HRESULT CanInPlaceActivate() = 0;
  virtual HRESULT OnInPlaceActivate() = 0;
  virtual HRESULT OnUIActivate() = 0;
  // The frame and document windows may come back null: the controls here
  // merge no menus or tool bars.
  virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                   RECT* position, RECT* clip, OLEINPLACEFRAMEINFO* info) = 0;
  virtual HRESULT Scroll(SIZE scroll_extent) = 0;
  virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
  virtual HRESULT OnInPlaceDeactivate() = 0;
  virtual HRESULT DiscardUndoState() = 0;
  virtual HRESULT DeactivateAndUndo() = 0;
  // A request rather than a report: the control asks for `position`, and the container grants a
  // rectangle, perhaps another one, through SetObjectRects.
  virtual HRESULT OnPosRectChange(const RECT* position) = 0;

 protected:
  ~IOleInPlaceSite() = default;
};

struct IOleControlSite : IUnknown {
  static constexpr IID kIid = {0xB196B289, 0xBAB4, 0x101A,
                               {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  // Tells the container to call IOleControl::GetControlInfo again, because it may have kept the
  // earlier accelerator table.
  virtual HRESULT OnControlInfoChanged() = 0;
  virtual HRESULT LockInPlaceActive(BOOL lock) = 0;
  virtual HRESULT GetExtendedControl(IDispatch** control) = 0;
  // `flags` picks the direction, so either point may be the input and the other the output. The
  // HIMETRIC side is in whole units, the container side in floats.
  virtual HRESULT TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) = 0;
  virtual HRESULT TranslateAccelerator(MSG* message, DWORD modifiers) = 0;
  virtual HRESULT OnFocus(BOOL got) = 0;
  virtual HRESULT ShowPropertyFrame() = 0;

 protected:
  ~IOleControlSite() = default;
};

struct IPropertyNotifySink : IUnknown {
  static constexpr IID kIid = {0x9BFBBC02, 0xEFF1, 0x101A,
                               {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT OnChanged(DISPID id) = 0;
  // Asked before a change, whereas OnChanged follows it. S_FALSE forbids the change yet passes
  // SUCCEEDED, so compare with S_OK before storing the new value.
  virtual HRESULT OnRequestEdit(DISPID id) = 0;

 protected:
  ~IPropertyNotifySink() = default;
};

// --- The control's side -------------------------------------------------------------

struct IViewObject : IUnknown {
  static constexpr IID kIid = {0x0000010D, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  // Draws onto `dc` within `bounds` (pixels; a RECTL).
  virtual HRESULT Draw(DWORD aspect, LONG index, void* aspect_info, DVTARGETDEVICE* device,
                       HDC target_dc, HDC dc, const RECTL* bounds, const RECTL* window_bounds,
                       BOOL (*keep_going)(ULONG_PTR), ULONG_PTR keep_going_argument) = 0;
  virtual HRESULT GetColorSet(DWORD aspect, LONG index, void* aspect_info,
                              DVTARGETDEVICE* device, HDC target_dc, LOGPALETTE** colors) = 0;
  // The value returned through `freeze` must be kept, since Unfreeze takes it to end this
  // particular freeze.
  virtual HRESULT Freeze(DWORD aspect, LONG index, void* aspect_info, DWORD* freeze) = 0;
  virtual HRESULT Unfreeze(DWORD freeze) = 0;
  // A view holds one sink at a time: a new one replaces the last and null ends the connection.
  // IOleObject::Advise instead accepts several and tells them apart by cookie.
  virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
  virtual HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) = 0;

 protected:
  ~IViewObject() = default;
};

struct IViewObject2 : IViewObject {
  static constexpr IID kIid = {0x00000127, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  using Base = IViewObject;
  // The size is in HIMETRIC, 2540 units to the inch, so 2540 becomes 96 pixels at 96 dots per
  // inch. The parameters differ from IOleObject::GetExtent, so a control with both interfaces
  // overrides each.
  virtual HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, SIZEL* size) = 0;

 protected:
  ~IViewObject2() = default;
};

struct IViewObjectEx : IViewObject2 {
  static constexpr IID kIid = {0x3AF24292, 0x0C96, 0x11CE,
                               {0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A, 0xB8}};
  using Base = IViewObject2;
  virtual HRESULT GetRect(DWORD aspect, RECTL* rect) = 0;
  virtual HRESULT GetViewStatus(DWORD* status) = 0;
  // The caller passes `bounds` because an inactive object does not know where it is shown. The
  // answer is the HITRESULT value in `result`; the HRESULT only tells whether the test could be
  // made.
  virtual HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location,
                                LONG close_hint, DWORD* result) = 0;
  virtual HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location,
                               LONG close_hint, DWORD* result) = 0;
  // info->dwExtentMode says how to treat info->sizelProposed, and the size the object prefers
  // comes back in `size`.
  virtual HRESULT GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device,
                                   HDC target_dc, DVEXTENTINFO* info, SIZEL* size) = 0;

 protected:
  ~IViewObjectEx() = default;
};

// An object that lists both this and IOleInPlaceActiveObject has two IOleWindow bases. Object
// tries its listed types in order, so a query for IOleWindow gets the one from the type listed
// first.
struct IOleInPlaceObject : IOleWindow {
  static constexpr IID kIid = {0x00000113, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  using Base = IOleWindow;
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT UIDeactivate() = 0;
  // The visible part is where the two rectangles meet: position (10, 10, 110, 60) with clip (0, 0,
  // 80, 200) leaves 70 by 50 pixels. `position` still sets the scale and origin of the drawing.
  virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
  virtual HRESULT ReactivateAndUndo() = 0;

 protected:
  ~IOleInPlaceObject() = default;
};

struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
  static constexpr IID kIid = {0x1C2056CC, 0x5EF4, 0x101B,
                               {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
  using Base = IOleInPlaceObject;
  // S_FALSE means the object did not handle the message and the container should do the default
  // processing; `result` counts only when it was handled.
  virtual HRESULT OnWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                  LRESULT* result) = 0;
  virtual HRESULT GetDropTarget(IUnknown** target) = 0;

 protected:
  ~IOleInPlaceObjectWindowless() = default;
};

struct IOleInPlaceActiveObject : IOleWindow {
  static constexpr IID kIid = {0x00000117, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  using Base = IOleWindow;
  // S_OK means the key was used up and S_FALSE that the caller should go on with it, so SUCCEEDED
  // cannot tell them apart.
  virtual HRESULT TranslateAccelerator(MSG* message) = 0;
  virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
  virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
  virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window,
                               BOOL frame_window) = 0;
  virtual HRESULT EnableModeless(BOOL enable) = 0;

 protected:
  ~IOleInPlaceActiveObject() = default;
};

struct IOleControl : IUnknown {
  static constexpr IID kIid = {0xB196B288, 0xBAB4, 0x101A,
                               {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
  virtual HRESULT OnMnemonic(MSG* message) = 0;
  virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
  // Freezes nest: events resume when as many FALSE calls as TRUE calls have arrived.
  virtual HRESULT FreezeEvents(BOOL freeze) = 0;

 protected:
  ~IOleControl() = default;
};

struct IOleObject : IUnknown {
  static constexpr IID kIid = {0x00000112, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  // Null detaches the object from its site. With OLEMISC_SETCLIENTSITEFIRST in its status, the
  // object needs the site before Load or InitNew, so the container has to read GetMiscStatus
  // early.
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  virtual HRESULT SetHostNames(LPCOLESTR container_app, LPCOLESTR container_object) = 0;
  virtual HRESULT Close(DWORD save_option) = 0;
  virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
  virtual HRESULT InitFromData(IUnknown* data, BOOL creation, DWORD reserved) = 0;
  virtual HRESULT GetClipboardData(DWORD reserved, IUnknown** data) = 0;
  // OLEIVERB_INPLACEACTIVATE, _SHOW, _UIACTIVATE, _PRIMARY activate in place
  // in `parent` at `position`; OLEIVERB_HIDE deactivates.
  virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index,
                         HWND parent, const RECT* position) = 0;
  virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT IsUpToDate() = 0;
  virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
  // The object allocates the name as task memory and the caller frees it with CoTaskMemFree.
  virtual HRESULT GetUserType(DWORD form, LPOLESTR* name) = 0;
  // Sizes in HIMETRIC (0.01 mm).
  virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
  virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
  virtual HRESULT Advise(IAdviseSink* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumAdvise(IEnumSTATDATA** advises) = 0;
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
  virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;

 protected:
  ~IOleObject() = default;
};

struct ISpecifyPropertyPages : IUnknown {
  static constexpr IID kIid = {0xB196B28B, 0xBAB4, 0x101A,
                               {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT GetPages(CAUUID* pages) = 0;

 protected:
  ~ISpecifyPropertyPages() = default;
};

// What a container hands a control in one call (QACONTAINER) and what it
// gets back (QACONTROL); the fields the controls here use.
struct QACONTAINER {
  ULONG cbSize = sizeof(QACONTAINER);
  // The interface pointers here are lent for the call; a control that keeps one must take its own
  // reference.
  IOleClientSite* pClientSite = nullptr;
  IAdviseSink* pAdviseSink = nullptr;
  IPropertyNotifySink* pPropertyNotifySink = nullptr;
  IUnknown* pUnkEventSink = nullptr;
  DWORD dwAmbientFlags = 0;
  DWORD colorFore = 0;
  DWORD colorBack = 0;
  void* pFont = nullptr;
  void* pUndoMgr = nullptr;
  DWORD dwAppearance = 0;
  LONG lcid = 0;
  void* hpal = nullptr;
  void* pBindHost = nullptr;
  void* pOleControlSite = nullptr;
  void* pServiceProvider = nullptr;
};
struct QACONTROL {
  ULONG cbSize = sizeof(QACONTROL);
  DWORD dwMiscStatus = 0;
  DWORD dwViewStatus = 0;
  // This and dwPropNotifyCookie identify the connections to pUnkEventSink and pPropertyNotifySink;
  // the container needs them to disconnect later.
  DWORD dwEventCookie = 0;
  DWORD dwPropNotifyCookie = 0;
  DWORD dwPointerActivationPolicy = 0;
};

struct IQuickActivate : IUnknown {
  static constexpr IID kIid = {0xCF51ED10, 0x62FE, 0x11CF,
                               {0xBF, 0x86, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0x36}};
  // One call takes the place of separate ones for the site, the sinks and the status bits. Loading
  // is not part of it: Load or InitNew still follows.
  virtual HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) = 0;
  virtual HRESULT SetContentExtent(SIZEL* size) = 0;
  virtual HRESULT GetContentExtent(SIZEL* size) = 0;

 protected:
  ~IQuickActivate() = default;
};

struct IDataObject : IUnknown {
  static constexpr IID kIid = {0x0000010E, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  // GetData lets the object supply the storage in `medium`, which the caller then frees;
  // GetDataHere fills a medium the caller has already allocated.
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
  // With `release` TRUE a successful call hands the medium to the object, which then frees it;
  // with FALSE it stays the caller's.
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                          DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** advises) = 0;

 protected:
  ~IDataObject() = default;
};

// These are references to the kIid constants, not copies, so either spelling works in a
// comparison. ISequentialStream, IOleInPlaceUIWindow, IOleInPlaceFrame and IPropertyNotifySink
// have no such alias here; use their kIid.
inline constexpr const IID& IID_IViewObject = IViewObject::kIid;
inline constexpr const IID& IID_IViewObject2 = IViewObject2::kIid;
inline constexpr const IID& IID_IViewObjectEx = IViewObjectEx::kIid;
inline constexpr const IID& IID_IOleWindow = IOleWindow::kIid;
inline constexpr const IID& IID_IOleInPlaceObject = IOleInPlaceObject::kIid;
inline constexpr const IID& IID_IOleInPlaceObjectWindowless = IOleInPlaceObjectWindowless::kIid;
inline constexpr const IID& IID_IOleInPlaceActiveObject = IOleInPlaceActiveObject::kIid;
inline constexpr const IID& IID_IOleControl = IOleControl::kIid;
inline constexpr const IID& IID_IOleObject = IOleObject::kIid;
inline constexpr const IID& IID_IPersist = IPersist::kIid;
inline constexpr const IID& IID_IPersistStreamInit = IPersistStreamInit::kIid;
inline constexpr const IID& IID_IPersistStorage = IPersistStorage::kIid;
inline constexpr const IID& IID_ISpecifyPropertyPages = ISpecifyPropertyPages::kIid;
inline constexpr const IID& IID_IQuickActivate = IQuickActivate::kIid;
inline constexpr const IID& IID_IDataObject = IDataObject::kIid;
inline constexpr const IID& IID_IOleClientSite = IOleClientSite::kIid;
inline constexpr const IID& IID_IOleInPlaceSite = IOleInPlaceSite::kIid;
inline constexpr const IID& IID_IOleControlSite = IOleControlSite::kIid;
inline constexpr const IID& IID_IAdviseSink = IAdviseSink::kIid;
inline constexpr const IID& IID_IStream = IStream::kIid;
inline constexpr const IID& IID_IStorage = IStorage::kIid;
