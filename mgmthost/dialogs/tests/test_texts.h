// The language library's texts as the dialogs show them, for expectations,
// and a reading of automation results.
#pragma once

#include <string>

#include "platform/base/result.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace mfd::mgmthost::test {

inline std::string Text(UINT id) {
  mfd::win32::Library library("KVdmlang.dll");
  return mfd::win32::LoadStringText(library.get(), id).value_or("<missing>");
}

// The value of `result`, or `fallback` when the call failed.
template <class T>
T Or(const Result<T>& result, T fallback) {
  return result.ok() ? *result : fallback;
}

}  // namespace mfd::mgmthost::test
