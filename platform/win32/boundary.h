// The one guard at every boundary the outside calls: an exported function
// or a COM method runs its body through Guard, so no exception crosses into
// a caller that cannot take one. An exception becomes the boundary's own
// failure code and one trace line naming the boundary and the exception.
//
//   extern "C" MFD_EXPORT int GetThing(int id) {
//     return mfd::Guard("GetThing", kThingFailed, [&] { return Lookup(id); });
//   }
//   HRESULT CFoo::Bar() { return mfd::GuardHresult("CFoo::Bar", [&] { ... }); }
#pragma once

#include <new>
#include <type_traits>

#include "platform/win32/types.h"

namespace mfd {

// Traces the exception being handled as "<where>: <what>". Call only from
// inside a catch block.
void TraceBoundaryException(const char* where) noexcept;

// Runs `body` and returns its result, or `failure` when it throws.
template <typename Body, typename R = std::invoke_result_t<Body&>>
R Guard(const char* where, std::type_identity_t<R> failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    TraceBoundaryException(where);
    return failure;
  }
}

// The form for COM methods and HRESULT exports: E_OUTOFMEMORY when memory
// ran out, E_UNEXPECTED for any other exception.
template <typename Body>
HRESULT GuardHresult(const char* where, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    TraceBoundaryException(where);
    return E_OUTOFMEMORY;
  } catch (...) {
    TraceBoundaryException(where);
    return E_UNEXPECTED;
  }
}

}  // namespace mfd
