/*
 * Enumerates a fixed list of variants for COM callers. Make copies the list once into a shared,
 * constant vector, and clones share that vector while each keeps its own position. An enumerator
 * without a vector behaves as an empty one.
 */
#include "platform/com/object.h"

namespace mfd::com {

ComPtr<IEnumVARIANT> EnumVariant::Make(const std::vector<Variant>& items) {
  ComPtr<IEnumVARIANT> made;
  if (FAILED(Create(nullptr, IID_IEnumVARIANT, made.PutVoid()))) return made;
  static_cast<EnumVariant*>(made.Get())->items_ =
      std::make_shared<const std::vector<Variant>>(items);
  return made;
}

HRESULT EnumVariant::Next(ULONG count, VARIANT* items, ULONG* fetched) {
  if (items == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
  ULONG done = 0;
  // With 5 items, position 3 and count 4, two are copied, the position becomes 5 and the result is
  // S_FALSE.
  while (done < count && items_ && position_ < items_->size()) {
    VariantInit(&items[done]);
    if (HRESULT hr = VariantCopy(&items[done], &(*items_)[position_]); FAILED(hr)) return hr;
    ++done;
    ++position_;
  }
  if (fetched != nullptr) *fetched = done;
  return done == count ? S_OK : S_FALSE;
}

HRESULT EnumVariant::Skip(ULONG count) {
  const std::size_t size = items_ ? items_->size() : 0;
  const std::size_t left = size - std::min(position_, size);
  // Clamped to what is left, so the position never passes the end.
  position_ += std::min<std::size_t>(count, left);
  return count <= left ? S_OK : S_FALSE;
}

HRESULT EnumVariant::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT EnumVariant::Clone(IEnumVARIANT** copy) {
  if (copy == nullptr) return E_POINTER;
  ComPtr<IEnumVARIANT> made;
  if (HRESULT hr = Create(nullptr, IID_IEnumVARIANT, made.PutVoid()); FAILED(hr)) return hr;
  auto* clone = static_cast<EnumVariant*>(made.Get());
  clone->items_ = items_;
  clone->position_ = position_;
  *copy = made.Detach();
  return S_OK;
}

}  // namespace mfd::com
