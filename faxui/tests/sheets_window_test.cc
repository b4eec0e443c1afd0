// The document sheet in a real window (the rendering backend on a virtual
// display, under a window manager), opened through the driver-UI host and
// used as a person does: Control+Tab through the pages, Return for OK,
// Escape to cancel; the host's records read back.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "faxui/devmode.h"
#include "faxui/recipient_files.h"
#include "faxui/tests/fax_printer.h"
#include "platform/driverui/driver_ui_host.h"
#include "platform/ui/automation.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/recording_opener.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace sheets_window_test {

namespace automation = mfd::ui::automation;
namespace fs = std::filesystem;
using mfd::driverui::PropertySheetHost;
using mfd::test::PressKeys;
using mfd::test::WaitUntilActive;
using namespace mfd::faxui;

constexpr auto kLimit = std::chrono::seconds(20);
constexpr char kCaption[] = "Fax Document Properties";

class SheetsWindowTest : public fax_printer::FaxPrinterTest {
 protected:
  void SetUp() override {
    mfd::ui::wx::test_support::UseVirtualDisplay();
    if (HasFatalFailure()) return;
    fax_printer::FaxPrinterTest::SetUp();
  }

  LONG Open(PropertySheetHost* host, const std::function<void(HWND)>& person) {
    return mfd::ui::test::RunUi<LONG>(
        [&] {
          return mfd::driverui::DocumentProperties(
              host, printer_, const_cast<LPWSTR>(fax_printer::kPrinterW), &output_, nullptr,
              DM_IN_PROMPT | DM_OUT_BUFFER);
        },
        [&] {
          auto sheet = automation::WaitForTitle(kCaption);
          ASSERT_TRUE(sheet);
          const auto top = mfd::ui::wx::test_support::Shown(*sheet);
          ASSERT_TRUE(WaitUntilActive(top.text)) << top.text;
          person(*sheet);
        },
        kLimit);
  }

  mfd::test::RecordingOpener opener_;
  FaxDevMode output_{};
};

int ShownPage(HWND sheet) {
  const auto page = automation::GetSelection(sheet, kSheetTabId);
  return page.ok() ? *page : -1;
}

// Control+Tab turns to the next page, round the end.
void TurnTo(HWND sheet, int page) {
  ASSERT_TRUE(PressKeys({"ctrl+Tab"}));
  EXPECT_TRUE(mfd::test::WaitUntil([&] { return ShownPage(sheet) == page; }, kLimit))
      << "the sheet shows page " << ShownPage(sheet);
}

TEST_F(SheetsWindowTest, ReturnCommitsOnceAndEscapeLeavesEverything) {
  struct Row {
    const char* why;
    const char* key;
    LONG result;
    std::size_t results;
  };
  const Row rows[] = {
      {"Return presses OK: one commit", "Return", IDOK, 1},
      {"Escape cancels: nothing written", "Escape", IDCANCEL, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const fs::path sticky = fs::path(*GetFaxDataFolder()) / "docsticky.bin";
    fs::remove(sticky);
    PropertySheetHost host(kCaption);
    const LONG result = Open(&host, [&](HWND sheet) {
      for (int page : {1, 2, 3, 0}) TurnTo(sheet, page);
      ASSERT_TRUE(PressKeys({row.key}));
    });
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(host.init_result(), 1u);
    EXPECT_EQ(host.set_results().size(), row.results);
    EXPECT_EQ(fs::exists(sticky), row.results != 0);
  }
}

}  // namespace sheets_window_test
