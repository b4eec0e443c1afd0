/*
 * Turns a schema tree into COM objects and runs SNMP reads and writes through them. A proxy is
 * given an element id, keeps the matching subtree, and builds a scalar, composite or collection
 * when asked for that interface. GetValue goes down from collection to row to scalars; each scalar
 * calls the engine, and completions come back up through embedded callbacks. A collection and the
 * scalars of its row share one cursor: the scalars raise its limits as they finish, the iterator
 * moves its position, and reading or writing a scalar's value uses that position.
 */
#include "snmpprovider/element_objects.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "common/elements/element_iterator.h"
#include "platform/win32/boundary.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"
#include "snmpprovider/module.h"

namespace mfd::snmpelem {
namespace {

using mfd::com::ComPtr;
using mfd::com::Variant;

// Element id of hrDeviceIndex: an index part that makes a collection
// device-indexed.
constexpr int kDeviceIndexId = 1051;
// The refresh time of a collection without a row, and the starting value of a composite's minimum,
// so neither answers more than this unless a row reports it.
constexpr int kNoChildrenRefresh = 100000;

// Shared by a collection, its row element and every scalar below it.
struct RowCursor {
  // Starts at 0, not -1, so a scalar can be read without iterating. A walk steps before it reads,
  // so it needs ResetItems first to begin at row 0.
  long current_row = 0;
  // Highest row index, not a count: 4 means five rows, and -1 after a read means none.
  long last_row = 0;
  // -1 while no slot has been entered; Scalar::Slot then reads slot 0, which is what a table with
  // a single slot relies on.
  int current_slot = -1;
  int last_slot = 0;
  // True between a slot's marker and the end of its rows; it tells NextItem whether a marker or a
  // row comes next.
  bool marker_given = false;
};

// Writes an out parameter; E_POINTER for a null one.
template <typename T, typename V>
HRESULT SetOut(T* out, V value) {
  if (out == nullptr) return E_POINTER;
  *out = static_cast<T>(value);
  return S_OK;
}

// Kinds outside the three tested here all become scalars, so a new container kind has to be added
// here or its children are never built.
MVX_ELEMENT_TYPE TypeOfKind(int kind) {
  if (kind == kKindTable) return MVX_COLLECTION;
  if (kind == kKindRow || kind == kKindRootOid) return MVX_COMPOSITE;
  return MVX_SCALAR;
}

// --- Target settings on the device composite ------------------------------

// The value of the device composite's child `id`; false when the parent is
// not a composite or has no such child.
bool ReadChildValue(IMVX_ELEMENT* device, int id, Variant* value) {
  // Finds the child at any depth the iterator searches. True only means that the child exists: if
  // it is no scalar, or its value cannot be read, `value` stays as it was, so callers check vt
  // before they use it.
  if (device == nullptr) return false;
  ComPtr<IMVX_COMPOSITE> composite;
  if (FAILED(device->QueryInterface(IID_IMVX_COMPOSITE, composite.PutVoid())) || !composite) {
    return false;
  }
  ComPtr<IMVX_EP_ITERATOR> iterator;
  if (FAILED(composite->get_Iter(iterator.Put())) || !iterator) return false;
  ComPtr<IMVX_ELEMENT> child;
  // Compared with S_OK instead of tested with FAILED, because an iterator may answer S_FALSE, a
  // success code, for an id it does not have.
  if (iterator->FindElement(id, child.Put()) != S_OK || !child) return false;
  ComPtr<IMVX_SCALAR> scalar;
  if (SUCCEEDED(child.As(&scalar)) && scalar) scalar->get_ElementValue(value);
  return true;
}

std::string AnsiText(const Variant& value) {
  return mfd::win32::ToAnsi(mfd::com::BstrToUtf8(value.bstrVal));
}

bool ReadDeviceAddress(IMVX_ELEMENT* device, std::string* address) {
  Variant value;
  if (!ReadChildValue(device, EID_DEVICEADDRESS, &value)) return false;
  // A child of another type still counts as present; the address then keeps its former value.
  if (value.vt == VT_BSTR && value.bstrVal != nullptr) *address = AnsiText(value);
  return true;
}

// Takes 996, 995, 997 and 998; false when any is missing (the others are
// still taken).
bool ReadTargetSettings(IMVX_ELEMENT* device, RequestTarget* target) {
  bool all = true;
  // Goes on after a missing id, so one absent setting does not keep the rest from being taken. A
  // setting of an unexpected type is ignored and the target keeps what it had.
  for (int id : {EID_READCOMMUNITY, EID_WRITECOMMUNITY, EID_SNMPTIMEOUT, EID_SNMPRETRIES}) {
    Variant value;
    if (!ReadChildValue(device, id, &value)) {
      all = false;
      continue;
    }
    if (id == EID_READCOMMUNITY && value.vt == VT_BSTR) target->read_community = AnsiText(value);
    if (id == EID_WRITECOMMUNITY && value.vt == VT_BSTR) target->write_community = AnsiText(value);
    if (id == EID_SNMPTIMEOUT && value.vt == VT_I4) target->timeout = value.lVal;
    if (id == EID_SNMPRETRIES && value.vt == VT_I4) target->retries = value.lVal;
  }
  return all;
}

// Declared ahead because Scalar::TakeTarget calls it, while its body creates Scalars and needs the
// full class.
bool AddTargetSettings(IMVX_ELEMENT* device, const RequestTarget& target);

// --- Typed objects ---------------------------------------------------------

// What every typed object shares: identity within its tree, the count of
// the top-level object, the parent and the outcome of the last operation.
class ElementNode {
 public:
  ElementNode(int element_id, ElementNode* owner) : element_id_(element_id), owner_(owner) {
    // Every node takes a module lock, not just the top-level one, and the destructor gives it
    // back; the two must stay paired.
    SnmpelemModule().Lock();
  }
  ElementNode(const ElementNode&) = delete;
  ElementNode& operator=(const ElementNode&) = delete;
  virtual ~ElementNode() { SnmpelemModule().Unlock(); }

  virtual IMVX_ELEMENT* Element() = 0;
  // Takes the device's target (SetParent of a device composite, handed
  // down from an owner without changing the parent).
  virtual HRESULT TakeTarget(IMVX_ELEMENT* device) = 0;

  // Climbs the owner chain, so only the top-level object's refs_ ever changes. Taking a reference
  // on a column of a table raises the collection's count.
  ULONG AddRefNode() { return owner_ != nullptr ? owner_->AddRefNode() : ++refs_; }
  ULONG ReleaseNode() {
    if (owner_ != nullptr) return owner_->ReleaseNode();
    const ULONG left = --refs_;
    // Reached only in the top-level object; its destructor frees the nodes below it through their
    // unique_ptrs. Nothing may touch the node after this call when the count was the last one.
    if (left == 0) delete this;
    return left;
  }

 protected:
  // The device composite: the parent of the top-level object.
  IMVX_ELEMENT* DeviceComposite() const {
    // Climbs to the top because containers pass only the target down, through TakeTarget, and
    // leave the children's own parent_ null.
    const ElementNode* top = this;
    while (top->owner_ != nullptr) top = top->owner_;
    return top->parent_;
  }
  // Keeps the first error of an operation: a timeout noted from one child is not replaced by
  // another child's later error. Each operation sets state_ back to no error before it starts.
  void NoteState(MVX_ELEMENT_STATE state) {
    if (state_ == MVX_ELEMENT_NO_ERROR) state_ = state;
  }

  int element_id_;
  ElementNode* owner_;  // null for a top-level object
  IMVX_ELEMENT* parent_ = nullptr;  // not counted: the caller keeps it alive
  IMVXCallback* callback_ = nullptr;
  MVX_ELEMENT_STATE state_ = MVX_ELEMENT_NO_ERROR;

 private:
  // Starts at 0, so a new top-level object belongs to nobody until the first QueryInterface or
  // AddRef. A matching pair of calls before that would delete it.
  std::atomic<ULONG> refs_{0};
};

// Declared ahead because Composite and Collection build their children with it, and it in turn
// creates both.
std::unique_ptr<ElementNode> MakeTyped(const SchemaNode& node, MVX_ELEMENT_TYPE type,
                                       ElementNode* owner, RowCursor* cursor);

// The IMVX_ELEMENT operations every typed object answers alike.
template <typename Interface>
class TypedElement : public Interface, public ElementNode {
 public:
  using ElementNode::ElementNode;

  IMVX_ELEMENT* Element() override { return this; }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Knows only its own typed interface, so asking a scalar for the composite interface fails;
    // ReadChildValue and SearchElement depend on that answer to tell elements apart.
    if (iid == IID_IUnknown || iid == IID_IMVX_ELEMENT || iid == Interface::kIid) {
      *out = static_cast<Interface*>(this);
      AddRefNode();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return AddRefNode(); }
  ULONG Release() override { return ReleaseNode(); }

  HRESULT Abort() override { return S_OK; }
  HRESULT get_ElementParent(IMVX_ELEMENT** parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = parent_;
    // The stored pointer is not counted, but the one handed out must be, since the caller will
    // release it. An element below the top has a null parent here and still answers S_OK.
    if (parent_ != nullptr) parent_->AddRef();
    return S_OK;
  }
  HRESULT get_ElementId(int* id) override {
    return SetOut(id, element_id_);
  }
  HRESULT put_ElementId(int id) override {
    element_id_ = id;
    return S_OK;
  }
  HRESULT get_ElementTimeout(int*) override { return S_OK; }
  HRESULT put_ElementTimeout(int) override { return S_OK; }
  HRESULT get_ElementState(MVX_ELEMENT_STATE* state) override {
    return SetOut(state, state_);
  }
};

// One MIB object: its values per device slot and row.
class Scalar final : public TypedElement<IMVX_SCALAR> {
 public:
  Scalar(const SchemaNode& node, ElementNode* owner, RowCursor* cursor)
      : TypedElement(node.record().element_id, owner),
        table_member_(node.record().table_member),
        syntax_(node.record().syntax),
        kind_(node.record().kind),
        cursor_(cursor),
        target_(DefaultTarget()),
        oid_(node.record().oid) {
    // Looks up the table that contains this OID. Without an engine or a matching table the id
    // stays -1, and get_ElementCollectionID then answers E_FAIL.
    if (CSnmpEngine* engine = ModuleEngine()) {
      if (const SchemaRecord* table = engine->table().FindTableRecord(oid_, -1)) {
        collection_id_ = table->element_id;
      }
    }
  }
  // A scalar without schema (a target setting added to a device).
  explicit Scalar(int element_id)
      : TypedElement(element_id, nullptr), kind_(kKindDynamic), target_(DefaultTarget()) {}

  HRESULT TakeTarget(IMVX_ELEMENT* device) override {
    // Address and settings are taken in separate statements so that a missing address does not
    // skip the settings. If a setting is missing, all four are added to the device, with the
    // values just read and the target's current ones for the rest. E_FAIL therefore means no
    // address child, or a device that could not take the settings.
    const bool address = ReadDeviceAddress(device, &target_.address);
    const bool settings =
        ReadTargetSettings(device, &target_) || AddTargetSettings(device, target_);
    return address && settings ? S_OK : E_FAIL;
  }

  HRESULT SetParent(IMVX_ELEMENT* parent) override {
    parent_ = parent;
    return TakeTarget(parent);
  }

  HRESULT GetValue(IMVXCallback* callback) override {
    ComPtr<IMVX_ELEMENT> hold(this);  // a callback may drop the caller's reference
    callback_ = callback;
    // Read again before each request, so a community, timeout or retry count changed on the device
    // applies from the next operation. The address is not read again; it changes only through
    // TakeTarget.
    ReadTargetSettings(DeviceComposite(), &target_);
    // Cells of the last read go before the new request, so a shorter answer leaves no old rows
    // behind.
    for (ValueList& list : values_) list.clear();
    state_ = MVX_ELEMENT_NO_ERROR;
    CSnmpEngine* engine = ModuleEngine();
    if (!oid_.empty()) {
      if (engine == nullptr) {
        state_ = MVX_ELEMENT_OP_TRANSPORT_ERROR;
      } else if (table_member_) {
        // A table member fills values_ by device slot and row; an ordinary object is a single get
        // that fills slot 0 only. The outcome is kept in state_, and GetValue answers S_OK even
        // when the request failed, so callers must check get_ElementState.
        state_ = engine->SnmpWalk(oid_, target_, values_, syntax_);
      } else {
        state_ = engine->SnmpGet(oid_, target_, values_[0], syntax_);
      }
    }
    Finish();
    return S_OK;
  }

  HRESULT SetValue(IMVXCallback* callback) override {
    ComPtr<IMVX_ELEMENT> hold(this);  // a callback may drop the caller's reference
    callback_ = callback;
    ReadTargetSettings(DeviceComposite(), &target_);
    state_ = MVX_ELEMENT_NO_ERROR;
    CSnmpEngine* engine = ModuleEngine();
    if (!oid_.empty()) {
      // Hands over the cells as they stand, including those put_ElementValue marked as pending;
      // unlike GetValue, nothing is cleared first.
      state_ = engine != nullptr ? engine->SnmpSet(oid_, target_, values_, syntax_)
                                 : MVX_ELEMENT_OP_TRANSPORT_ERROR;
    }
    Finish();
    // Reads state_ after the callback has run, which is valid only because `hold` still keeps the
    // tree alive.
    return state_ == MVX_ELEMENT_NO_ERROR ? S_OK : E_FAIL;
  }

  HRESULT get_ElementType(MVX_ELEMENT_TYPE* type) override {
    return SetOut(type, MVX_SCALAR);
  }
  HRESULT get_RefreshTime(int* time) override {
    // The schema kind itself is the refresh time, so the number that picks the object type in
    // TypeOfKind also feeds the minimum a composite reports.
    return SetOut(time, kind_);
  }
  HRESULT get_ElementCollectionID(int* id) override {
    if (id == nullptr) return E_POINTER;
    *id = collection_id_;
    return collection_id_ == -1 ? E_FAIL : S_OK;
  }

  HRESULT get_ElementValue(VARIANT* value) override {
    if (value == nullptr) return E_POINTER;
    const ValueCell* cell = CellAt();
    // Both calls free what `value` held before, so the caller must pass an initialized VARIANT.
    // With the cursor before the first row or past this column's end, the result is empty and the
    // call still succeeds.
    return cell != nullptr ? VariantCopy(value, &cell->value) : VariantClear(value);
  }

  // Writes the cell at the cursor. A column that holds nothing yet gets one new cell whatever the
  // row, which is how a setting is given its value before any read. With three rows read, row 2
  // can be written and row 3 is refused.
  HRESULT put_ElementValue(VARIANT* value) override {
    if (value == nullptr) return E_POINTER;
    const int slot = Slot();
    const long row = Row();
    if (slot < 0) return E_INVALIDARG;
    ValueList& list = values_[slot];
    ValueCell* cell = nullptr;
    if (row >= 0 && static_cast<std::size_t>(row) < list.size()) {
      cell = &list[row];
    } else if (list.empty()) {
      cell = &list.emplace_back();
    } else {
      return E_INVALIDARG;  // a row that was not read
    }
    HRESULT hr = VariantCopy(&cell->value, value);
    // Marked only after the copy worked, so a failed copy does not flag a cell for writing.
    if (SUCCEEDED(hr)) cell->pending_write = true;
    return hr;
  }

 private:
  // A negative current slot means slot 0, and a slot beyond kDeviceSlots gives -1, which callers
  // must test before they index values_. SkipItems can set such a slot, since it does not limit
  // what it computes.
  int Slot() const {
    if (cursor_ == nullptr || cursor_->current_slot < 0) return 0;
    return cursor_->current_slot < kDeviceSlots ? cursor_->current_slot : -1;
  }
  long Row() const { return cursor_ != nullptr ? cursor_->current_row : 0; }
  const ValueCell* CellAt() const {
    const int slot = Slot();
    const long row = Row();
    if (slot < 0 || row < 0) return nullptr;
    const ValueList& list = values_[slot];
    return static_cast<std::size_t>(row) < list.size() ? &list[row] : nullptr;
  }

  // The completion step: tells the owning collection how many rows and
  // device slots this column read (the most of any column since the
  // collection's read began, so a column the device lacks does not empty
  // the table), then the caller.
  void Finish() {
    if (cursor_ != nullptr) {
      // The row limit is taken from slot 0. An empty column yields -1 and so cannot lower what
      // another column has set.
      cursor_->last_row = std::max(cursor_->last_row, static_cast<long>(values_[0].size()) - 1);
      // Counts filled slots from the front and stops at the first empty one: with slots 0 and 1
      // filled and slot 2 empty, leading is 2 and last_slot becomes 1.
      int leading = 0;
      while (leading < kDeviceSlots && !values_[leading].empty()) ++leading;
      cursor_->last_slot = std::max(cursor_->last_slot, leading - 1);
    }
    // Comes after the cursor update, because the last column's completion travels up to the
    // collection's caller, who may ask for the count or iterate at once.
    if (callback_ != nullptr) callback_->Complete(this);
  }

  // Indexed by device slot, then by row; objects outside a table use only the first cell of slot
  // 0.
  ValueLists values_;
  bool table_member_ = false;
  int syntax_ = -1;
  int kind_ = kKindDynamic;
  RowCursor* cursor_ = nullptr;
  int collection_id_ = -1;
  RequestTarget target_;
  std::vector<std::uint32_t> oid_;
};

// The completion receiver a composite or collection gives its children;
// it lives inside its owner and passes its count to it.
class ChildCallback final : public IMVXCallback {
 public:
  using DoneFunction = void (*)(ElementNode* owner, IMVX_ELEMENT* element);
  // Stores the owner without counting it: the callback is a member of its owner, and a counted
  // pointer would keep the tree from ever being freed. `done` casts the owner back to its class,
  // so it must match the class that embeds the callback.
  ChildCallback(ElementNode* owner, DoneFunction done) : owner_(owner), done_(done) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IMVXCallback) return E_NOINTERFACE;
    *out = static_cast<IMVXCallback*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return owner_->AddRefNode(); }
  ULONG Release() override { return owner_->ReleaseNode(); }
  HRESULT Complete(IMVX_ELEMENT* element) override {
    done_(owner_, element);
    return S_OK;
  }

 private:
  ElementNode* owner_;
  DoneFunction done_;
};

// A child of a composite: a typed object it built, or an element given by
// SetChild (whose reference it holds).
struct Child {
  // Null marks an element that came through SetChild. Only those are released one by one; for a
  // built child, `element` points into `node`, and its Release would lower the count of the whole
  // tree.
  std::unique_ptr<ElementNode> node;
  IMVX_ELEMENT* element = nullptr;
};

HRESULT HandOut(IMVX_ELEMENT* element, IMVX_ELEMENT** out) {
  *out = element;
  if (element != nullptr) element->AddRef();
  return S_OK;
}

// Overwrites the item without clearing it, so the item must hold nothing that needs freeing.
void PutUnknown(IUnknown* unknown, VARIANT* item) {
  item->vt = VT_UNKNOWN;
  item->punkVal = unknown;
  unknown->AddRef();
}

// Searches `element` for `id`: itself, else below it (composites through
// their iterator, collections through theirs).
HRESULT SearchElement(IMVX_ELEMENT* element, int id, IMVX_ELEMENT** out) {
  int own_id = 0;
  if (SUCCEEDED(element->get_ElementId(&own_id)) && own_id == id) return HandOut(element, out);
  MVX_ELEMENT_TYPE type = MVX_SCALAR;
  if (FAILED(element->get_ElementType(&type))) return S_FALSE;
  ComPtr<IMVX_EP_ITERATOR> iterator;
  if (type == MVX_COMPOSITE) {
    ComPtr<IMVX_COMPOSITE> composite;
    if (SUCCEEDED(element->QueryInterface(IID_IMVX_COMPOSITE, composite.PutVoid())) && composite) {
      composite->get_Iter(iterator.Put());
    }
  } else if (type == MVX_COLLECTION) {
    ComPtr<IMVX_COLLECTION> collection;
    if (SUCCEEDED(element->QueryInterface(IID_IMVX_COLLECTION, collection.PutVoid())) &&
        collection) {
      collection->get_Iter(iterator.Put());
    }
  }
  if (!iterator) return S_FALSE;
  // Turns every answer but S_OK into S_FALSE, so callers see one "not found" whether the search
  // ended or failed.
  return iterator->FindElement(id, out) == S_OK ? S_OK : S_FALSE;
}

// The provider's iterator answers: no copies, S_FALSE when nothing below
// has the id.
constexpr mfd::elements::IteratorAnswers kIteratorAnswers{
    .no_walk = E_FAIL, .clone = E_NOTIMPL, .not_found = S_FALSE};

// An iterator embedded in its element; its count is the element's, and its
// owner walks its children (NextItem, SkipItems, ResetItems, FindItem).
template <typename Owner>
class EmbeddedIterator final
    : public mfd::elements::ElementIteratorImpl<IMVX_EP_ITERATOR, kIteratorAnswers> {
 public:
  explicit EmbeddedIterator(Owner* owner) : owner_(owner), walk_(owner) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IEnumVARIANT || iid == IID_IMVX_EP_ITERATOR) {
      *out = static_cast<IMVX_EP_ITERATOR*>(this);
      AddRef();
      return S_OK;
    }
    // Other interfaces, IUnknown included, come from the owner, so a caller can get back from an
    // iterator to its element and both share one identity.
    return owner_->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }

 protected:
  mfd::elements::ElementWalk* Walk() override { return &walk_; }

 private:
  class OwnerWalk final : public mfd::elements::ElementWalk {
   public:
    explicit OwnerWalk(Owner* owner) : owner_(owner) {}
    bool Next(VARIANT* item) override {
      owner_->NextItem(item);
      // An untouched item is the end signal, so `item` must arrive as VT_EMPTY; a step that leaves
      // it alone reports that nothing was given.
      return item->vt != VT_EMPTY;
    }
    void Skip(ULONG count) override { owner_->SkipItems(count); }
    void Reset() override { owner_->ResetItems(); }
    HRESULT Find(int id, IMVX_ELEMENT** element) override { return owner_->FindItem(id, element); }

   private:
    Owner* owner_;
  };

  Owner* owner_;
  OwnerWalk walk_;
};

// A row or a group of objects: named children in schema order.
class Composite final : public TypedElement<IMVX_COMPOSITE> {
 public:
  Composite(const SchemaNode& node, ElementNode* owner, RowCursor* cursor)
      : TypedElement(node.record().element_id, owner) {
    // Only a composite below another node looks up its table; a top-level one keeps -1. The cursor
    // is merely passed on, so the scalars of a row end up with their collection's cursor, and
    // those outside a table with null.
    if (owner != nullptr) {
      if (CSnmpEngine* engine = ModuleEngine()) {
        if (const SchemaRecord* table = engine->table().FindTableRecord(node.record().oid, -1)) {
          collection_id_ = table->element_id;
        }
      }
    }
    for (const auto& child : node.children()) {
      std::unique_ptr<ElementNode> made =
          MakeTyped(*child, TypeOfKind(child->record().kind), this, cursor);
      // Taken before `made` is moved into the list, after which it would be null.
      IMVX_ELEMENT* element = made->Element();
      children_.push_back(Child{std::move(made), element});
    }
  }
  ~Composite() override {
    for (Child& child : children_) {
      if (child.node == nullptr && child.element != nullptr) child.element->Release();
    }
  }

  HRESULT TakeTarget(IMVX_ELEMENT* device) override {
    HRESULT hr = S_OK;
    for (Child& child : children_) {
      // Elements from SetChild have no node and are passed over: they get no target from here.
      if (child.node != nullptr) hr = child.node->TakeTarget(device);
    }
    return hr;
  }
  HRESULT SetParent(IMVX_ELEMENT* parent) override {
    parent_ = parent;
    return TakeTarget(parent);
  }

  HRESULT GetValue(IMVXCallback* callback) override {
    ComPtr<IMVX_ELEMENT> hold(this);  // a callback may drop the caller's reference
    callback_ = callback;
    state_ = MVX_ELEMENT_NO_ERROR;
    // Set to the full number before any child starts, because children built here complete inside
    // their GetValue call. With three children it runs 3, 2, 1, 0 and the caller gets one
    // Complete; counting up as they start would complete after the first. Each child must
    // therefore call Complete exactly once.
    pending_ = children_.size();
    if (pending_ == 0) {
      if (callback_ != nullptr) callback_->Complete(this);
      return S_OK;
    }
    // Children may complete later (an element given by SetChild): keep a
    // copy of the list so a completion cannot change what is walked.
    std::vector<IMVX_ELEMENT*> elements;
    for (Child& child : children_) elements.push_back(child.element);
    for (IMVX_ELEMENT* element : elements) element->GetValue(&child_callback_);
    return S_OK;
  }

  HRESULT SetValue(IMVXCallback* callback) override {
    ComPtr<IMVX_ELEMENT> hold(this);  // a callback may drop the caller's reference
    callback_ = callback;
    state_ = MVX_ELEMENT_NO_ERROR;
    bool failed = false;
    for (Child& child : children_) {
      // Children receive the caller's callback directly, not child_callback_, so completions name
      // the single scalars and pending_ plays no part. A failed child does not stop the rest from
      // being written.
      if (FAILED(child.element->SetValue(callback))) failed = true;
      MVX_ELEMENT_STATE state = MVX_ELEMENT_NO_ERROR;
      if (SUCCEEDED(child.element->get_ElementState(&state))) NoteState(state);
    }
    return failed ? E_FAIL : S_OK;
  }

  HRESULT get_ElementType(MVX_ELEMENT_TYPE* type) override {
    return SetOut(type, MVX_COMPOSITE);
  }
  HRESULT get_RefreshTime(int* time) override {
    if (time == nullptr) return E_POINTER;
    int smallest = kNoChildrenRefresh;
    for (Child& child : children_) {
      int refresh = 0;
      // The shortest time wins: children with 30 and 10 give 10. A child that cannot answer is
      // left out.
      if (SUCCEEDED(child.element->get_RefreshTime(&refresh))) smallest = std::min(smallest, refresh);
    }
    *time = smallest;
    return S_OK;
  }
  HRESULT get_ElementCollectionID(int* id) override {
    if (id == nullptr) return E_POINTER;
    *id = collection_id_;
    return collection_id_ == -1 ? E_FAIL : S_OK;
  }

  HRESULT get_Iter(IMVX_EP_ITERATOR** iterator) override {
    if (iterator == nullptr) return E_POINTER;
    *iterator = &iterator_;
    iterator_.AddRef();
    return S_OK;
  }
  // Takes over the caller's reference to `child`.
  HRESULT SetChild(IMVX_ELEMENT* child) override {
    if (child == nullptr) return E_INVALIDARG;
    children_.push_back(Child{nullptr, child});
    return S_OK;
  }

  // Iterator steps.
  void NextItem(VARIANT* item) {
    // Steps first, then reads, which is why the position starts at -1. Past the last child the
    // item stays empty until a reset.
    ++position_;
    if (position_ >= 0 && static_cast<std::size_t>(position_) < children_.size()) {
      PutUnknown(children_[position_].element, item);
    }
  }
  // From the start, skipping 2 moves the position from -1 to 1, and the next step gives the child
  // at index 2.
  void SkipItems(ULONG count) { position_ += static_cast<long>(count); }
  void ResetItems() { position_ = -1; }
  HRESULT FindItem(int id, IMVX_ELEMENT** out) {
    for (Child& child : children_) {
      if (SearchElement(child.element, id, out) == S_OK) return S_OK;
    }
    return S_FALSE;
  }

  void ChildDone(IMVX_ELEMENT* child) {
    MVX_ELEMENT_STATE state = MVX_ELEMENT_NO_ERROR;
    if (child != nullptr && SUCCEEDED(child->get_ElementState(&state))) NoteState(state);
    // The test for a positive count keeps a completion that arrives outside a read from wrapping
    // the unsigned counter or completing the caller twice.
    if (pending_ > 0 && --pending_ == 0 && callback_ != nullptr) callback_->Complete(this);
  }

 private:
  std::vector<Child> children_;
  int collection_id_ = -1;
  long position_ = -1;
  std::size_t pending_ = 0;
  EmbeddedIterator<Composite> iterator_{this};
  ChildCallback child_callback_{
      this, [](ElementNode* owner, IMVX_ELEMENT* e) { static_cast<Composite*>(owner)->ChildDone(e); }};
};

// A table: one row element whose scalars hold every row of every device
// slot; the iterator moves the shared row cursor.
class Collection final : public TypedElement<IMVX_COLLECTION> {
 public:
  Collection(const SchemaNode& node, ElementNode* owner)
      : TypedElement(node.record().element_id, owner),
        has_device_index_(node.record().HasIndexPart(kDeviceIndexId)) {
    // Only the first schema child is used, as the row. It gets the address of cursor_, which is
    // declared before row_ so that it is destroyed after the scalars that point to it.
    if (!node.children().empty()) {
      const SchemaNode& row = *node.children().front();
      row_ = MakeTyped(row, TypeOfKind(row.record().kind), this, &cursor_);
    }
  }

  HRESULT TakeTarget(IMVX_ELEMENT* device) override {
    return row_ != nullptr ? row_->TakeTarget(device) : S_OK;
  }
  HRESULT SetParent(IMVX_ELEMENT* parent) override {
    parent_ = parent;
    return TakeTarget(parent);
  }

  HRESULT GetValue(IMVXCallback* callback) override {
    ComPtr<IMVX_ELEMENT> hold(this);  // a callback may drop the caller's reference
    callback_ = callback;
    state_ = MVX_ELEMENT_NO_ERROR;
    // Columns can only raise these limits, so they must drop first: after a read of ten rows, a
    // read of four would otherwise still report last_row 9. The iterator position is left alone.
    cursor_.last_row = -1;  // the columns raise them as they complete
    cursor_.last_slot = -1;
    if (row_ == nullptr) {
      // Without a row nothing else would complete, so the collection reports to the caller itself,
      // with no child state to note.
      ChildDone(nullptr);
      return S_OK;
    }
    row_->Element()->GetValue(&child_callback_);
    return S_OK;
  }
  HRESULT SetValue(IMVXCallback* callback) override {
    ComPtr<IMVX_ELEMENT> hold(this);  // a callback may drop the caller's reference
    callback_ = callback;
    state_ = MVX_ELEMENT_NO_ERROR;
    if (row_ == nullptr) return S_OK;
    HRESULT hr = row_->Element()->SetValue(callback);
    MVX_ELEMENT_STATE state = MVX_ELEMENT_NO_ERROR;
    if (SUCCEEDED(row_->Element()->get_ElementState(&state))) NoteState(state);
    return FAILED(hr) ? E_FAIL : S_OK;
  }

  HRESULT get_ElementType(MVX_ELEMENT_TYPE* type) override {
    return SetOut(type, MVX_COLLECTION);
  }
  HRESULT get_RefreshTime(int* time) override {
    if (time == nullptr) return E_POINTER;
    if (row_ == nullptr) {
      *time = kNoChildrenRefresh;
      return S_OK;
    }
    return row_->Element()->get_RefreshTime(time);
  }
  HRESULT get_ElementCollectionID(int* id) override {
    return SetOut(id, element_id_);
  }

  HRESULT get_Count(ULONG* count) override {
    // Counts the rows of one slot, not of all. With last_row 4 and last_slot 1 the answer is 5,
    // though a full walk passes ten rows and two markers.
    return SetOut(count, cursor_.last_row >= 0 ? static_cast<ULONG>(cursor_.last_row + 1) : 0);
  }
  HRESULT get_Iter(IMVX_EP_ITERATOR** iterator) override {
    if (iterator == nullptr) return E_POINTER;
    *iterator = &iterator_;
    iterator_.AddRef();
    return S_OK;
  }
  HRESULT get_HasDeviceIndex(LONG* indexed) override {
    return SetOut(indexed, has_device_index_ ? 1 : 0);
  }

  // Iterator steps over device slots x rows. With several slots, each slot
  // starts with the collection itself as a marker.
  void NextItem(VARIANT* item) {
    if (row_ == nullptr) return;
    RowCursor& c = cursor_;
    if (c.last_slot > 0) {
      if (!c.marker_given) {
        if (c.current_slot >= c.last_slot) return;
        ++c.current_slot;
        // Back before the first row, so that each slot's rows start at 0 after its marker.
        c.current_row = -1;
        c.marker_given = true;
        PutUnknown(static_cast<IMVX_COLLECTION*>(this), item);
        return;
      }
      if (++c.current_row <= c.last_row) {
        PutUnknown(row_->Element(), item);
      } else {
        // The empty item here ends one slot, not the walk: the next call gives the next slot's
        // marker, if one is left.
        c.marker_given = false;
      }
      return;
    }
    // With a single slot there are no markers and current_slot stays as it was; after a reset it
    // is -1, which scalars read as slot 0.
    if (++c.current_row <= c.last_row) PutUnknown(row_->Element(), item);
  }
  void SkipItems(ULONG count) {
    RowCursor& c = cursor_;
    const long n = static_cast<long>(count);
    // Sets the cursor from the count alone, without regard to where it stood. With last_row 4, a
    // count of 3 gives slot 0, row 3, and 12 gives slot 2, row 2. An empty table must take this
    // branch, since last_row + 1 would be a zero divisor below.
    if (n <= c.last_row || c.last_row < 0) {
      c.current_row = n;
      c.current_slot = 0;
    } else {
      c.current_slot = static_cast<int>(n / (c.last_row + 1));
      c.current_row = n % (c.last_row + 1);
    }
  }
  void ResetItems() {
    cursor_.current_row = -1;
    cursor_.current_slot = -1;
    cursor_.marker_given = false;
  }
  HRESULT FindItem(int id, IMVX_ELEMENT** out) {
    if (row_ == nullptr) return S_FALSE;
    // The search does not move the cursor, so a column found this way shows the value of the row
    // the iterator is at.
    return SearchElement(row_->Element(), id, out) == S_OK ? S_OK : S_FALSE;
  }

  void ChildDone(IMVX_ELEMENT* child) {
    MVX_ELEMENT_STATE state = MVX_ELEMENT_NO_ERROR;
    if (child != nullptr && SUCCEEDED(child->get_ElementState(&state))) NoteState(state);
    // No pending count is needed: the row is the only child, and it completes once, after all its
    // columns.
    if (callback_ != nullptr) callback_->Complete(this);
  }

 private:
  bool has_device_index_;
  RowCursor cursor_;
  std::unique_ptr<ElementNode> row_;
  EmbeddedIterator<Collection> iterator_{this};
  ChildCallback child_callback_{
      this, [](ElementNode* owner, IMVX_ELEMENT* e) { static_cast<Collection*>(owner)->ChildDone(e); }};
};

std::unique_ptr<ElementNode> MakeTyped(const SchemaNode& node, MVX_ELEMENT_TYPE type,
                                       ElementNode* owner, RowCursor* cursor) {
  // Follows the type the caller asks for, not the node's kind, because a proxy may request another
  // one. A collection gets no cursor from outside; it owns the one its row uses.
  switch (type) {
    case MVX_COLLECTION:
      return std::make_unique<Collection>(node, owner);
    case MVX_COMPOSITE:
      return std::make_unique<Composite>(node, owner, cursor);
    default:
      return std::make_unique<Scalar>(node, owner, cursor);
  }
}

bool AddTargetSettings(IMVX_ELEMENT* device, const RequestTarget& target) {
  if (device == nullptr) return false;
  ComPtr<IMVX_COMPOSITE> composite;
  if (FAILED(device->QueryInterface(IID_IMVX_COMPOSITE, composite.PutVoid())) || !composite) {
    return false;
  }
  // Reverses the conversion in AnsiText: the target holds ANSI strings, the element values are
  // BSTRs.
  auto text = [](const std::string& ansi) { return Variant(std::string_view(mfd::win32::FromAnsi(ansi))); };
  const std::pair<int, Variant> settings[] = {
      {EID_READCOMMUNITY, text(target.read_community)},
      {EID_WRITECOMMUNITY, text(target.write_community)},
      {EID_SNMPTIMEOUT, Variant(static_cast<LONG>(target.timeout))},
      {EID_SNMPRETRIES, Variant(static_cast<LONG>(target.retries))},
  };
  for (const auto& [id, value] : settings) {
    auto* scalar = new (std::nothrow) Scalar(id);
    if (scalar == nullptr) return false;
    // Raises the count from 0 to 1; SetChild takes over that one reference, so there is no Release
    // here.
    scalar->AddRef();  // handed to the device composite with SetChild
    Variant copy(value);
    // The new scalar has no cells, so this call creates its first one.
    scalar->put_ElementValue(&copy);
    composite->SetChild(scalar);
  }
  return true;
}

// --- The two classes -------------------------------------------------------

class ElementProxy final : public mfd::com::Object<ElementProxy, IMVX_ELEMENT> {
 public:
  ElementProxy() : Object(&SnmpelemModule()) {}

  HRESULT SetParent(IMVX_ELEMENT*) override { return E_NOTIMPL; }
  HRESULT GetValue(IMVXCallback*) override { return E_NOTIMPL; }
  HRESULT SetValue(IMVXCallback*) override { return E_NOTIMPL; }
  HRESULT Abort() override { return S_OK; }
  HRESULT get_ElementParent(IMVX_ELEMENT** parent) override {
    if (parent != nullptr) *parent = nullptr;
    return S_OK;
  }
  HRESULT get_ElementType(MVX_ELEMENT_TYPE* type) override {
    if (type == nullptr) return E_POINTER;
    if (subtree_ == nullptr) return E_UNEXPECTED;  // no element id yet
    *type = TypeOfKind(subtree_->record().kind);
    return S_OK;
  }
  HRESULT get_ElementId(int* id) override {
    return SetOut(id, element_id_);
  }
  HRESULT put_ElementId(int id) override {
    CSnmpEngine* engine = ModuleEngine();
    std::unique_ptr<SchemaNode> subtree = engine != nullptr ? engine->FindRecord(id) : nullptr;
    // An unknown id changes nothing: the former id and subtree stay in use. S_FALSE passes a
    // SUCCEEDED test, so callers must compare with S_OK to notice.
    if (subtree == nullptr) return S_FALSE;
    element_id_ = id;
    subtree_ = std::move(subtree);
    return S_OK;
  }
  HRESULT get_RefreshTime(int*) override { return S_OK; }
  HRESULT get_ElementTimeout(int*) override { return S_OK; }
  HRESULT put_ElementTimeout(int) override { return S_OK; }
  HRESULT get_ElementState(MVX_ELEMENT_STATE*) override { return S_OK; }
  HRESULT get_ElementCollectionID(int*) override { return E_NOTIMPL; }

 protected:
  // A typed interface makes a new top-level object of that type from the
  // subtree, whatever the element's own type.
  HRESULT QueryExtra(REFIID iid, void** out) override {
    MVX_ELEMENT_TYPE type;
    if (iid == IID_IMVX_SCALAR) {
      type = MVX_SCALAR;
    } else if (iid == IID_IMVX_COMPOSITE) {
      type = MVX_COMPOSITE;
    } else if (iid == IID_IMVX_COLLECTION) {
      type = MVX_COLLECTION;
    } else {
      return E_NOINTERFACE;
    }
    // Before put_ElementId has found a subtree there is nothing to build from, so the proxy offers
    // no typed interface yet.
    if (subtree_ == nullptr) return E_NOINTERFACE;
    return mfd::GuardHresult("ElementProxy::QueryInterface", [&] {
      std::unique_ptr<ElementNode> made = MakeTyped(*subtree_, type, nullptr, nullptr);
      // Passes ownership from the unique_ptr to the reference count, whose first reference is the
      // one QueryInterface hands out. The type was chosen from `iid`, so the new object supports
      // it. It copies what it needs from the subtree and does not depend on the proxy afterwards.
      return made.release()->Element()->QueryInterface(iid, out);
    });
  }

 private:
  int element_id_ = 0;
  std::unique_ptr<SchemaNode> subtree_;
};

class Provider final : public mfd::com::Object<Provider, IMVX_EP> {
 public:
  Provider() : Object(&SnmpelemModule()) {}

  // An iterator over a composite built from the whole schema tree.
  HRESULT GetSchema(IMVX_EP_ITERATOR** schema) override {
    if (schema == nullptr) return E_POINTER;
    *schema = nullptr;
    CSnmpEngine* engine = ModuleEngine();
    if (engine == nullptr || engine->root() == nullptr) return E_FAIL;
    return mfd::GuardHresult("Provider::GetSchema", [&] {
      ComPtr<IMVX_COMPOSITE> root;
      std::unique_ptr<ElementNode> made =
          MakeTyped(*engine->root(), MVX_COMPOSITE, nullptr, nullptr);
      HRESULT hr = made.release()->Element()->QueryInterface(IID_IMVX_COMPOSITE, root.PutVoid());
      if (FAILED(hr)) return hr;
      // The iterator counts on the root composite, so the reference it returns keeps the whole
      // tree alive after `root` lets go at the end of this block.
      return root->get_Iter(schema);
    });
  }
};

}  // namespace

HRESULT CreateProvider(REFIID iid, void** out) { return Provider::Create(nullptr, iid, out); }
HRESULT CreateElementProxy(REFIID iid, void** out) {
  return ElementProxy::Create(nullptr, iid, out);
}

}  // namespace mfd::snmpelem
