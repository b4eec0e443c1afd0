#include "addressbook/manager/resource_scope.h"

#include "platform/win32/module.h"

namespace mfd::bookmgr {
namespace {

// The library this code lies in.
HMODULE OwnModule() {
  static const char marker = 0;
  HMODULE own = nullptr;
  GetModuleHandleEx(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      &marker, &own);
  return own;
}

}  // namespace

ResourceScope::ResourceScope() : previous_(AfxGetResourceHandle()) {
  AfxSetResourceHandle(OwnModule());
}

ResourceScope::~ResourceScope() { AfxSetResourceHandle(previous_); }

}  // namespace mfd::bookmgr
