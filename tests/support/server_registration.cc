/*
 * Loads the in-process server libraries by name, one after another, and calls their
 * DllRegisterServer in the test's own process. The first failure ends the run, and servers
 * registered before it stay registered.
 */
#include "tests/support/server_registration.h"

#include "platform/com/activation.h"
#include "platform/win32/module.h"

namespace mfd::test {

testing::AssertionResult RegisterHostedServers() {
  for (const char* name : {"snmpelem", "discsvc", "mgtctl"}) {
    mfd::win32::Library library(name);
    if (!library) {
      return testing::AssertionFailure()
             << "cannot load " << name << ": " << mfd::win32::LastLoadError();
    }
    auto function = library.Get<DllRegisterServerFunction>("DllRegisterServer");
    if (function == nullptr) return testing::AssertionFailure() << name << " has no DllRegisterServer";
    const HRESULT hr = function();
    // S_FALSE is refused too, success code though it is.
    if (hr != S_OK) {
      return testing::AssertionFailure()
             << name << " was not registered: 0x" << std::hex << static_cast<unsigned long>(hr);
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace mfd::test
