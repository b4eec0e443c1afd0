/*
 * Answers an OLE container on behalf of a control, leaving the drawing and the window to
 * overridable hooks. The container hands over a client site by SetClientSite, DoVerb or
 * QuickActivate; DoVerb then leads to InPlaceActivate, which negotiates with the site and has the
 * window created, and Close or InPlaceDeactivate undoes this. The site must be set before the
 * first activation. SetExtent marks the control dirty when the size changes, and the stream and
 * storage forms of Load and Save share one small record that holds the extent. Sites and sinks are
 * raw pointers that each own a reference, taken and dropped through the helpers below.
 */
#include "platform/com/control_kit.h"

#include <cstdint>

#include "platform/com/connection_point.h"
#include "platform/com/guid.h"
#include "platform/win32/window_types.h"

namespace mfd::com {
namespace {

// Two inches in HIMETRIC (0.01 mm), ATL's first extent.
constexpr LONG kDefaultExtent = 2 * 2540;
// Version word that leads the persisted extent.
constexpr DWORD kPersistVersion = 0x0300;
// 12 bytes: the version at offset 0, the width at 4 and the height at 8. Save and Load use these
// offsets directly, so a new field means changing both.
constexpr ULONG kPersistedSize = 3 * sizeof(DWORD);
// Both storage methods open the stream by this name; with another name, controls saved earlier
// would no longer load.
constexpr OLECHAR kContentsStream[] = u"Contents";

// Empties the slot before calling Release, because Release may run foreign code that comes back
// into the control and must not find the pointer being dropped.
template <typename T>
void ReleaseRef(T*& p) {
  if (p != nullptr) {
    T* held = p;
    p = nullptr;
    held->Release();
  }
}

// Takes the new reference before dropping the old one. When both are the same object, the reverse
// order could destroy it in between. A null `value` just empties the slot.
template <typename T>
void Assign(T*& slot, T* value) {
  if (value != nullptr) value->AddRef();
  ReleaseRef(slot);
  slot = value;
}

// Lowest byte first whatever the machine's byte order: 0x0300 is stored as 00 03 00 00.
void PutDword(std::uint8_t* at, DWORD value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
DWORD GetDword(const std::uint8_t* at) {
  DWORD value = 0;
  // Widened to DWORD before the shift; as an int, a top byte of 0x80 or more would be shifted into
  // the sign bit.
  for (int i = 0; i < 4; ++i) value |= static_cast<DWORD>(at[i]) << (8 * i);
  return value;
}

// Left and top edges belong to the rectangle, right and bottom do not: with bounds from 0 to 10, x
// = 9 is inside and x = 10 is outside.
bool Inside(const RECT& bounds, LONG x, LONG y) {
  return x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
}

}  // namespace

OleControl::OleControl() {
  extent_.cx = kDefaultExtent;
  extent_.cy = kDefaultExtent;
}

// Only drops the references still held. Telling the in-place site that activation has ended is the
// work of InPlaceDeactivate.
OleControl::~OleControl() {
  ReleaseRef(in_place_site_);
  ReleaseRef(client_site_);
  ReleaseRef(view_sink_);
  for (IAdviseSink*& sink : advise_sinks_) ReleaseRef(sink);
}

// The control inherits IUnknown through many interfaces, so a direct conversion would be
// ambiguous; going through IOleObject picks one of them.
IUnknown* OleControl::Self() { return static_cast<IOleObject*>(this); }

// Finds the interface but takes no reference, so the caller must add one. On E_NOINTERFACE *out is
// left as it was. Each interface has its own table inside the object, hence the cast to the exact
// type before the pointer becomes void*.
HRESULT OleControl::KitQueryInterface(REFIID iid, void** out) {
  void* found = nullptr;
  // The ids of base interfaces get the derived pointer, since a derived interface's table starts
  // with the methods of its base.
  if (iid == IID_IViewObjectEx || iid == IID_IViewObject2 || iid == IID_IViewObject) {
    found = static_cast<IViewObjectEx*>(this);
  } else if (iid == IID_IOleInPlaceObjectWindowless || iid == IID_IOleInPlaceObject ||
             iid == IID_IOleWindow) {
    found = static_cast<IOleInPlaceObjectWindowless*>(this);
  } else if (iid == IID_IOleInPlaceActiveObject) {
    found = static_cast<IOleInPlaceActiveObject*>(this);
  } else if (iid == IID_IOleControl) {
    found = static_cast<IOleControl*>(this);
  } else if (iid == IID_IOleObject) {
    found = static_cast<IOleObject*>(this);
  } else if (iid == IID_IPersistStreamInit || iid == IID_IPersist) {
    found = static_cast<IPersistStreamInit*>(this);
  } else if (iid == IID_ISpecifyPropertyPages) {
    found = static_cast<ISpecifyPropertyPages*>(this);
  } else if (iid == IID_IQuickActivate) {
    found = static_cast<IQuickActivate*>(this);
  } else if (iid == IID_IPersistStorage) {
    found = static_cast<IPersistStorage*>(this);
  } else if (iid == IID_IDataObject) {
    found = static_cast<IDataObject*>(this);
  } else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2) {
    found = static_cast<IProvideClassInfo2*>(this);
  }
  if (found == nullptr) return E_NOINTERFACE;
  *out = found;
  return S_OK;
}

void OleControl::OnDraw(HDC, const RECTL&) {}

// With this default, InPlaceActivate ends in E_FAIL unless ControlWindow() already has a window,
// so a control that is to be activated in place overrides it.
HWND OleControl::CreateControlWindow(HWND, const RECT&, DWORD) { return nullptr; }

void OleControl::MoveControlWindow(const RECT&) {}

// --- IViewObject, IViewObject2, IViewObjectEx -------------------------------------

HRESULT OleControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc,
                         const RECTL* bounds, const RECTL*, BOOL (*)(ULONG_PTR), ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  // These two are all that drawing relies on; the target device, the metafile bounds and the
  // continue callback are ignored.
  if (dc == nullptr || bounds == nullptr) return E_INVALIDARG;
  OnDraw(dc, *bounds);
  return S_OK;
}

HRESULT OleControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) {
  return E_NOTIMPL;
}
HRESULT OleControl::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
HRESULT OleControl::Unfreeze(DWORD) { return E_NOTIMPL; }

HRESULT OleControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  // There is room for one view sink: a new one replaces the old, and null removes it. The aspects
  // and flags are kept for GetAdvise to hand back.
  Assign(view_sink_, sink);
  view_aspects_ = aspects;
  view_flags_ = flags;
  return S_OK;
}

HRESULT OleControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects != nullptr) *aspects = view_aspects_;
  if (flags != nullptr) *flags = view_flags_;
  // Each out parameter is optional. A sink handed out carries a reference that the caller
  // releases; it is null when none is set.
  if (sink != nullptr) {
    *sink = view_sink_;
    if (view_sink_ != nullptr) view_sink_->AddRef();
  }
  return S_OK;
}

HRESULT OleControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size) {
  // The index and target device make no difference to the size, so this shares the IOleObject
  // version with its aspect and null checks.
  return GetExtent(aspect, size);
}

HRESULT OleControl::GetRect(DWORD, RECTL*) { return E_NOTIMPL; }

HRESULT OleControl::GetViewStatus(DWORD* status) {
  // The status promises a solid, opaque background, which lets a container skip painting behind
  // the control. A control that leaves parts of its rectangle unpainted must override this.
  if (status == nullptr) return E_POINTER;
  *status = VIEWSTATUS_SOLIDBKGND | VIEWSTATUS_OPAQUE;
  return S_OK;
}

HRESULT OleControl::QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, LONG,
                                  DWORD* result) {
  if (result == nullptr || bounds == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  *result = Inside(*bounds, location.x, location.y) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

HRESULT OleControl::QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location, LONG,
                                 DWORD* result) {
  if (result == nullptr || bounds == nullptr || location == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  // Strict comparisons, so rectangles that merely touch do not overlap: bounds ending at 10 and a
  // location starting at 10 give HITRESULT_OUTSIDE.
  const bool overlaps = location->left < bounds->right && bounds->left < location->right &&
                        location->top < bounds->bottom && bounds->top < location->bottom;
  *result = overlaps ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

HRESULT OleControl::GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*,
                                     SIZEL*) {
  return E_NOTIMPL;
}

// --- In place ------------------------------------------------------------------------

HRESULT OleControl::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = ControlWindow();
  // A missing window is reported twice, by the null already written and by E_FAIL.
  return *window != nullptr ? S_OK : E_FAIL;
}

HRESULT OleControl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// An inactive control asks the site for its in-place interface, for permission and for a parent
// window, then gets its own window. The active flag and the site member are set only after all of
// that succeeds. A control that is already active skips to the UI step.
HRESULT OleControl::InPlaceActivate(LONG verb) {
  if (!in_place_active_) {
    if (client_site_ == nullptr) return E_UNEXPECTED;
    IOleInPlaceSite* site = nullptr;
    if (FAILED(client_site_->QueryInterface(IID_IOleInPlaceSite,
                                            reinterpret_cast<void**>(&site))) ||
        site == nullptr) {
      return E_FAIL;
    }
    HRESULT hr = site->CanInPlaceActivate();
    // A site refuses with S_FALSE, which SUCCEEDED would accept, so the test is for S_OK itself.
    // The refusal is returned as E_FAIL so that the caller does not take it for success.
    if (hr != S_OK) {
      site->Release();
      return FAILED(hr) ? hr : E_FAIL;
    }
    HWND parent = nullptr;
    RECT position;
    RECT clip;
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    if (FAILED(hr = site->OnInPlaceActivate()) || FAILED(hr = site->GetWindow(&parent)) ||
        FAILED(hr = site->GetWindowContext(&frame, &document, &position, &clip, nullptr))) {
      site->Release();
      return hr;
    }
    // The kit merges no menus: the frame and document windows are not used.
    if (frame != nullptr) frame->Release();
    if (document != nullptr) document->Release();
    // A window that already exists is used again. If creation fails, the site has already heard
    // OnInPlaceActivate, so it gets the matching OnInPlaceDeactivate before its reference goes.
    if (ControlWindow() == nullptr && CreateControlWindow(parent, position, 0) == nullptr) {
      site->OnInPlaceDeactivate();
      site->Release();
      return E_FAIL;
    }
    in_place_site_ = site;  // keeps the reference
    in_place_active_ = true;
  }
  // Also reached when the control was in-place active before, so a later UIACTIVATE can raise a
  // plain activation. The flag is set before the call, so a nested request from the site does not
  // announce it twice.
  if (verb == OLEIVERB_UIACTIVATE && !ui_active_) {
    ui_active_ = true;
    in_place_site_->OnUIActivate();
  }
  return S_OK;
}

HRESULT OleControl::InPlaceDeactivate() {
  if (!in_place_active_) return S_OK;
  // Must come first: it notifies through in_place_site_, which is cleared further down.
  UIDeactivate();
  in_place_active_ = false;
  DestroyControlWindow();
  IOleInPlaceSite* site = in_place_site_;
  // The local now carries the reference. With the member and the active flag cleared before the
  // site is called, a nested InPlaceDeactivate returns at once and the site is told a single time.
  in_place_site_ = nullptr;
  if (site != nullptr) {
    site->OnInPlaceDeactivate();
    site->Release();
  }
  return S_OK;
}

HRESULT OleControl::UIDeactivate() {
  if (!ui_active_) return S_OK;
  // Cleared before the site is told, so a nested call does nothing. The FALSE below says that no
  // undo state is kept.
  ui_active_ = false;
  if (in_place_site_ != nullptr) in_place_site_->OnUIDeactivate(FALSE);
  return S_OK;
}

HRESULT OleControl::SetObjectRects(const RECT* position, const RECT*) {
  if (position == nullptr) return E_POINTER;
  // Without a window there is nothing to move and the call still succeeds; the position is not
  // remembered. The clip rectangle is ignored.
  if (ControlWindow() != nullptr) MoveControlWindow(*position);
  return S_OK;
}

HRESULT OleControl::ReactivateAndUndo() { return E_NOTIMPL; }

// S_FALSE means the message was not handled, so the container carries on with its own processing;
// TranslateAccelerator answers the same for keys.
HRESULT OleControl::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) { return S_FALSE; }
HRESULT OleControl::GetDropTarget(IUnknown**) { return E_NOTIMPL; }
HRESULT OleControl::TranslateAccelerator(MSG*) { return S_FALSE; }
HRESULT OleControl::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT OleControl::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT OleControl::ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
HRESULT OleControl::EnableModeless(BOOL) { return S_OK; }

// --- IOleControl -------------------------------------------------------------------------

HRESULT OleControl::GetControlInfo(CONTROLINFO*) { return E_NOTIMPL; }
HRESULT OleControl::OnMnemonic(MSG*) { return E_NOTIMPL; }
HRESULT OleControl::OnAmbientPropertyChange(DISPID) { return S_OK; }

HRESULT OleControl::FreezeEvents(BOOL freeze) {
  // Freezes nest, and a surplus unfreeze is ignored: two freezes and one unfreeze leave 1, while
  // an unfreeze at 0 stays at 0.
  frozen_events_ += freeze ? 1 : (frozen_events_ > 0 ? -1 : 0);
  return S_OK;
}

// --- IOleObject ------------------------------------------------------------------------

HRESULT OleControl::SetClientSite(IOleClientSite* site) {
  // Null detaches the control; activating an inactive control then fails with E_UNEXPECTED.
  Assign(client_site_, site);
  return S_OK;
}

HRESULT OleControl::GetClientSite(IOleClientSite** site) {
  if (site == nullptr) return E_POINTER;
  *site = client_site_;
  if (client_site_ != nullptr) client_site_->AddRef();
  return S_OK;
}

HRESULT OleControl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT OleControl::Close(DWORD save_option) {
  // Deactivation comes before saving and before the OnClose calls, so sinks hear of the close when
  // the window is already gone.
  InPlaceDeactivate();
  // The control does not write itself here: it asks the site, which is expected to call back into
  // one of the Save methods.
  if (save_option == OLECLOSE_SAVEIFDIRTY && dirty_ && client_site_ != nullptr) {
    client_site_->SaveObject();
  }
  for (IAdviseSink*& sink : advise_sinks_) {
    // Slots emptied by Unadvise stay in the vector as null, hence the test.
    if (sink != nullptr) sink->OnClose();
  }
  return S_OK;
}

HRESULT OleControl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }
HRESULT OleControl::GetMoniker(DWORD, DWORD, IMoniker**) { return E_NOTIMPL; }
HRESULT OleControl::InitFromData(IUnknown*, BOOL, DWORD) { return E_NOTIMPL; }
HRESULT OleControl::GetClipboardData(DWORD, IUnknown**) { return E_NOTIMPL; }

HRESULT OleControl::DoVerb(LONG verb, MSG*, IOleClientSite* site, LONG, HWND, const RECT*) {
  // A site passed with the verb is adopted only when none is set; it does not replace the existing
  // one.
  if (site != nullptr && client_site_ == nullptr) SetClientSite(site);
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
      // The verb is passed on because UIACTIVATE adds the UI step, while the other three stop at
      // in-place activation.
      return InPlaceActivate(verb);
    case OLEIVERB_HIDE:
      UIDeactivate();
      return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
      // No undo state is ever kept, so there is nothing to discard.
      return S_OK;
    default:
      return E_NOTIMPL;  // no property pages, no other verbs
  }
}

HRESULT OleControl::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs != nullptr) *verbs = nullptr;
  return E_NOTIMPL;
}
HRESULT OleControl::Update() { return S_OK; }
HRESULT OleControl::IsUpToDate() { return S_OK; }

HRESULT OleControl::GetUserClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = ControlClassId();
  return S_OK;
}

HRESULT OleControl::GetUserType(DWORD, LPOLESTR* name) {
  if (name != nullptr) *name = nullptr;
  // Sends the caller to the registry for the type name; the pointer is nulled so that nobody frees
  // an unset one.
  return OLE_S_USEREG;
}

HRESULT OleControl::SetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (size == nullptr) return E_POINTER;
  // Only a real change makes the control dirty: setting 5080 by 5080 on a new control leaves it
  // unmodified. The flag is not cleared here, even if the size returns to its saved value.
  if (size->cx != extent_.cx || size->cy != extent_.cy) dirty_ = true;
  extent_ = *size;
  return S_OK;
}

HRESULT OleControl::GetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (size == nullptr) return E_POINTER;
  *size = extent_;
  return S_OK;
}

// The cookie is the slot number plus one. Slots are not reused here, unlike in ConnectionPoint:
// after cookies 1 and 2, Unadvise(1) and a new Advise give 3, so an old cookie cannot reach
// another sink.
HRESULT OleControl::Advise(IAdviseSink* sink, DWORD* cookie) {
  if (sink == nullptr || cookie == nullptr) return E_INVALIDARG;
  sink->AddRef();
  advise_sinks_.push_back(sink);
  *cookie = static_cast<DWORD>(advise_sinks_.size());
  return S_OK;
}

HRESULT OleControl::Unadvise(DWORD cookie) {
  // Refuses 0, a number beyond the last slot and a cookie that was already unadvised.
  if (cookie == 0 || cookie > advise_sinks_.size() || advise_sinks_[cookie - 1] == nullptr) {
    return OLE_E_NOCONNECTION;
  }
  // The slot is emptied but not erased, as erasing would shift later sinks and break their
  // cookies.
  ReleaseRef(advise_sinks_[cookie - 1]);
  return S_OK;
}

HRESULT OleControl::EnumAdvise(IEnumSTATDATA** advises) {
  if (advises != nullptr) *advises = nullptr;
  return E_NOTIMPL;
}

HRESULT OleControl::GetMiscStatus(DWORD, DWORD* status) {
  if (status == nullptr) return E_POINTER;
  *status = ControlMiscStatus();
  return S_OK;
}

HRESULT OleControl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// --- Persistence ---------------------------------------------------------------------------

HRESULT OleControl::GetClassID(CLSID* clsid) { return GetUserClassID(clsid); }

// Both answers are success codes, so callers must compare with S_OK instead of using SUCCEEDED.
HRESULT OleControl::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT OleControl::Load(IStream* stream) {
  if (stream == nullptr) return E_POINTER;
  std::uint8_t bytes[kPersistedSize];
  ULONG read = 0;
  // A stream may succeed with fewer bytes than asked for, so the count is checked as well as the
  // result.
  const HRESULT hr = stream->Read(bytes, kPersistedSize, &read);
  if (FAILED(hr)) return hr;
  if (read != kPersistedSize) return E_FAIL;  // cut short: the extent stays as it was
  // A later version's data starts the same way; its extent still applies.
  extent_.cx = static_cast<LONG>(GetDword(bytes + 4));
  // The offsets mirror Save: bytes D8 13 00 00 give 0x13D8, which is 5080.
  extent_.cy = static_cast<LONG>(GetDword(bytes + 8));
  // The control now matches the stream, so there is nothing to save.
  dirty_ = false;
  return S_OK;
}

HRESULT OleControl::Save(IStream* stream, BOOL clear_dirty) {
  if (stream == nullptr) return E_POINTER;
  std::uint8_t bytes[kPersistedSize];
  PutDword(bytes, kPersistVersion);
  PutDword(bytes + 4, static_cast<DWORD>(extent_.cx));
  PutDword(bytes + 8, static_cast<DWORD>(extent_.cy));
  ULONG written = 0;
  const HRESULT hr = stream->Write(bytes, kPersistedSize, &written);
  if (FAILED(hr)) return hr;
  // A write that succeeds but stops short is reported as a full medium; the control stays dirty.
  if (written != kPersistedSize) return STG_E_MEDIUMFULL;
  // With `clear_dirty` false the caller is writing a copy, and the control still counts as
  // changed.
  if (clear_dirty) dirty_ = false;
  return S_OK;
}

HRESULT OleControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (size == nullptr) return E_POINTER;
  // Exact, not an estimate: Save writes this many bytes whatever the extent is.
  size->QuadPart = kPersistedSize;
  return S_OK;
}

// Returns to the constructor's extent and counts as unmodified, so a fresh control does not ask to
// be saved.
HRESULT OleControl::InitNew() {
  extent_.cx = kDefaultExtent;
  extent_.cy = kDefaultExtent;
  dirty_ = false;
  return S_OK;
}

// Writes nothing to the storage; the stream is first created by Save.
HRESULT OleControl::InitNew(IStorage*) { return InitNew(); }

HRESULT OleControl::Load(IStorage* storage) {
  if (storage == nullptr) return E_POINTER;
  IStream* stream = nullptr;
  // Structured storage requires exclusive sharing for the streams inside it. If the stream is
  // absent, the error is returned and the extent stays as it was.
  HRESULT hr = storage->OpenStream(kContentsStream, nullptr,
                                   STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
  if (FAILED(hr)) return hr;
  // Kept in `hr` so that the stream is released whether or not loading worked.
  hr = Load(stream);
  stream->Release();
  return hr;
}

HRESULT OleControl::Save(IStorage* storage, BOOL) {
  if (storage == nullptr) return E_POINTER;
  IStream* stream = nullptr;
  // STGM_CREATE replaces a stream left by an earlier save; without it a second save to the same
  // storage would fail.
  HRESULT hr = storage->CreateStream(
      kContentsStream, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0, &stream);
  if (FAILED(hr)) return hr;
  hr = Save(stream, TRUE);
  stream->Release();
  return hr;
}

// No storage or stream is held between calls, so neither this nor HandsOffStorage has anything to
// reopen or let go.
HRESULT OleControl::SaveCompleted(IStorage*) { return S_OK; }
HRESULT OleControl::HandsOffStorage() { return S_OK; }

// --- Property pages, quick activation --------------------------------------------------------

HRESULT OleControl::GetPages(CAUUID* pages) {
  if (pages == nullptr) return E_POINTER;
  // An empty list with S_OK: the control has no property pages, and the caller has no array to
  // free.
  pages->cElems = 0;
  pages->pElems = nullptr;
  return S_OK;
}

// Does in one call what a container otherwise does in several: it sets the site and the view sink,
// reads the status words and connects the event sinks.
HRESULT OleControl::QuickActivate(QACONTAINER* container, QACONTROL* control) {
  if (container == nullptr || control == nullptr) return E_POINTER;
  // The caller fills in both sizes. A smaller QACONTROL would be written past its end below, so it
  // is refused before anything changes.
  if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL)) {
    return E_INVALIDARG;
  }
  SetClientSite(container->pClientSite);
  if (container->pAdviseSink != nullptr) {
    SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
  }
  control->dwMiscStatus = ControlMiscStatus();
  GetViewStatus(&control->dwViewStatus);
  // Cookies start at 1, so 0 tells the container that a sink is not connected.
  control->dwEventCookie = 0;
  control->dwPropNotifyCookie = 0;
  control->dwPointerActivationPolicy = 0;
  ComPtr<IConnectionPointContainer> points;
  // Asks through Self() so that the control's own QueryInterface answers, as connection points
  // come from the derived class and not from the kit.
  if (FAILED(Self()->QueryInterface(IID_IConnectionPointContainer, points.PutVoid()))) {
    return S_OK;  // a control without events
  }
  // A sink that does not take the interface is not connected: its cookie stays 0.
  const auto connect = [&](IUnknown* sink, const IID& iid, DWORD* cookie) {
    ComPtr<IConnectionPoint> point;
    if (sink != nullptr && SUCCEEDED(points->FindConnectionPoint(iid, point.Put()))) {
      // The result is dropped on purpose: a refused sink does not make the whole activation fail,
      // and the container sees it from the cookie.
      point->Advise(sink, cookie);
    }
  };
  connect(container->pUnkEventSink, DefaultEventsIid(), &control->dwEventCookie);
  connect(container->pPropertyNotifySink, IID_IPropertyNotifySink,
          &control->dwPropNotifyCookie);
  return S_OK;
}

// Quick activation names no aspect, so the content aspect is filled in; the dirty rule of
// SetExtent applies here too.
HRESULT OleControl::SetContentExtent(SIZEL* size) { return SetExtent(DVASPECT_CONTENT, size); }
HRESULT OleControl::GetContentExtent(SIZEL* size) { return GetExtent(DVASPECT_CONTENT, size); }

// --- IDataObject ------------------------------------------------------------------------------

HRESULT OleControl::GetData(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }
HRESULT OleControl::GetDataHere(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }
// Answers as GetData does, so a container that asks first learns that no format is offered.
HRESULT OleControl::QueryGetData(FORMATETC*) { return DV_E_FORMATETC; }
HRESULT OleControl::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }
HRESULT OleControl::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }
HRESULT OleControl::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
  if (formats != nullptr) *formats = nullptr;
  return E_NOTIMPL;
}
HRESULT OleControl::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
  return OLE_E_ADVISENOTSUPPORTED;
}
HRESULT OleControl::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT OleControl::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

// --- IProvideClassInfo, IProvideClassInfo2 ------------------------------------------------------

HRESULT OleControl::GetClassInfo(ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  // There is no type information to give; a container can still learn the event interface through
  // GetGUID.
  return E_NOTIMPL;
}

HRESULT OleControl::GetGUID(DWORD kind, GUID* guid) {
  if (guid == nullptr) return E_POINTER;
  // Just one kind is known. For any other the result is zeroed, so the caller does not read a
  // leftover id.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID{};
    return E_INVALIDARG;
  }
  *guid = DefaultEventsIid();
  // This is the same id that QuickActivate uses to find the event point, so both routes lead a
  // container to one interface.
  return S_OK;
}

}  // namespace mfd::com
