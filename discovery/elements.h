// The discovery service's element classes: MVX_DiscCl (collections: the
// device collection 0x18002 and the settings lists 0x18074 and 0x18076),
// MVX_DiscCm (a device 0x18003 and the settings 0x18073), MVX_DiscSc
// (scalars: device fields and settings values), MVX_DiscIt (their
// iterator) and MVX_Disc (an element that only keeps its id and time-out).
//
// Element lists are locked, so callers may count and walk the device
// collection while the worker appends to it. A scalar's parent is not
// referenced (the parent holds the scalar); a parent that goes away first
// leaves the scalar without one.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "common/elements/element_iterator.h"
#include "common/elements/elements.h"
#include "common/elements/scalar_value.h"
#include "discovery/device_probe.h"

namespace mfd::discovery {

class MVX_DiscCl;
class MVX_DiscSc;

// Lets the module's objects find one another behind their interfaces.
struct IDiscObject : IUnknown {
  static constexpr IID kIid = {0x5C0D8A41, 0x7E2B, 0x4F19,
                               {0x9B, 0x33, 0x61, 0x0E, 0x2A, 0x7C, 0x45, 0xD2}};
  virtual MVX_DiscCl* AsCollection() = 0;
  virtual MVX_DiscSc* AsScalar() = 0;

 protected:
  ~IDiscObject() = default;
};

// An ordered, locked list of elements, each holding one reference.
class CElementList {
 public:
  std::size_t Count() const;
  void Append(IMVX_ELEMENT* element);
  void Clear();
  // The element at `index` with a new reference, or null past the end.
  mfd::com::ComPtr<IMVX_ELEMENT> At(std::size_t index) const;
  std::vector<mfd::com::ComPtr<IMVX_ELEMENT>> Snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::vector<mfd::com::ComPtr<IMVX_ELEMENT>> elements_;
};
using ElementListPtr = std::shared_ptr<CElementList>;

// What every element class holds and answers alike: id, refresh time (0)
// and time-out, no state; `Typed` is the element's interface.
template <typename Derived, typename Typed>
class DiscElement : public mfd::com::Object<Derived, Typed, IDiscObject> {
 public:
  explicit DiscElement(mfd::com::ModuleLock* lock)
      : mfd::com::Object<Derived, Typed, IDiscObject>(lock) {}

  HRESULT get_ElementId(int* id) override { return Out(id, id_); }
  HRESULT put_ElementId(int id) override {
    id_ = id;
    return S_OK;
  }
  HRESULT get_RefreshTime(int* time) override { return Out(time, 0); }
  HRESULT get_ElementTimeout(int* timeout) override { return Out(timeout, timeout_); }
  HRESULT put_ElementTimeout(int timeout) override {
    timeout_ = timeout;
    return S_OK;
  }
  HRESULT get_ElementState(MVX_ELEMENT_STATE*) override { return S_OK; }
  HRESULT Abort() override { return S_OK; }
  MVX_DiscCl* AsCollection() override { return nullptr; }
  MVX_DiscSc* AsScalar() override { return nullptr; }

 protected:
  static HRESULT Out(int* out, int value) {
    if (out == nullptr) return E_POINTER;
    *out = value;
    return S_OK;
  }
  static HRESULT TypeOut(MVX_ELEMENT_TYPE* out, MVX_ELEMENT_TYPE type) {
    if (out == nullptr) return E_POINTER;
    *out = type;
    return S_OK;
  }

  int id_ = 0;
  int timeout_ = 0;
};

class MVX_Disc final : public DiscElement<MVX_Disc, IMVX_ELEMENT> {
 public:
  MVX_Disc();
  HRESULT SetParent(IMVX_ELEMENT*) override { return S_OK; }
  HRESULT GetValue(IMVXCallback*) override { return S_OK; }
  HRESULT SetValue(IMVXCallback*) override { return S_OK; }
  HRESULT get_ElementParent(IMVX_ELEMENT**) override { return S_OK; }
  HRESULT get_ElementType(MVX_ELEMENT_TYPE*) override { return S_OK; }
  HRESULT get_ElementCollectionID(int*) override { return S_OK; }
};

class MVX_DiscSc final : public DiscElement<MVX_DiscSc, IMVX_SCALAR> {
 public:
  MVX_DiscSc();
  ~MVX_DiscSc() override;
  // A new scalar with an id and a value (no parent).
  static mfd::com::ComPtr<IMVX_SCALAR> Make(int id, const VARIANT& value);

  HRESULT SetParent(IMVX_ELEMENT* parent) override;
  HRESULT GetValue(IMVXCallback*) override { return S_OK; }
  HRESULT SetValue(IMVXCallback*) override { return S_OK; }
  HRESULT get_ElementParent(IMVX_ELEMENT** parent) override;
  HRESULT get_ElementType(MVX_ELEMENT_TYPE* type) override { return TypeOut(type, MVX_SCALAR); }
  HRESULT get_ElementCollectionID(int* collection_id) override;
  HRESULT get_ElementValue(VARIANT* value) override;
  HRESULT put_ElementValue(VARIANT* value) override;
  MVX_DiscSc* AsScalar() override { return this; }

  // Called by a parent collection that is going away.
  void ForgetParent(MVX_DiscCl* parent);
  void AttachTo(MVX_DiscCl* parent);

 private:
  // A missing value empties the scalar; types other than empty, I2, I4,
  // BSTR and VARIANT leave it empty.
  mfd::elements::ScalarValue value_{{.null_put = S_OK, .any_type = false}};
  MVX_DiscCl* parent_ = nullptr;
};

class MVX_DiscCm final : public DiscElement<MVX_DiscCm, IMVX_COMPOSITE> {
 public:
  MVX_DiscCm();
  // A device composite (0x18003) with the 14 field scalars of `device`.
  static mfd::com::ComPtr<IMVX_COMPOSITE> MakeDevice(const DiscoveredDevice& device);

  HRESULT SetParent(IMVX_ELEMENT*) override { return S_OK; }
  HRESULT GetValue(IMVXCallback* callback) override;
  HRESULT SetValue(IMVXCallback* callback) override;
  HRESULT get_ElementParent(IMVX_ELEMENT**) override { return S_OK; }
  HRESULT get_ElementType(MVX_ELEMENT_TYPE* type) override { return TypeOut(type, MVX_COMPOSITE); }
  HRESULT get_ElementCollectionID(int*) override { return S_OK; }
  HRESULT get_Iter(IMVX_EP_ITERATOR** iterator) override;
  HRESULT SetChild(IMVX_ELEMENT*) override { return S_OK; }

 private:
  HRESULT ApplySettings();
  ElementListPtr list_;
};

class MVX_DiscCl final : public DiscElement<MVX_DiscCl, IMVX_COLLECTION> {
 public:
  MVX_DiscCl();
  ~MVX_DiscCl() override;
  // A settings list collection (0x18074 or 0x18076) holding one scalar of
  // `child_id` per text.
  static mfd::com::ComPtr<IMVX_COLLECTION> MakeList(int id, int child_id,
                                                    const std::vector<std::string>& texts);

  HRESULT SetParent(IMVX_ELEMENT*) override { return S_OK; }
  HRESULT GetValue(IMVXCallback* callback) override;
  HRESULT SetValue(IMVXCallback*) override { return S_OK; }
  HRESULT Abort() override;
  HRESULT get_ElementParent(IMVX_ELEMENT**) override { return S_OK; }
  HRESULT get_ElementType(MVX_ELEMENT_TYPE* type) override {
    return TypeOut(type, MVX_COLLECTION);
  }
  HRESULT get_ElementCollectionID(int* collection_id) override;
  HRESULT get_Count(ULONG* count) override;
  HRESULT get_Iter(IMVX_EP_ITERATOR** iterator) override;
  HRESULT get_HasDeviceIndex(LONG* indexed) override;
  MVX_DiscCl* AsCollection() override { return this; }

  // The collection's own list (null until built); set by the module for the
  // device collection.
  const ElementListPtr& list() const { return list_; }
  void set_list(ElementListPtr list) { list_ = std::move(list); }
  // The device count stored at the end of a run without a callback.
  void set_stored_count(std::size_t count) { stored_count_ = count; }

 private:
  ElementListPtr list_;
  std::size_t stored_count_ = 0;
};

// The service's iterator answers: E_FAIL without a list or a match.
inline constexpr mfd::elements::IteratorAnswers kDiscIteratorAnswers{
    .no_walk = E_FAIL, .clone = S_OK, .not_found = E_FAIL};

class MVX_DiscIt final
    : public mfd::com::Object<
          MVX_DiscIt,
          mfd::elements::ElementIteratorImpl<IMVX_EPDISC_ITERATOR, kDiscIteratorAnswers>,
          IDiscObject> {
 public:
  MVX_DiscIt();
  // A new iterator over `list` (may be null: an iterator without a list).
  static HRESULT Make(ElementListPtr list, IMVX_EP_ITERATOR** iterator);

  MVX_DiscCl* AsCollection() override { return nullptr; }
  MVX_DiscSc* AsScalar() override { return nullptr; }

 protected:
  mfd::elements::ElementWalk* Walk() override { return walk_.get(); }

 private:
  std::unique_ptr<mfd::elements::ListWalk> walk_;
};

}  // namespace mfd::discovery
