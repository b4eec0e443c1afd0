// The seam to the backend, under the recording backend this test program
// installs (tests/support/recording_backend.h).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/internal/window_core.h"
#include "platform/ui/message_loop.h"
#include "tests/support/recording_backend.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RecordingBackend;
using mfd::ui::test::RunUi;
using mfd::test::WaitUntil;

namespace {

constexpr UINT kPing = WM_APP + 7;
constexpr int kField = 5;

TEST(UiBackend, APostFromAnotherThreadWakesASleepingLoopThroughWake) {
  RecordingBackend* backend = RecordingBackend::Installed();
  ASSERT_NE(backend, nullptr);
  std::atomic<DWORD> ui_thread{0};
  const WPARAM got = RunUi<WPARAM>(
      [&] {
        ui_thread = GetCurrentUiThreadId();
        MSG msg{};
        // The recording backend sleeps until Wake names this thread: the
        // queue's own condition variable does not reach it.
        if (GetMessage(&msg, nullptr, 0, 0) <= 0 || msg.message != kPing) return WPARAM{0};
        return msg.wParam;
      },
      [&] {
        ASSERT_TRUE(WaitUntil([&] { return ui_thread != 0 && backend->IsWaiting(ui_thread); },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(PostThreadMessage(ui_thread, kPing, 42, 0));
      });
  EXPECT_EQ(got, 42u);
}

TEST(UiBackend, SetUiBackendIsRefusedOnceTheFrameworkUsesItsBackend) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, "Plain", "w", WS_POPUP, RECT{}, nullptr, 0));
  auto refused = mfd::ui::SetUiBackend(std::make_unique<RecordingBackend>());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, mfd::ErrorKind::kBusy);
  EXPECT_NE(refused.error().message.find("before the first window"), std::string::npos)
      << refused.error().message;
  auto null = mfd::ui::SetUiBackend(nullptr);
  ASSERT_FALSE(null.ok());
  EXPECT_EQ(null.error().kind, mfd::ErrorKind::kInvalidArgument);
  EXPECT_EQ(&mfd::ui::Backend(), RecordingBackend::Installed());
  window.DestroyWindow();
}

TEST(UiBackend, AChangeWithoutANoticeIsFound) {
  RecordingBackend* backend = RecordingBackend::Installed();
  ASSERT_NE(backend, nullptr);
  backend->CollectInsteadOfFailing();
  DialogTemplateBuilder builder(310, "Sneaky", 100, 40);
  builder.Add(kField, "Edit", "plain", 4, 4, 80, 12, WS_VISIBLE | WS_TABSTOP);
  CDialog dlg(builder.get());
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(310);
    ASSERT_OK(hwnd);
    // Through the framework: announced, so nothing is found once the
    // dialog's thread has run out of work.
    ASSERT_OK(automation::SetText(*hwnd, kField, "typed"));
    const DWORD ui_thread = GetWindowThreadProcessId(*hwnd, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return backend->IsWaiting(ui_thread); }, std::chrono::seconds(20)));
    // Behind the framework's back.
    ASSERT_OK(automation::OnWindowThread(*hwnd, [](CWnd& w) {
      w.GetDlgItem(kField)->core()->text = "sneaky";
    }));
    std::vector<std::string> found;
    EXPECT_TRUE(WaitUntil(
        [&] {
          for (std::string& f : backend->TakeUnannounced()) found.push_back(std::move(f));
          return !found.empty();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(found, (std::vector<std::string>{
                         "Edit 5 \"sneaky\": text changed without a change notice"}));
    ASSERT_OK(automation::Close(*hwnd));
  });
  backend->CollectInsteadOfFailing(false);  // later tests of the program fail again
}

}  // namespace
