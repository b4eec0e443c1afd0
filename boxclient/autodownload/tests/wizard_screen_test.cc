// The automatic download's wizard on the screen, walked by a person (the
// rendering backend on a virtual display, keys and clicks by xdotool)
// against the simulated device service: a password typed, Tab and Enter
// to Next, a missing folder typed and created, Enter through the options
// and the summary, then the stored settings read back; Escape ending
// the wizard on its first page; and every page's controls shown inside the
// page and apart.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/summary_resources.h"
#include "boxclient/autodownload/tests/wizard_device.h"
#include "boxclient/autodownload/wizard_pages.h"
#include "boxclient/autodownload/wizard_resources.h"
#include "boxclient/backend_data.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/registry/registry.h"
#include "platform/ui/wx/tests/on_screen_test.h"
#include "platform/win32/module.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace wizard_screen_test {

using namespace mfd::ui::wx::on_screen;  // NOLINT: the on-screen vocabulary

class WizardScreenTest : public OnScreenTest, protected wizard_device::WizardDevice {
 protected:
  static void SetUpTestSuite() {
    RegisterResourceTables(WizardDialogTable(), {}, SummaryBitmapTable());
    RegisterResourceTables(SummaryDialogTable(), {}, mfd::boxlib::BitmapTable());
  }
  void SetUp() override {
    OnScreenTest::SetUp();
    ASSERT_TRUE(Connect());
  }
  void TearDown() override {
    Disconnect();
  }
  // Remembers the row of box `number` as the last chosen one.
  testing::AssertionResult RememberBox(DWORD number) {
    DWORD row = 0;
    while (row < context_.boxes.size() && context_.boxes[row].number != number) ++row;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kAutoDownloadKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return testing::AssertionFailure() << "the settings key is not made";
    }
    RegSetValueEx(key, kLastSelectedBoxIdValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&row),
                  sizeof row);
    RegCloseKey(key);
    return testing::AssertionSuccess();
  }
  static std::string Stored(const char* name) {
    RegValueEntry entry;
    entry.name = name;
    CSHLIBException error;
    CSHLIBBackEndData::ReadRegValues(kAutoDownloadKey, &entry, &error);
    return entry.kind == RegValueEntry::kText ? entry.text : std::to_string(entry.dword);
  }
  // The shown controls of `page` but its group boxes and banner picture,
  // which others lie on.
  static std::vector<int> ShownInputsAndTexts(HWND page) {
    std::vector<int> ids;
    EXPECT_TRUE(automation::OnWindowThread(page, [&](CWnd& w) {
      for (CWnd* c : w.GetChildren()) {
        const bool group = c->GetClassName() == "Button" &&
                           (c->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX;
        const int id = c->GetDlgCtrlID();
        if (c->IsWindowVisible() && !group && id != kIdWizardBanner) ids.push_back(id);
      }
    }).ok());
    return ids;
  }
  // On the screen, every shown control of `page` lies in its client area,
  // apart from the others.
  static void ExpectLaidOutOnScreen(HWND page) {
    const WidgetView top = Shown(page);
    const std::vector<int> ids = ShownInputsAndTexts(page);
    for (const auto& [id, control] : Controls(page, ids)) {
      const WidgetView v = Shown(control.first);
      EXPECT_TRUE(v.x >= top.client_x && v.y >= top.client_y &&
                  v.x + v.width <= top.client_x + top.client_width &&
                  v.y + v.height <= top.client_y + top.client_height)
          << "control " << id << " (" << v.x << "," << v.y << " " << v.width << "x" << v.height
          << ") leaves the page";
    }
    ExpectNoOverlaps(page, ids);
  }
  // Waits for page `id` to be the active window; answers its window.
  static HWND ActivePage(UINT id) {
    auto page = automation::WaitForDialog(id, mfd::test::kOnScreenWait);
    EXPECT_TRUE(page.ok());
    if (!page.ok()) return nullptr;
    EXPECT_TRUE(WaitUntilActive(Shown(*page).text));
    return *page;
  }

};

TEST_F(WizardScreenTest, APersonWalksTheWizardToFinish) {
  ASSERT_TRUE(RememberBox(2));  // the protected box
  const std::string target = (mfd::test::SandboxDir() / "Box scans" / "in").string();
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] { return RunAutoDownloadWizard(language_.get(), &context_); },
      [&] {
        HWND page = ActivePage(kWizardBoxTemplate);
        ASSERT_NE(page, nullptr);
        ClickAt(Shown(Controls(page, {kIdPassword})[kIdPassword].first));
        ExpectFocusOn(page, kIdPassword);
        ASSERT_TRUE(TypeText("secret"));
        ASSERT_TRUE(Eventually([&] { return automation::IsEnabled(page, kIdWizardNext).value(); }));
        // Tab passes Advanced and the disabled Back on its way to Next.
        ASSERT_TRUE(PressKeys({"Tab", "Tab"}));
        ExpectFocusOn(page, kIdWizardNext);
        ASSERT_TRUE(PressKeys({"Return"}));

        page = ActivePage(kWizardTargetTemplate);
        ASSERT_NE(page, nullptr);
        ClickAt(Shown(Controls(page, {kIdTargetFolder})[kIdTargetFolder].first));
        ExpectFocusOn(page, kIdTargetFolder);
        ASSERT_TRUE(PressKeys({"ctrl+a", "BackSpace"}));
        ASSERT_TRUE(TypeText(target));
        ASSERT_TRUE(PressKeys({"Return"}));
        auto question = automation::WaitForMessageBox(mfd::test::kOnScreenWait);
        ASSERT_OK(question);
        ASSERT_TRUE(WaitUntilActive(question->caption));
        ASSERT_TRUE(PressKeys({"Return"}));  // Yes, the box's default

        page = ActivePage(kWizardOptionsTemplate);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(PressKeys({"Return"}));

        // Return on the summary finishes, as a click on Finish does.
        page = ActivePage(kSummaryTemplate);
        ASSERT_NE(page, nullptr);
        ExpectFocusOn(page, kIdFinish);
        ASSERT_TRUE(PressKeys({"Return"}));
      },
      std::chrono::seconds(90));
  EXPECT_EQ(result, kWizardFinish);
  EXPECT_EQ(ADSettings().boxNumber, 2u);
  EXPECT_EQ(ADSettings().targetFolder, target + "/");
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(ADSettings().pollMinutes, 5);
  EXPECT_EQ(ADSettings().fileFormat, kPdf);
  EXPECT_EQ(Stored(kTargetFolderValue), target + "/");
  EXPECT_EQ(Stored(kPollingIntervalValue), "5");
  EXPECT_EQ(Stored(kFileFormatValue), "2");
  EXPECT_EQ(ADValues().ListAllOnNextRun.load(), 1);
}

TEST_F(WizardScreenTest, EscapeOnTheFirstPageEndsTheWizard) {
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] { return RunAutoDownloadWizard(language_.get(), &context_); },
      [&] {
        ASSERT_NE(ActivePage(kWizardBoxTemplate), nullptr);
        ASSERT_TRUE(PressKeys({"Escape"}));
      },
      std::chrono::seconds(40));
  EXPECT_EQ(result, IDCANCEL);
}

// Each page a person reaches on the way to the summary shows its controls
// inside the page and apart.
TEST_F(WizardScreenTest, EveryPageShowsItsControlsInsideAndApart) {
  ASSERT_TRUE(RememberBox(1));  // an open box
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] { return RunAutoDownloadWizard(language_.get(), &context_); },
      [&] {
        const struct {
          UINT page;
          int next;
        } steps[] = {{kWizardBoxTemplate, kIdAdvanced},
                     {kWizardFoldersTemplate, kIdWizardNext},
                     {kWizardTargetTemplate, kIdWizardNext},
                     {kWizardOptionsTemplate, kIdWizardNext},
                     {kSummaryTemplate, IDOK}};
        for (const auto& step : steps) {
          SCOPED_TRACE(step.page);
          HWND page = ActivePage(step.page);
          ASSERT_NE(page, nullptr);
          ExpectLaidOutOnScreen(page);
          ASSERT_OK(automation::Click(page, step.next));
          ASSERT_OK(automation::WaitForWindowGone(page, mfd::test::kOnScreenWait));
        }
      },
      std::chrono::seconds(90));
  EXPECT_EQ(result, IDOK);
  ReleaseFolderSelection(ADSettings());
}

// The folders page shows each folder with its check box, ticked as the
// page starts, and a tick the model takes away goes from the screen too.
TEST_F(WizardScreenTest, TheFoldersPageShowsItsCheckBoxes) {
  ASSERT_TRUE(RememberBox(1));  // an open box with one folder
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] { return RunAutoDownloadWizard(language_.get(), &context_); },
      [&] {
        HWND page = ActivePage(kWizardBoxTemplate);
        ASSERT_NE(page, nullptr);
        ASSERT_OK(automation::Click(page, kIdAdvanced));
        page = ActivePage(kWizardFoldersTemplate);
        ASSERT_NE(page, nullptr);
        const HWND list = Controls(page, {kIdFolderList})[kIdFolderList].first;
        EXPECT_TRUE(Eventually([&] { return Shown(list).checks == std::vector<int>{1}; }))
            << Shown(list).checks.size() << " check boxes shown";
        ASSERT_OK(automation::SetItemCheck(page, kIdFolderList, 0, false));
        EXPECT_TRUE(Eventually([&] { return Shown(list).checks == std::vector<int>{0}; }));
        ASSERT_TRUE(PressKeys({"Escape"}));
      },
      std::chrono::seconds(60));
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace wizard_screen_test
