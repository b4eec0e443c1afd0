// The progress window on the screen during a transfer, as a person uses it
// (the rendering backend on a virtual display, keys and clicks by
// xdotool): its animation plays the clip's frames, and Cancel clicked, or
// Escape pressed, while a page waits for the application cancels. The
// application's loop hands each message to the source (MSG_PROCESSEVENT),
// the source asks to be closed, and the page's transfer answers
// TWRC_CANCEL.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/message_loop.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"
#include "twain/data_source.h"
#include "twain/resources/boxscan_resources.h"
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

// Which frame of the clip the screen shows at (x, y), pixel for pixel;
// -1 when none.
int FrameShown(const AnimationResource& clip, int x, int y) {
  const std::vector<std::uint32_t> screen = ScreenPixels(x, y, clip.width, clip.height);
  const auto size = static_cast<std::size_t>(clip.width) * static_cast<std::size_t>(clip.height);
  if (screen.size() != size) return -1;
  for (int frame = 0; frame < clip.frame_count; ++frame) {
    const std::uint32_t* first = clip.pixels + size * static_cast<std::size_t>(frame);
    if (std::equal(screen.begin(), screen.end(), first)) return frame;
  }
  return -1;
}

// The animation shows the frames the window plays (the clip's first
// frame alone, as it asks) in the middle of its control, pixel for pixel,
// while the transfer waits.
TEST_F(TransferScreenTest, AnimationShowsTheFramesPlayed) {
  const AnimationResource* clip = nullptr;
  for (const AnimationResource& one : mfd::boxscan::AnimationTable()) {
    if (one.id == mfd::boxscan::kTransferClip) clip = &one;
  }
  ASSERT_NE(clip, nullptr);
  mfd::ui::test::RunUi<Outcome>(
      TransferUntilClosed,
      [&] {
        auto dialog = automation::WaitForDialog(mfd::boxscan::kProgressTemplate, mfd::test::kOnScreenWait);
        ASSERT_OK(dialog);
        Shown(*dialog);
        auto played = automation::GetAnimation(*dialog, mfd::boxscan::kIdAnimation);
        ASSERT_OK(played);
        ASSERT_TRUE(played->playing);
        EXPECT_EQ(played->clip, mfd::boxscan::kTransferClip);
        const int first = static_cast<int>(played->first_frame), last = static_cast<int>(played->last_frame);
        const HWND control = Controls(*dialog, {mfd::boxscan::kIdAnimation})[mfd::boxscan::kIdAnimation].first;
        std::set<int> frames;
        int outside = -1;
        EXPECT_TRUE(Eventually([&] {
          const WidgetView v = Shown(control);
          const int frame = FrameShown(*clip, v.x + (v.width - clip->width) / 2, v.y + (v.height - clip->height) / 2);
          if (frame >= 0 && (frame < first || frame > last)) outside = frame;
          if (frame >= first && frame <= last) frames.insert(frame);
          return static_cast<int>(frames.size()) >= std::min(last - first + 1, 3);
        })) << "frames " << first << " to " << last << " played, " << frames.size() << " seen";
        EXPECT_EQ(outside, -1) << "a frame not played shows";
        ASSERT_OK(automation::Click(*dialog, IDCANCEL));
      },
      std::chrono::seconds(60));
}

}  // namespace transfer_screen_test
