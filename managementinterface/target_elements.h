// The control's own elements: the scalars and the composite that carry a
// device's SNMP target (address 999, communities 996 and 995, time-out 997,
// retries 998) to the provider's elements, which take that composite as
// their parent, and the callback relay through which element servers report
// completions.
//
// Unlike the provider's objects these follow COM's rules strictly: every
// pointer handed out (iterator, FindElement, Next, values) carries its own
// reference or copy, and the objects live by their counts, so a holder never
// sees a destroyed object. Each locks the module while it lives.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/elements/element_iterator.h"
#include "common/elements/elements.h"
#include "common/elements/scalar_value.h"
#include "platform/com/object.h"
#include "platform/com/server_module.h"
#include "platform/win32/boundary.h"

// The module (objects, server locks and polling workers) and the module-wide
// polling switch of commands MI_COMMAND_START_POLLING and
// MI_COMMAND_SUSPEND_POLLING.
mfd::com::ServerModule& MgtModule();
bool MgtPollingEnabled();
void SetMgtPollingEnabled(bool enabled);

// The element operations the control's own elements answer alike: the id,
// and S_OK without effect for what an element server would do.
template <typename Derived, typename I>
class CmgtElementBase : public mfd::com::Object<Derived, I> {
 public:
  CmgtElementBase() : mfd::com::Object<Derived, I>(&MgtModule()) {}

  HRESULT GetValue(IMVXCallback*) override { return S_OK; }
  HRESULT Abort() override { return S_OK; }
  HRESULT get_ElementId(int* id) override {
    if (id == nullptr) return E_POINTER;
    std::lock_guard lock(mutex_);
    *id = id_;
    return S_OK;
  }
  HRESULT put_ElementId(int id) override {
    std::lock_guard lock(mutex_);
    id_ = id;
    return S_OK;
  }
  HRESULT get_RefreshTime(int*) override { return S_OK; }
  HRESULT get_ElementTimeout(int*) override { return S_OK; }
  HRESULT put_ElementTimeout(int) override { return S_OK; }
  HRESULT get_ElementState(MVX_ELEMENT_STATE*) override { return S_OK; }
  HRESULT get_ElementCollectionID(int*) override { return S_OK; }

 protected:
  mutable std::mutex mutex_;
  int id_ = 0;
};

// A scalar holding one VARIANT. get_ElementValue copies out (the caller
// clears); put_ElementValue stores a copy. The operations an element server
// would run (GetValue, SetValue, ...) answer S_OK without effect.
class CmgtScalar : public CmgtElementBase<CmgtScalar, IMVX_SCALAR> {
 public:
  static mfd::com::ComPtr<CmgtScalar> Make(int id, const VARIANT& value);

  HRESULT SetParent(IMVX_ELEMENT* parent) override;
  HRESULT SetValue(IMVXCallback*) override { return S_OK; }
  HRESULT get_ElementParent(IMVX_ELEMENT** parent) override;
  HRESULT get_ElementType(MVX_ELEMENT_TYPE* type) override;
  HRESULT get_ElementValue(VARIANT* value) override;
  HRESULT put_ElementValue(VARIANT* value) override;

  // For the control's own use (any thread).
  mfd::com::Variant Value() const;
  void SetStoredValue(const VARIANT& value);

 private:
  IMVX_ELEMENT* parent_ = nullptr;  // not counted: the parent owns its children
  mfd::elements::ScalarValue value_{{.null_put = E_POINTER, .any_type = true}};
};

// A composite of child elements (the device's target). SetChild takes over
// the caller's reference to the child, as the provider's composites do (the
// provider adds its own target elements to a device composite that way);
// the iterator and FindElement hand out references.
class CmgtComposite : public CmgtElementBase<CmgtComposite, IMVX_COMPOSITE> {
 public:
  static mfd::com::ComPtr<CmgtComposite> Make(int id);

  HRESULT SetParent(IMVX_ELEMENT*) override { return S_OK; }
  HRESULT SetValue(IMVXCallback*) override { return E_NOTIMPL; }
  HRESULT get_ElementParent(IMVX_ELEMENT** parent) override;
  HRESULT get_ElementType(MVX_ELEMENT_TYPE* type) override;
  HRESULT get_Iter(IMVX_EP_ITERATOR** iterator) override;
  HRESULT SetChild(IMVX_ELEMENT* child) override;
  // Adds `child` keeping the caller's own reference.
  void AddChild(IMVX_ELEMENT* child) {
    child->AddRef();
    SetChild(child);
  }

  // The children now held, in order (each with a reference).
  std::vector<mfd::com::ComPtr<IMVX_ELEMENT>> Children() const;

 private:
  std::vector<mfd::com::ComPtr<IMVX_ELEMENT>> children_;
};

// IMVXCallback handed to element servers. It forwards Complete to a target
// for as long as the target lives (the target is held weakly, so a late
// completion from a worker thread after the owner is gone is dropped).
class CmgtCallbackRelay : public mfd::com::Object<CmgtCallbackRelay, IMVXCallback> {
 public:
  using Target = std::function<HRESULT(IMVX_ELEMENT*)>;
  CmgtCallbackRelay();
  // `target` runs only while `owner` lives.
  template <typename Owner>
  static mfd::com::ComPtr<IMVXCallback> Make(const std::shared_ptr<Owner>& owner,
                                             HRESULT (Owner::*complete)(IMVX_ELEMENT*)) {
    std::weak_ptr<Owner> weak = owner;
    return MakeWith([weak, complete](IMVX_ELEMENT* element) -> HRESULT {
      std::shared_ptr<Owner> alive = weak.lock();
      return alive ? ((*alive).*complete)(element) : S_OK;
    });
  }

  HRESULT Complete(IMVX_ELEMENT* element) override {
    return mfd::GuardHresult("CmgtCallbackRelay::Complete",
                             [&] { return target_ ? target_(element) : S_OK; });
  }

 private:
  static mfd::com::ComPtr<IMVXCallback> MakeWith(Target target);
  Target target_;
};

// QueryInterface into an owning pointer; null on failure.
template <typename I>
HRESULT MgtQuery(IUnknown* unknown, mfd::com::ComPtr<I>* out) {
  if (unknown == nullptr) return E_POINTER;
  return unknown->QueryInterface(I::kIid, out->PutVoid());
}

