/*
 * Runs discoveries through the discovery service's element classes and keeps the devices they find
 * in a mutex-guarded list. A synchronous RunDiscovery walks the finished collection itself; an
 * asynchronous one leaves that to Complete, which the service calls and which adds each new
 * position, raising an event for a device that was appended and one more when a report brings no
 * growth. The settings half loads one composite on first use and serves reads, writes and counts
 * from it under settings_mutex_. RunDiscovery resets abort_ and known_count_, which Complete
 * relies on, so two runs on one object must not overlap.
 */
#include "managementinterface/discovery_access.h"


#include "platform/com/activation.h"

namespace {

using mfd::com::ComPtr;
using mfd::com::Variant;

// Gives null for an empty item or one that holds no object; ServeSettings takes that as "no item
// at this position".
ComPtr<IMVX_SCALAR> ScalarOf(const VARIANT& item) {
  ComPtr<IMVX_SCALAR> scalar;
  if ((item.vt == VT_UNKNOWN || item.vt == VT_DISPATCH) && item.punkVal != nullptr) {
    MgtQuery(item.punkVal, &scalar);
  }
  return scalar;
}

// The scalar child `id` of a composite (found through its iterator).
HRESULT FindScalar(IMVX_COMPOSITE* composite, int id, ComPtr<IMVX_SCALAR>* scalar) {
  ComPtr<IMVX_EP_ITERATOR> iterator;
  HRESULT hr = composite->get_Iter(iterator.Put());
  if (FAILED(hr)) return hr;
  if (!iterator) return E_FAIL;
  ComPtr<IMVX_ELEMENT> element;
  hr = iterator->FindElement(id, element.Put());
  if (FAILED(hr)) return hr;
  // FindElement can succeed without finding the id (S_FALSE). That becomes a failure here, so that
  // the callers' FAILED tests catch it.
  if (hr != S_OK || !element) return E_FAIL;
  return MgtQuery(element.Get(), scalar);
}

}  // namespace

// --- CmgtDeviceList ------------------------------------------------------------

int CmgtDeviceList::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(devices_.size());
}

// The result shares ownership, so a device picked here stays alive if Clear empties the list
// meanwhile. An index outside the list, such as -1, gives null.
std::shared_ptr<CmgtDevice> CmgtDeviceList::At(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= devices_.size()) return nullptr;
  return devices_[index];
}

void CmgtDeviceList::Clear() {
  // Declared outside the inner block so that the devices are destroyed after the lock is released.
  std::vector<std::shared_ptr<CmgtDevice>> gone;
  {
    std::lock_guard lock(mutex_);
    gone.swap(devices_);
  }
}

void CmgtDeviceList::Append(std::shared_ptr<CmgtDevice> device) {
  std::lock_guard lock(mutex_);
  devices_.push_back(std::move(device));
}

bool CmgtDeviceList::AppendIfNew(const std::shared_ptr<CmgtEventLink>& link, const VARIANT& address,
                                 ComPtr<IMVX_COMPOSITE> discovery_element) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& device : devices_) {
      if (SameVariantValue(device->Address(), address)) return false;
    }
  }
  // Built between the two locks, so that readers of the list do not wait while the device's
  // manager and sink are made.
  auto device = std::make_shared<CmgtDevice>(link, &address, std::move(discovery_element));
  std::lock_guard lock(mutex_);
  // Only the discovery worker appends discovered devices, so nobody added
  // this address in between.
  devices_.push_back(std::move(device));
  return true;
}

// --- CmgtDiscoveryCallback -------------------------------------------------------

std::shared_ptr<CmgtDiscoveryCallback> CmgtDiscoveryCallback::Make(std::shared_ptr<CmgtShared> shared) {
  // The relay takes a shared pointer to the callback object, so the object must be owned by one
  // before callback_ can be filled in.
  std::shared_ptr<CmgtDiscoveryCallback> callback(new CmgtDiscoveryCallback(std::move(shared)));
  callback->callback_ = CmgtCallbackRelay::Make(callback, &CmgtDiscoveryCallback::Complete);
  return callback;
}

HRESULT CmgtDiscoveryCallback::RunDiscovery(bool asynchronous) {
  // Both are reset before the service can report. With a count of 5 left from an earlier run, a
  // first report of 1 device would look like the end of the discovery.
  abort_ = false;
  known_count_ = 0;
  ComPtr<IMVX_COLLECTION> collection;
  HRESULT hr = CoCreateInstance(CLSID_MVX_DiscCl, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IMVX_COLLECTION, collection.PutVoid());
  if (FAILED(hr)) return hr;
  collection->put_ElementId(EID_DISCDEVICES);

  if (asynchronous) {
    {
      // Stored before GetValue, because Complete may run on the service's thread before that call
      // returns and falls back on this collection.
      std::lock_guard lock(run_mutex_);
      run_collection_ = collection;
    }
    return collection->GetValue(callback_.Get());
  }

  hr = collection->GetValue(nullptr);
  if (FAILED(hr)) return hr;
  ULONG count = 0;
  hr = collection->get_Count(&count);
  if (FAILED(hr)) return hr;
  known_count_ = count;
  for (ULONG position = 0; position < count; ++position) {
    hr = AddDiscoveredDevice(collection.Get(), position);
  }
  return hr;
}

HRESULT CmgtDiscoveryCallback::AddDiscoveredDevice(IMVX_COLLECTION* collection, ULONG position) {
  ComPtr<IMVX_EP_ITERATOR> iterator;
  HRESULT hr = collection->get_Iter(iterator.Put());
  if (FAILED(hr)) return hr;
  if (!iterator) return E_FAIL;
  // Position 2 passes items 0 and 1, and Next then fetches the third.
  hr = iterator->Skip(position);
  if (FAILED(hr)) return hr;
  Variant item;
  ULONG fetched = 0;
  hr = iterator->Next(1, &item, &fetched);
  if (FAILED(hr)) return hr;
  ComPtr<IMVX_COMPOSITE> device;
  if (item.vt != VT_UNKNOWN || item.punkVal == nullptr) return E_FAIL;
  hr = MgtQuery(item.punkVal, &device);
  if (FAILED(hr)) return hr;

  // A device whose address cannot be read is compared and listed with an
  // empty address.
  Variant address;
  ComPtr<IMVX_SCALAR> field;
  if (SUCCEEDED(FindScalar(device.Get(), EID_DISCDEVICEADDRESS, &field)) && field) {
    field->get_ElementValue(&address);
  }
  // S_FALSE marks a device whose address is already listed. Complete raises its event only for
  // S_OK, so duplicates pass without notice.
  return shared_->devices.AppendIfNew(shared_->link, address, std::move(device)) ? S_OK : S_FALSE;
}

HRESULT CmgtDiscoveryCallback::Complete(IMVX_ELEMENT* element) {
  ComPtr<IMVX_COLLECTION> collection;
  if (element != nullptr) MgtQuery(element, &collection);
  if (!collection) {
    std::lock_guard lock(run_mutex_);
    collection = run_collection_;
  }
  if (!collection) return E_POINTER;
  ULONG count = 0;
  HRESULT hr = collection->get_Count(&count);
  if (FAILED(hr)) return hr;

  // Growth means new devices, no growth means the end. With 3 known and a count of 5, positions 3
  // and 4 are looked at; another report with a count of 5 then completes the discovery.
  const ULONG known = known_count_;
  if (count > known) {
    // The service reports each device it adds; look at every new position
    // in case two arrived before one report.
    for (ULONG position = known; position < count; ++position) {
      // After an abort the new positions still become known, but they are neither added nor
      // raised.
      if (!abort_ && AddDiscoveredDevice(collection.Get(), position) == S_OK) {
        shared_->link->RaiseSimple(MI_NOTIFY_ADDED_DEVICE, Variant(static_cast<LONG>(position)));
      }
    }
    known_count_ = count;
    return S_OK;
  }

  // Cleared before the event, so that a sink reacting to the completion already finds no discovery
  // running.
  shared_->discovery_running = false;
  shared_->link->RaiseSimple(MI_NOTIFY_DISCOVERY_COMPLETE, Variant());
  return S_OK;
}

HRESULT CmgtDiscoveryCallback::AbortDiscovery() {
  // Set first, so that a report arriving during the abort adds no further devices.
  abort_ = true;
  ComPtr<IMVX_COLLECTION> collection;
  HRESULT hr = CoCreateInstance(CLSID_MVX_DiscCl, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IMVX_COLLECTION, collection.PutVoid());
  if (SUCCEEDED(hr)) collection->Abort();
  shared_->discovery_running = false;
  return hr;
}

HRESULT CmgtDiscoveryCallback::EnsureSettings() {
  // The caller holds settings_mutex_. settings_ is assigned only after a successful read, so a
  // failed load leaves it null and the next request tries again.
  if (settings_) return S_OK;
  ComPtr<IMVX_COMPOSITE> settings;
  HRESULT hr = CoCreateInstance(CLSID_MVX_DiscCm, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IMVX_COMPOSITE, settings.PutVoid());
  if (FAILED(hr)) return hr;
  settings->put_ElementId(EID_DISCSETTINGS);
  hr = settings->GetValue(nullptr);  // reads the stored settings
  if (FAILED(hr)) return hr;
  settings_ = std::move(settings);
  return S_OK;
}

// Finds the list that items with this id belong to: a probe scalar is given the id and asked for
// its collection's id, which is then looked up in the loaded settings. Null means that the id
// belongs to no list or that a step failed; the callers then go on as for a plain setting.
// EnsureSettings must have succeeded before.
ComPtr<IMVX_COLLECTION> CmgtDiscoveryCallback::FindSettingsList(int id) {
  ComPtr<IMVX_COLLECTION> list;
  ComPtr<IMVX_SCALAR> probe;
  if (FAILED(CoCreateInstance(CLSID_MVX_DiscSc, nullptr, CLSCTX_INPROC_SERVER, IID_IMVX_SCALAR,
                              probe.PutVoid()))) {
    return list;
  }
  probe->put_ElementId(id);
  int list_id = 0;
  if (FAILED(probe->get_ElementCollectionID(&list_id))) return list;
  ComPtr<IMVX_EP_ITERATOR> iterator;
  ComPtr<IMVX_ELEMENT> element;
  if (SUCCEEDED(settings_->get_Iter(iterator.Put())) && iterator &&
      iterator->FindElement(list_id, element.Put()) == S_OK && element) {
    MgtQuery(element.Get(), &list);
  }
  return list;
}

HRESULT CmgtDiscoveryCallback::SettingsRequest(CmgtRequest& request) {
  // ServeSettings has released settings_mutex_ when it returns, so a sink may ask for another
  // setting from within the event. An asynchronous request is raised on failure too, with the
  // error in its status.
  const HRESULT hr = ServeSettings(request);
  request.status = hr;
  if (!request.IsSynchronous()) shared_->link->Raise(request);
  return hr;
}

HRESULT CmgtDiscoveryCallback::ServeSettings(CmgtRequest& request) {
  std::lock_guard lock(settings_mutex_);
  HRESULT hr = EnsureSettings();
  if (FAILED(hr)) return hr;
  const bool set = request.operation == CmgtOperation::kSet;

  if (ComPtr<IMVX_COLLECTION> list = FindSettingsList(request.element_id)) {
    // A list item (IP range, IPX server) at position `instance`.
    ComPtr<IMVX_EP_ITERATOR> iterator;
    hr = list->get_Iter(iterator.Put());
    if (FAILED(hr)) return hr;
    if (!iterator) return E_FAIL;
    iterator->Skip(static_cast<ULONG>(request.instance));
    Variant item;
    ULONG fetched = 0;
    hr = iterator->Next(1, &item, &fetched);
    if (FAILED(hr)) return hr;
    if (ComPtr<IMVX_SCALAR> scalar = ScalarOf(item)) return ReadOrWrite(scalar.Get(), request);
    if (!set) return hr;  // no item there: the value stays as it was
    // A set one past the end appends an item.
    ComPtr<IMVX_SCALAR> added;
    hr = CoCreateInstance(CLSID_MVX_DiscSc, nullptr, CLSCTX_INPROC_SERVER, IID_IMVX_SCALAR,
                          added.PutVoid());
    if (FAILED(hr)) return hr;
    added->put_ElementId(request.element_id);
    // The item joins the list before it takes its value, and the whole settings composite is saved
    // only if both steps succeed.
    hr = added->SetParent(list.Get());
    if (SUCCEEDED(hr)) hr = added->put_ElementValue(&request.value);
    return FAILED(hr) ? hr : settings_->SetValue(nullptr);
  }

  ComPtr<IMVX_SCALAR> scalar;
  hr = FindScalar(settings_.Get(), request.element_id, &scalar);
  return FAILED(hr) ? hr : ReadOrWrite(scalar.Get(), request);
}

HRESULT CmgtDiscoveryCallback::ReadOrWrite(IMVX_SCALAR* scalar, CmgtRequest& request) {
  if (request.operation != CmgtOperation::kSet) {
    Variant value;
    const HRESULT hr = scalar->get_ElementValue(&value);
    if (SUCCEEDED(hr)) request.value = std::move(value);
    return hr;
  }
  // Every settings write is applied and saved at once.
  const HRESULT hr = scalar->put_ElementValue(&request.value);
  return FAILED(hr) ? hr : settings_->SetValue(nullptr);
}

HRESULT CmgtDiscoveryCallback::SettingsElementCount(int id, int* count) {
  if (count == nullptr) return E_INVALIDARG;
  std::lock_guard lock(settings_mutex_);
  HRESULT hr = EnsureSettings();
  if (FAILED(hr)) return hr;
  // A list id counts the items in its list, and a plain setting counts as one. On failure the
  // caller's count stays as it was.
  if (ComPtr<IMVX_COLLECTION> list = FindSettingsList(id)) {
    ULONG items = 0;
    hr = list->get_Count(&items);
    if (SUCCEEDED(hr)) *count = static_cast<int>(items);
    return hr;
  }
  ComPtr<IMVX_SCALAR> scalar;
  hr = FindScalar(settings_.Get(), id, &scalar);
  if (FAILED(hr)) return hr;
  *count = 1;
  return S_OK;
}
