// Calls into a single-threaded apartment whose thread sits in a modal
// dialog: they arrive through the dialog's message loop, on the dialog's
// thread, one at a time and nested inside further modal loops, whether they
// come from another thread or from another process.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/guid.h"
#include "platform/com/object.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RunPeer;
using mfd::ui::test::RunUi;

namespace {

constexpr UINT kPlainDialog = 310;

DialogTemplateBuilder PlainTemplate() {
  DialogTemplateBuilder builder(kPlainDialog, "Waiting", 120, 60);
  builder.Add(IDCANCEL, "Button", "Cancel", 70, 40, 40, 14, WS_VISIBLE);
  return builder;
}

// Waits up to five seconds for `flag`.
bool WaitFlag(const std::atomic<bool>& flag) {
  return mfd::test::WaitUntil([&] { return flag.load(); }, std::chrono::seconds(5));
}

TEST(Apartment, CallsFromAnotherThreadRunInTheModalLoopAndNest) {
  DialogTemplateBuilder builder = PlainTemplate();
  CDialog dlg(builder.get());
  std::promise<mfd::com::Apartment::PostFunction> poster;
  std::atomic<DWORD> ui_thread{0}, first_thread{0}, second_thread{0};
  std::atomic<bool> in_box{false}, second_ran{false}, second_nested{false};

  INT_PTR result = RunUi<INT_PTR>(
      [&] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        ui_thread = GetCurrentUiThreadId();
        poster.set_value(mfd::com::Apartment::Current()->Poster());
        INT_PTR answer = dlg.DoModal();
        CoUninitialize();
        return answer;
      },
      [&] {
        auto post = poster.get_future().get();
        auto hwnd = automation::WaitForDialog(kPlainDialog);
        ASSERT_OK(hwnd);
        // The first call opens a message box: its loop must take the second.
        ASSERT_TRUE(post([&] {
          first_thread = GetCurrentUiThreadId();
          EXPECT_TRUE(dlg.modal_running());
          in_box = true;
          AfxMessageBox("Waiting for the second call");
          in_box = false;
          dlg.EndDialog(55);
        }));
        ASSERT_OK(automation::WaitForMessageBox());
        ASSERT_TRUE(post([&] {
          second_thread = GetCurrentUiThreadId();
          second_nested = in_box.load();
          second_ran = true;
        }));
        EXPECT_TRUE(WaitFlag(second_ran));
        ASSERT_OK(automation::AnswerMessageBox(IDOK));
        EXPECT_OK(automation::WaitForWindowGone(*hwnd));
      });
  EXPECT_EQ(result, 55);
  EXPECT_EQ(first_thread, ui_thread);
  EXPECT_EQ(second_thread, ui_thread);
  EXPECT_TRUE(second_nested);
}

// A class the dialog's thread offers to other processes.
struct ICallProbe : IDispatch {
  static constexpr IID kIid = {0x3C1F7A31, 0x5D0B, 0x4E62,
                               {0x8F, 0x14, 0x6A, 0x2B, 0x90, 0xD3, 0x41, 0x11}};
  using Base = IDispatch;
  virtual HRESULT Arrive(INT value) = 0;
};
constexpr CLSID CLSID_CallProbe = {0x3C1F7A32, 0x5D0B, 0x4E62,
                                   {0x8F, 0x14, 0x6A, 0x2B, 0x90, 0xD3, 0x41, 0x12}};
const mfd::com::DispatchTable kCallProbeTable(
    ICallProbe::kIid, "ICallProbe", {mfd::com::Method<&ICallProbe::Arrive>("Arrive", 1)});

// Where the probe reports (set by the test on the dialog's thread).
CDialog* g_dialog = nullptr;
std::atomic<DWORD> g_arrived_on{0};

class CallProbe : public mfd::com::Object<CallProbe,
                                          mfd::com::DispatchImpl<ICallProbe, kCallProbeTable>> {
 public:
  HRESULT Arrive(INT value) override {
    g_arrived_on = GetCurrentUiThreadId();
    if (g_dialog == nullptr || !g_dialog->modal_running()) return E_UNEXPECTED;
    g_dialog->EndDialog(value);
    return S_OK;
  }
};

TEST(Apartment, CallFromAnotherProcessArrivesThroughTheModalLoop) {
  // Clients look for a local server's registration before they connect.
  mfd::registry::Key::Create(HKEY_CLASSES_ROOT,
                             "CLSID\\" + mfd::com::GuidToString(CLSID_CallProbe) +
                                 "\\LocalServer32")
      .SetString("", "/nonexistent/probe-server");
  DialogTemplateBuilder builder = PlainTemplate();
  CDialog dlg(builder.get());
  std::atomic<DWORD> ui_thread{0};
  std::atomic<bool> offered{false}, peer_done{false};
  mfd::com::Apartment::PostFunction post;

  INT_PTR result = RunUi<INT_PTR>(
      [&] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        ui_thread = GetCurrentUiThreadId();
        g_dialog = &dlg;
        auto factory = mfd::com::ClassFactory<CallProbe>::Make(nullptr);
        DWORD cookie = 0;
        EXPECT_EQ(CoRegisterClassObject(CLSID_CallProbe, factory.Get(), CLSCTX_LOCAL_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
        post = mfd::com::Apartment::Current()->Poster();
        offered = true;
        INT_PTR answer = dlg.DoModal();
        // Serve on (the peer's release of its proxy) until the peer is done.
        EXPECT_TRUE(mfd::com::Apartment::Current()->WaitFor([&] { return peer_done.load(); },
                                                            std::chrono::seconds(10)));
        CoRevokeClassObject(cookie);
        g_dialog = nullptr;
        CoUninitialize();
        return answer;
      },
      [&] {
        ASSERT_TRUE(WaitFlag(offered));
        auto hwnd = automation::WaitForDialog(kPlainDialog);
        ASSERT_OK(hwnd);
        EXPECT_EQ(RunPeer({"call", mfd::com::GuidToString(CLSID_CallProbe), "42"}), 0);
        peer_done = true;
        post([] {});  // wakes the wait for peer_done
        EXPECT_OK(automation::WaitForWindowGone(*hwnd));
      });
  EXPECT_EQ(result, 42);
  EXPECT_EQ(g_arrived_on, ui_thread);
}

}  // namespace
