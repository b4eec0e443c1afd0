/*
 * Turns discovery settings and found devices into COM elements that a client reads and writes:
 * scalars carry one value, composites and collections carry a CElementList of children, and
 * iterators walk such a list. A found device becomes a composite of scalars through MakeDevice.
 * Settings travel both ways: GetValue on the settings composite takes over the module's list and
 * has it filled, and SetValue pushes that list into the engine, saves, then fills it again. Lists
 * are shared between objects and guarded by their own mutex, while a scalar's link to its parent
 * collection is a plain pointer that the collection clears when it dies.
 */
#include "discovery/elements.h"

#include "common/elements/discovery_ids.h"
#include "discovery/ip_range.h"
#include "discovery/module.h"
#include "platform/win32/trace.h"

namespace mfd::discovery {
namespace {

using mfd::com::ComPtr;
using mfd::com::Variant;

// An absent text still yields VT_BSTR, with a null string, which COM treats as empty text; readers
// therefore never meet another type here.
Variant TextValue(const std::optional<std::string>& text) {
  Variant value;
  value.vt = VT_BSTR;
  value.bstrVal = text ? mfd::com::AllocBstr(*text) : nullptr;
  return value;
}

Variant IntValue(int number) { return Variant(static_cast<LONG>(number)); }

// At most `limit` characters of UTF-8 text (settings texts are cut to 63).
std::string CutCharacters(const std::string& text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut lands on a
    // lead byte. With limit 2, "aéb" (61 C3 A9 62) counts 61 and C3, passes over A9, and stops at
    // 62, giving the first three bytes, "aé".
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == limit) {
      return text.substr(0, at);
    }
  }
  return text;
}

// The result is a bare pointer: the reference taken here is dropped on return, so it is valid only
// while the caller keeps `element` alive. Callers must expect null.
MVX_DiscSc* ScalarOf(IUnknown* element) {
  ComPtr<IDiscObject> object;
  if (element == nullptr || FAILED(element->QueryInterface(IDiscObject::kIid, object.PutVoid()))) {
    return nullptr;
  }
  return object->AsScalar();
}

MVX_DiscCl* CollectionOf(IUnknown* element) {
  ComPtr<IDiscObject> object;
  if (element == nullptr || FAILED(element->QueryInterface(IDiscObject::kIid, object.PutVoid()))) {
    return nullptr;
  }
  return object->AsCollection();
}

// The texts of a settings list collection's scalars, cut to 63
// characters; empty and valueless scalars are left out.
HRESULT ReadListTexts(IMVX_ELEMENT* child, std::vector<std::string>* texts) {
  ComPtr<IMVX_COLLECTION> collection;
  HRESULT hr = child->QueryInterface(IMVX_COLLECTION::kIid, collection.PutVoid());
  if (FAILED(hr)) return hr;
  ComPtr<IMVX_EP_ITERATOR> iterator;
  if (FAILED(hr = collection->get_Iter(iterator.Put()))) return hr;
  ULONG count = 0;
  if (FAILED(hr = collection->get_Count(&count))) return hr;
  for (ULONG i = 0; i < count; ++i) {
    Variant item;
    ULONG fetched = 0;
    if (FAILED(hr = iterator->Next(1, &item, &fetched))) return hr;
    // FAILED lets S_FALSE through, so an iterator that runs out before `count` shows up as nothing
    // fetched; that and items that are not objects are skipped, not treated as errors.
    if (fetched == 0 || item.vt != VT_UNKNOWN || item.punkVal == nullptr) continue;
    ComPtr<IMVX_SCALAR> scalar;
    if (FAILED(hr = item.punkVal->QueryInterface(IMVX_SCALAR::kIid, scalar.PutVoid()))) return hr;
    Variant value;
    if (FAILED(hr = scalar->get_ElementValue(&value))) return hr;
    // Only real strings count; unlike ReadInt, no conversion is tried, so a number in the list is
    // dropped.
    if (value.vt != VT_BSTR) continue;
    std::string text = CutCharacters(mfd::com::BstrToUtf8(value.bstrVal), 63);
    if (!text.empty()) texts->push_back(std::move(text));
  }
  return S_OK;
}

// Goes through VariantChangeType, so a string such as "30" is accepted as 30, while text that is
// no number fails. `*number` is written only on success.
HRESULT ReadInt(IMVX_ELEMENT* child, int* number) {
  ComPtr<IMVX_SCALAR> scalar;
  HRESULT hr = child->QueryInterface(IMVX_SCALAR::kIid, scalar.PutVoid());
  if (FAILED(hr)) return hr;
  Variant value;
  if (FAILED(hr = scalar->get_ElementValue(&value))) return hr;
  Variant converted;
  if (FAILED(hr = VariantChangeType(&converted, &value, 0, VT_I4))) return hr;
  *number = converted.lVal;
  return S_OK;
}

}  // namespace

// --- CElementList ------------------------------------------------------------------

std::size_t CElementList::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return elements_.size();
}

void CElementList::Append(IMVX_ELEMENT* element) {
  std::lock_guard<std::mutex> lock(mutex_);
  elements_.emplace_back(element);
}

void CElementList::Clear() {
  // Declared before the lock so that it is destroyed after it: the elements are released with the
  // mutex free, and a destructor that reaches back into this list cannot deadlock.
  std::vector<ComPtr<IMVX_ELEMENT>> released;
  std::lock_guard<std::mutex> lock(mutex_);
  released.swap(elements_);
}

// The bounds check and the read share one lock, so a list that shrank since the caller last looked
// gives a null pointer instead of a read past the end.
ComPtr<IMVX_ELEMENT> CElementList::At(std::size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index < elements_.size() ? elements_[index] : ComPtr<IMVX_ELEMENT>();
}

// The copy holds its own references, so callers can loop over it and call into the elements
// without holding the mutex, even if the list is cleared meanwhile.
std::vector<ComPtr<IMVX_ELEMENT>> CElementList::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return elements_;
}

// --- MVX_Disc ----------------------------------------------------------------------

MVX_Disc::MVX_Disc() : DiscElement(DiscoveryModule::Get().lock()) {}

// --- MVX_DiscSc --------------------------------------------------------------------

MVX_DiscSc::MVX_DiscSc() : DiscElement(DiscoveryModule::Get().lock()) {}
MVX_DiscSc::~MVX_DiscSc() = default;

// Returns a null pointer when the object cannot be created, which callers must test. The cast is
// there because put_ElementValue takes a non-const VARIANT.
ComPtr<IMVX_SCALAR> MVX_DiscSc::Make(int id, const VARIANT& value) {
  ComPtr<IMVX_SCALAR> scalar;
  if (FAILED(MVX_DiscSc::Create(nullptr, IMVX_SCALAR::kIid, scalar.PutVoid()))) return scalar;
  scalar->put_ElementId(id);
  scalar->put_ElementValue(const_cast<VARIANT*>(&value));
  return scalar;
}

// Joins the scalar to a range or IPX server collection by adding it to that collection's list and
// recording the parent. A null parent or one with another id is accepted with S_OK and changes
// nothing.
HRESULT MVX_DiscSc::SetParent(IMVX_ELEMENT* parent) {
  if (parent == nullptr) return S_OK;
  int parent_id = 0;
  parent->get_ElementId(&parent_id);
  if (parent_id != EID_DISCIPRANGES && parent_id != EID_DISCIPXSERVERS) return S_OK;
  MVX_DiscCl* collection = CollectionOf(parent);
  if (collection == nullptr || !collection->list()) return E_FAIL;
  collection->list()->Append(this);
  parent_ = collection;
  return S_OK;
}

// Records the parent only; the caller must put the scalar in the collection's list itself, as
// MakeList does. No reference is held, since the list already refers to the scalar and a cycle
// would keep both alive.
void MVX_DiscSc::AttachTo(MVX_DiscCl* parent) { parent_ = parent; }

// The comparison matters for a scalar that has since joined another collection: the old one's
// destruction must not clear the newer parent.
void MVX_DiscSc::ForgetParent(MVX_DiscCl* parent) {
  if (parent_ == parent) parent_ = nullptr;
}

HRESULT MVX_DiscSc::get_ElementParent(IMVX_ELEMENT** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  if (parent_ == nullptr) return E_FAIL;
  return parent_->QueryInterface(IMVX_ELEMENT::kIid, reinterpret_cast<void**>(parent));
}

HRESULT MVX_DiscSc::get_ElementCollectionID(int* collection_id) {
  if (collection_id == nullptr) return E_POINTER;
  // The answer comes from the id alone, not from parent_, so it also works for a scalar never
  // attached. The range tests rely on how the ids are numbered: a new id placed inside a range is
  // reported under that range's collection.
  if (id_ >= EID_DISCDEVICENAME && id_ <= EID_DISCMODEL) {
    *collection_id = EID_DISCDEVICE;
  } else if (id_ == EID_DISCIPRANGE) {
    *collection_id = EID_DISCIPRANGES;
  } else if (id_ == EID_DISCIPXSERVER) {
    *collection_id = EID_DISCIPXSERVERS;
  } else if (id_ >= 0x18078 && id_ <= 0x1807E) {
    *collection_id = EID_DISCSETTINGS;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT MVX_DiscSc::get_ElementValue(VARIANT* value) { return value_.Get(value); }

HRESULT MVX_DiscSc::put_ElementValue(VARIANT* value) { return value_.Put(value); }

// --- MVX_DiscCm --------------------------------------------------------------------

MVX_DiscCm::MVX_DiscCm() : DiscElement(DiscoveryModule::Get().lock()) {}

ComPtr<IMVX_COMPOSITE> MVX_DiscCm::MakeDevice(const DiscoveredDevice& device) {
  ComPtr<IMVX_COMPOSITE> composite;
  MVX_DiscCm* object = nullptr;
  if (FAILED(MVX_DiscCm::Create(nullptr, IMVX_COMPOSITE::kIid, composite.PutVoid()))) {
    return composite;
  }
  // The cast relies on Create having just made an MVX_DiscCm; it gives access to id_ and list_,
  // which the interface does not offer.
  object = static_cast<MVX_DiscCm*>(composite.Get());
  object->id_ = EID_DISCDEVICE;
  object->list_ = std::make_shared<CElementList>();
  // The order here is the order in which an iterator hands out the fields. Protocol is 2 for IPX
  // and 1 otherwise, and the probe's controller text goes out as EID_DISCDEVICENAME2.
  const std::pair<int, Variant> fields[] = {
      {EID_DISCDEVICENAME, TextValue(device.name)},
      {EID_DISCDEVICENAME2, TextValue(device.controller)},
      {EID_DISCDEVICETYPE, TextValue(device.type)},
      {EID_DISCLOCATION, TextValue(device.location)},
      {EID_DISCMIBVERSION, TextValue(device.mib_version)},
      {EID_DISCDEVICEADDRESS, TextValue(device.address)},
      {EID_DISCMACADDRESS, TextValue(device.mac)},
      {EID_DISCPROTOCOL, IntValue(device.is_ipx ? 2 : 1)},
      {EID_DISCSOURCE, IntValue(device.source)},
      {EID_DISCSTATUS, IntValue(device.status)},
      {EID_DISCQUEUENAME, TextValue(std::string("Temporary Queue Name"))},
      {EID_DISCDRIVERNAME, TextValue(std::string("Temporary Driver Name"))},
      {EID_DISCTANDEM, IntValue(device.tandem)},
      {EID_DISCMODEL, TextValue(device.model)},
  };
  for (const auto& [id, value] : fields) {
    ComPtr<IMVX_SCALAR> scalar = MVX_DiscSc::Make(id, value);
    if (!scalar) break;  // the composite keeps the fields made so far
    object->list_->Append(scalar.Get());
  }
  return composite;
}

HRESULT MVX_DiscCm::GetValue(IMVXCallback*) {
  if (id_ != EID_DISCSETTINGS) return S_OK;
  ElementListPtr settings = DiscoveryModule::Get().SettingsList();
  if (!settings) return E_FAIL;
  // The composite points at the module's list rather than a copy, so edits a client makes to its
  // children are what ApplySettings later reads.
  list_ = settings;
  return DiscoveryModule::Get().FillSettings();
}

HRESULT MVX_DiscCm::SetValue(IMVXCallback*) {
  if (id_ != EID_DISCSETTINGS) return E_FAIL;
  // Saving comes only after every child was applied. On a failure nothing is saved or refilled,
  // though children handled before the failing one have already reached the engine.
  HRESULT hr = ApplySettings();
  if (FAILED(hr)) return hr;
  DiscoveryModule::Get().engine().SaveSettings();
  return DiscoveryModule::Get().FillSettings();
}

HRESULT MVX_DiscCm::ApplySettings() {
  if (!list_) return S_OK;
  CDiscoveryEngine& engine = DiscoveryModule::Get().engine();
  for (const ComPtr<IMVX_ELEMENT>& child : list_->Snapshot()) {
    int id = 0;
    child->get_ElementId(&id);
    HRESULT hr = S_OK;
    if (id == EID_DISCIPRANGES || id == EID_DISCIPXSERVERS) {
      std::vector<std::string> texts;
      if (FAILED(hr = ReadListTexts(child.Get(), &texts))) return hr;
      if (id == EID_DISCIPRANGES) {
        // A range too large to scan is refused before anything changes.
        for (const std::string& text : texts) {
          Ipv4Range range;
          // Only kTooLarge refuses the list; a text with any other status goes on to AddIPRange.
          // All texts are checked before ClearIPRanges, so a refusal leaves the engine's ranges as
          // they were.
          if (ParseIpRange(text, &range) == RangeStatus::kTooLarge) {
            Trace("MVX_DiscCm::SetValue: range \"%s\" holds more than %llu addresses",
                  text.c_str(), static_cast<unsigned long long>(kMaxRangeAddresses));
            return E_INVALIDARG;
          }
        }
        engine.ClearIPRanges();
        for (const std::string& text : texts) engine.AddIPRange("temp", text);
      } else {
        // The new list replaces the old one, so an empty collection removes all servers; the
        // ranges above work the same way.
        engine.ClearIPXServers();
        for (const std::string& text : texts) engine.AddIPXServer("temp", text);
      }
      continue;
    }
    // This filter must match the switch below, whose default sets the time-out: an id let through
    // here without a case of its own would overwrite the time-out.
    if (id != EID_DISCIPENABLED && id != EID_DISCIPXENABLED && id != EID_DISCLOCAL &&
        id != EID_DISCNETWORK && id != EID_DISCTIMEOUT) {
      continue;
    }
    int number = 0;
    if (FAILED(hr = ReadInt(child.Get(), &number))) return hr;
    switch (id) {
      case EID_DISCIPENABLED: engine.SetIPEnabled(number); break;
      case EID_DISCIPXENABLED: engine.SetIPXEnabled(number); break;
      case EID_DISCLOCAL: engine.SetLocal(number); break;
      case EID_DISCNETWORK: engine.SetNetwork(number); break;
      default: engine.SetTimeout(number); break;
    }
  }
  return S_OK;
}

HRESULT MVX_DiscCm::get_Iter(IMVX_EP_ITERATOR** iterator) {
  if (iterator == nullptr) return E_POINTER;
  *iterator = nullptr;
  // Other ids get S_OK with a null iterator, so callers must check the pointer as well as the
  // result.
  if (id_ != EID_DISCDEVICE && id_ != EID_DISCSETTINGS) return S_OK;
  return MVX_DiscIt::Make(list_, iterator);
}

// --- MVX_DiscCl --------------------------------------------------------------------

MVX_DiscCl::MVX_DiscCl() : DiscElement(DiscoveryModule::Get().lock()) {}

MVX_DiscCl::~MVX_DiscCl() {
  // Scalars attached below this collection lose their parent with it.
  if (id_ == EID_DISCIPRANGES || id_ == EID_DISCIPXSERVERS) {
    if (list_) {
      // Clients may still hold these scalars after the collection is gone, and their parent
      // pointer would then dangle. The snapshot keeps each one alive during the call.
      for (const ComPtr<IMVX_ELEMENT>& child : list_->Snapshot()) {
        if (MVX_DiscSc* scalar = ScalarOf(child.Get())) scalar->ForgetParent(this);
      }
    }
  }
}

ComPtr<IMVX_COLLECTION> MVX_DiscCl::MakeList(int id, int child_id,
                                             const std::vector<std::string>& texts) {
  ComPtr<IMVX_COLLECTION> collection;
  if (FAILED(MVX_DiscCl::Create(nullptr, IMVX_COLLECTION::kIid, collection.PutVoid()))) {
    return collection;
  }
  auto* object = static_cast<MVX_DiscCl*>(collection.Get());
  object->id_ = id;
  object->list_ = std::make_shared<CElementList>();
  for (const std::string& text : texts) {
    ComPtr<IMVX_SCALAR> scalar = MVX_DiscSc::Make(child_id, TextValue(text));
    // Unlike MakeDevice, a failure here discards the whole list, so a caller never sees a
    // shortened set of settings.
    if (!scalar) return ComPtr<IMVX_COLLECTION>();
    object->list_->Append(scalar.Get());
    // AttachTo and not SetParent, which would append the scalar to the list a second time.
    static_cast<MVX_DiscSc*>(scalar.Get())->AttachTo(object);
  }
  return collection;
}

HRESULT MVX_DiscCl::GetValue(IMVXCallback* callback) {
  if (id_ != EID_DISCDEVICES) return S_OK;
  return DiscoveryModule::Get().RequestDiscovery(this, callback);
}

// Stops the one engine the module holds, whatever this collection's id.
HRESULT MVX_DiscCl::Abort() {
  DiscoveryModule::Get().engine().Stop();
  return S_OK;
}

HRESULT MVX_DiscCl::get_ElementCollectionID(int* collection_id) {
  if (collection_id == nullptr) return E_POINTER;
  if (id_ == EID_DISCDEVICES) *collection_id = EID_DISCCOLLECTIONID;
  if (id_ == EID_DISCIPRANGES || id_ == EID_DISCIPXSERVERS) *collection_id = EID_DISCSETTINGS;
  return S_OK;
}

HRESULT MVX_DiscCl::get_Count(ULONG* count) {
  if (count == nullptr) return E_POINTER;
  if (!list_) return E_FAIL;
  *count = static_cast<ULONG>(list_->Count());
  return S_OK;
}

HRESULT MVX_DiscCl::get_Iter(IMVX_EP_ITERATOR** iterator) {
  if (iterator == nullptr) return E_POINTER;
  *iterator = nullptr;
  // Devices come from the module's list, not from list_, so this works on a collection that has no
  // list of its own.
  if (id_ == EID_DISCDEVICES) return MVX_DiscIt::Make(DiscoveryModule::Get().DeviceElements(), iterator);
  if (id_ == EID_DISCIPRANGES || id_ == EID_DISCIPXSERVERS) {
    if (!list_) return E_FAIL;
    return MVX_DiscIt::Make(list_, iterator);
  }
  return MVX_DiscIt::Make(nullptr, iterator);
}

HRESULT MVX_DiscCl::get_HasDeviceIndex(LONG* indexed) {
  if (indexed == nullptr) return E_POINTER;
  *indexed = 0;
  return S_OK;
}

// --- MVX_DiscIt --------------------------------------------------------------------

MVX_DiscIt::MVX_DiscIt() : Object(DiscoveryModule::Get().lock()) {}

// The iterator shares ownership of the list, so it outlives the collection it came from. It reads
// by index as it goes, so elements appended later can still be reached. A null list leaves walk_
// unset.
HRESULT MVX_DiscIt::Make(ElementListPtr list, IMVX_EP_ITERATOR** iterator) {
  ComPtr<IMVX_EPDISC_ITERATOR> made;
  if (FAILED(MVX_DiscIt::Create(nullptr, IMVX_EPDISC_ITERATOR::kIid, made.PutVoid()))) {
    return E_OUTOFMEMORY;
  }
  if (list) {
    static_cast<MVX_DiscIt*>(made.Get())->walk_ = std::make_unique<mfd::elements::ListWalk>(
        [list = std::move(list)](std::size_t index) { return list->At(index); });
  }
  *iterator = made.Detach();
  return S_OK;
}

}  // namespace mfd::discovery
