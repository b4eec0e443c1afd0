// The boundary of every exported function: no exception leaves it (it
// becomes code 1359), and a pointer result sets the thread's last error.
#pragma once

#include "platform/win32/boundary.h"
#include "platform/win32/error.h"
#include "platform/win32/types.h"

namespace mfd::boxaccess {

inline constexpr DWORD kInternalError = 1359;

// `body(DWORD* code)` returns a pointer, or NULL after setting *code. The
// result is NULL with the code in the last error, or the pointer with last
// error 0.
template <typename Body>
auto PointerCall(const char* where, Body body) {
  DWORD code = kInternalError;
  auto result = Guard(where, nullptr, [&] { return body(&code); });
  SetLastError(result ? 0 : code);
  return result;
}

// `body()` returns the status.
template <typename Body>
DWORD StatusCall(const char* where, Body body) {
  return Guard(where, kInternalError, body);
}

}  // namespace mfd::boxaccess
