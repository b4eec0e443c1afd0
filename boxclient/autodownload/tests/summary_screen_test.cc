// The automatic download's status dialog on the screen, as a person uses it
// (the rendering backend on a virtual display, keys and clicks by xdotool):
// a click on "View Log file" reaches the desktop's opener with the log's
// path, and Enter (on the default button) and Escape close the dialog.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "boxclient/autodownload/summary_dialog.h"
#include "boxclient/autodownload/summary_resources.h"
#include "boxclient/devices/device_list.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "platform/win32/module.h"
#include "tests/support/assert_ok.h"
#include "tests/support/recording_opener.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace summary_screen_test {

using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;
using mfd::ui::wx::WidgetView;

class SummaryScreenTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterResourceTables(SummaryDialogTable(), {}, SummaryBitmapTable());
  }
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_F(SummaryScreenTest, ViewLogFileClickedAndTheDialogClosedByEnterOrEscape) {
  const struct {
    const char* what;
    bool click_view_log;  // which then has the focus, so Enter would press it
    const char* key;
    INT_PTR result;
  } rows[] = {
      {"View Log file clicked, then Escape", true, "Escape", IDCANCEL},
      {"Enter at once", false, "Return", IDOK},
  };
  const std::string log_path = "/tmp/Temp folder/SHLIB 7/LogFile.txt";
  mfd::win32::Library language("QXLang.dll");
  DeviceListTexts device;
  device.device_name = "Front desk";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const mfd::test::RecordingOpener opener;
    const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          return (new CADSumry(language.get(), "Mon 09:00", "Mon 10:00", "1 documents, 2 pages",
                               log_path, "2.00 KB", 0, &device))
              ->DoModal();
        },
        [&] {
          auto dialog = automation::WaitForDialog(kSummaryTemplate, mfd::test::kOnScreenWait);
          ASSERT_OK(dialog);
          ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(*dialog).text));
          if (row.click_view_log) {
            ClickAt(Shown(Controls(*dialog, {kIdViewLogFile})[kIdViewLogFile].first));
            ASSERT_TRUE(mfd::test::WaitUntil([&] { return !opener.Calls().empty(); },
                                             mfd::test::kOnScreenWait));
            // The opener shows nothing here: the dialog stays active.
            ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(*dialog).text));
          }
          ASSERT_TRUE(mfd::test::PressKeys({row.key}));
        },
        std::chrono::seconds(40));
    EXPECT_EQ(result, row.result);
    const std::vector<std::vector<std::string>> calls =
        row.click_view_log ? std::vector<std::vector<std::string>>{{log_path}}
                           : std::vector<std::vector<std::string>>{};
    EXPECT_EQ(opener.Calls(), calls);
  }
}

}  // namespace summary_screen_test
