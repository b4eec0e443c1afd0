#include "tests/support/mgmthost_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/ui/cross_process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/win32/module.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace mfd::mgmthost::test {

void RegisterServers() {
  for (const char* name : {"snmpelem", "discsvc", "mgtctl"}) {
    mfd::win32::Library library(name);
    ASSERT_TRUE(library) << name;
    auto function = library.Get<DllRegisterServerFunction>("DllRegisterServer");
    ASSERT_NE(function, nullptr) << name;
    ASSERT_EQ(function(), S_OK) << name;
  }
  mfd::test::ProgramProcess run(mfd::test::ProgramDir() / "mgmthost", "/RegServer");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitEnded(std::chrono::seconds(20)));
}

mfd::com::ComPtr<IDispatch> NewObject(const CLSID& clsid) {
  mfd::com::ComPtr<IDispatch> object;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                             object.PutVoid()),
            S_OK);
  return object;
}

HRESULT Call(IDispatch* object, DISPID id, std::vector<VARIANT> args) {
  EXCEPINFO excep{};
  HRESULT hr = mfd::com::InvokeHelper(object, id, DISPATCH_METHOD, std::move(args), nullptr,
                                      &excep);
  if (hr == DISP_E_EXCEPTION) {
    hr = excep.scode;
    mfd::com::ClearExcepInfo(&excep);
  }
  return hr;
}

VARIANT Ref(mfd::com::Variant* value) {
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_VARIANT;
  ref.pvarVal = value;
  return ref;
}

HWND WaitForWindow(const char* class_name, const char* title) {
  HWND window = nullptr;
  mfd::test::WaitUntil([&] { return (window = FindWindow(class_name, title)) != nullptr; },
                       std::chrono::seconds(20));
  return window;
}

bool Press(HWND window, int command) {
  return window != nullptr && PostMessage(window, WM_COMMAND, command, 0) != FALSE;
}

bool Answer(const char* title, int command) { return Press(WaitForWindow(nullptr, title), command); }

}  // namespace mfd::mgmthost::test
