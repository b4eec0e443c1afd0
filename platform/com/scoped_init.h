// COM initialisation for a scope: CoInitialize on construction and the
// matching CoUninitialize at its end, only when the initialisation
// succeeded (S_OK or S_FALSE), so every way out stays balanced.
#pragma once

#include "platform/com/activation.h"

namespace mfd::com {

class ScopedInit {
 public:
  ScopedInit() : result_(CoInitialize(nullptr)) {}
  ~ScopedInit() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ScopedInit(const ScopedInit&) = delete;
  ScopedInit& operator=(const ScopedInit&) = delete;

  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace mfd::com
