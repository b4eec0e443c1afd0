// COM objects in the ATL manner: Object (CComObjectRootEx + CComObject:
// interlocked counts, QueryInterface from the list of implemented
// interfaces, optional aggregation), ModuleLock (the lock count that decides
// DllCanUnloadNow and a local server's idle shutdown), ClassFactory
// (CComClassFactory), ISupportErrorInfo and IEnumVARIANT with ready
// implementations.
//
//   class CFoo : public mfd::com::Object<CFoo, IFoo, ISupportErrorInfo> {
//    public:
//     CFoo() : Object(&g_module) {}   // every live object locks the module
//     HRESULT Bar() override;
//   };
//   ComPtr<IFoo> foo;  CFoo::Create(nullptr, IID_IFoo, foo.PutVoid());
//
// QueryInterface answers IUnknown, each listed interface and the chain of
// its `Base` aliases (see unknown.h); QueryExtra answers more. The count
// starts at 0; Create hands out the first reference.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

struct ISupportErrorInfo : IUnknown {
  static constexpr IID kIid = {0xDF0B3D60, 0x548F, 0x101B,
                               {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

struct IEnumVARIANT : IUnknown {
  static constexpr IID kIid = {0x00020404, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  // Copies up to `count` items into `items`; S_FALSE when fewer were left.
  virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** copy) = 0;

 protected:
  ~IEnumVARIANT() = default;
};


inline constexpr const IID& IID_ISupportErrorInfo = ISupportErrorInfo::kIid;
inline constexpr const IID& IID_IEnumVARIANT = IEnumVARIANT::kIid;

namespace mfd::com {

// A server module's lock count: live objects plus LockServer(TRUE) calls.
// Derive to act when it falls to zero (a local server's idle shutdown).
class ModuleLock {
 public:
  ModuleLock() = default;
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;
  virtual ~ModuleLock() = default;

  // Interlocked; return the new count.
  virtual LONG Lock() { return ++count_; }
  virtual LONG Unlock() { return --count_; }
  LONG GetLockCount() const { return count_.load(); }

 private:
  std::atomic<LONG> count_{0};
};

namespace object_internal {

template <typename I>
constexpr bool AnswersFor(const IID& iid) {
  if (iid == I::kIid) return true;
  if constexpr (requires { typename I::Base; }) {
    static_assert(!SameGuid(I::kIid, I::Base::kIid),
                  "an interface with a Base must declare its own kIid");
    return AnswersFor<typename I::Base>(iid);
  }
  return false;
}

// A listed type either is an interface (with kIid) or bundles several and
// answers for them itself (a kit such as control_kit.h's OleControl:
// `HRESULT KitQueryInterface(REFIID, void**)`, no AddRef).
template <typename I, typename Self>
bool TryAnswer(Self* self, REFIID iid, void** out) {
  if constexpr (requires { I::kIid; }) {
    if (!AnswersFor<I>(iid)) return false;
    *out = static_cast<I*>(self);
    return true;
  } else {
    return SUCCEEDED(static_cast<I*>(self)->KitQueryInterface(iid, out));
  }
}

template <typename... Types>
struct FirstOf;
template <typename First, typename... Rest>
struct FirstOf<First, Rest...> {
  using type = First;
};

}  // namespace object_internal

template <typename Derived, typename... Interfaces>
class Object : public Interfaces... {
 public:
  explicit Object(ModuleLock* module = nullptr) : module_(module) {
    if (module_ != nullptr) module_->Lock();
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() {
    if (module_ != nullptr) module_->Unlock();
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (outer_ != nullptr) return outer_->QueryInterface(iid, out);
    return InternalQueryInterface(iid, out);
  }
  ULONG AddRef() override { return outer_ != nullptr ? outer_->AddRef() : InternalAddRef(); }
  ULONG Release() override {
    return outer_ != nullptr ? outer_->Release() : InternalRelease();
  }
  template <typename I>
  HRESULT QueryInterface(I** out) {
    return QueryInterface(I::kIid, reinterpret_cast<void**>(out));
  }

  // The object's own IUnknown (the controlling one unless aggregated).
  IUnknown* GetUnknown() {
    return outer_ != nullptr ? static_cast<IUnknown*>(&non_delegating_) : OwnUnknown();
  }

  // Makes an object (default-constructed Derived) and asks it for `iid`.
  // With `outer`, the object is aggregated: `iid` must be IID_IUnknown
  // (else E_INVALIDARG) and the inner IUnknown is handed out. *out is null
  // on failure; the object is then deleted. Derived may define
  // `HRESULT FinalConstruct()`, run before the first QueryInterface.
  static HRESULT Create(IUnknown* outer, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr && iid != IID_IUnknown) return E_INVALIDARG;
    auto* object = new (std::nothrow) Derived();
    if (object == nullptr) return E_OUTOFMEMORY;
    object->refs_ = 1;  // guard while constructing
    HRESULT hr = S_OK;
    if constexpr (requires { object->FinalConstruct(); }) hr = object->FinalConstruct();
    if (SUCCEEDED(hr)) {
      if (outer != nullptr) {
        object->outer_ = outer;
        *out = static_cast<IUnknown*>(&object->non_delegating_);
        object->refs_ = 2;
      } else {
        hr = object->InternalQueryInterface(iid, out);
      }
    }
    object->InternalRelease();  // drops the guard; deletes on failure
    return hr;
  }

 protected:
  // Answers interfaces beyond the list (tear-offs, connection points);
  // must AddRef what it hands out.
  virtual HRESULT QueryExtra(REFIID, void**) { return E_NOINTERFACE; }

  ULONG InternalAddRef() { return ++refs_; }
  ULONG InternalRelease() {
    const ULONG left = --refs_;
    if (left == 0) {
      refs_ = 0x40000000;  // keeps a QueryInterface in the destructor harmless
      delete static_cast<Derived*>(this);
    }
    return left;
  }

  HRESULT InternalQueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
      *out = OwnUnknown();
    } else {
      (void)(object_internal::TryAnswer<Interfaces>(static_cast<Derived*>(this), iid, out) ||
             ...);
    }
    if (*out == nullptr) return QueryExtra(iid, out);
    static_cast<IUnknown*>(OwnUnknownOf(*out))->AddRef();
    return S_OK;
  }

 private:
  using First = typename object_internal::FirstOf<Interfaces...>::type;

  IUnknown* OwnUnknown() { return static_cast<First*>(static_cast<Derived*>(this)); }
  // Every interface pointer handed out starts with an IUnknown.
  static IUnknown* OwnUnknownOf(void* p) { return static_cast<IUnknown*>(p); }

  // The non-delegating IUnknown of an aggregated object.
  struct NonDelegating final : IUnknown {
    explicit NonDelegating(Object* owner) : owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
      if (out == nullptr) return E_POINTER;
      if (iid == IID_IUnknown) {
        *out = this;
        owner->InternalAddRef();
        return S_OK;
      }
      return owner->InternalQueryInterface(iid, out);
    }
    ULONG AddRef() override { return owner->InternalAddRef(); }
    ULONG Release() override { return owner->InternalRelease(); }
    Object* owner;
  };

  std::atomic<ULONG> refs_{0};
  ModuleLock* module_ = nullptr;
  IUnknown* outer_ = nullptr;
  NonDelegating non_delegating_{this};
};

// CComClassFactory: creates T (an Object) on each CreateInstance. It does
// not lock the module itself; LockServer does.
template <typename T, bool kAggregatable = false>
class ClassFactory : public Object<ClassFactory<T, kAggregatable>, IClassFactory> {
 public:
  explicit ClassFactory(ModuleLock* module = nullptr) : lock_target_(module) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr && !kAggregatable) return CLASS_E_NOAGGREGATION;
    return T::Create(outer, iid, out);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock_target_ != nullptr) {
      if (lock) {
        lock_target_->Lock();
      } else {
        lock_target_->Unlock();
      }
    }
    return S_OK;
  }

  // A new factory with one reference.
  static ComPtr<IClassFactory> Make(ModuleLock* module) {
    auto* factory = new ClassFactory(module);
    return ComPtr<IClassFactory>(factory);
  }

 private:
  ModuleLock* lock_target_;
};

// ISupportErrorInfo of a class whose one interface of its own is `I`
// (ISupportErrorInfoImpl): S_OK for I, S_FALSE for any other interface.
template <typename I>
class SupportErrorInfoImpl : public ISupportErrorInfo {
 public:
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    return iid == I::kIid ? S_OK : S_FALSE;
  }
};

// IEnumVARIANT over a shared, fixed list of values (CComEnum in place).
class EnumVariant : public Object<EnumVariant, IEnumVARIANT> {
 public:
  EnumVariant() = default;
  // A new enumerator over copies of `items`.
  static ComPtr<IEnumVARIANT> Make(const std::vector<Variant>& items);

  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumVARIANT** copy) override;

 private:
  std::shared_ptr<const std::vector<Variant>> items_;
  std::size_t position_ = 0;
};

}  // namespace mfd::com

