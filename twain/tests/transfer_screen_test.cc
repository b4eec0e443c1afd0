// The progress window on the screen during a transfer, as a person uses it
// (the rendering backend on a virtual display, keys and clicks by
// xdotool): Cancel clicked, or Escape pressed, while a page waits for the
// application. The application's loop hands each message to the source
// (MSG_PROCESSEVENT), the source asks to be closed, and the page's transfer
// answers TWRC_CANCEL.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/ui/message_loop.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"
#include "twain/data_source.h"
#include "twain/tests/box_choice.h"
#include "twain/tests/twain_fixture.h"

namespace transfer_screen_test {

using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;
using mfd::ui::wx::WidgetView;

struct Outcome {
  bool begun = false;
  bool close_requested = false;
  TW_UINT16 transfer = 0xffff;
};

// The application's side on the UI thread: the first of two pages made
// ready, then its loop until the source asks to be closed (at most 40 s),
// then the page's native transfer.
Outcome TransferUntilClosed() {
  Outcome outcome;
  if (!box_choice::Choose(2, false, {1, 2})) return outcome;
  DataSourceState state;
  TW_IDENTITY application{};
  application.Id = 7;
  state.application = application;
  state.open = true;
  auto call = [&](TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return DispatchTriplet(state, &application, dg, dat, msg, data);
  };
  auto& transfer = static_cast<CDataSourceTransfer&>(*state.objects[1]);
  outcome.begun = transfer.PrepareTransfer() && transfer.BeginTransfer();
  if (!outcome.begun) return outcome;
  state.state = 6;
  auto closes = [](TW_UINT16 result, const TW_EVENT& event) {
    return result == TWRC_DSEVENT && event.TWMessage == MSG_CLOSEDSREQ;
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (!outcome.close_requested && std::chrono::steady_clock::now() < end) {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TW_EVENT event{&msg, MSG_NULL};
      const TW_UINT16 result = call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
      outcome.close_requested = outcome.close_requested || closes(result, event);
      if (result == TWRC_NOTDSEVENT) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    TW_EVENT event{nullptr, MSG_NULL};
    outcome.close_requested = outcome.close_requested ||
                              closes(call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), event);
    WaitMessageTimeout(20);
  }
  TW_HANDLE bitmap = nullptr;
  outcome.transfer = call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
  TW_PENDINGXFERS pending{};
  call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  return outcome;
}

class TransferScreenTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    twain_fixture::RegisterBoxscanTables();
  }
  void SetUp() override {
    UseVirtualDisplay();
    ASSERT_TRUE(peer_.running());
    setenv("BOX_SERVICE_PORT", std::to_string(peer_.port()).c_str(), 1);
  }
  mfd::test::BoxDevicePeer peer_{
      std::vector<mfd::test::BoxDevicePeer::Device>{{"127.0.0.1", "office"}}};
};

TEST_F(TransferScreenTest, CancelClickedOrEscapePressedCancelsTheTransfer) {
  for (const bool click : {true, false}) {
    SCOPED_TRACE(click ? "Cancel clicked" : "Escape pressed");
    const Outcome outcome = mfd::ui::test::RunUi<Outcome>(
        TransferUntilClosed,
        [&] {
          auto dialog =
              automation::WaitForDialog(mfd::boxscan::kProgressTemplate, mfd::test::kOnScreenWait);
          ASSERT_OK(dialog);
          const WidgetView shown = Shown(*dialog);
          ASSERT_TRUE(mfd::test::WaitUntilActive(shown.text));
          if (click) {
            ClickAt(Shown(Controls(*dialog, {IDCANCEL})[IDCANCEL].first));
          } else {
            ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
          }
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(outcome.begun);
    EXPECT_TRUE(outcome.close_requested);
    EXPECT_EQ(outcome.transfer, TWRC_CANCEL);
  }
}

}  // namespace transfer_screen_test
