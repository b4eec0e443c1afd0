// The document sheet in a real window (the rendering backend on a virtual
// display, under a window manager), opened through the driver-UI host and
// used as a person does: Control+Tab through the pages, Return for OK,
// Escape to cancel; the host's records read back.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "faxui/devmode.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/recipient_files.h"
#include "faxui/tests/fax_printer.h"
#include "platform/driverui/driver_ui_host.h"
#include "platform/ui/automation.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "platform/win32/text.h"
#include "tests/support/assert_ok.h"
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
namespace res = mfd::faxui::res;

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
testing::AssertionResult TurnTo(HWND sheet, int page) {
  if (!PressKeys({"ctrl+Tab"})) return testing::AssertionFailure() << "Control+Tab not pressed";
  if (!mfd::test::WaitUntil([&] { return ShownPage(sheet) == page; }, kLimit)) {
    return testing::AssertionFailure() << "the sheet shows page " << ShownPage(sheet);
  }
  return testing::AssertionSuccess();
}

// Each page turned to with Control+Tab after the Send page was changed
// (a department code, a recipient removed): Return commits it once into
// the DEVMODE, the sticky file and SenderInfo_appl; Escape leaves the
// DEVMODE, the sticky file and both recipient files as they were.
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
  const fs::path folder = *GetFaxDataFolder();
  ASSERT_TRUE(CreateFolderPath(folder.string()));
  const fs::path sticky = folder / "docsticky.bin";
  const std::vector<std::uint8_t> sticky_before(2004, 0);
  RecipientList stored(2);
  stored[0].number = u"0301";
  stored[1].number = u"0302";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    fax_printer::WriteFile(sticky, sticky_before);
    ASSERT_TRUE(WriteSenderInfo(stored));
    fs::remove(folder / kSenderInfoApplFile);
    const auto info_before = fax_printer::ReadFile(folder / kSenderInfoFile);
    output_ = FaxDevMode{};
    PropertySheetHost host(kCaption);
    const LONG result = Open(&host, [&](HWND sheet) {
      ASSERT_OK(automation::SetText(sheet, res::kDeptCodeEdit, "13579"));
      ASSERT_OK(automation::Select(sheet, res::kRecipientList, 0));
      ASSERT_OK(automation::Click(sheet, res::kRemoveButton));
      for (int page : {1, 2, 3, 0}) {
        ASSERT_TRUE(TurnTo(sheet, page));
      }
      ASSERT_TRUE(PressKeys({row.key}));
    });
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(host.init_result(), 1u);
    ASSERT_EQ(host.set_results().size(), row.results);
    EXPECT_EQ(fax_printer::ReadFile(folder / kSenderInfoFile), info_before) << "the printer folder's list";
    RecipientList applied;
    if (row.results != 0) {
      EXPECT_EQ(host.set_results()[0].second, CPSUI_OK);
      EXPECT_EQ(mfd::win32::Utf16ToUtf8(output_.priv.DeptCode), "13579");
      ASSERT_EQ(ReadSenderInfoAppl(&applied), kListRead);
      EXPECT_EQ(applied, RecipientList(stored.begin() + 1, stored.end()));
    } else {
      EXPECT_NE(mfd::win32::Utf16ToUtf8(output_.priv.DeptCode), "13579");
      EXPECT_EQ(fax_printer::ReadFile(sticky), sticky_before);
      EXPECT_FALSE(fs::exists(folder / kSenderInfoApplFile));
    }
  }
}

int FocusedId(HWND sheet) {
  int id = 0;
  EXPECT_OK(automation::OnWindowThread(sheet, [&](CWnd&) {
    if (CWnd* focus = CWnd::GetFocus()) id = focus->GetDlgCtrlID();
  }));
  return id;
}

// A department code typed on the Send page: a refused one keeps the sheet
// open on the code, a mended one is what the DEVMODE gets.
TEST_F(SheetsWindowTest, TypedDepartmentCodeRefusedThenAccepted) {
  PropertySheetHost host(kCaption);
  const LONG result = Open(&host, [&](HWND sheet) {
    ASSERT_OK(automation::OnWindowThread(sheet, [](CWnd& wnd) {
      auto& properties = dynamic_cast<CPropertySheet&>(wnd);
      properties.GetActivePage()->GetDlgItem(res::kDeptCodeEdit)->SetFocus();
    }));
    ASSERT_TRUE(mfd::test::WaitUntil([&] { return FocusedId(sheet) == res::kDeptCodeEdit; }, kLimit));
    ASSERT_TRUE(mfd::test::TypeText("123"));
    ASSERT_TRUE(PressKeys({"Return"}));
    ASSERT_TRUE(WaitUntilActive("Fax Sending"));
    ASSERT_TRUE(PressKeys({"Return"}));
    ASSERT_TRUE(mfd::test::WaitUntil([&] { return FocusedId(sheet) == res::kDeptCodeEdit; }, kLimit))
        << "the refused code is focused again";
    ASSERT_TRUE(PressKeys({"End", "BackSpace", "BackSpace", "BackSpace"}));
    ASSERT_TRUE(mfd::test::TypeText("24680"));
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] {
          const auto code = automation::GetText(sheet, res::kDeptCodeEdit);
          return code.ok() && *code == "24680";
        },
        kLimit));
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(mfd::win32::Utf16ToUtf8(output_.priv.DeptCode), "24680");
}

}  // namespace sheets_window_test
