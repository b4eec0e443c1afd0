// The download on the screen, used by a person's keys and mouse (the
// rendering backend on a virtual display, xdotool): the overwrite question
// answered with Tab and Return or with Escape, and Cancel clicked in the
// progress window; the files and the outcome read back.

#include <gtest/gtest.h>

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

// Page 1's file is the user's: the question comes up with the focus on No.
TEST_F(DownloadScreenTest, TheOverwriteQuestionAnsweredWithTheKeys) {
  const struct Row {
    const char* reason;
    std::vector<std::string> keys;
    int state;
    std::vector<std::string> written;
    std::vector<std::string> kept;
  } rows[] = {
      {"Tab from No reaches Cancel: stopped, the user's file kept", {"Tab", "Return"}, 2, {},
       {"doc - 1.tif"}},
      {"Shift+Tab from No reaches Yes to all: both pages written", {"shift+Tab", "Return"}, 1,
       {"doc - 1.tif", "doc - 2.tif"}, {}},
      {"Escape stops like Cancel", {"Escape"}, 2, {}, {"doc - 1.tif"}},
  };
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 0}}).string()}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(OutFolder());
    WriteUsersFile("doc - 1.tif");
    const Outcome outcome = RunDownload(
        peer, {.extension = "tif", .format = 1}, [&](HWND, CSHLIBDownLoadInProgress*) {
          auto question =
              automation::WaitForDialog(mfd::boxlib::kOverwriteTemplate, mfd::test::kOnScreenWait);
          ASSERT_OK(question);
          ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(*question).text));
          ExpectFocusOn(*question, kIdOverwriteNo);
          ASSERT_TRUE(mfd::test::PressKeys(row.keys));
        });
    EXPECT_EQ(outcome.state, row.state);
    EXPECT_EQ(outcome.unlocks, 1);
    std::vector<std::string> all = row.written;
    all.insert(all.end(), row.kept.begin(), row.kept.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(OutFiles(), all);
    for (const std::string& name : row.written) EXPECT_EQ(TiffPages(OutFolder() / name), 1) << name;
    for (const std::string& name : row.kept) EXPECT_TRUE(IsUsersFile(name)) << name;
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
