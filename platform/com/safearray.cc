// SAFEARRAY storage: one malloc block holds a small header with the element
// type, then the SAFEARRAY with its bounds; the elements live in a second
// zero-filled block. Element index 0 varies fastest.

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace {

struct ArrayBlock {
  VARTYPE vt;
  SAFEARRAY array;  // last: further bounds follow it
};

constexpr ULONG kMaxElements = 1u << 26;

SAFEARRAYBOUND* Bounds(SAFEARRAY* array) {
  return reinterpret_cast<SAFEARRAYBOUND*>(reinterpret_cast<char*>(array) +
                                           offsetof(SAFEARRAY, rgsabound));
}

ArrayBlock* BlockOf(SAFEARRAY* array) {
  return reinterpret_cast<ArrayBlock*>(reinterpret_cast<char*>(array) -
                                       offsetof(ArrayBlock, array));
}

ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
      return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(void*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

ULONG ElementCount(SAFEARRAY* array) {
  ULONG count = 1;
  for (USHORT d = 0; d < array->cDims; ++d) count *= Bounds(array)[d].cElements;
  return count;
}

// Frees what the element at `slot` owns and zeroes it.
void ClearElement(VARTYPE vt, void* slot) {
  switch (vt) {
    case VT_BSTR: {
      BSTR* text = static_cast<BSTR*>(slot);
      SysFreeString(*text);
      *text = nullptr;
      break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      IUnknown** unknown = static_cast<IUnknown**>(slot);
      if (*unknown != nullptr) (*unknown)->Release();
      *unknown = nullptr;
      break;
    }
    case VT_VARIANT:
      VariantClear(static_cast<VARIANT*>(slot));
      break;
    default:
      break;
  }
}

// Copies an element value into a cleared slot.
HRESULT CopyElement(VARTYPE vt, void* slot, const void* value_ptr, ULONG size) {
  switch (vt) {
    case VT_BSTR: {
      BSTR source = *static_cast<const BSTR*>(value_ptr);
      BSTR copy = source == nullptr ? nullptr : SysAllocStringLen(source, SysStringLen(source));
      if (source != nullptr && copy == nullptr) return E_OUTOFMEMORY;
      *static_cast<BSTR*>(slot) = copy;
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      IUnknown* unknown = *static_cast<IUnknown* const*>(value_ptr);
      if (unknown != nullptr) unknown->AddRef();
      *static_cast<IUnknown**>(slot) = unknown;
      return S_OK;
    }
    case VT_VARIANT:
      VariantInit(static_cast<VARIANT*>(slot));
      return VariantCopy(static_cast<VARIANT*>(slot), static_cast<const VARIANT*>(value_ptr));
    default:
      std::memcpy(slot, value_ptr, size);
      return S_OK;
  }
}

HRESULT Slot(SAFEARRAY* array, const LONG* indices, void** slot) {
  if (array == nullptr || indices == nullptr || slot == nullptr) return E_INVALIDARG;
  std::size_t offset = 0;
  std::size_t stride = 1;
  for (USHORT d = 0; d < array->cDims; ++d) {
    const SAFEARRAYBOUND& bound = Bounds(array)[d];
    const long long position = static_cast<long long>(indices[d]) - bound.lLbound;
    if (position < 0 || position >= static_cast<long long>(bound.cElements)) {
      return DISP_E_BADINDEX;
    }
    offset += static_cast<std::size_t>(position) * stride;
    stride *= bound.cElements;
  }
  *slot = static_cast<char*>(array->pvData) + offset * array->cbElements;
  return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
  const ULONG size = ElementSize(vt);
  if (size == 0 || dims == 0 || dims > 64 || bounds == nullptr) return nullptr;
  unsigned long long count = 1;
  for (UINT d = 0; d < dims; ++d) {
    count *= bounds[d].cElements;
    if (count > kMaxElements) return nullptr;
  }
  const std::size_t bytes = sizeof(ArrayBlock) + (dims - 1) * sizeof(SAFEARRAYBOUND);
  auto* block = static_cast<ArrayBlock*>(std::calloc(1, bytes));
  if (block == nullptr) return nullptr;
  void* data = std::calloc(count == 0 ? 1 : count, size);
  if (data == nullptr) {
    std::free(block);
    return nullptr;
  }
  block->vt = vt;
  SAFEARRAY* array = &block->array;
  array->cDims = static_cast<USHORT>(dims);
  array->cbElements = size;
  array->pvData = data;
  array->fFeatures = FADF_HAVEVARTYPE;
  if (vt == VT_BSTR) array->fFeatures |= FADF_BSTR;
  if (vt == VT_UNKNOWN) array->fFeatures |= FADF_UNKNOWN;
  if (vt == VT_DISPATCH) array->fFeatures |= FADF_DISPATCH;
  if (vt == VT_VARIANT) array->fFeatures |= FADF_VARIANT;
  for (UINT d = 0; d < dims; ++d) Bounds(array)[d] = bounds[d];
  return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lower_bound, ULONG count) {
  SAFEARRAYBOUND bound{count, lower_bound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (array == nullptr) return S_OK;
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  const VARTYPE vt = BlockOf(array)->vt;
  const ULONG count = ElementCount(array);
  for (ULONG i = 0; i < count; ++i) {
    ClearElement(vt, static_cast<char*>(array->pvData) + std::size_t{i} * array->cbElements);
  }
  std::free(array->pvData);
  std::free(BlockOf(array));
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value) {
  void* slot = nullptr;
  if (value == nullptr) return E_INVALIDARG;
  if (HRESULT hr = Slot(array, indices, &slot); FAILED(hr)) return hr;
  const VARTYPE vt = BlockOf(array)->vt;
  if (vt == VT_VARIANT) VariantInit(static_cast<VARIANT*>(value));
  return CopyElement(vt, value, slot, array->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value) {
  void* slot = nullptr;
  if (HRESULT hr = Slot(array, indices, &slot); FAILED(hr)) return hr;
  const VARTYPE vt = BlockOf(array)->vt;
  // BSTR and interface elements are passed as the pointer itself.
  const bool by_pointer = vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH;
  if (value == nullptr && !by_pointer) return E_INVALIDARG;
  ClearElement(vt, slot);
  return CopyElement(vt, slot, by_pointer ? static_cast<const void*>(&value) : value,
                     array->cbElements);
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (array == nullptr || bound == nullptr) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  *bound = Bounds(array)[dim - 1].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (array == nullptr || bound == nullptr) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = Bounds(array)[dim - 1];
  *bound = static_cast<LONG>(b.lLbound + static_cast<long long>(b.cElements) - 1);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }

UINT SafeArrayGetElemsize(SAFEARRAY* array) {
  return array == nullptr ? 0 : array->cbElements;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
  if (array == nullptr || vt == nullptr) return E_INVALIDARG;
  *vt = BlockOf(array)->vt;
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  ++array->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (array == nullptr || data == nullptr) return E_INVALIDARG;
  ++array->cLocks;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
  if (array == nullptr || copy == nullptr) return E_INVALIDARG;
  const VARTYPE vt = BlockOf(array)->vt;
  SAFEARRAY* made = SafeArrayCreate(vt, array->cDims, Bounds(array));
  if (made == nullptr) return E_OUTOFMEMORY;
  const ULONG count = ElementCount(array);
  for (ULONG i = 0; i < count; ++i) {
    const std::size_t offset = std::size_t{i} * array->cbElements;
    HRESULT hr = CopyElement(vt, static_cast<char*>(made->pvData) + offset,
                             static_cast<char*>(array->pvData) + offset, array->cbElements);
    if (FAILED(hr)) {
      SafeArrayDestroy(made);
      return hr;
    }
  }
  *copy = made;
  return S_OK;
}
