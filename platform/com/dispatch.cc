// Table-driven dispatch: member look-up, argument checks and the ITypeInfo
// over a table.

#include "platform/com/dispatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win32/ascii.h"
#include "platform/win32/boundary.h"
#include "platform/com/object.h"
#include "platform/win32/text.h"

namespace mfd::com {

using win32::LowerAscii;

namespace dispatch_internal {

// Decides whether a VT_BYREF argument may be written through directly, since OutScalar then uses
// the caller's pointer as an X*. Types match when they fall in the same group: VT_BOOL and VT_I2
// both give 2, so they match, while VT_R4 and VT_I4 do not, although both take four bytes.
bool SameStorage(VARTYPE a, VARTYPE b) {
  auto group = [](VARTYPE t) -> int {
    switch (t) {
      case VT_I2: case VT_UI2: case VT_BOOL: return 2;
      case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: return 4;
      case VT_R8: case VT_DATE: return 8;
      // A type outside the groups matches only itself. The 100 keeps type codes clear of the group
      // numbers: VT_R4 is 4 and VT_BSTR is 8, which would otherwise join the integer and double
      // groups.
      default: return 100 + t;
    }
  };
  return group(a) == group(b);
}

namespace {
// Bytes a value occupies in the VARIANT union. It must equal the size of the C++ parameter,
// because the copies below write that many bytes into a plain T. The default of 8 serves VT_I8,
// VT_R8 and VT_DATE.
std::size_t ScalarSize(VARTYPE type) {
  switch (type) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_BSTR: return sizeof(BSTR);
    default: return 8;
  }
}
}  // namespace

// Copies raw bytes from the start of the union, which its members share, so no switch over the
// fields is needed. A BSTR is copied as a pointer, without a new string.
void ReadScalar(const VARIANT& v, VARTYPE type, void* out) {
  std::memcpy(out, &v.llVal, ScalarSize(type));
}

// VariantInit releases nothing, so an old value must be cleared first, as OutScalar does. For a
// BSTR the pointer itself moves in, and the caller must no longer free it.
void WriteScalar(VARIANT* v, VARTYPE type, const void* in) {
  VariantInit(v);
  v->vt = type;
  std::memcpy(&v->llVal, in, ScalarSize(type));
}

}  // namespace dispatch_internal

namespace {

// ITypeInfo over a DispatchTable.
class TableTypeInfo : public Object<TableTypeInfo, ITypeInfo> {
 public:
  // Must run before any other method, as they all use table_ unchecked; CreateTypeInfo calls it
  // before handing the object out.
  void Attach(const DispatchTable* table) { table_ = table; }

  HRESULT GetGuid(GUID* guid) override {
    if (guid == nullptr) return E_POINTER;
    *guid = table_->iid();
    return S_OK;
  }
  HRESULT GetFuncCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = static_cast<UINT>(table_->members().size());
    return S_OK;
  }
  HRESULT GetMember(UINT index, const DispatchMember** member) override {
    if (member == nullptr) return E_POINTER;
    if (index >= table_->members().size()) return TYPE_E_ELEMENTNOTFOUND;
    *member = &table_->members()[index];
    return S_OK;
  }
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    return table_->GetIDsOfNames(names, count, ids);
  }
  HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, UINT* arg_err) override {
    return table_->Invoke(instance, id, flags, params, result, excep, arg_err);
  }
  HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* help_context,
                           BSTR* help_file) override {
    std::string member_name;
    std::string help;
    if (id == MEMBERID_NIL) {
      member_name = table_->name();
      help = table_->help();
    } else {
      // Looks at the id alone, so when a property's get and put share one, the entry listed first
      // supplies the name and help.
      auto it = std::find_if(table_->members().begin(), table_->members().end(),
                             [id](const DispatchMember& m) { return m.id == id; });
      if (it == table_->members().end()) return TYPE_E_ELEMENTNOTFOUND;
      member_name = it->name;
      help = it->help;
    }
    if (name != nullptr) *name = AllocBstr(member_name);
    if (doc != nullptr) *doc = help.empty() ? nullptr : AllocBstr(help);
    if (help_context != nullptr) *help_context = 0;
    if (help_file != nullptr) *help_file = nullptr;
    return S_OK;
  }

 private:
  const DispatchTable* table_ = nullptr;
};

}  // namespace

DispatchTable::DispatchTable(const IID& iid, std::string name,
                             std::vector<DispatchMember> members, std::string help)
    : iid_(iid), name_(std::move(name)), help_(std::move(help)), members_(std::move(members)) {}

const DispatchMember* DispatchTable::Find(DISPID id, WORD flags) const {
  for (const DispatchMember& m : members_) {
    // The kind test separates a get from a put with the same id. With several flags set, such as
    // DISPATCH_METHOD | DISPATCH_PROPERTYGET, the first entry matching either wins.
    if (m.id == id && (m.kind & flags) != 0) return &m;
  }
  return nullptr;
}

HRESULT DispatchTable::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const {
  if (count == 0) return S_OK;
  if (names == nullptr || ids == nullptr) return E_POINTER;
  auto narrow = [&](UINT i) {
    return names[i] == nullptr ? std::string()
                               : LowerAscii(win32::Utf16ToUtf8(std::u16string_view(names[i])));
  };
  const std::string wanted = narrow(0);
  const DispatchMember* member = nullptr;
  for (const DispatchMember& m : members_) {
    if (LowerAscii(m.name) == wanted) {
      member = &m;
      break;
    }
  }
  // Filled in before the look-up, so that each name left unresolved, parameters included, already
  // reads DISPID_UNKNOWN on return.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (member == nullptr) return DISP_E_UNKNOWNNAME;
  ids[0] = member->id;
  HRESULT hr = S_OK;
  for (UINT i = 1; i < count; ++i) {
    const std::string param = narrow(i);
    // A parameter's id is its position in param_names: with names "a" and "b", asking for "b"
    // gives 1. A miss sets the error but the remaining names are still resolved.
    for (std::size_t p = 0; p < member->param_names.size(); ++p) {
      if (LowerAscii(member->param_names[p]) == param) ids[i] = static_cast<DISPID>(p);
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT DispatchTable::Invoke(void* self, DISPID id, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* excep, UINT* arg_err) const {
  if (params == nullptr) return E_INVALIDARG;
  const DispatchMember* member = Find(id, flags);
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  if (params->cNamedArgs > 0) {
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // A put must name its new value with DISPID_PROPERTYPUT; that is the one named argument
    // accepted here.
    if (!put || params->cNamedArgs != 1 || params->rgdispidNamedArgs == nullptr ||
        params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
      return DISP_E_NONAMEDARGS;
    }
  }
  const UINT expected = member->ArgumentCount();
  if (params->cArgs != expected) return DISP_E_BADPARAMCOUNT;
  if (expected > 0 && params->rgvarg == nullptr) return E_INVALIDARG;

  constexpr UINT kNoBadArgument = ~0u;
  UINT bad = kNoBadArgument;
  // Every dispatched method runs under the boundary guard: an exception fails
  // this call only, never the process serving it.
  char where[128];
  std::snprintf(where, sizeof where, "%s::%s", name_.c_str(), member->name.c_str());
  const HRESULT hr = GuardHresult(where, [&] {
    // One slot for each C++ parameter. A result parameter's slot stays null, which is fine because
    // the thunk calls LoadResult there and never reads it.
    std::vector<VARIANTARG*> args(member->params.size(), nullptr);
    // Turns the last-first order of rgvarg into signature order: with three arguments, args[0] is
    // rgvarg[2].
    for (UINT i = 0; i < expected; ++i) args[i] = &params->rgvarg[expected - 1 - i];
    Variant ignored;
    return member->call(self, args.data(), member->has_result,
                        result != nullptr ? result : &ignored, &bad);
  });
  // The thunk sets bad only when loading an argument fails, before the method runs, so a failure
  // of the method itself falls through to DISP_E_EXCEPTION.
  if (bad != kNoBadArgument) {  // an argument did not fit its parameter
    // Converts back to an rgvarg index: with three arguments, bad 0 reports 2. The bound excludes
    // the result slot, where the subtraction would wrap around.
    if (arg_err != nullptr && bad < expected) *arg_err = expected - 1 - bad;
    return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
  }
  if (FAILED(hr)) {
    if (excep != nullptr) {
      std::memset(excep, 0, sizeof(*excep));
      excep->scode = hr;
    }
    return DISP_E_EXCEPTION;
  }
  return hr;
}

HRESULT DispatchTable::CreateTypeInfo(ITypeInfo** info) const {
  if (info == nullptr) return E_POINTER;
  ComPtr<ITypeInfo> made;
  HRESULT hr = TableTypeInfo::Create(nullptr, IID_ITypeInfo, made.PutVoid());
  if (FAILED(hr)) return hr;
  // The cast holds because Create has just made a TableTypeInfo.
  static_cast<TableTypeInfo*>(made.Get())->Attach(this);
  *info = made.Detach();
  return S_OK;
}

HRESULT InvokeHelper(IDispatch* dispatch, DISPID id, WORD flags, std::vector<VARIANT> args,
                     VARIANT* result, EXCEPINFO* excep) {
  if (dispatch == nullptr) return E_POINTER;
  // Works on the by-value vector, so the caller's order is kept. For a put, the new value goes
  // last in args and so lands in rgvarg[0], where the named argument belongs.
  std::reverse(args.begin(), args.end());
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  UINT arg_err = 0;
  return dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, excep,
                          &arg_err);
}

void ClearExcepInfo(EXCEPINFO* excep) {
  if (excep == nullptr) return;
  SysFreeString(excep->bstrSource);
  SysFreeString(excep->bstrDescription);
  SysFreeString(excep->bstrHelpFile);
  // Nulls the freed pointers, so clearing the same structure again is harmless.
  std::memset(excep, 0, sizeof(*excep));
}

}  // namespace mfd::com
