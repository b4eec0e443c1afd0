/*
 * Reads, caches and polls SNMP elements for a device and passes the results to the event link.
 * SubmitRequest maps an element to the table that is read as a unit and joins or starts its read.
 * Complete then serves the waiting requests: synchronous ones are signalled, asynchronous ones
 * raised and, on success, kept as polled copies. A worker looks for due tables about every 100 ms
 * and rereads them. mutex_ guards the tables and must be free during asynchronous reads and
 * events, since both lead back to it. CmgtElementSink forwards traps; CmgtDevice joins both with
 * the discovery data.
 */
#include "managementinterface/element_manager.h"

#include <algorithm>

#include "common/elements/snmp_defaults.h"
#include "platform/com/activation.h"
#include "platform/win32/trace.h"

namespace {

using mfd::com::ComPtr;
using mfd::com::Variant;

// The steady clock keeps due times right when the system time is changed.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsFailedState(MVX_ELEMENT_STATE state) {
  return state == MVX_ELEMENT_OPTIMEOUT || state == MVX_ELEMENT_OP_GEN_ERROR ||
         state == MVX_ELEMENT_OP_TRANSPORT_ERROR;
}

// The state of the last operation on `element`; elements that give none
// count as fine.
MVX_ELEMENT_STATE StateOf(IMVX_ELEMENT* element) {
  MVX_ELEMENT_STATE state = MVX_ELEMENT_NO_ERROR;
  if (element == nullptr || FAILED(element->get_ElementState(&state))) {
    return MVX_ELEMENT_NO_ERROR;
  }
  return state;
}

// The typed interface of `element` (by its type), as IMVX_ELEMENT.
HRESULT TypedElement(IMVX_ELEMENT* element, MVX_ELEMENT_TYPE* type, ComPtr<IMVX_ELEMENT>* typed) {
  MVX_ELEMENT_TYPE t = MVX_SCALAR;
  HRESULT hr = element->get_ElementType(&t);
  if (FAILED(hr)) return hr;
  // The type is the index into kMvxTypedInterfaces below, so a value outside the range must stop
  // here.
  if (t < MVX_SCALAR || t > MVX_COLLECTION) return E_UNEXPECTED;
  hr = element->QueryInterface(*kMvxTypedInterfaces[t], typed->PutVoid());
  if (SUCCEEDED(hr) && !*typed) hr = E_NOINTERFACE;
  *type = t;
  return hr;
}

// An element handed out as VT_UNKNOWN, whichever interface it came as.
ComPtr<IMVX_ELEMENT> ElementOf(const VARIANT& item) {
  ComPtr<IMVX_ELEMENT> element;
  if ((item.vt != VT_UNKNOWN && item.vt != VT_DISPATCH) || item.punkVal == nullptr) {
    return element;
  }
  if (SUCCEEDED(item.punkVal->QueryInterface(IID_IMVX_ELEMENT, element.PutVoid())) && element) {
    return element;
  }
  // An object that does not answer for the base interface is tried with each typed one, and the
  // pointer is then used as an IMVX_ELEMENT. The result stays null if none fits.
  for (const IID* iid : kMvxTypedInterfaces) {
    if (SUCCEEDED(item.punkVal->QueryInterface(*iid, element.PutVoid())) && element) break;
  }
  return element;
}

// The SNMP element provider and its element factory (locked while held);
// both outputs stay untouched on failure.
HRESULT CreateSnmpProvider(ComPtr<IMVX_EP>* provider, ComPtr<IClassFactory>* factory) {
  ComPtr<IMVX_EP> made_provider;
  HRESULT hr = CoCreateInstance(CLSID_MVX_Provider, nullptr, CLSCTX_INPROC, IID_IMVX_EP,
                                made_provider.PutVoid());
  if (FAILED(hr)) return hr;
  ComPtr<IClassFactory> made_factory;
  hr = CoGetClassObject(CLSID_MVX_SNMPElement, CLSCTX_INPROC, nullptr, IID_IClassFactory,
                        made_factory.PutVoid());
  if (FAILED(hr)) return hr;
  // This lock must be given back with LockServer(FALSE) by whoever keeps the factory; the
  // destructors of the manager and the sink do so.
  made_factory->LockServer(TRUE);
  *provider = std::move(made_provider);
  *factory = std::move(made_factory);
  return S_OK;
}

}  // namespace

// --- CmgtPollTable -------------------------------------------------------------

bool CmgtPollTable::AddRequest(const std::shared_ptr<CmgtRequest>& request) {
  // An equal entry stays and takes over the new value, if there is one, instead of a second entry
  // being added. A set served from a completed table thereby updates the polled copy too, so the
  // next poll compares against the value being written.
  for (const auto& entry : requests) {
    if (entry->element_id == request->element_id && entry->instance == request->instance &&
        entry->tandem_device == request->tandem_device) {
      if (request->value.vt != VT_EMPTY) entry->value = request->value;
      return false;
    }
  }
  requests.push_back(request);
  return true;
}

// Matches by identity, not by element id, so an equal polled copy stays. Removing a request that
// is not listed does nothing, which happens when AddRequest has merged it.
void CmgtPollTable::Remove(const CmgtRequest* request) {
  std::erase_if(requests, [request](const auto& entry) { return entry.get() == request; });
}

bool CmgtPollTable::Holds(const CmgtRequest* request) const {
  return std::any_of(requests.begin(), requests.end(),
                     [request](const auto& entry) { return entry.get() == request; });
}

// --- CmgtElementManager --------------------------------------------------------

CmgtElementManager::CmgtElementManager(std::shared_ptr<CmgtEventLink> link)
    : link_(std::move(link)) {}

std::shared_ptr<CmgtElementManager> CmgtElementManager::Make(std::shared_ptr<CmgtEventLink> link,
                                                             const VARIANT* address) {
  // The relay below needs a shared pointer to the manager, so the object is made first and filled
  // in afterwards. weak_from_this in CreateProvider depends on the same ownership.
  std::shared_ptr<CmgtElementManager> manager(new CmgtElementManager(std::move(link)));
  Variant no_address;
  manager->target_ = CmgtComposite::Make(0);
  manager->address_ = CmgtScalar::Make(EID_DEVICEADDRESS, address ? *address : no_address);
  manager->read_community_ = CmgtScalar::Make(
      EID_READCOMMUNITY, Variant(mfd::elements::DefaultReadCommunity()));
  manager->write_community_ = CmgtScalar::Make(
      EID_WRITECOMMUNITY, Variant(mfd::elements::DefaultWriteCommunity()));
  manager->timeout_ =
      CmgtScalar::Make(EID_SNMPTIMEOUT, Variant(LONG{mfd::elements::kDefaultSnmpTimeout}));
  manager->retries_ =
      CmgtScalar::Make(EID_SNMPRETRIES, Variant(LONG{mfd::elements::kDefaultSnmpRetries}));
  for (CmgtScalar* scalar : {manager->address_.Get(), manager->read_community_.Get(),
                             manager->write_community_.Get(), manager->timeout_.Get(),
                             manager->retries_.Get()}) {
    // Each scalar is held by its own member and is also a child of target_, which StartRead sets
    // as the parent of the elements it reads. ServeTargetElement can therefore change a setting in
    // place for later reads.
    manager->target_->AddChild(scalar);
  }
  manager->callback_ = CmgtCallbackRelay::Make(manager, &CmgtElementManager::Complete);
  return manager;
}

CmgtElementManager::~CmgtElementManager() {
  {
    // The flag is set under the mutex the worker waits with, so that the wake-up cannot fall
    // between its check and its wait. The worker shares ownership of poll_stop_, which may
    // therefore outlive the manager.
    std::lock_guard lock(poll_stop_->mutex);
    poll_stop_->stop = true;
  }
  poll_stop_->cv.notify_all();
  // The last reference may drop on the polling worker itself (a sink
  // releasing the control there); it then ends on its own and the module
  // joins it.
  if (polling_worker_) polling_worker_->Join();
  {
    std::lock_guard lock(mutex_);
    tables_.clear();
  }
  // Balances the LockServer(TRUE) in CreateSnmpProvider, after the tables have let go of their
  // elements.
  if (factory_) factory_->LockServer(FALSE);
}

HRESULT CmgtElementManager::CreateProvider() {
  std::lock_guard lock(provider_mutex_);
  // A set factory_ also means that the worker was started, so there is one worker per manager. It
  // stays null when the creation fails, and the next request tries again.
  if (factory_) return S_OK;
  const HRESULT hr = CreateSnmpProvider(&provider_, &factory_);
  if (FAILED(hr)) return hr;

  // The worker holds the manager only while it polls, so that the manager
  // can go away between rounds; the module stays loaded while it runs.
  std::weak_ptr<CmgtElementManager> weak = weak_from_this();
  polling_worker_ = MgtModule().StartWorker([weak, stop = poll_stop_](std::stop_token unload) {
    for (;;) {
      {
        std::unique_lock stop_lock(stop->mutex);
        // The wait ends early only for the manager's own stop flag. An unload request is noticed
        // when the current wait runs out, within about 100 ms.
        if (stop->cv.wait_for(stop_lock, std::chrono::milliseconds(100),
                              [&stop] { return stop->stop; }) ||
            unload.stop_requested()) {
          return;
        }
      }
      if (std::shared_ptr<CmgtElementManager> self = weak.lock()) {
        self->PollDueTables();
      } else {
        return;
      }
    }
  });
  return S_OK;
}

// Asks a new element for the collection it belongs to. A column gives its collection's id, so
// requests for several columns of one table share a single read. An element without a collection,
// or a failure on the way, gives the element's own id. factory_ must be set, so CreateProvider has
// to succeed first.
int CmgtElementManager::GetTableId(int element_id) {
  ComPtr<IMVX_ELEMENT> element;
  if (FAILED(factory_->CreateInstance(nullptr, IID_IMVX_ELEMENT, element.PutVoid())) || !element) {
    return element_id;
  }
  // S_FALSE means that the id was turned down. StartRead gets the same answer for it and returns
  // E_INVALIDARG.
  if (element->put_ElementId(element_id) == S_FALSE) return element_id;
  MVX_ELEMENT_TYPE type = MVX_SCALAR;
  ComPtr<IMVX_ELEMENT> typed;
  if (FAILED(TypedElement(element.Get(), &type, &typed))) return element_id;
  int collection_id = 0;
  if (SUCCEEDED(typed->get_ElementCollectionID(&collection_id)) && collection_id > 0) {
    return collection_id;
  }
  return element_id;
}

// The caller must hold mutex_ for as long as it uses the result, since the pointer dies when the
// table is erased.
CmgtPollTable* CmgtElementManager::FindTable(int table_id) {
  for (const auto& table : tables_) {
    if (table->table_id == table_id) return table.get();
  }
  return nullptr;
}

HRESULT CmgtElementManager::SubmitRequest(const std::shared_ptr<CmgtRequest>& request) {
  if (FAILED(CreateProvider())) return E_FAIL;
  switch (request->element_id) {
    case EID_DEVICEADDRESS:
    case EID_READCOMMUNITY:
    case EID_WRITECOMMUNITY:
    case EID_SNMPTIMEOUT:
    case EID_SNMPRETRIES:
      return ServeTargetElement(request);
    default:
      break;
  }
  // Found before mutex_ is taken, so that the COM calls this needs do not hold up Complete or the
  // polling worker.
  request->table_id = GetTableId(request->element_id);

  std::unique_lock lock(mutex_);
  CmgtPollTable* table = FindTable(request->table_id);
  if (table != nullptr && table->completed) {
    // Served from the table's last read, without network traffic.
    std::vector<std::shared_ptr<CmgtRequest>> raise;
    // This may merge the request into a polled copy instead of listing it. CompleteRequest works
    // on the request itself, so it is served either way.
    table->AddRequest(request);
    CompleteRequest(*table, request, table->element.Get(), StateOf(table->element.Get()),
                    &raise);
    lock.unlock();
    RaiseCompleted(raise);
    return S_OK;
  }
  // The request is listed directly and not through AddRequest, because an equal one already
  // waiting must not swallow it: each caller waits for the completion of its own request.
  if (table != nullptr) {
    // A read of this table is running: the request completes with it.
    table->requests.push_back(request);
    lock.unlock();
    return request->IsSynchronous() ? WaitForCompletion(request) : S_OK;
  }
  return StartRead(request, lock);
}

HRESULT CmgtElementManager::StartRead(const std::shared_ptr<CmgtRequest>& request,
                                      std::unique_lock<std::mutex>& lock) {
  ComPtr<IMVX_ELEMENT> element;
  HRESULT hr = factory_->CreateInstance(nullptr, IID_IMVX_ELEMENT, element.PutVoid());
  if (FAILED(hr)) return hr;
  if (!element) return E_FAIL;
  // Up to the point where the table is listed, a failure needs no cleanup: the new table is simply
  // dropped, and the caller's lock is released when SubmitRequest returns.
  if (element->put_ElementId(request->table_id) == S_FALSE) return E_INVALIDARG;
  auto table = std::make_unique<CmgtPollTable>();
  hr = TypedElement(element.Get(), &table->type, &table->element);
  if (FAILED(hr)) return hr;
  table->table_id = request->table_id;
  table->completed = false;
  table->due_ms = NowMs();
  table->requests.push_back(request);
  ComPtr<IMVX_ELEMENT> typed = table->element;
  // A device without an address cannot be read.
  hr = typed->SetParent(target_.Get());
  if (FAILED(hr)) return hr;
  // Listed before GetValue, because Complete finds the table by its id and ignores a report for an
  // unknown one. A callback that came first would be lost, and a synchronous request would wait
  // out its whole limit.
  tables_.push_back(std::move(table));
  lock.unlock();

  // mutex_ must be free here: a callback made during this call takes it, and so does AbortRead
  // after a failure.
  hr = typed->GetValue(callback_.Get());
  if (FAILED(hr)) {
    AbortRead(request->table_id, hr);
    return hr;
  }
  return request->IsSynchronous() ? WaitForCompletion(request) : S_OK;
}

// Allows twice the time of all tries plus 5 seconds, and at least 10 seconds. The timeout is in
// hundredths of a second: 100 with 2 retries gives 100 * 10 * 3 * 2 + 5000 = 11000 ms, while 50
// without retries gives 6000 and is raised to 10000. A value that is not VT_I4 counts as a timeout
// of 100 or as 2 retries, and a negative one as 0.
std::chrono::milliseconds CmgtElementManager::WaitLimit() const {
  Variant timeout = timeout_->Value();
  Variant retries = retries_->Value();
  const std::int64_t hundredths = timeout.vt == VT_I4 ? std::max<LONG>(timeout.lVal, 0) : 100;
  const std::int64_t tries = 1 + (retries.vt == VT_I4 ? std::max<LONG>(retries.lVal, 0) : 2);
  return std::chrono::milliseconds(std::max<std::int64_t>(10000, hundredths * 10 * tries * 2 + 5000));
}

// S_OK says only that the request completed; how it went is in its status. After the limit the
// request leaves the table, so that a late read finds nothing to complete. The caller must not
// hold mutex_, which Complete needs before it can signal.
HRESULT CmgtElementManager::WaitForCompletion(const std::shared_ptr<CmgtRequest>& request) {
  if (request->WaitDone(WaitLimit())) return S_OK;
  std::lock_guard lock(mutex_);
  if (CmgtPollTable* table = FindTable(request->table_id)) table->Remove(request.get());
  return E_FAIL;
}

// Answers from the manager's own scalars, without a table read. The return value is S_OK even when
// reading the write community is refused; the refusal is in the request's status.
HRESULT CmgtElementManager::ServeTargetElement(const std::shared_ptr<CmgtRequest>& request) {
  CmgtScalar* scalar = nullptr;
  switch (request->element_id) {
    case EID_DEVICEADDRESS: scalar = address_.Get(); break;
    case EID_READCOMMUNITY: scalar = read_community_.Get(); break;
    case EID_WRITECOMMUNITY: scalar = write_community_.Get(); break;
    case EID_SNMPTIMEOUT: scalar = timeout_.Get(); break;
    default: scalar = retries_.Get(); break;
  }
  // These elements belong to no table, and with this id AddPolledRequest has nothing to attach a
  // polled copy to.
  request->table_id = 0;
  if (request->operation == CmgtOperation::kSet) {
    scalar->SetStoredValue(request->value);
    // The write community goes to the device only, never back to a sink.
    if (request->element_id == EID_WRITECOMMUNITY) request->value.Clear();
  } else if (request->element_id == EID_WRITECOMMUNITY) {
    request->status = E_ACCESSDENIED;
  } else {
    request->value = scalar->Value();
  }
  if (request->IsSynchronous()) {
    request->SignalDone();
  } else {
    RaiseCompleted({request});
  }
  return S_OK;
}

HRESULT CmgtElementManager::Complete(IMVX_ELEMENT* element) {
  if (element == nullptr) return E_POINTER;
  int id = 0;
  if (FAILED(element->get_ElementId(&id))) return S_OK;
  std::vector<std::shared_ptr<CmgtRequest>> raise;
  {
    std::lock_guard lock(mutex_);
    CmgtPollTable* table = FindTable(id);
    // A report for a table that is no longer listed has nobody to serve.
    if (table == nullptr) return S_OK;
    int refresh_seconds = 0;
    if (FAILED(table->element->get_RefreshTime(&refresh_seconds))) refresh_seconds = 0;
    // A refresh time of 30 makes the table due 30000 ms from now. Zero, a negative or an
    // unreadable time makes it due by the next polling round.
    table->due_ms = NowMs() + std::int64_t{std::max(refresh_seconds, 0)} * 1000;
    table->completed = true;
    const MVX_ELEMENT_STATE state = StateOf(table->element.Get());
    // Completing may take requests off the list: walk a copy.
    const std::vector<std::shared_ptr<CmgtRequest>> waiting = table->requests;
    for (const auto& request : waiting) {
      if (table->Holds(request.get())) {
        CompleteRequest(*table, request, table->element.Get(), state, &raise);
      }
    }
  }
  // mutex_ is free again at this point, as it must be: RaiseCompleted takes it to add polled
  // copies, and a sink may submit new requests.
  RaiseCompleted(raise);
  return S_OK;
}

// Finds the scalar the request asks for within the table's element and passes it to
// OnRequestComplete. Runs with mutex_ held, so requests to be raised are only collected. A polled
// request stays listed, any other leaves the table here. The request argument must not refer to an
// entry of table.requests itself, because Remove would destroy it during the call; Complete passes
// entries of a copy.
void CmgtElementManager::CompleteRequest(CmgtPollTable& table,
                                         const std::shared_ptr<CmgtRequest>& request,
                                         IMVX_ELEMENT* element, MVX_ELEMENT_STATE state,
                                         std::vector<std::shared_ptr<CmgtRequest>>* raise) {
  MVX_ELEMENT_TYPE type = MVX_SCALAR;
  element->get_ElementType(&type);
  const bool polled = request->IsPolled();

  if (type == MVX_COLLECTION) {
    ComPtr<IMVX_COLLECTION> collection;
    MgtQuery(element, &collection);
    ULONG count = 0;
    bool ok = collection && SUCCEEDED(collection->get_Count(&count)) && count > 0;
    table.item_count = count;
    LONG indexed = 0;
    ok = ok && SUCCEEDED(collection->get_HasDeviceIndex(&indexed));
    request->element_count = count;
    ComPtr<IMVX_EP_ITERATOR> iterator;
    ok = ok && SUCCEEDED(collection->get_Iter(iterator.Put())) && iterator;
    if (!polled) table.Remove(request.get());
    ComPtr<IMVX_SCALAR> scalar;
    // A negative instance turns into a huge ULONG and fails this test like one past the end.
    if (ok && static_cast<ULONG>(request->instance) < count) {
      iterator->Reset();
      ULONG skip = static_cast<ULONG>(request->instance);
      // With a device index, the rows of the tandem devices follow one another, count rows for
      // each. With a count of 4, instance 1 of tandem device 2 skips 1 + 4 * 2 = 9 rows. Without
      // an index the tandem device plays no part.
      if (indexed != 0) skip += count * static_cast<ULONG>(request->tandem_device);
      iterator->Skip(skip);
      ComPtr<IMVX_ELEMENT> column;
      if (iterator->FindElement(request->element_id, column.Put()) == S_OK && column) {
        MgtQuery(column.Get(), &scalar);
      }
    }
    // A missing row or column is an invalid argument only if the read itself worked. After a
    // failed read, OnRequestComplete gives a get the error of the element's state.
    if (!scalar && !IsFailedState(state)) request->status = E_INVALIDARG;
    OnRequestComplete(table, request, scalar.Get(), state, raise);
    return;
  }

  if (type == MVX_COMPOSITE) {
    ComPtr<IMVX_COMPOSITE> composite;
    ComPtr<IMVX_EP_ITERATOR> iterator;
    if (SUCCEEDED(MgtQuery(element, &composite)) && composite &&
        SUCCEEDED(composite->get_Iter(iterator.Put())) && iterator) {
      iterator->Reset();
      for (;;) {
        Variant item;
        ULONG fetched = 0;
        if (FAILED(iterator->Next(1, &item, &fetched))) break;
        ComPtr<IMVX_ELEMENT> child = ElementOf(item);
        // An item that holds no element ends the walk, even if Next reported success.
        if (!child) break;
        int child_id = 0;
        if (SUCCEEDED(child->get_ElementId(&child_id)) && child_id == request->element_id) {
          // The child may be a collection or a composite itself, so the same steps run on it. That
          // call also takes the request off the table, which is why it is not removed here.
          CompleteRequest(table, request, child.Get(), state, raise);
          return;
        }
      }
    }
    if (!polled) table.Remove(request.get());
    if (!IsFailedState(state)) request->status = E_INVALIDARG;
    OnRequestComplete(table, request, nullptr, state, raise);
    return;
  }

  if (!polled) table.Remove(request.get());
  ComPtr<IMVX_SCALAR> scalar;
  MgtQuery(element, &scalar);
  OnRequestComplete(table, request, scalar.Get(), state, raise);
}

void CmgtElementManager::OnRequestComplete(CmgtPollTable& table,
                                           const std::shared_ptr<CmgtRequest>& request,
                                           IMVX_SCALAR* scalar, MVX_ELEMENT_STATE state,
                                           std::vector<std::shared_ptr<CmgtRequest>>* raise) {
  bool notify = true;
  const bool read_failed = IsFailedState(state);
  if (request->IsPolled()) {
    // A failed poll keeps the stored value and says nothing.
    Variant fresh;
    // Dates are left out of the comparison that follows, so a polled date counts as changed each
    // time it is read successfully.
    if (scalar == nullptr || read_failed || FAILED(scalar->get_ElementValue(&fresh))) {
      notify = false;
    } else if (request->value.vt != VT_DATE && fresh.vt != VT_DATE &&
               SameVariantValue(request->value, fresh)) {
      notify = false;
    } else {
      // The new value is stored even while change notification is off. Once it is switched on,
      // only later changes are raised, not those missed before.
      request->value = std::move(fresh);
      notify = link_->change_notification();
    }
  } else if (request->operation == CmgtOperation::kGet) {
    if (read_failed) {
      // The device did not answer (or answered with an error): say so
      // instead of handing out an empty value as a success.
      request->status = MakeElementStateError(state);
      request->notify_sub_code = state;
    } else if (scalar != nullptr) {
      Variant value;
      if (SUCCEEDED(scalar->get_ElementValue(&value))) request->value = std::move(value);
    }
  } else if (scalar != nullptr) {
    // The value is put into the scalar, but SetValue runs on the whole table element that holds
    // it. The state is read again afterwards, because a call that returns success can still leave
    // the element in a failed state.
    scalar->put_ElementValue(&request->value);
    const HRESULT hr = table.element->SetValue(nullptr);
    const MVX_ELEMENT_STATE after = StateOf(table.element.Get());
    if (FAILED(hr)) {
      request->status = hr;
    } else if (IsFailedState(after)) {
      request->status = MakeElementStateError(after);
      request->notify_sub_code = after;
    } else {
      request->status = S_OK;
    }
  }
  if (!notify) return;
  // Value and status must be final by now, since the waiting thread goes on as soon as it is
  // signalled.
  if (request->IsSynchronous()) {
    request->SignalDone();
  } else {
    raise->push_back(request);
  }
}

// Call this without mutex_, which AddPolledRequest takes. An asynchronous get or set that
// succeeded is raised first and then leaves a polled copy behind, through which the client hears
// of later changes. Synchronous requests do not come through here and so are not polled, and
// polled copies are not added again.
void CmgtElementManager::RaiseCompleted(const std::vector<std::shared_ptr<CmgtRequest>>& raise) {
  for (const auto& request : raise) {
    link_->Raise(*request);
    if (!request->IsPolled() && SUCCEEDED(request->status)) AddPolledRequest(*request);
  }
}

void CmgtElementManager::AddPolledRequest(const CmgtRequest& request) {
  std::lock_guard lock(mutex_);
  CmgtPollTable* table = FindTable(request.table_id);
  // The table may have been dropped since the request completed; the element is then not polled.
  if (table == nullptr) return;
  // AddRequest keeps one polled copy per element, instance and tandem device, so a client that
  // asks twice is not told twice of the same change.
  table->AddRequest(request.MakePolledCopy());
}

// Settles a table whose GetValue failed at once, so that no callback needs to be waited for. Must
// be called without mutex_.
void CmgtElementManager::AbortRead(int table_id, HRESULT status) {
  std::vector<std::shared_ptr<CmgtRequest>> raise;
  {
    std::lock_guard lock(mutex_);
    CmgtPollTable* table = FindTable(table_id);
    if (table == nullptr) return;
    // Waiting requests fail; polled copies stay for the next round.
    const std::vector<std::shared_ptr<CmgtRequest>> waiting = table->requests;
    for (const auto& request : waiting) {
      if (request->IsPolled()) continue;
      table->Remove(request.get());
      request->status = status;
      if (request->IsSynchronous()) {
        request->SignalDone();
      } else {
        raise.push_back(request);
      }
    }
    // Marked as completed and due in one second, the table is read again by a later polling round,
    // or dropped there if polling is off.
    table->completed = true;
    table->due_ms = NowMs() + 1000;
    // With no polled copies left, the table goes away, so that the next request starts a new read
    // instead of being served from this failed one.
    if (table->requests.empty()) {
      std::erase_if(tables_, [table](const auto& entry) { return entry.get() == table; });
    }
  }
  RaiseCompleted(raise);
}

// Works in two steps: under mutex_ it marks the due tables and collects their elements, and after
// releasing it starts the reads, whose callbacks need the mutex.
void CmgtElementManager::PollDueTables() {
  std::vector<ComPtr<IMVX_ELEMENT>> reads;
  std::vector<int> read_ids;
  {
    std::lock_guard lock(mutex_);
    const std::int64_t now = NowMs();
    for (std::size_t i = 0; i < tables_.size();) {
      CmgtPollTable& table = *tables_[i];
      // A table that is still being read is passed over, so a slow device does not get a second
      // read of it.
      if (!table.completed || table.due_ms >= now) {
        ++i;
        continue;
      }
      if (MgtPollingEnabled()) {
        mfd::Trace("pollingThread: tableId=%d, request count=%d\n", table.table_id,
                   static_cast<int>(table.requests.size()));
        // Set before mutex_ is released, so that requests arriving from now on join this read
        // instead of getting the old values.
        table.completed = false;
        table.due_ms = now;
        // Holds its own reference, because the table may be erased once mutex_ is released. The id
        // is kept beside it for AbortRead, which looks the table up again.
        reads.push_back(table.element);
        read_ids.push_back(table.table_id);
        ++i;
      } else {
        // Polling off: the table has served its refresh time.
        const int id = table.table_id;
        // The id is a copy because the erase destroys the table it came from. The index stays,
        // since the next table moves into this place. The next request then starts a new read, so
        // with polling off the refresh time is how long a table's values are served from memory.
        std::erase_if(tables_, [id](const auto& entry) { return entry->table_id == id; });
      }
    }
  }
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const HRESULT hr = reads[i]->GetValue(callback_.Get());
    if (FAILED(hr)) AbortRead(read_ids[i], hr);
  }
}

// --- CmgtElementSink ---------------------------------------------------------------

std::shared_ptr<CmgtElementSink> CmgtElementSink::Make(std::shared_ptr<CmgtEventLink> link,
                                                       const VARIANT* address) {
  // Made in two steps for the relay's sake, like the manager. This target carries only the
  // address, without communities, timeout or retries.
  std::shared_ptr<CmgtElementSink> sink(new CmgtElementSink(std::move(link)));
  Variant no_address;
  sink->target_ = CmgtComposite::Make(0);
  sink->target_->AddChild(
      CmgtScalar::Make(EID_DEVICEADDRESS, address ? *address : no_address).Get());
  sink->callback_ = CmgtCallbackRelay::Make(sink, &CmgtElementSink::Complete);
  return sink;
}

CmgtElementSink::~CmgtElementSink() {
  if (factory_) factory_->LockServer(FALSE);
}

// Returns only whether the operation could be started. What arrives for the element comes through
// Complete and is raised as a trap.
HRESULT CmgtElementSink::SetElement(const CmgtRequest& request) {
  ComPtr<IClassFactory> factory;
  {
    std::lock_guard lock(mutex_);
    if (!factory_) {
      const HRESULT hr = CreateSnmpProvider(&provider_, &factory_);
      if (FAILED(hr)) return hr;
    }
    // A local reference lets the calls below run without the lock, which is needed only to create
    // the provider once.
    factory = factory_;
  }
  ComPtr<IMVX_ELEMENT> element;
  HRESULT hr = factory->CreateInstance(nullptr, IID_IMVX_ELEMENT, element.PutVoid());
  if (FAILED(hr)) return hr;
  if (!element) return E_FAIL;
  if (element->put_ElementId(request.element_id) == S_FALSE) return E_FAIL;
  MVX_ELEMENT_TYPE type = MVX_SCALAR;
  ComPtr<IMVX_ELEMENT> typed;
  hr = TypedElement(element.Get(), &type, &typed);
  if (FAILED(hr)) return hr;
  typed->SetParent(target_.Get());
  return typed->GetValue(callback_.Get());
}

HRESULT CmgtElementSink::Complete(IMVX_ELEMENT* element) {
  if (element == nullptr) return E_POINTER;
  // The request lives only for this one event and joins no table, so a trap is never polled. It is
  // raised even if the element is no scalar or its value cannot be read.
  CmgtRequest trap;
  trap.notify_code = MI_NOTIFY_TRAP;
  element->get_ElementId(&trap.element_id);
  ComPtr<IMVX_SCALAR> scalar;
  if (SUCCEEDED(MgtQuery(element, &scalar)) && scalar) {
    Variant value;
    if (SUCCEEDED(scalar->get_ElementValue(&value))) trap.value = std::move(value);
  }
  link_->Raise(trap);
  return S_OK;
}

// --- CmgtDevice -------------------------------------------------------------------

CmgtDevice::CmgtDevice(std::shared_ptr<CmgtEventLink> link, const VARIANT* address,
                       ComPtr<IMVX_COMPOSITE> discovery_element)
    : link_(link),
      manager_(CmgtElementManager::Make(link, address)),
      sink_(CmgtElementSink::Make(link, address)),
      discovery_element_(std::move(discovery_element)) {}

HRESULT CmgtDevice::GetDiscoveryElement(CmgtRequest& request) {
  return DiscoveryElement(request, false);
}

HRESULT CmgtDevice::SetDiscoveryElement(CmgtRequest& request) {
  return DiscoveryElement(request, true);
}

// Works on the composite that the discovery delivered, not through manager_. Once that is known to
// exist, each step runs only if hr is still good and none returns early, so the status is set and
// an asynchronous request is raised on failure as well.
HRESULT CmgtDevice::DiscoveryElement(CmgtRequest& request, bool set) {
  if (!discovery_element_) return E_FAIL;  // the ad-hoc device has no discovery data
  ComPtr<IMVX_EP_ITERATOR> iterator;
  HRESULT hr = discovery_element_->get_Iter(iterator.Put());
  if (SUCCEEDED(hr) && !iterator) hr = E_FAIL;
  ComPtr<IMVX_ELEMENT> element;
  if (SUCCEEDED(hr)) {
    hr = iterator->FindElement(request.element_id, element.Put());
    // S_FALSE means that the id was not found. It would pass the SUCCEEDED tests below, so it is
    // turned into a failure.
    if (hr == S_FALSE || (SUCCEEDED(hr) && !element)) hr = E_FAIL;
  }
  ComPtr<IMVX_SCALAR> scalar;
  if (SUCCEEDED(hr)) hr = MgtQuery(element.Get(), &scalar);
  if (SUCCEEDED(hr)) {
    if (set) {
      hr = scalar->put_ElementValue(&request.value);
    } else {
      Variant value;
      hr = scalar->get_ElementValue(&value);
      if (SUCCEEDED(hr)) request.value = std::move(value);
    }
  }
  request.status = hr;
  if (!request.IsSynchronous()) link_->Raise(request);
  return hr;
}
