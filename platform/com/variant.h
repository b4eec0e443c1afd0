// VARIANT, SAFEARRAY and DATE, in place of the OLE Automation functions
// (VariantInit/Clear/Copy/CopyInd/ChangeType, SafeArray*, VarDateFromStr,
// VarBstrFromDate) and ATL's CComVariant.
//
// Types covered: VT_EMPTY, VT_NULL, VT_I1, VT_I2, VT_I4, VT_I8, VT_INT,
// VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_UINT, VT_R4, VT_R8, VT_DATE, VT_BSTR,
// VT_BOOL, VT_ERROR, VT_DISPATCH, VT_UNKNOWN, VT_ARRAY of these (and of
// VT_VARIANT), and VT_BYREF of each. VT_CY, VT_DECIMAL and VT_RECORD are not
// covered: functions answer DISP_E_BADVARTYPE for them.
//
// Dates: a DATE is days since 1899-12-30 (fraction = time of day). Text
// forms are fixed and independent of any locale (the LCID arguments are
// accepted and ignored): written as "MM/DD/YYYY HH:MM:SS" (24-hour; the date
// alone for a whole day, the time alone for a day-0 value), read as that
// form (month first, one or two digits per field, seconds optional), as ISO
// "YYYY-MM-DD[ HH:MM[:SS]]" or as a time alone.
//
// Differences from Windows: VT_BOOL to text gives "-1"/"0", or "True"/"False"
// with VARIANT_ALPHABOOL; text to VT_BOOL reads those and numbers.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

struct IDispatch;
struct SAFEARRAY;

using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
using DATE = double;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_RECORD = 36,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

// VariantChangeType flags.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    ULONGLONG ullVal;
    LONG lVal;
    INT intVal;
    ULONG ulVal;
    UINT uintVal;
    SHORT iVal;
    USHORT uiVal;
    CHAR cVal;
    BYTE bVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    BYTE* pbVal;
    CHAR* pcVal;
    SHORT* piVal;
    USHORT* puiVal;
    LONG* plVal;
    ULONG* pulVal;
    INT* pintVal;
    UINT* puintVal;
    LONGLONG* pllVal;
    ULONGLONG* pullVal;
    float* pfltVal;
    double* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

// Accessors spelled as the Windows macros (usable as lvalues).
inline VARTYPE& V_VT(VARIANT* v) { return v->vt; }
inline VARTYPE V_VT(const VARIANT* v) { return v->vt; }
inline LONG& V_I4(VARIANT* v) { return v->lVal; }
inline SHORT& V_I2(VARIANT* v) { return v->iVal; }
inline VARIANT_BOOL& V_BOOL(VARIANT* v) { return v->boolVal; }
inline BSTR& V_BSTR(VARIANT* v) { return v->bstrVal; }
inline DATE& V_DATE(VARIANT* v) { return v->date; }
inline IUnknown*& V_UNKNOWN(VARIANT* v) { return v->punkVal; }
inline IDispatch*& V_DISPATCH(VARIANT* v) { return v->pdispVal; }
inline SAFEARRAY*& V_ARRAY(VARIANT* v) { return v->parray; }
inline VARIANT*& V_VARIANTREF(VARIANT* v) { return v->pvarVal; }
inline bool V_ISBYREF(const VARIANT* v) { return (v->vt & VT_BYREF) != 0; }
inline bool V_ISARRAY(const VARIANT* v) { return (v->vt & VT_ARRAY) != 0; }

// Sets vt to VT_EMPTY (nothing is freed).
void VariantInit(VARIANT* v);
// Frees what `v` owns (BSTR, interface reference, array; nothing for
// VT_BYREF) and leaves VT_EMPTY. DISP_E_BADVARTYPE (v untouched) for a type
// outside the list above; DISP_E_ARRAYISLOCKED for a locked array.
HRESULT VariantClear(VARIANT* v);
// Clears `dest`, then deep-copies `source` (new BSTR, AddRef, copied array;
// a VT_BYREF pointer is copied as is). On failure `dest` is VT_EMPTY.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// As VariantCopy, but a VT_BYREF source is dereferenced.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source);
// Converts `source` (dereferenced when VT_BYREF) to `type` into `dest`
// (`dest` may equal `source`). Errors: DISP_E_TYPEMISMATCH (no conversion,
// text that does not parse), DISP_E_OVERFLOW (out of range),
// DISP_E_BADVARTYPE, E_NOINTERFACE (interface without the one asked for);
// `dest` is untouched on failure.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags,
                          VARTYPE type);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID lcid,
                            USHORT flags, VARTYPE type);

// Dates (see the top of this file). *out is untouched on failure
// (DISP_E_TYPEMISMATCH for text that is not a date, E_INVALIDARG for null
// pointers, DISP_E_OVERFLOW for a date outside years 100..9999).
HRESULT VarDateFromStr(LPCOLESTR text, LCID lcid, ULONG flags, DATE* out);
HRESULT VarBstrFromDate(DATE date, LCID lcid, ULONG flags, BSTR* out);

// --- SAFEARRAY ---------------------------------------------------------------

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

// Bounds are stored in the order given to SafeArrayCreate (dimension 1
// first); Windows stores them reversed, which no caller here reads.
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

// A new zero-filled array of `vt` elements (one of the scalar types above,
// VT_VARIANT, VT_BSTR, VT_UNKNOWN or VT_DISPATCH); null for another type, no
// dimensions, or too many elements.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lower_bound, ULONG count);
// Frees the elements and the array; DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// Element access by one index per dimension (dimension 1 first). Get hands
// out a copy (new BSTR, AddRef, VariantCopy); Put stores a copy. Errors:
// DISP_E_BADINDEX, E_INVALIDARG.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);
// Locks the array and hands out its element storage.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// A deep copy (*copy untouched on failure).
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);

namespace mfd::com {

// Calendar parts of a DATE and back (proleptic Gregorian, years 100..9999).
struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};
bool DateFromParts(const DateParts& parts, DATE* out);
bool PartsFromDate(DATE date, DateParts* out);
// The fixed text form of a date (see above).
std::string DateToText(DATE date);

// Owns one VARIANT (CComVariant in place); pass `&v` where a VARIANT* is
// wanted.
class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  Variant(const VARIANT& other) {  // NOLINT: implicit copy like CComVariant
    VariantInit(this);
    VariantCopy(this, &other);
  }
  Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
  Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
  explicit Variant(LONG value) {
    vt = VT_I4;
    lVal = value;
  }
  explicit Variant(bool value) {
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  explicit Variant(std::string_view utf8) {
    vt = VT_BSTR;
    bstrVal = AllocBstr(utf8);
  }
  explicit Variant(const char* utf8) : Variant(std::string_view(utf8)) {}
  // Adds a reference.
  explicit Variant(IUnknown* unknown) {
    vt = VT_UNKNOWN;
    punkVal = unknown;
    if (unknown != nullptr) unknown->AddRef();
  }
  explicit Variant(IDispatch* dispatch);
  static Variant Date(DATE value) {
    Variant v;
    v.vt = VT_DATE;
    v.date = value;
    return v;
  }
  ~Variant() { VariantClear(this); }

  Variant& operator=(const Variant& other) {
    if (this != &other) VariantCopy(this, &other);
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(this);
      static_cast<VARIANT&>(*this) = other;
      VariantInit(&other);
    }
    return *this;
  }

  void Clear() { VariantClear(this); }
  // Hands the value to `dest` (cleared first) and leaves this VT_EMPTY.
  HRESULT Detach(VARIANT* dest);
  HRESULT ChangeType(VARTYPE type) { return VariantChangeType(this, this, 0, type); }
};

}  // namespace mfd::com
