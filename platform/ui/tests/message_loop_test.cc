// Message queues, cross-thread sends, timers and nested loops.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/internal/wire.h"
#include "platform/ui/message_loop.h"
#include "tests/support/ui_test_support.h"
#include "platform/ui/wnd.h"

namespace message_loop_test {

constexpr UINT kPing = WM_USER + 1;

class CRecorder : public CWnd {
 public:
  std::vector<UINT> seen;
  DWORD handled_on = 0;

  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<CRecorder>(CWnd::GetMessageMap()).OnMessage(kPing, &CRecorder::OnPing);
    return &map;
  }

 private:
  LRESULT OnPing(WPARAM w, LPARAM) {
    seen.push_back(static_cast<UINT>(w));
    handled_on = GetCurrentUiThreadId();
    if (w == 99) PostQuitMessage(5);
    return static_cast<LRESULT>(w * 2);
  }
};

TEST(MessageLoop, SendFromAnotherThreadRunsOnTheWindowsThread) {
  CRecorder window;
  std::atomic<HWND> hwnd{nullptr};
  DWORD ui_thread = 0;
  int exit_code = mfd::ui::test::RunUi<int>(
      [&] {
        ui_thread = GetCurrentUiThreadId();
        RECT r{};
        window.CreateEx(0, "Recorder", "r", WS_POPUP, r, nullptr, 0);
        hwnd = window.m_hWnd;
        int code = RunMessageLoop();
        window.DestroyWindow();
        return code;
      },
      [&] {
        while (hwnd == nullptr) std::this_thread::yield();
        // Posted messages come in order; a send answers with the result.
        PostMessage(hwnd, kPing, 1, 0);
        PostMessage(hwnd, kPing, 2, 0);
        EXPECT_EQ(SendMessage(hwnd, kPing, 21, 0), 42);
        DWORD_PTR answer = 0;
        EXPECT_TRUE(SendMessageTimeout(hwnd, kPing, 3, 0, SMTO_NORMAL, 2000, &answer));
        EXPECT_EQ(answer, 6u);
        PostMessage(hwnd, kPing, 99, 0);
      });
  EXPECT_EQ(exit_code, 5);
  EXPECT_EQ(window.handled_on, ui_thread);
  // The sends were answered before the posted messages behind them.
  ASSERT_EQ(window.seen.size(), 5u);
  EXPECT_EQ(window.seen.back(), 99u);
  EXPECT_EQ(SendMessage(hwnd, kPing, 1, 0), 0);  // the window is gone
  EXPECT_FALSE(PostMessage(hwnd, kPing, 1, 0));
}

TEST(MessageLoop, ThreadMessagesTimersAndQuit) {
  std::vector<std::string> order;
  UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
  ASSERT_NE(timer, 0u);
  PostThreadMessage(GetCurrentUiThreadId(), WM_APP, 7, 0);
  MSG msg{};
  // A posted message comes before a due timer.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_APP);
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, timer);
  EXPECT_TRUE(KillTimer(nullptr, timer));
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  PostQuitMessage(3);
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST(MessageLoop, QuitEndsANestedModalLoopAndReachesTheOuterOne) {
  DialogTemplateBuilder builder(0, "Nested", 80, 40);
  builder.Add(IDOK, "Button", "OK", 4, 4, 30, 12, WS_VISIBLE);
  CDialog dialog(builder.get());
  PostQuitMessage(9);
  EXPECT_EQ(dialog.DoModal(), -1);
  MSG msg{};
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));  // reposted for the outer loop
  EXPECT_EQ(msg.wParam, 9u);
}

// Sees each message before it is dispatched, as a dialog's key handling does.
class CPreTranslating : public CRecorder {
 public:
  std::vector<UINT> pre_translated;

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == kPing) pre_translated.push_back(static_cast<UINT>(msg->wParam));
    return FALSE;
  }
};

// The nested pumps of work that waits on a window's thread pre-translate as
// the modal loop does; a WM_QUIT ends the bounded ones and the queue pass,
// and is kept until its end by the wait for work that must finish.
TEST(MessageLoop, NestedPumpsPreTranslateAndKeepTheQuitForTheOuterLoop) {
  using namespace std::chrono_literals;
  CPreTranslating window;
  RECT r{};
  ASSERT_TRUE(window.CreateEx(0, "Recorder", "r", WS_POPUP, r, nullptr, 0));
  const struct Case {
    const char* what;
    std::function<bool()> pump;  // true when it ended by its own rule
    bool ends_on_quit;
  } cases[] = {
      {"bounded wait", [] { return mfd::ui::PumpMessagesUntil([] { return false; }, 100ms); }, true},
      {"queue pass", [] { return mfd::ui::DispatchQueuedMessages(); }, true},
      {"wait for work",
       [] {
         int asked = 0;
         mfd::ui::PumpMessagesUntil([&] { return ++asked > 3; });
         return true;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.seen.clear();
    window.pre_translated.clear();
    PostMessage(window.m_hWnd, kPing, 1, 0);
    EXPECT_EQ(c.pump(), c.what != std::string("bounded wait"));
    EXPECT_EQ(window.pre_translated, std::vector<UINT>{1});
    EXPECT_EQ(window.seen, std::vector<UINT>{1});

    PostMessage(window.m_hWnd, kPing, 2, 0);
    PostQuitMessage(4);
    EXPECT_EQ(c.pump(), !c.ends_on_quit);
    MSG msg{};
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));  // posted again for the outer loop
    EXPECT_EQ(msg.wParam, 4u);
  }
  window.DestroyWindow();
}

TEST(MessageLoop, RegisteredMessagesAreStableByName) {
  UINT a = RegisterWindowMessage("CORVANTIS_DocMon_Exit");
  EXPECT_GE(a, kFirstRegisteredMessage);
  EXPECT_EQ(RegisterWindowMessage("corvantis_docmon_exit"), a);  // case does not matter
  EXPECT_NE(RegisterWindowMessage("Other"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  EXPECT_EQ(RegisteredMessageName(a), "CORVANTIS_DocMon_Exit");
}

TEST(CrossProcessWire, FramesRoundTripAndDamagedOnesAreRefused) {
  using namespace mfd::ui::internal;
  WireRequest request;
  request.op = WireOp::kSend;
  request.hwnd = 0x10002;
  request.message = 0xC001;
  request.wparam = 5;
  request.lparam = -7;
  request.name = "CORVANTIS_DocMon_Exit";
  request.text = "title";
  auto frame = EncodeRequest(request);
  auto decoded = DecodeRequest(frame);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->lparam, -7);
  EXPECT_EQ(decoded->name, request.name);
  EXPECT_EQ(decoded->text, "title");
  // Every shorter prefix is refused, and so is a trailing byte.
  for (std::size_t n = 0; n < frame.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(DecodeRequest(std::span(frame.data(), n)).has_value());
  }
  frame.push_back(0);
  EXPECT_FALSE(DecodeRequest(frame).has_value());
  // The enumeration, show and minimised-state operations decode; an
  // operation past the last one is refused.
  for (std::uint32_t op : {5u, 6u, 7u, kLastWireOp + 1}) {
    SCOPED_TRACE(op);
    request.op = static_cast<WireOp>(op);
    EXPECT_EQ(DecodeRequest(EncodeRequest(request)).has_value(), op <= kLastWireOp);
  }
}

}  // namespace message_loop_test
