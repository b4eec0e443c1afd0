// VARIANT handling and the fixed date text form.

#include "platform/com/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/win32/ascii.h"
#include "platform/com/dispatch.h"
#include "platform/win32/text.h"

namespace {

constexpr double kMinDate = -657434.0;   // 0100-01-01
// The fraction lies just above 23:59:59, which is 86399 / 86400 = 0.9999884 of a day, so the last
// second of 9999 is accepted.
constexpr double kMaxDate = 2958465.99999;  // 9999-12-31 23:59:59

// Types that may stand without VT_ARRAY or VT_BYREF. A type added here that owns memory also needs
// a branch in VariantClear and VariantCopy, or its contents leak on clear and are shared after a
// copy.
bool IsScalar(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I1: case VT_I2: case VT_I4: case VT_I8:
    case VT_INT: case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_DATE: case VT_BSTR: case VT_BOOL: case VT_ERROR:
    case VT_DISPATCH: case VT_UNKNOWN:
      return true;
    default:
      return false;
  }
}

bool IsKnownType(VARTYPE vt) {
  // VT_VARIANT is accepted only as an array element or behind a reference, while VT_EMPTY and
  // VT_NULL are accepted only on their own. Other flag bits are refused.
  const VARTYPE base = vt & VT_TYPEMASK;
  if ((vt & VT_ARRAY) != 0 || (vt & VT_BYREF) != 0) {
    if ((vt & ~(VT_ARRAY | VT_BYREF | VT_TYPEMASK)) != 0) return false;
    return (IsScalar(base) && base != VT_EMPTY && base != VT_NULL) || base == VT_VARIANT;
  }
  return IsScalar(vt);
}

// --- dates ---------------------------------------------------------------

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count toward the previous year, so the leap day is the last day of a year
  // that starts in March.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March; the 153 / 5 term lays out the month lengths. For 30 December it gives (153
  // * 9 + 2) / 5 + 29 = 304.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year cycle has 146097 days, and 719468 moves day 0 to 1970-01-01. For 1899-12-30 this is
  // 584388 + 109511 - 719468 = -25569.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int* year, int* month, int* day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Removes the leap days before dividing by 365. On the last day of a cycle, 146096 - 100 + 4 - 1
  // = 145999 gives year 399; without the last term it would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March as 0. Day 304 gives 1522 / 153 = 9, which is December; 10 and 11 are
  // January and February of the next calendar year.
  const unsigned mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(y + (*month <= 2));
}

// month must be 1 to 12, since it indexes the table. February has 28 days in 1900 but 29 in 2000.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

const long long kEpoch = DaysFromCivil(1899, 12, 30);

// A small reader of date text.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : text_(text) {}
  void SkipSpaces() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  bool AtEnd() const { return pos_ == text_.size(); }
  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // 1..max_digits decimal digits.
  bool Number(int max_digits, int* out) {
    int value = 0;
    int digits = 0;
    while (pos_ < text_.size() && digits < max_digits && text_[pos_] >= '0' &&
           text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_] - '0');
      ++pos_;
      ++digits;
    }
    if (digits == 0) return false;
    *out = value;
    return true;
  }
  std::size_t pos() const { return pos_; }
  void set_pos(std::size_t pos) { pos_ = pos; }

 private:
  // Only a view, so the string behind it must outlive the reader.
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool ReadTime(DateReader& reader, mfd::com::DateParts* parts) {
  if (!reader.Number(2, &parts->hour) || !reader.Take(':') ||
      !reader.Number(2, &parts->minute)) {
    return false;
  }
  parts->second = 0;
  // Seconds are optional, but a colon after the minutes requires them: "14:35" is accepted,
  // "14:35:" is not.
  if (reader.Take(':') && !reader.Number(2, &parts->second)) return false;
  return true;
}

// Checks the form only: "13/01/2005" passes here and is refused by DateFromParts, so callers need
// both steps. On failure parts may be partly filled.
bool ParseDate(std::string_view text, mfd::com::DateParts* parts) {
  DateReader reader(text);
  reader.SkipSpaces();
  const std::size_t start = reader.pos();
  int first = 0;
  if (!reader.Number(4, &first)) return false;
  // Only the separator tells what the first number was. After a colon it was the hour, so the
  // reader goes back and ReadTime reads it again.
  if (reader.Take(':')) {  // a time alone
    reader.set_pos(start);
    if (!ReadTime(reader, parts)) return false;
  } else {
    if (reader.Take('/')) {  // M/D/YYYY
      parts->month = first;
      if (!reader.Number(2, &parts->day) || !reader.Take('/') ||
          !reader.Number(4, &parts->year)) {
        return false;
      }
    } else if (reader.Take('-')) {  // YYYY-MM-DD
      parts->year = first;
      if (!reader.Number(2, &parts->month) || !reader.Take('-') ||
          !reader.Number(2, &parts->day)) {
        return false;
      }
    } else {
      return false;
    }
    reader.SkipSpaces();
    if (!reader.AtEnd()) {
      // The 'T' is optional, because spaces before the time have already been skipped.
      reader.Take('T');
      if (!ReadTime(reader, parts)) return false;
    }
  }
  reader.SkipSpaces();
  return reader.AtEnd();
}

// --- conversions ---------------------------------------------------------

// The source value in one of three neutral forms.
struct Neutral {
  enum Kind { kNumber, kText, kEmpty } kind = kEmpty;
  double number = 0;  // integers up to 2^53 are exact
  // Valid when is_integer is set, and exact over the full 64-bit range, where number would round
  // beyond 2^53.
  long long integer = 0;
  bool is_integer = false;
  std::u16string_view text;
};

HRESULT ToNeutral(const VARIANT& v, Neutral* out) {
  out->kind = Neutral::kNumber;
  out->is_integer = true;
  switch (v.vt) {
    // The zero defaults of integer and number stay, so an empty variant converts to 0 for numeric
    // targets.
    case VT_EMPTY: out->kind = Neutral::kEmpty; return S_OK;
    case VT_I1: out->integer = v.cVal; break;
    case VT_I2: out->integer = v.iVal; break;
    case VT_BOOL: out->integer = v.boolVal; break;
    case VT_I4: case VT_INT: out->integer = v.lVal; break;
    case VT_I8: out->integer = v.llVal; break;
    case VT_UI1: out->integer = v.bVal; break;
    case VT_UI2: out->integer = v.uiVal; break;
    case VT_UI4: case VT_UINT: out->integer = v.ulVal; break;
    case VT_UI8:
      if (v.ullVal > static_cast<ULONGLONG>(std::numeric_limits<long long>::max())) {
        return DISP_E_OVERFLOW;
      }
      out->integer = static_cast<long long>(v.ullVal);
      break;
    case VT_R4: out->is_integer = false; out->number = v.fltVal; return S_OK;
    case VT_R8: case VT_DATE: out->is_integer = false; out->number = v.dblVal; return S_OK;
    case VT_BSTR: out->kind = Neutral::kText; out->text = mfd::com::BstrView(v.bstrVal); return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  out->number = static_cast<double>(out->integer);
  return S_OK;
}

// Trims spaces only, not tabs. Text made up of spaces becomes empty, which ParseNumber refuses.
std::string Narrow(std::u16string_view text) {
  std::string narrow = mfd::win32::Utf16ToUtf8(text);
  const auto first = narrow.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = narrow.find_last_not_of(' ');
  return narrow.substr(first, last - first + 1);
}

// Text to a number (locale-independent, '.' as decimal point).
HRESULT ParseNumber(std::u16string_view text, Neutral* out) {
  const std::string narrow = Narrow(text);
  if (narrow.empty()) return DISP_E_TYPEMISMATCH;
  const char* begin = narrow.data();
  const char* end = begin + narrow.size();
  if (*begin == '+') ++begin;
  long long integer = 0;
  // Integers are tried first so that 64-bit values stay exact. "2.5" stops at the point and goes
  // on to the floating-point parse, as does a number too large for long long.
  auto [ptr, ec] = std::from_chars(begin, end, integer);
  if (ec == std::errc() && ptr == end) {
    out->kind = Neutral::kNumber;
    out->is_integer = true;
    out->integer = integer;
    out->number = static_cast<double>(integer);
    return S_OK;
  }
  double number = 0;
  auto [dptr, dec] = std::from_chars(begin, end, number);
  if (dec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  // std::from_chars also reads "inf" and "nan", which are refused here.
  if (dec != std::errc() || dptr != end || !std::isfinite(number)) return DISP_E_TYPEMISMATCH;
  out->kind = Neutral::kNumber;
  out->is_integer = false;
  out->number = number;
  return S_OK;
}

template <typename T>
HRESULT ToInteger(const Neutral& n, T* out) {
  long long value;
  if (n.is_integer) {
    value = n.integer;
  } else {
    const double rounded = std::nearbyint(n.number);  // halves to even
    // The negated test also catches NaN. The bound lies just inside 2^63, about 9.223e18, because
    // casting a double beyond long long is undefined.
    if (!(rounded >= -9.2e18 && rounded <= 9.2e18)) return DISP_E_OVERFLOW;
    value = static_cast<long long>(rounded);
  }
  // The value > 0 guard keeps negative values from becoming huge when cast to unsigned. For
  // VT_UI1, -1 fails the lower test and 256 the upper one.
  if (value < static_cast<long long>(std::numeric_limits<T>::min()) ||
      (value > 0 && static_cast<unsigned long long>(value) >
                        static_cast<unsigned long long>(std::numeric_limits<T>::max()))) {
    return DISP_E_OVERFLOW;
  }
  *out = static_cast<T>(value);
  return S_OK;
}

std::string NumberText(const Neutral& n) {
  if (n.is_integer) return std::to_string(n.integer);
  char text[40];
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as "0.3".
  std::snprintf(text, sizeof(text), "%.15G", n.number);
  return text;
}

// Converts a non-interface, non-array scalar.
HRESULT ConvertScalar(const VARIANT& source, USHORT flags, VARTYPE type, VARIANT* result) {
  // result is overwritten without being cleared, so it must own nothing on entry, and it may be
  // used only after success.
  Neutral n;
  if (source.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (HRESULT hr = ToNeutral(source, &n); FAILED(hr)) return hr;
  VariantInit(result);

  if (type == VT_BSTR) {
    std::string text;
    if (n.kind == Neutral::kText) {
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocStringLen(n.text.data(), static_cast<UINT>(n.text.size()));
      return result->bstrVal == nullptr && !n.text.empty() ? E_OUTOFMEMORY : S_OK;
    }
    if (n.kind == Neutral::kEmpty) {
      text = "";
    } else if (source.vt == VT_DATE) {
      if (source.date < kMinDate || source.date > kMaxDate) return DISP_E_OVERFLOW;
      text = mfd::com::DateToText(source.date);
    } else if (source.vt == VT_BOOL && (flags & VARIANT_ALPHABOOL) != 0) {
      text = source.boolVal != 0 ? "True" : "False";
    } else {
      text = NumberText(n);
    }
    result->vt = VT_BSTR;
    result->bstrVal = mfd::com::AllocBstr(text);
    return result->bstrVal == nullptr ? E_OUTOFMEMORY : S_OK;
  }

  if (n.kind == Neutral::kText) {
    const std::string narrow = Narrow(n.text);
    // Text must be in a date form here; a serial number such as "38655.5" is refused.
    if (type == VT_DATE) {
      mfd::com::DateParts parts;
      DATE date;
      if (!ParseDate(narrow, &parts)) return DISP_E_TYPEMISMATCH;
      if (!mfd::com::DateFromParts(parts, &date)) return DISP_E_TYPEMISMATCH;
      result->vt = VT_DATE;
      result->date = date;
      return S_OK;
    }
    // Other text goes on to ParseNumber, so "0" gives false and "2" gives true.
    if (type == VT_BOOL && (mfd::win32::EqualsNoCase(narrow, "true") || mfd::win32::EqualsNoCase(narrow, "false"))) {
      result->vt = VT_BOOL;
      result->boolVal = mfd::win32::EqualsNoCase(narrow, "true") ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    if (HRESULT hr = ParseNumber(n.text, &n); FAILED(hr)) return hr;
  }

  HRESULT hr = S_OK;
  switch (type) {
    case VT_EMPTY: break;
    case VT_I1: hr = ToInteger(n, &result->cVal); break;
    case VT_I2: hr = ToInteger(n, &result->iVal); break;
    case VT_I4: case VT_INT: hr = ToInteger(n, &result->lVal); break;
    case VT_I8: hr = ToInteger(n, &result->llVal); break;
    case VT_UI1: hr = ToInteger(n, &result->bVal); break;
    case VT_UI2: hr = ToInteger(n, &result->uiVal); break;
    case VT_UI4: case VT_UINT: hr = ToInteger(n, &result->ulVal); break;
    case VT_UI8: {
      long long value = 0;
      hr = ToInteger(n, &value);
      if (SUCCEEDED(hr) && value < 0) hr = DISP_E_OVERFLOW;
      result->ullVal = static_cast<ULONGLONG>(value);
      break;
    }
    case VT_R4:
      if (std::fabs(n.number) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      result->fltVal = static_cast<float>(n.number);
      break;
    case VT_R8: result->dblVal = n.number; break;
    case VT_DATE:
      if (n.number < kMinDate || n.number > kMaxDate) return DISP_E_OVERFLOW;
      result->date = n.number;
      break;
    case VT_BOOL: result->boolVal = n.number != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_ERROR:
      if (source.vt != VT_ERROR) return DISP_E_TYPEMISMATCH;
      result->scode = source.scode;
      break;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  if (FAILED(hr)) return hr;
  // The tag is set last, so a failed numeric conversion leaves result as VT_EMPTY.
  result->vt = type;
  return S_OK;
}

}  // namespace

void VariantInit(VARIANT* v) {
  if (v == nullptr) return;
  // Overwrites without releasing anything, so it suits only fresh memory or a variant whose
  // contents have moved elsewhere.
  std::memset(v, 0, sizeof(VARIANT));
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (v == nullptr) return E_INVALIDARG;
  if (!IsKnownType(v->vt)) return DISP_E_BADVARTYPE;
  // What a VT_BYREF variant points at belongs to someone else, so only the pointer is dropped.
  if ((v->vt & VT_BYREF) == 0) {
    if ((v->vt & VT_ARRAY) != 0) {
      // A locked array cannot be destroyed. Returning here leaves v as its owner, so the clear can
      // be repeated after unlocking.
      if (HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr)) return hr;
    } else if (v->vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal != nullptr) {
      v->punkVal->Release();
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
  if (dest == nullptr || source == nullptr) return E_INVALIDARG;
  if (!IsKnownType(source->vt)) return DISP_E_BADVARTYPE;
  if (dest == source) return S_OK;
  // The bitwise copy is enough for plain values and references; owned contents are duplicated or
  // get another reference below. dest stays untouched until that has succeeded.
  VARIANT copy = *source;
  if ((source->vt & VT_BYREF) == 0) {
    if ((source->vt & VT_ARRAY) != 0) {
      if (source->parray != nullptr) {
        if (HRESULT hr = SafeArrayCopy(source->parray, &copy.parray); FAILED(hr)) return hr;
      }
    } else if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
      copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
      if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) &&
               source->punkVal != nullptr) {
      source->punkVal->AddRef();
    }
  }
  if (HRESULT hr = VariantClear(dest); FAILED(hr)) {
    // dest could not be cleared, for instance because it holds a locked array, so the new contents
    // are released again.
    VARIANT undo = copy;
    VariantClear(&undo);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source) {
  if (dest == nullptr || source == nullptr) return E_INVALIDARG;
  if ((source->vt & VT_BYREF) == 0) return VariantCopy(dest, source);
  if (!IsKnownType(source->vt) || source->byref == nullptr) return DISP_E_BADVARTYPE;
  const VARTYPE base = source->vt & ~VT_BYREF;
  // Follows a reference to another variant, which may itself be a reference, such as VT_BYREF |
  // VT_I4.
  if (base == VT_VARIANT) return VariantCopyInd(dest, source->pvarVal);
  // A plain VARIANT that must not be cleared, because its contents still belong to the referenced
  // variable.
  VARIANT view;
  VariantInit(&view);
  view.vt = base;
  if ((base & VT_ARRAY) != 0) {
    view.parray = *source->pparray;
  } else {
    switch (base) {
      case VT_I1: case VT_UI1: view.bVal = *source->pbVal; break;
      case VT_I2: case VT_UI2: case VT_BOOL: view.iVal = *source->piVal; break;
      case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR:
        // Integers and floats of one width share the union's storage, so copying the raw bytes
        // serves them all.
        std::memcpy(&view.lVal, source->byref, 4);
        break;
      case VT_I8: case VT_UI8: case VT_R8: case VT_DATE:
        std::memcpy(&view.llVal, source->byref, 8);
        break;
      case VT_BSTR: view.bstrVal = *source->pbstrVal; break;
      case VT_UNKNOWN: case VT_DISPATCH: view.punkVal = *source->ppunkVal; break;
      default: return DISP_E_BADVARTYPE;
    }
  }
  return VariantCopy(dest, &view);  // deep-copies the borrowed view
}

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID, USHORT flags,
                            VARTYPE type) {
  return VariantChangeType(dest, source, flags, type);
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE type) {
  if (dest == nullptr || source == nullptr) return E_INVALIDARG;
  if (!IsKnownType(type) || (type & VT_BYREF) != 0) return DISP_E_BADVARTYPE;
  mfd::com::Variant value;  // the dereferenced source, owned
  // Working on a copy allows dest and source to be the same variant.
  if (HRESULT hr = VariantCopyInd(&value, source); FAILED(hr)) return hr;

  mfd::com::Variant result;
  // This test comes first so that arrays and VT_NULL, which the branches below refuse, can still
  // be copied to their own type.
  if (value.vt == type) {
    result = std::move(value);
  } else if ((type & VT_ARRAY) != 0 || (value.vt & VT_ARRAY) != 0) {
    return DISP_E_TYPEMISMATCH;
  } else if (type == VT_UNKNOWN || type == VT_DISPATCH) {
    if (value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    result.vt = type;
    result.punkVal = nullptr;
    if (value.punkVal != nullptr) {
      const IID& iid = type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
      if (HRESULT hr = value.punkVal->QueryInterface(iid, reinterpret_cast<void**>(&result.punkVal));
          FAILED(hr)) {
        // Keeps result from releasing whatever pointer the failed QueryInterface may have left in
        // punkVal.
        result.vt = VT_EMPTY;
        return hr;
      }
    }
  } else if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) {
    return DISP_E_TYPEMISMATCH;  // no default-value property call
  } else if (type == VT_NULL) {
    return DISP_E_TYPEMISMATCH;
  } else {
    VARIANT converted;
    if (HRESULT hr = ConvertScalar(value, flags, type, &converted); FAILED(hr)) return hr;
    // Assigning only the VARIANT part hands a newly allocated string to result without copying it
    // again.
    static_cast<VARIANT&>(result) = converted;
  }
  // dest is cleared only once the result is complete, so a failed conversion leaves its old value
  // in place.
  if (HRESULT hr = VariantClear(dest); FAILED(hr)) return hr;
  return result.Detach(dest);
}

HRESULT VarDateFromStr(LPCOLESTR text, LCID, ULONG, DATE* out) {
  if (text == nullptr || out == nullptr) return E_INVALIDARG;
  mfd::com::DateParts parts;
  if (!ParseDate(Narrow(std::u16string_view(text)), &parts)) return DISP_E_TYPEMISMATCH;
  DATE date;
  if (!mfd::com::DateFromParts(parts, &date)) return DISP_E_TYPEMISMATCH;
  *out = date;
  return S_OK;
}

HRESULT VarBstrFromDate(DATE date, LCID, ULONG, BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  // Written as a negated range so that NaN is refused too.
  if (!(date >= kMinDate && date <= kMaxDate)) return DISP_E_OVERFLOW;
  BSTR text = mfd::com::AllocBstr(mfd::com::DateToText(date));
  if (text == nullptr) return E_OUTOFMEMORY;
  *out = text;
  return S_OK;
}

namespace mfd::com {

bool DateFromParts(const DateParts& p, DATE* out) {
  // The month is tested before DaysInMonth uses it as an index, so this order must stay.
  if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
      p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
      p.minute > 59 || p.second < 0 || p.second > 59) {
    return false;
  }
  const long long days = DaysFromCivil(p.year, static_cast<unsigned>(p.month),
                                       static_cast<unsigned>(p.day)) - kEpoch;
  // The fraction counts forward from midnight, so it is subtracted for negative days: 12/29/1899
  // 06:00:00 is day -1 and 0.25, stored as -1.25. 10/30/2005 14:35:16 is 38655 + 52516 / 86400,
  // about 38655.6078.
  const double time = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
  *out = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
  return true;
}

bool PartsFromDate(DATE date, DateParts* out) {
  if (!(date >= kMinDate && date <= kMaxDate)) return false;
  // Rounds toward zero, not down: -1.25 gives day -1 and 0.25 * 86400 = 21600 seconds, which is
  // 06:00:00.
  long long days = static_cast<long long>(std::trunc(date));
  long long seconds = std::llround(std::fabs(date - static_cast<double>(days)) * 86400.0);
  if (seconds >= 86400) {  // rounding reached the next midnight
    seconds -= 86400;
    days += 1;
  }
  DateParts parts;
  CivilFromDays(days + kEpoch, &parts.year, &parts.month, &parts.day);
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  *out = parts;
  return true;
}

std::string DateToText(DATE date) {
  DateParts p;
  if (!PartsFromDate(date, &p)) return {};
  char text[32];
  // A whole day prints without a time and day zero without a date. Serial 0 is both and prints as
  // "00:00:00", so the text is not empty.
  const bool whole_day = p.hour == 0 && p.minute == 0 && p.second == 0;
  const bool day_zero = p.year == 1899 && p.month == 12 && p.day == 30;
  if (day_zero && !whole_day) {
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", p.hour, p.minute, p.second);
  } else if (whole_day && !day_zero) {
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d", p.month, p.day, p.year);
  } else if (day_zero) {
    std::snprintf(text, sizeof(text), "00:00:00");
  } else {
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", p.month, p.day, p.year,
                  p.hour, p.minute, p.second);
  }
  return text;
}

Variant::Variant(IDispatch* dispatch) {
  // Takes a reference of its own, so the caller still has to release the one it holds.
  vt = VT_DISPATCH;
  pdispVal = dispatch;
  if (dispatch != nullptr) dispatch->AddRef();
}

HRESULT Variant::Detach(VARIANT* dest) {
  if (dest == nullptr) return E_POINTER;
  // dest must be initialised, as its tag decides what is freed. If this fails, the object keeps
  // its value.
  if (HRESULT hr = VariantClear(dest); FAILED(hr)) return hr;
  *dest = *this;
  // Ownership has moved to dest bitwise, so this object must forget it or the contents would be
  // freed twice.
  VariantInit(this);
  return S_OK;
}

}  // namespace mfd::com
