#include "managementinterface/target_elements.h"

#include <atomic>

namespace {

mfd::com::ModuleLock g_module;
std::atomic<bool> g_polling{false};

// Iterator over a snapshot of a composite's children; keeps the composite
// alive while it lives.
class CmgtIterator : public mfd::com::Object<CmgtIterator, IMVX_EP_ITERATOR> {
 public:
  CmgtIterator() : Object(&g_module) {}

  void Init(mfd::com::ComPtr<CmgtComposite> owner) {
    owner_ = std::move(owner);
    children_ = owner_->Children();
  }

  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    if (items == nullptr && count > 0) return E_POINTER;
    ULONG given = 0;
    for (; given < count; ++given) {
      VariantInit(&items[given]);
      if (position_ >= children_.size()) continue;  // VT_EMPTY past the end
      IMVX_ELEMENT* child = children_[position_++].Get();
      child->AddRef();
      items[given].vt = VT_UNKNOWN;
      items[given].punkVal = child;
    }
    if (fetched != nullptr) *fetched = given;
    return S_OK;
  }
  HRESULT Skip(ULONG count) override {
    position_ = std::min<std::size_t>(children_.size(), position_ + count);
    return S_OK;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumVARIANT** copy) override {
    if (copy != nullptr) *copy = nullptr;
    return S_OK;
  }
  HRESULT FindElement(int id, IMVX_ELEMENT** element) override {
    if (element == nullptr) return E_POINTER;
    *element = nullptr;
    for (const auto& child : children_) {
      int child_id = 0;
      if (SUCCEEDED(child->get_ElementId(&child_id)) && child_id == id) {
        return child.CopyTo(element);
      }
    }
    return S_FALSE;
  }

 private:
  mfd::com::ComPtr<CmgtComposite> owner_;
  std::vector<mfd::com::ComPtr<IMVX_ELEMENT>> children_;
  std::size_t position_ = 0;
};

}  // namespace

mfd::com::ModuleLock& MgtModule() { return g_module; }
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
  parent_ = parent;
  return S_OK;
}

HRESULT CmgtScalar::get_ElementParent(IMVX_ELEMENT** parent) {
  if (parent == nullptr) return E_POINTER;
  std::lock_guard lock(mutex_);
  *parent = parent_;
  if (parent_ != nullptr) parent_->AddRef();
  return S_OK;
}

HRESULT CmgtScalar::get_ElementType(MVX_ELEMENT_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  *type = MVX_SCALAR;
  return S_OK;
}

HRESULT CmgtScalar::get_ElementValue(VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  std::lock_guard lock(mutex_);
  VariantInit(value);
  return VariantCopy(value, &value_);
}

HRESULT CmgtScalar::put_ElementValue(VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  std::lock_guard lock(mutex_);
  return VariantCopy(&value_, value);
}

mfd::com::Variant CmgtScalar::Value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void CmgtScalar::SetStoredValue(const VARIANT& value) {
  std::lock_guard lock(mutex_);
  VariantCopy(&value_, &value);
}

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
  children_.push_back(mfd::com::ComPtr<IMVX_ELEMENT>::Adopt(child));
  return S_OK;
}

std::vector<mfd::com::ComPtr<IMVX_ELEMENT>> CmgtComposite::Children() const {
  std::lock_guard lock(mutex_);
  return children_;
}

// --- CmgtCallbackRelay --------------------------------------------------------

CmgtCallbackRelay::CmgtCallbackRelay() : Object(&g_module) {}

mfd::com::ComPtr<IMVXCallback> CmgtCallbackRelay::MakeWith(Target target) {
  auto* relay = new CmgtCallbackRelay();
  relay->target_ = std::move(target);
  return mfd::com::ComPtr<IMVXCallback>(relay);
}
