/*
 * Drives a local COM server from a test: it registers the servers, creates objects and calls them
 * by DISPID, and answers the windows they show by posting commands. Creation and calls each run
 * under a CallDeadline, while the search for a window gives up after its own limit and answers
 * null.
 */
#include "tests/support/mgmthost_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/ui/cross_process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "tests/support/deadline.h"
#include "tests/support/program_process.h"
#include "tests/support/server_registration.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace mfd::mgmthost::test {

void RegisterServers(const std::filesystem::path& program) {
  // A failed ASSERT returns from this function, so the program is not registered when the hosted
  // servers could not be.
  ASSERT_TRUE(mfd::test::RegisterHostedServers());
  ASSERT_TRUE(mfd::test::RegisterLocalServer(program));
}

std::filesystem::path MgmthostProgram() { return mfd::test::ProgramDir() / "mgmthost"; }

mfd::com::ComPtr<IDispatch> NewObject(const CLSID& clsid) {
  mfd::test::CallDeadline deadline("a new object of the local server");
  mfd::com::ComPtr<IDispatch> object;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                             object.PutVoid()),
            S_OK);
  return object;
}

HRESULT Call(IDispatch* object, DISPID id, std::vector<VARIANT> args) {
  mfd::test::CallDeadline deadline("the call of DISPID " + std::to_string(id));
  EXCEPINFO excep{};
  HRESULT hr = mfd::com::InvokeHelper(object, id, DISPATCH_METHOD, std::move(args), nullptr,
                                      &excep);
  // The method's own error travels in the exception's scode; the strings that came with it are
  // freed here.
  if (hr == DISP_E_EXCEPTION) {
    hr = excep.scode;
    mfd::com::ClearExcepInfo(&excep);
  }
  return hr;
}

// The result only borrows `value`, which must outlive the call that takes it.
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
  // A null window, as after a time-out, gives false. True means the message was posted, not that
  // the window has acted on it.
  return window != nullptr && PostMessage(window, WM_COMMAND, command, 0) != FALSE;
}

bool Answer(const char* title, int command) { return Press(WaitForWindow(nullptr, title), command); }

}  // namespace mfd::mgmthost::test
