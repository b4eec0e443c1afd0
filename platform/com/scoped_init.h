// COM initialisation held by an object: each successful CoInitialize (S_OK
// or S_FALSE) is undone exactly once, however the holder ends, so every way
// out stays balanced.
#pragma once

#include "platform/com/activation.h"

namespace mfd::com {

// One initialisation for the holder's scope.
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

// The initialisations an object made over several calls, undone together
// by Release or when the holder goes.
class ComInitCount {
 public:
  ComInitCount() = default;
  ~ComInitCount() { Release(); }
  ComInitCount(const ComInitCount&) = delete;
  ComInitCount& operator=(const ComInitCount&) = delete;

  // CoInitialize on the calling thread; counted when it succeeded.
  bool Add() {
    if (FAILED(CoInitialize(nullptr))) return false;
    ++count_;
    return true;
  }
  void Release() { ReleaseTo(0); }
  // Undoes all but the last `keep` initialisations.
  void ReleaseTo(int keep) {
    for (; count_ > keep; --count_) CoUninitialize();
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace mfd::com
