// The value of a scalar element that holds one VARIANT (the servers' own
// scalars: discovery fields and settings, the control's target values):
// get_ElementValue and put_ElementValue with each server's answers as
// parameters. Locked: any thread may get and put. Header only, as
// element_iterator.h says why.
#pragma once

#include <mutex>

#include "common/elements/elements.h"

namespace mfd::elements {

struct ScalarValueRules {
  // put_ElementValue(nullptr): a failure leaves the value, a success
  // empties it.
  HRESULT null_put = E_POINTER;
  // Whether every type is kept; else only VT_EMPTY, VT_I2, VT_I4, VT_BSTR
  // and VT_VARIANT are, and any other empties the value (S_OK).
  bool any_type = true;
};

class ScalarValue {
 public:
  explicit ScalarValue(ScalarValueRules rules) : rules_(rules) {}
  ScalarValue(const ScalarValue&) = delete;
  ScalarValue& operator=(const ScalarValue&) = delete;

  // get_ElementValue: *out gets a copy (the caller clears it).
  HRESULT Get(VARIANT* out) const {
    if (out == nullptr) return E_POINTER;
    std::lock_guard lock(mutex_);
    VariantInit(out);
    return VariantCopy(out, &value_);
  }
  // put_ElementValue: keeps a copy of *value.
  HRESULT Put(const VARIANT* value) {
    std::lock_guard lock(mutex_);
    if (value == nullptr) {
      if (SUCCEEDED(rules_.null_put)) value_.Clear();
      return rules_.null_put;
    }
    if (!rules_.any_type && !Kept(value->vt)) {
      value_.Clear();
      return S_OK;
    }
    return VariantCopy(&value_, value);
  }

  mfd::com::Variant Value() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Set(const VARIANT& value) {
    std::lock_guard lock(mutex_);
    VariantCopy(&value_, &value);
  }

 private:
  static bool Kept(VARTYPE type) {
    return type == VT_EMPTY || type == VT_I2 || type == VT_I4 || type == VT_BSTR ||
           type == VT_VARIANT;
  }

  const ScalarValueRules rules_;
  mutable std::mutex mutex_;
  mfd::com::Variant value_;
};

}  // namespace mfd::elements
