/*
 * Turns VARIANTs and UTF-16 text into protocol bytes and back, and stores returned values into
 * by-reference arguments. On both sides Variant handles the 16-bit vt and Value the data behind
 * it; they call each other for nested VARIANTs, with a depth count that ends the recursion. Writer
 * and reader must agree on the fields and their order, so a change to one needs the matching
 * change in the other.
 */
#include "platform/com/wire.h"

#include <cstring>

#include "platform/com/dispatch.h"

namespace mfd::com::wire {
namespace {

// Bytes of a plain value of `base`; 0 for types with their own encoding.
std::size_t FixedSize(VARTYPE base) {
  switch (base) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_DATE: return 8;
    default: return 0;
  }
}

// Writer and reader share this list, so an array type that one sends is one the other takes.
// VT_EMPTY, VT_NULL and nested VT_ARRAY are not element types.
bool ElementTypeAllowed(VARTYPE vt) {
  return FixedSize(vt) != 0 || vt == VT_BSTR || vt == VT_VARIANT || vt == VT_UNKNOWN ||
         vt == VT_DISPATCH;
}

}  // namespace

void WireWriter::Text(std::u16string_view text) {
  // The count is in 16-bit units, while a BSTR's length below is in bytes.
  U32(static_cast<std::uint32_t>(text.size()));
  Raw(text.data(), text.size() * sizeof(char16_t));
}

// `storage` is the address of the value itself, be it a VARIANT's union, an array slot or the
// target of a VT_BYREF pointer, so one routine serves all three.
HRESULT WireWriter::Value(VARTYPE base, const void* storage, int depth) {
  if (depth > kMaxDepth) return DISP_E_BADVARTYPE;
  if ((base & VT_ARRAY) != 0) {
    SAFEARRAY* array = *static_cast<SAFEARRAY* const*>(storage);
    U8(array != nullptr);
    if (array == nullptr) return S_OK;
    VARTYPE element;
    if (FAILED(SafeArrayGetVartype(array, &element)) || !ElementTypeAllowed(element)) {
      return DISP_E_BADVARTYPE;
    }
    U16(element);
    U16(array->cDims);
    std::uint64_t count = 1;
    for (UINT d = 1; d <= array->cDims; ++d) {
      LONG lower = 0, upper = 0;
      SafeArrayGetLBound(array, d, &lower);
      SafeArrayGetUBound(array, d, &upper);
      // Widened first, since the difference can exceed a LONG: bounds -2000000000 to 2000000000
      // give 4000000001 elements. An upper bound one below the lower gives 0.
      const auto elements = static_cast<std::uint32_t>(static_cast<long long>(upper) - lower + 1);
      U32(elements);
      I32(lower);
      count *= elements;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
      const void* slot = static_cast<const char*>(array->pvData) + i * array->cbElements;
      // VARIANT elements carry their own vt; for others the element type sent above is enough.
      // Calling Variant directly costs one depth level, where going through Value would cost two.
      HRESULT hr = element == VT_VARIANT
                       ? Variant(*static_cast<const VARIANT*>(slot), depth + 1)
                       : Value(element, slot, depth + 1);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }
  if (const std::size_t size = FixedSize(base); size != 0) {
    Raw(storage, size);
    return S_OK;
  }
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
      return S_OK;
    case VT_BSTR: {
      BSTR text = *static_cast<const BSTR*>(storage);
      U8(text != nullptr);
      if (text != nullptr) {
        U32(SysStringByteLen(text));
        Raw(text, SysStringByteLen(text));
      }
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (*static_cast<IUnknown* const*>(storage) != nullptr) return DISP_E_BADVARTYPE;
      U8(0);
      return S_OK;
    case VT_VARIANT:
      return Variant(*static_cast<const VARIANT*>(storage), depth + 1);
    default:
      return DISP_E_BADVARTYPE;
  }
}

HRESULT WireWriter::Variant(const VARIANT& value, int depth) {
  U16(value.vt);
  if ((value.vt & VT_BYREF) != 0) {
    if (value.byref == nullptr) return DISP_E_BADVARTYPE;
    return Value(value.vt & ~VT_BYREF, value.byref, depth);
  }
  return Value(value.vt, &value.llVal, depth);
}

bool WireReader::Raw(void* out, std::size_t size) {
  // Compares with the bytes left rather than adding to position_, so a huge size cannot wrap;
  // position_ never passes the end.
  if (failed_ || input_.size() - position_ < size) {
    failed_ = true;
    return false;
  }
  std::memcpy(out, input_.data() + position_, size);
  position_ += size;
  return true;
}

bool WireReader::Text(std::u16string* out) {
  std::uint32_t length = 0;
  if (!U32(&length)) return false;
  // Checked before the string is allocated, so a false length costs no memory. With 10 bytes left,
  // at most 5 units pass.
  if ((input_.size() - position_) / sizeof(char16_t) < length) {
    failed_ = true;
    return false;
  }
  std::u16string text(length, u'\0');
  return Raw(text.data(), std::size_t{length} * sizeof(char16_t)) && (*out = std::move(text), true);
}

bool WireReader::Value(VARTYPE base, VARIANT* out, int depth) {
  if (depth > kMaxDepth) return failed_ = true, false;
  if ((base & VT_ARRAY) != 0) {
    std::uint8_t present = 0;
    if (!U8(&present)) return false;
    // vt and a null pointer are set before the later reads can fail, so the caller can clear `out`
    // after a failure.
    out->vt = base;
    out->parray = nullptr;
    if (present == 0) return true;
    std::uint16_t element = 0, dims = 0;
    if (!U16(&element) || !U16(&dims)) return false;
    // The element type is sent twice, in vt and here, and both must agree. 8 dimensions is what
    // `bounds` holds.
    if (!ElementTypeAllowed(element) || element != (base & VT_TYPEMASK) || dims == 0 ||
        dims > 8) {
      return failed_ = true, false;
    }
    SAFEARRAYBOUND bounds[8];
    std::uint64_t count = 1;
    for (std::uint16_t d = 0; d < dims; ++d) {
      if (!U32(&bounds[d].cElements) || !I32(&bounds[d].lLbound)) return false;
      count *= bounds[d].cElements;
      // Testing after each factor keeps the product within 64 bits: at most 2^20 goes into a
      // multiplication by a 32-bit number. A zero dimension makes the count 0, which is accepted.
      if (count > kMaxArrayElements) return failed_ = true, false;
    }
    // Each element takes at least one byte: a count beyond the input is a lie.
    if (count > input_.size() - position_) return failed_ = true, false;
    SAFEARRAY* array = SafeArrayCreate(element, dims, bounds);
    if (array == nullptr) return failed_ = true, false;
    out->parray = array;  // owned by `out` from here, also on failure
    for (std::uint64_t i = 0; i < count; ++i) {
      void* slot = static_cast<char*>(array->pvData) + i * array->cbElements;
      // Owns the element until it is stored, so a failed read frees it on the way out.
      class ::mfd::com::Variant item;
      const bool ok = element == VT_VARIANT ? Variant(&item, nullptr, depth + 1)
                                            : Value(element, &item, depth + 1);
      if (!ok) return false;
      if (element == VT_VARIANT) {
        *static_cast<VARIANT*>(slot) = item;
      } else {
        std::memcpy(slot, &item.llVal, array->cbElements);
      }
      VariantInit(&item);  // ownership moved into the array
    }
    return true;
  }
  if (const std::size_t size = FixedSize(base); size != 0) {
    out->vt = base;
    out->llVal = 0;
    return Raw(&out->llVal, size);
  }
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
      out->vt = base;
      return true;
    case VT_BSTR: {
      std::uint8_t present = 0;
      std::uint32_t length = 0;
      if (!U8(&present)) return false;
      out->vt = VT_BSTR;
      out->bstrVal = nullptr;
      if (present == 0) return true;
      if (!U32(&length)) return false;
      if (input_.size() - position_ < length) return failed_ = true, false;
      out->bstrVal = SysAllocStringByteLen(
          reinterpret_cast<const char*>(input_.data() + position_), length);
      if (out->bstrVal == nullptr) return failed_ = true, false;
      position_ += length;
      return true;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      std::uint8_t present = 1;
      if (!U8(&present) || present != 0) return failed_ = true, false;
      out->vt = base;
      out->punkVal = nullptr;
      return true;
    }
    case VT_VARIANT:
      // Reached for VT_BYREF|VT_VARIANT: Variant refuses a plain VT_VARIANT, and the array branch
      // calls Variant itself.
      return Variant(out, nullptr, depth + 1);
    default:
      return failed_ = true, false;
  }
}

bool WireReader::Variant(VARIANT* out, VARTYPE* wire_vt, int depth) {
  std::uint16_t vt = 0;
  if (!U16(&vt)) return false;
  if (wire_vt != nullptr) *wire_vt = vt;
  const VARTYPE base = vt & ~VT_BYREF;
  // Leaves just VT_ARRAY and the type bits; a vt such as 0x8003 is refused.
  if ((base & VT_BYREF) != 0 || (base & ~(VT_ARRAY | VT_TYPEMASK)) != 0) {
    return failed_ = true, false;
  }
  if (base == VT_VARIANT && (vt & VT_BYREF) == 0) return failed_ = true, false;
  if ((base & VT_ARRAY) == 0 && base != VT_VARIANT && base != VT_EMPTY && base != VT_NULL &&
      base != VT_BSTR && base != VT_UNKNOWN && base != VT_DISPATCH && FixedSize(base) == 0) {
    return failed_ = true, false;
  }
  return Value(base, out, depth);
}

// Takes over `value`: each path either moves it into the target or clears it. `target` must have
// VT_BYREF set.
void StoreThroughReference(VARIANT* target, VARIANT* value) {
  const VARTYPE base = target->vt & ~VT_BYREF;
  if (target->byref == nullptr) {
    VariantClear(value);
    return;
  }
  if (base == VT_VARIANT) {
    VariantClear(target->pvarVal);
    *target->pvarVal = *value;
    VariantInit(value);
    return;
  }
  if (value->vt != base) {  // the server changed the type: keep the caller's
    VariantClear(value);
    return;
  }
  if ((base & VT_ARRAY) != 0) {
    SafeArrayDestroy(*target->pparray);
    *target->pparray = value->parray;
  } else if (base == VT_BSTR) {
    SysFreeString(*target->pbstrVal);
    *target->pbstrVal = value->bstrVal;
  } else if (base == VT_UNKNOWN || base == VT_DISPATCH) {
    // IDispatch derives from IUnknown, so one branch serves both. The reference held by `value`
    // moves over without an AddRef.
    if (*target->ppunkVal != nullptr) (*target->ppunkVal)->Release();
    *target->ppunkVal = value->punkVal;
  } else {
    // Writes just the target's own width: a VT_UI1 target has one byte, and more would overwrite
    // its neighbours.
    std::memcpy(target->byref, &value->llVal, FixedSize(base));
  }
  // Forgets the moved pointer; otherwise clearing `value` later would free what the target now
  // holds.
  VariantInit(value);
}

}  // namespace mfd::com::wire
