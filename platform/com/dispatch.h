// IDispatch and its type information, in place of OLE Automation's
// IDispatch, ITypeInfo (a subset) and ATL's IDispatchImpl.
//
// Type libraries are replaced by tables: a DispatchTable lists an
// interface's members, each made from a pointer to the C++ method, so that
// parameter types come from the method's signature:
//
//   inline const mfd::com::DispatchTable kImgtTable(IID_Imgt, "Imgt", {
//       mfd::com::Method<&Imgt::select>("select", 1),
//       mfd::com::Method<&Imgt::getElement>("getElement", 3),
//       mfd::com::PropertyGet<&IFoo::get_Count>("Count", 5),
//   });
//   class Cmgt : public mfd::com::Object<Cmgt,
//                    mfd::com::DispatchImpl<Imgt, kImgtTable>> { ... };
//
// Parameter types map to VARTYPEs: 32-bit int and enums VT_I4, int16_t (and
// so VARIANT_BOOL) VT_I2, uint8_t VT_UI1, uint32_t VT_UI4, int64_t VT_I8,
// double VT_R8, float VT_R4, BSTR VT_BSTR, VARIANT VT_VARIANT, IDispatch*
// VT_DISPATCH, other interface pointers VT_UNKNOWN (asked for their
// interface on the way in); a pointer to any of these is an out (VT_BYREF)
// parameter, VARIANT* is VT_BYREF|VT_VARIANT. A property get and a
// WithResult() method take their last pointer parameter as the result.
//
// Invoke converts each argument with VariantChangeType, accepts a VT_BYREF
// argument of the same storage (VT_BOOL for VT_I2, VT_DATE for VT_R8) or a
// VT_BYREF|VT_VARIANT for an out parameter, and reports a failing HRESULT of
// the method as DISP_E_EXCEPTION with the HRESULT in EXCEPINFO::scode, as
// type-library dispatch does. A method that throws fails the same way, with
// E_UNEXPECTED (E_OUTOFMEMORY for bad_alloc) in scode and a trace line naming
// "Interface::Member": methods called through IDispatch need no guard of
// their own. Optional parameters and named arguments other
// than DISPID_PROPERTYPUT are not supported (DISP_E_BADPARAMCOUNT,
// DISP_E_NONAMEDARGS).
//
// Differences from Windows: ITypeInfo is our own small interface (its table
// of operations is not the Windows one); nothing here reads type-library
// files.
#pragma once

#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

using DISPID = LONG;
using MEMBERID = DISPID;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

struct DISPPARAMS {
  VARIANTARG* rgvarg;  // last argument first
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

namespace mfd::com {
struct DispatchMember;
class DispatchTable;
}  // namespace mfd::com

struct ITypeInfo : IUnknown {
  static constexpr IID kIid = {0x00020401, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  virtual HRESULT GetGuid(GUID* guid) = 0;
  virtual HRESULT GetFuncCount(UINT* count) = 0;
  // Member `index` of the table; valid while this type info lives.
  virtual HRESULT GetMember(UINT index, const mfd::com::DispatchMember** member) = 0;
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
  virtual HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excep, UINT* arg_err) = 0;
  // MEMBERID_NIL: the interface's name and help string. Null outs are skipped.
  virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* help_context,
                                   BSTR* help_file) = 0;

 protected:
  ~ITypeInfo() = default;
};

struct IDispatch : IUnknown {
  static constexpr IID kIid = {0x00020400, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excep, UINT* arg_err) = 0;

 protected:
  ~IDispatch() = default;
};
using LPDISPATCH = IDispatch*;

inline constexpr const IID& IID_IDispatch = IDispatch::kIid;
inline constexpr const IID& IID_ITypeInfo = ITypeInfo::kIid;
inline constexpr const IID& IID_NULL = GUID_NULL;

namespace mfd::com {

// --- argument adapters (used by Method<>; not called directly) -------------
namespace dispatch_internal {

template <typename T>
inline constexpr bool kAlwaysFalse = false;

template <typename T>
constexpr VARTYPE ScalarType() {
  if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) == 4, "enum parameters travel as VT_I4");
    return VT_I4;
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return VT_I4;
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return VT_UI4;
  } else if constexpr (std::is_same_v<T, std::int16_t>) {
    return VT_I2;
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    return VT_UI2;
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    return VT_UI1;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return VT_I8;
  } else if constexpr (std::is_same_v<T, double>) {
    return VT_R8;
  } else if constexpr (std::is_same_v<T, float>) {
    return VT_R4;
  } else if constexpr (std::is_same_v<T, BSTR>) {
    return VT_BSTR;
  } else {
    static_assert(kAlwaysFalse<T>, "parameter type has no VARTYPE");
    return VT_EMPTY;
  }
}

template <typename T>
constexpr bool IsInterface() {
  return std::is_class_v<T> && std::is_base_of_v<IUnknown, T>;
}

template <typename I>
constexpr VARTYPE InterfaceType() {
  return std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
}

// The VARTYPE of a C++ parameter type.
template <typename T>
constexpr VARTYPE TypeOf() {
  if constexpr (std::is_same_v<T, VARIANT>) {
    return VT_VARIANT;
  } else if constexpr (std::is_same_v<T, VARIANT*>) {
    return VT_BYREF | VT_VARIANT;
  } else if constexpr (std::is_pointer_v<T> && IsInterface<std::remove_pointer_t<T>>()) {
    return InterfaceType<std::remove_pointer_t<T>>();
  } else if constexpr (std::is_pointer_v<T> && std::is_pointer_v<std::remove_pointer_t<T>> &&
                       IsInterface<std::remove_pointer_t<std::remove_pointer_t<T>>>()) {
    return VT_BYREF | InterfaceType<std::remove_pointer_t<std::remove_pointer_t<T>>>();
  } else if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, BSTR>) {
    return VT_BYREF | ScalarType<std::remove_pointer_t<T>>();
  } else {
    return ScalarType<T>();
  }
}

// Storage-compatible base types for VT_BYREF arguments.
bool SameStorage(VARTYPE a, VARTYPE b);
// Reads a converted scalar out of `v` (whose vt is `type`) into `out`.
void ReadScalar(const VARIANT& v, VARTYPE type, void* out);
// Stores a scalar of `type` at `in` into `v` (cleared before); takes over a BSTR.
void WriteScalar(VARIANT* v, VARTYPE type, const void* in);

// An in-parameter by value (scalar, enum or BSTR).
template <typename T>
struct InValue {
  static constexpr VARTYPE kType = ScalarType<T>();
  Variant converted;
  T value{};
  HRESULT Load(VARIANTARG* arg) {
    HRESULT hr = VariantChangeType(&converted, arg, 0, kType);
    if (FAILED(hr)) return hr;
    ReadScalar(converted, kType, &value);  // a BSTR stays owned by `converted`
    return S_OK;
  }
  HRESULT LoadResult() { return E_UNEXPECTED; }
  T Get() { return value; }
  void Finish() {}
  void StoreResult(VARIANT*) {}
};

struct InVariant {
  Variant value;
  HRESULT Load(VARIANTARG* arg) { return VariantCopyInd(&value, arg); }
  HRESULT LoadResult() { return E_UNEXPECTED; }
  VARIANT Get() { return value; }
  void Finish() {}
  void StoreResult(VARIANT*) {}
};

template <typename I>
struct InInterface {
  ComPtr<I> held;
  HRESULT Load(VARIANTARG* arg) {
    Variant plain;
    if (HRESULT hr = VariantCopyInd(&plain, arg); FAILED(hr)) return hr;
    if (plain.vt == VT_EMPTY) return S_OK;
    if (plain.vt != VT_UNKNOWN && plain.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    if (plain.punkVal == nullptr) return S_OK;
    return plain.punkVal->QueryInterface(I::kIid, held.PutVoid());
  }
  HRESULT LoadResult() { return E_UNEXPECTED; }
  I* Get() { return held.Get(); }
  void Finish() {}
  void StoreResult(VARIANT*) {}
};

// VARIANT*: the caller's VARIANT (through VT_BYREF|VT_VARIANT, or the
// argument itself), or for a result a local one.
struct OutVariant {
  VARIANT* target = nullptr;
  Variant local;
  HRESULT Load(VARIANTARG* arg) {
    target = arg->vt == (VT_BYREF | VT_VARIANT) ? arg->pvarVal : arg;
    return target == nullptr ? E_POINTER : S_OK;
  }
  HRESULT LoadResult() {
    target = &local;
    return S_OK;
  }
  VARIANT* Get() { return target; }
  void Finish() {}
  void StoreResult(VARIANT* result) {
    if (result != nullptr) local.Detach(result);
  }
};

// X* for a scalar, enum or BSTR X: an out parameter.
template <typename X>
struct OutScalar {
  static constexpr VARTYPE kType = ScalarType<X>();
  X local{};
  X* ptr = &local;
  VARIANT* variant_target = nullptr;  // VT_BYREF|VT_VARIANT argument
  bool local_used = false;
  HRESULT Load(VARIANTARG* arg) {
    if (arg->vt == (VT_BYREF | VT_VARIANT)) {
      if (arg->pvarVal == nullptr) return E_POINTER;
      variant_target = arg->pvarVal;
      local_used = true;
      if constexpr (!std::is_same_v<X, BSTR>) {
        // An in-out argument starts from the caller's value.
        Variant converted;
        if (SUCCEEDED(VariantChangeType(&converted, arg->pvarVal, 0, kType))) {
          ReadScalar(converted, kType, &local);
        }
      }
      return S_OK;
    }
    if ((arg->vt & VT_BYREF) == 0 || !SameStorage(arg->vt & ~VT_BYREF, kType) ||
        arg->byref == nullptr) {
      return DISP_E_TYPEMISMATCH;
    }
    ptr = static_cast<X*>(arg->byref);
    return S_OK;
  }
  HRESULT LoadResult() {
    local_used = true;
    return S_OK;
  }
  X* Get() { return ptr; }
  void Finish() {
    if (variant_target != nullptr) {
      VariantClear(variant_target);
      WriteScalar(variant_target, kType, &local);
      local_used = false;
    }
  }
  void StoreResult(VARIANT* result) {
    if (result != nullptr) {
      VariantClear(result);
      WriteScalar(result, kType, &local);
      local_used = false;
    }
  }
  ~OutScalar() {
    if constexpr (std::is_same_v<X, BSTR>) {
      if (local_used) SysFreeString(local);
    }
  }
};

// I** for an interface I: an out parameter.
template <typename I>
struct OutInterface {
  static constexpr VARTYPE kType = InterfaceType<I>();
  I* local = nullptr;
  I** ptr = &local;
  VARIANT* variant_target = nullptr;
  HRESULT Load(VARIANTARG* arg) {
    if (arg->vt == (VT_BYREF | VT_VARIANT) && arg->pvarVal != nullptr) {
      variant_target = arg->pvarVal;
      return S_OK;
    }
    if ((arg->vt != (VT_BYREF | VT_UNKNOWN) && arg->vt != (VT_BYREF | VT_DISPATCH)) ||
        arg->byref == nullptr) {
      return DISP_E_TYPEMISMATCH;
    }
    ptr = reinterpret_cast<I**>(arg->byref);
    return S_OK;
  }
  HRESULT LoadResult() { return S_OK; }
  I** Get() { return ptr; }
  void Hand(VARIANT* v) {
    VariantClear(v);
    v->vt = kType;
    v->punkVal = local;
    local = nullptr;
  }
  void Finish() {
    if (variant_target != nullptr) Hand(variant_target);
  }
  void StoreResult(VARIANT* result) {
    if (result != nullptr) Hand(result);
  }
  ~OutInterface() {
    if (local != nullptr) local->Release();
  }
};

template <typename T>
auto AdapterFor() {
  if constexpr (std::is_same_v<T, VARIANT>) {
    return InVariant{};
  } else if constexpr (std::is_same_v<T, VARIANT*>) {
    return OutVariant{};
  } else if constexpr (std::is_pointer_v<T> && IsInterface<std::remove_pointer_t<T>>()) {
    return InInterface<std::remove_pointer_t<T>>{};
  } else if constexpr (std::is_pointer_v<T> && std::is_pointer_v<std::remove_pointer_t<T>> &&
                       IsInterface<std::remove_pointer_t<std::remove_pointer_t<T>>>()) {
    return OutInterface<std::remove_pointer_t<std::remove_pointer_t<T>>>{};
  } else if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, BSTR>) {
    return OutScalar<std::remove_pointer_t<T>>{};
  } else {
    return InValue<T>{};
  }
}
template <typename T>
using Adapter = decltype(AdapterFor<T>());

using Thunk = HRESULT (*)(void* self, VARIANTARG** args, bool has_result, VARIANT* result,
                          UINT* bad_arg);

template <auto Fn>
struct MethodInfo;

template <typename C, typename... A, HRESULT (C::*Fn)(A...)>
struct MethodInfo<Fn> {
  static std::vector<VARTYPE> Types() { return {TypeOf<A>()...}; }

  static HRESULT Call(void* self, VARIANTARG** args, bool has_result, VARIANT* result,
                      UINT* bad_arg) {
    return CallWith(self, args, has_result, result, bad_arg, std::index_sequence_for<A...>{});
  }

  template <std::size_t... I>
  // `result` and `bad_arg` go unused by a method without parameters.
  static HRESULT CallWith(void* self, VARIANTARG** args, bool has_result,
                          [[maybe_unused]] VARIANT* result, [[maybe_unused]] UINT* bad_arg,
                          std::index_sequence<I...>) {
    std::tuple<Adapter<A>...> adapters;
    constexpr std::size_t kCount = sizeof...(A);
    HRESULT hr = S_OK;
    // Loads in order; stops at the first failure.
    (void)((hr = (has_result && I + 1 == kCount) ? std::get<I>(adapters).LoadResult()
                                                 : std::get<I>(adapters).Load(args[I]),
            SUCCEEDED(hr) || ((*bad_arg = static_cast<UINT>(I)), false)) &&
           ...);
    if (FAILED(hr)) return hr;
    hr = (static_cast<C*>(self)->*Fn)(std::get<I>(adapters).Get()...);
    if (SUCCEEDED(hr)) {
      (((has_result && I + 1 == kCount) ? std::get<I>(adapters).StoreResult(result)
                                        : std::get<I>(adapters).Finish()),
       ...);
    }
    return hr;
  }
};

}  // namespace dispatch_internal

// One member of a dispatch table. Build it with Method/PropertyGet/PropertyPut.
struct DispatchMember {
  std::string name;
  DISPID id = DISPID_UNKNOWN;
  WORD kind = DISPATCH_METHOD;
  bool has_result = false;             // the last parameter is the result
  std::vector<VARTYPE> params;         // as the C++ signature gives them
  std::vector<std::string> param_names;
  std::string help;
  dispatch_internal::Thunk call = nullptr;

  // Builder steps.
  DispatchMember WithResult() const {
    DispatchMember m = *this;
    m.has_result = !m.params.empty();
    return m;
  }
  DispatchMember Named(std::initializer_list<const char*> names) const {
    DispatchMember m = *this;
    m.param_names.assign(names.begin(), names.end());
    return m;
  }
  DispatchMember Help(const char* text) const {
    DispatchMember m = *this;
    m.help = text;
    return m;
  }
  // Arguments a caller passes (the result parameter excluded).
  UINT ArgumentCount() const {
    return static_cast<UINT>(params.size() - (has_result ? 1 : 0));
  }
};

template <auto Fn>
DispatchMember Method(const char* name, DISPID id) {
  DispatchMember m;
  m.name = name;
  m.id = id;
  m.kind = DISPATCH_METHOD;
  m.params = dispatch_internal::MethodInfo<Fn>::Types();
  m.call = &dispatch_internal::MethodInfo<Fn>::Call;
  return m;
}

template <auto Fn>
DispatchMember PropertyGet(const char* name, DISPID id) {
  DispatchMember m = Method<Fn>(name, id);
  m.kind = DISPATCH_PROPERTYGET;
  m.has_result = !m.params.empty();
  return m;
}

template <auto Fn>
DispatchMember PropertyPut(const char* name, DISPID id) {
  DispatchMember m = Method<Fn>(name, id);
  m.kind = DISPATCH_PROPERTYPUT;
  return m;
}

// The members of one interface: its type information.
class DispatchTable {
 public:
  DispatchTable(const IID& iid, std::string name, std::vector<DispatchMember> members,
                std::string help = {});
  DispatchTable(const DispatchTable&) = delete;
  DispatchTable& operator=(const DispatchTable&) = delete;

  const IID& iid() const { return iid_; }
  const std::string& name() const { return name_; }
  const std::string& help() const { return help_; }
  const std::vector<DispatchMember>& members() const { return members_; }

  // The member with `id` whose kind is among `flags`, or null.
  const DispatchMember* Find(DISPID id, WORD flags) const;
  // names[0] a member name, names[1..] its parameter names (case-insensitive).
  // DISP_E_UNKNOWNNAME with DISPID_UNKNOWN for each name not found.
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
  // Calls the member on `self`, a pointer to the interface the members
  // belong to. See the top of this file for conversions and errors.
  HRESULT Invoke(void* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, UINT* arg_err) const;
  // A new ITypeInfo over this table (the table must outlive it).
  HRESULT CreateTypeInfo(ITypeInfo** info) const;

 private:
  IID iid_;
  std::string name_;
  std::string help_;
  std::vector<DispatchMember> members_;
};

// IDispatch for the dual interface `I` (which derives from IDispatch),
// driven by `kTable`. Use as a base of Object; QueryInterface then answers
// I and IDispatch.
template <typename I, const DispatchTable& kTable>
class DispatchImpl : public I {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return kTable.CreateTypeInfo(info);
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return kTable.GetIDsOfNames(names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excep, UINT* arg_err) override {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return kTable.Invoke(static_cast<I*>(this), id, flags, params, result, excep, arg_err);
  }
};

// Calls `id` on `dispatch` with `args` given first to last (they are passed
// reversed, as dispatch wants); `result` and `excep` may be null. For a
// property put the single named argument DISPID_PROPERTYPUT is added.
HRESULT InvokeHelper(IDispatch* dispatch, DISPID id, WORD flags, std::vector<VARIANT> args,
                     VARIANT* result = nullptr, EXCEPINFO* excep = nullptr);

// Frees the strings of an EXCEPINFO and zeroes it.
void ClearExcepInfo(EXCEPINFO* excep);

}  // namespace mfd::com
