// The download on the screen, used by a person's keys and mouse (the
// rendering backend on a virtual display, xdotool): the overwrite question
// opens on No and is answered with Tab and Return, Escape or a marked
// letter, and Cancel clicked in the progress window; the files and the
// outcome read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/tests/download_fixture.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/xvfb/desktop_input.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace download_screen_test {

using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using namespace download_fixture;           // NOLINT: the downloads' helpers
using mfd::boxlib::kIdOverwriteNo;

class DownloadScreenTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterResourceTables(mfd::boxlib::DialogTable(), mfd::boxlib::MenuTable(),
                           mfd::boxlib::BitmapTable());
    RegisterResourceTables(MoreResourceTables{mfd::boxlib::AcceleratorTable(),
                                              mfd::boxlib::ToolBarTable(),
                                              mfd::boxlib::AnimationTable(), {}});
  }
  void SetUp() override {
    UseVirtualDisplay();
    TheBrowserState().auto_download_active = false;
  }
};

// What each answer leaves of a two-page download whose page 1 file is the
// user's: the outcome, the files written and the user's file kept.
struct Result {
  int state;
  std::vector<std::string> written;
  std::vector<std::string> kept;
};

Result ResultOf(int answer) {
  switch (answer) {
    case mfd::boxlib::kIdOverwriteYes:
    case mfd::boxlib::kIdOverwriteYesToAll:
      return {1, {"doc - 1.tif", "doc - 2.tif"}, {}};
    case mfd::boxlib::kIdOverwriteNo:
      return {1, {"doc - 2.tif"}, {"doc - 1.tif"}};
    default:  // Cancel, Escape
      return {2, {}, {"doc - 1.tif"}};
  }
}

// The question answered by a person's keys: Tab moves to the next button
// and Return presses it, whichever had the focus; Escape and Alt with a
// button's marked letter answer at once.
TEST_F(DownloadScreenTest, TheOverwriteQuestionAnsweredWithTheKeys) {
  const struct Row {
    const char* reason;
    std::vector<std::string> keys;
    int answer;  // 0: the button Tab reached
  } rows[] = {
      {"Return answers No, where the question opens", {"Return"}, kIdOverwriteNo},
      {"Tab, then Return on the button it reached", {"Tab"}, 0},
      {"Escape stops like Cancel", {"Escape"}, IDCANCEL},
      {"Alt+N answers No", {"alt+n"}, mfd::boxlib::kIdOverwriteNo},
  };
  // The buttons in their tab order.
  const std::vector<int> order = {mfd::boxlib::kIdOverwriteYes, mfd::boxlib::kIdOverwriteYesToAll,
                                  kIdOverwriteNo, mfd::boxlib::kIdOverwriteCancel};
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 0}}).string()}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(OutFolder());
    WriteUsersFile("doc - 1.tif");
    int answer = row.answer;
    const Outcome outcome = RunDownload(
        peer, {.extension = "tif", .format = 1}, [&](HWND, CSHLIBDownLoadInProgress*) {
          auto question =
              automation::WaitForDialog(mfd::boxlib::kOverwriteTemplate, mfd::test::kOnScreenWait);
          ASSERT_OK(question);
          ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(*question).text));
          // The question opens on No, where a stray Return does no harm.
          ExpectFocusOn(*question, kIdOverwriteNo);
          const auto at = std::find(order.begin(), order.end(), kIdOverwriteNo);
          ASSERT_TRUE(mfd::test::PressKeys(row.keys));
          if (answer != 0) return;
          answer = order[static_cast<std::size_t>(at - order.begin() + 1) % order.size()];
          ExpectFocusOn(*question, answer);
          ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
        });
    const Result expected = ResultOf(answer);
    EXPECT_EQ(outcome.state, expected.state);
    EXPECT_EQ(outcome.unlocks, 1);
    std::vector<std::string> all = expected.written;
    all.insert(all.end(), expected.kept.begin(), expected.kept.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(OutFiles(), all);
    for (const std::string& name : expected.written) {
      EXPECT_EQ(TiffPages(OutFolder() / name), 1) << name;
    }
    for (const std::string& name : expected.kept) EXPECT_TRUE(IsUsersFile(name)) << name;
  }
}

// The question shows with No focused every time it opens, never the
// toolkit's first button (Yes), and Return answers No.
TEST_F(DownloadScreenTest, TheOverwriteQuestionOpensOnNo) {
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(testing::Message() << "opened " << run + 1 << " times");
    const INT_PTR answer = mfd::ui::test::RunUi<INT_PTR>(
        [] {
          CSHLIBOverWrite question(nullptr);
          return question.DoModal();
        },
        [] {
          auto question = automation::WaitForDialog(mfd::boxlib::kOverwriteTemplate, mfd::test::kOnScreenWait);
          ASSERT_OK(question);
          ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(*question).text));
          ExpectFocusOn(*question, kIdOverwriteNo);
          ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
        },
        std::chrono::seconds(20));
    EXPECT_EQ(answer, kIdOverwriteNo);
  }
}

// Page 1 comes at once, page 2 trickles in; Cancel clicked meanwhile.
TEST_F(DownloadScreenTest, CancelClickedInTheProgressWindowKeepsTheFinishedPage) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 0}, {0, 0}}).string()}});
  ASSERT_TRUE(peer.Control(kAddress, "fault",
                           R"({"operation": "image", "delay_ms": 0, "steps": 1, "count": 1})"));
  ASSERT_TRUE(peer.Control(kAddress, "fault",
                           R"({"operation": "image", "delay_ms": 400, "steps": 50, "count": 2})"));
  fs::remove_all(OutFolder());
  const Outcome outcome = RunDownload(
      peer, {.extension = "tif", .format = 1, .transfer_answer = 6},
      [&](HWND, CSHLIBDownLoadInProgress* progress) {
        ASSERT_TRUE(mfd::test::WaitUntil([] { return fs::exists(OutFolder() / "doc - 1.tif"); },
                                         mfd::test::kOnScreenWait));
        // The window in its place and active first, so the click lands on
        // the button.
        ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(progress->m_hWnd).text));
        const auto controls = Controls(progress->m_hWnd, {IDCANCEL});
        ClickAt(Shown(controls.at(IDCANCEL).first));
      });
  EXPECT_EQ(outcome.state, 2);
  EXPECT_EQ(outcome.delete_notices, 0);
  EXPECT_EQ(outcome.unlocks, 1);
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"doc - 1.tif"});
  EXPECT_EQ(TiffPages(OutFolder() / "doc - 1.tif"), 1);
}

}  // namespace download_screen_test
