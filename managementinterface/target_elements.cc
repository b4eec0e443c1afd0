/*
 * Implements the elements that live in the control itself, plus the module-wide polling flag.
 * Scalars hold a value; the composite holds references to its children and hands out iterators
 * over a copy of its list, so a walk needs no lock. The relay passes completions to a stored
 * function.
 */
#include "managementinterface/target_elements.h"

#include <atomic>
#include <cstddef>

namespace {

// Off until SetMgtPollingEnabled(true); one flag serves the whole module, not one per device.
std::atomic<bool> g_polling{false};

// The control's iterator answers: S_FALSE when no child has the id.
constexpr mfd::elements::IteratorAnswers kIteratorAnswers{
    .no_walk = E_FAIL, .clone = S_OK, .not_found = S_FALSE};

// Iterator over a snapshot of a composite's children; keeps the composite
// alive while it lives.
class CmgtIterator
    : public mfd::com::Object<
          CmgtIterator, mfd::elements::ElementIteratorImpl<IMVX_EP_ITERATOR, kIteratorAnswers>> {
 public:
  CmgtIterator() : Object(&MgtModule()) {}

  void Init(mfd::com::ComPtr<CmgtComposite> owner) {
    owner_ = std::move(owner);
    // Reads through owner_ because the parameter has just been moved from and no longer points to
    // the composite.
    children_ = owner_->Children();
  }

 protected:
  mfd::elements::ElementWalk* Walk() override { return &walk_; }

 private:
  mfd::com::ComPtr<CmgtComposite> owner_;
  std::vector<mfd::com::ComPtr<IMVX_ELEMENT>> children_;
  // Reads children_ at each call, so it works although walk_ is built before Init fills the list.
  // An index past the end gives a null pointer: with 5 children, index 5 does.
  mfd::elements::ListWalk walk_{[this](std::size_t index) {
    return index < children_.size() ? children_[index] : mfd::com::ComPtr<IMVX_ELEMENT>();
  }};
};

}  // namespace

bool MgtPollingEnabled() { return g_polling.load(); }
void SetMgtPollingEnabled(bool enabled) { g_polling = enabled; }

// --- CmgtScalar ---------------------------------------------------------------

mfd::com::ComPtr<CmgtScalar> CmgtScalar::Make(int id, const VARIANT& value) {
  mfd::com::ComPtr<CmgtScalar> scalar(new CmgtScalar());
  scalar->id_ = id;
  scalar->SetStoredValue(value);
  return scalar;
}

HRESULT CmgtScalar::SetParent(IMVX_ELEMENT* parent) {
  std::lock_guard lock(mutex_);
  // Storing the parent without a reference avoids a cycle, since the composite holds references to
  // its children.
  parent_ = parent;
  return S_OK;
}

HRESULT CmgtScalar::get_ElementParent(IMVX_ELEMENT** parent) {
  if (parent == nullptr) return E_POINTER;
  std::lock_guard lock(mutex_);
  *parent = parent_;
  // The reference is added under the same lock as the read, so SetParent cannot swap the pointer
  // in between. Without a parent the caller gets null and still S_OK.
  if (parent_ != nullptr) parent_->AddRef();
  return S_OK;
}

HRESULT CmgtScalar::get_ElementType(MVX_ELEMENT_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  *type = MVX_SCALAR;
  return S_OK;
}

HRESULT CmgtScalar::get_ElementValue(VARIANT* value) { return value_.Get(value); }

HRESULT CmgtScalar::put_ElementValue(VARIANT* value) { return value_.Put(value); }

mfd::com::Variant CmgtScalar::Value() const { return value_.Value(); }

void CmgtScalar::SetStoredValue(const VARIANT& value) { value_.Set(value); }

// --- CmgtComposite ------------------------------------------------------------

mfd::com::ComPtr<CmgtComposite> CmgtComposite::Make(int id) {
  mfd::com::ComPtr<CmgtComposite> composite(new CmgtComposite());
  composite->id_ = id;
  return composite;
}

HRESULT CmgtComposite::get_ElementParent(IMVX_ELEMENT** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  return S_OK;
}

HRESULT CmgtComposite::get_ElementType(MVX_ELEMENT_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  *type = MVX_COMPOSITE;
  return S_OK;
}

HRESULT CmgtComposite::get_Iter(IMVX_EP_ITERATOR** iterator) {
  if (iterator == nullptr) return E_POINTER;
  mfd::com::ComPtr<CmgtIterator> it(new CmgtIterator());
  it->Init(mfd::com::ComPtr<CmgtComposite>(this));
  *iterator = it.Detach();
  return S_OK;
}

HRESULT CmgtComposite::SetChild(IMVX_ELEMENT* child) {
  if (child == nullptr) return E_INVALIDARG;
  std::lock_guard lock(mutex_);
  // Adopt adds no reference, so a caller that wants to keep its own calls AddRef first, as
  // AddChild does. The null check above returns before anything is taken over.
  children_.push_back(mfd::com::ComPtr<IMVX_ELEMENT>::Adopt(child));
  return S_OK;
}

std::vector<mfd::com::ComPtr<IMVX_ELEMENT>> CmgtComposite::Children() const {
  std::lock_guard lock(mutex_);
  // Returns a copy: a child added later does not show up in a list or iterator obtained earlier.
  return children_;
}

// --- CmgtCallbackRelay --------------------------------------------------------

CmgtCallbackRelay::CmgtCallbackRelay() : Object(&MgtModule()) {}

mfd::com::ComPtr<IMVXCallback> CmgtCallbackRelay::MakeWith(Target target) {
  auto* relay = new CmgtCallbackRelay();
  // The target is set before anyone else can hold the relay and is not replaced later, so Complete
  // reads it without a lock.
  relay->target_ = std::move(target);
  return mfd::com::ComPtr<IMVXCallback>(relay);
}
