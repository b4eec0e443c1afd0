// COM's base: IUnknown, IClassFactory, the HRESULTs and flags of activation,
// and ComPtr (an owning interface pointer in place of ATL's CComPtr).
//
// Interfaces are C++ abstract classes whose virtual functions sit in the
// order of the interface's operation table; there is no calling-convention
// macro. Each interface declares its identifier as `static constexpr IID
// kIid` and, when it derives from another COM interface than IUnknown,
// `using Base = ThatInterface;` so that Object (object.h) answers
// QueryInterface for the whole chain. The IID_ constants name the same ids.
//
// Differences from Windows: interface layout follows the Itanium C++ ABI, so
// objects are called from C++ only; across processes only IDispatch travels
// (see activation.h).
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/win32/types.h"

// --- HRESULTs of COM and OLE Automation -------------------------------------

inline constexpr HRESULT CLASS_E_NOAGGREGATION = MAKE_HRESULT_CODE(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MAKE_HRESULT_CODE(0x80040111);
inline constexpr HRESULT REGDB_E_READREGDB = MAKE_HRESULT_CODE(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MAKE_HRESULT_CODE(0x80040151);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MAKE_HRESULT_CODE(0x80040154);
inline constexpr HRESULT REGDB_E_IIDNOTREG = MAKE_HRESULT_CODE(0x80040155);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MAKE_HRESULT_CODE(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = MAKE_HRESULT_CODE(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MAKE_HRESULT_CODE(0x80040202);
inline constexpr HRESULT SELFREG_E_TYPELIB = MAKE_HRESULT_CODE(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = MAKE_HRESULT_CODE(0x80040201);
inline constexpr HRESULT MK_E_UNAVAILABLE = MAKE_HRESULT_CODE(0x800401E3);
inline constexpr HRESULT CO_E_NOTINITIALIZED = MAKE_HRESULT_CODE(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = MAKE_HRESULT_CODE(0x800401F3);
inline constexpr HRESULT CO_E_APPNOTFOUND = MAKE_HRESULT_CODE(0x800401F5);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MAKE_HRESULT_CODE(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MAKE_HRESULT_CODE(0x800401F9);
inline constexpr HRESULT CO_E_OBJISREG = MAKE_HRESULT_CODE(0x800401FB);
inline constexpr HRESULT CO_E_OBJNOTREG = MAKE_HRESULT_CODE(0x800401FC);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = MAKE_HRESULT_CODE(0x80080005);
inline constexpr HRESULT RPC_E_SERVERFAULT = MAKE_HRESULT_CODE(0x80010105);
inline constexpr HRESULT RPC_E_CHANGED_MODE = MAKE_HRESULT_CODE(0x80010106);
inline constexpr HRESULT RPC_E_DISCONNECTED = MAKE_HRESULT_CODE(0x80010108);
inline constexpr HRESULT RPC_E_WRONG_THREAD = MAKE_HRESULT_CODE(0x8001010E);
inline constexpr DWORD RPC_S_SERVER_UNAVAILABLE = 1722;
inline constexpr DWORD RPC_S_CALL_FAILED = 1726;
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MAKE_HRESULT_CODE(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MAKE_HRESULT_CODE(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MAKE_HRESULT_CODE(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MAKE_HRESULT_CODE(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MAKE_HRESULT_CODE(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = MAKE_HRESULT_CODE(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = MAKE_HRESULT_CODE(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = MAKE_HRESULT_CODE(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = MAKE_HRESULT_CODE(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = MAKE_HRESULT_CODE(0x8002000B);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MAKE_HRESULT_CODE(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MAKE_HRESULT_CODE(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MAKE_HRESULT_CODE(0x8002000F);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = MAKE_HRESULT_CODE(0x8002801D);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MAKE_HRESULT_CODE(0x8002802B);

// --- Activation flags --------------------------------------------------------

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER =
    CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

inline constexpr DWORD REGCLS_SINGLEUSE = 0;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;
inline constexpr DWORD REGCLS_MULTI_SEPARATE = 2;
inline constexpr DWORD REGCLS_SUSPENDED = 4;

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// --- Interfaces ----------------------------------------------------------------

struct IUnknown {
  static constexpr IID kIid = {0x00000000, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  // Typed QueryInterface: `unknown->QueryInterface(&element)`.
  template <typename Interface>
  HRESULT QueryInterface(Interface** object) {
    return QueryInterface(Interface::kIid, reinterpret_cast<void**>(object));
  }

 protected:
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
  static constexpr IID kIid = {0x00000001, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

inline constexpr const IID& IID_IUnknown = IUnknown::kIid;
inline constexpr const IID& IID_IClassFactory = IClassFactory::kIid;

// Compile-time GUID equality (GUID's operator== is not constexpr).
constexpr bool SameGuid(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

namespace mfd::com {

// The id of an interface type.
template <typename Interface>
constexpr const IID& IidOf() {
  return Interface::kIid;
}

// Owns one reference to an interface; copying adds a reference. In place of
// CComPtr.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}  // NOLINT: implicit like a raw pointer
  // Adds a reference to `p` (as CComPtr does).
  explicit ComPtr(T* p) : p_(p) {
    if (p_ != nullptr) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(other.Detach()) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& other) {
    if (other.p_ != nullptr) other.p_->AddRef();
    Reset();
    p_ = other.p_;
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = other.Detach();
    }
    return *this;
  }

  // Takes over a reference the caller owns (no AddRef).
  static ComPtr Adopt(T* p) {
    ComPtr result;
    result.p_ = p;
    return result;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Releases what it holds and returns the slot for an out parameter.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  void Reset() {
    if (p_ != nullptr) {
      T* p = p_;
      p_ = nullptr;
      p->Release();
    }
  }

  // QueryInterface for `U` into `out`.
  template <typename U>
  HRESULT As(ComPtr<U>* out) const {
    if (p_ == nullptr) return E_POINTER;
    return p_->QueryInterface(U::kIid, out->PutVoid());
  }

  // Hands out an added reference through an out parameter (E_POINTER for null).
  HRESULT CopyTo(T** out) const {
    if (out == nullptr) return E_POINTER;
    *out = p_;
    if (p_ != nullptr) p_->AddRef();
    return S_OK;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace mfd::com
