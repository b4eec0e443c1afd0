// The management-interface control the discovery dialogs host (15008):
// registers snmpelem, discsvc and mgtctl into the test's registry, as their
// setup does, so that the dialogs can be built.
#pragma once

#include <string>

#include "platform/com/activation.h"
#include "platform/win32/module.h"

namespace mfd::mgmthost::test {

// False with the reason in *error when a server cannot be registered.
inline bool RegisterHostedControl(std::string* error) {
  for (const char* name : {"snmpelem", "discsvc", "mgtctl"}) {
    mfd::win32::Library library(name);
    auto reg = library ? library.Get<DllRegisterServerFunction>("DllRegisterServer") : nullptr;
    if (reg == nullptr || reg() != S_OK) {
      *error = std::string(name) + " not registered: " + mfd::win32::LastLoadError();
      return false;
    }
  }
  return true;
}

}  // namespace mfd::mgmthost::test
