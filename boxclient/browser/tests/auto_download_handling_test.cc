// The browser during an automatic download against a simulated device: the
// countdown after a run, the retry notices closed at each poll, the end of
// an automatic download that failed for good, Stop while a notice is up,
// closing during a run, and the progress bar of a long document. Timers
// are fired by posting WM_TIMER, never waited for.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "boxclient/autodownload/ad_log.h"
#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/auto_download.h"
#include "boxclient/autodownload/summary_resources.h"
#include "boxclient/autodownload/wizard_resources.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/retry_notice.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/recording_opener.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace auto_download_handling_test {

namespace fs = std::filesystem;
namespace automation = mfd::ui::automation;
using namespace browser_fixture;  // NOLINT: the browser tests' helpers
using namespace mfd::boxlib;  // NOLINT: the browser's ids
using namespace std::chrono_literals;

constexpr char kBoxLabel[] = "001 Scans";
constexpr int kPollMinutes = 5;

template <typename T>
T Or(const mfd::Result<T>& result, T fallback) {
  return result.ok() ? *result : fallback;
}

std::string Countdown(int minutes) {
  std::string text = Text(minutes == 1 ? 530 : 382);
  text.replace(text.find("%d"), 2, std::to_string(minutes));
  text.replace(text.find("%s"), 2, kBoxLabel);
  return text;
}

// The text the browser gives device code `code`.
std::string CauseOf(DWORD code) {
  CSHLIBException error;
  error.Set(__FILE__, __LINE__, code);
  return error.GetErrorText();
}

// Box 1 "Scans" with one document; with `second_box`, an empty box 2
// "Letters" after it.
fs::path WriteDevice(bool second_box = false) {
  const fs::path folder = mfd::test::SandboxDir() / "device";
  fs::create_directories(folder);
  std::ofstream(folder / "device.json")
      << R"({"name": "Office", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 1, "name": "Scans", "items": [{"kind": "document", "number": 1, )"
      << R"("name": "Doc", "attribute": 0, "stored": 4000, "pages": [{"generate": )"
      << R"({"kind": "bw", "width": 160, "height": 120}, "colour_mode": 0, "attribute": 0, )"
      << R"("dpi": 200, "paper": 9}]}]})"
      << (second_box ? R"(, {"number": 2, "name": "Letters", "items": []})" : "") << "]}";
  return folder;
}

class AutoDownloadHandlingTest : public testing::Test {
 protected:
  explicit AutoDownloadHandlingTest(const fs::path& device = WriteDevice())
      : peer_{{{kAddress, device.string()}}} {}
  static void SetUpTestSuite() {
    RegisterResourceTables(SummaryDialogTable(), {}, SummaryBitmapTable());
    RegisterResourceTables(WizardDialogTable(), {}, {});
  }
  void SetUp() override {
    ASSERT_TRUE(UsePort(peer_));
    RegDeleteTree(HKEY_CURRENT_USER, kRememberedSettingsKey);
    RegDeleteTree(HKEY_CURRENT_USER, kAutoDownloadKey);
    const auto key = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
    key.SetString("Name0", "Office");
    key.SetString("Address0", kAddress);
    key.SetString(Text(364), kAddress);
    key.SetString(Text(365), "Office");
    TheBrowserState().device = DeviceListTexts{};
    FreeDeviceList(&TheDeviceList());
    target_ = mfd::test::SandboxDir() / "target";
    fs::create_directories(target_);
    ADSettingsRecord& settings = ADSettings();
    settings.pollMinutes = kPollMinutes;
    settings.boxNumber = 1;
    settings.boxLabel = kBoxLabel;
    settings.targetFolder = target_.string() + "/";
    settings.fileFormat = 0;
    settings.compression = 0;
  }
  void TearDown() override {
    TheBrowserState().auto_download_active = false;
    GetAutoDownload()->m_nState = 0;
    ADLogClose();
  }

  // The browser with its whole set-up on the device; `driver` acts once it
  // is up, and the browser is closed after it.
  void Run(const std::function<void(HWND)>& driver) {
    TestBrowser browser(0);
    browser.full_set_up = true;
    mfd::ui::test::RunUi<INT_PTR>([&] { return browser.DoModal(); }, [&] {
      auto window = automation::WaitForDialog(kBrowserTemplate);
      ASSERT_OK(window);
      driver(*window);
      TestBrowser::Run(*window, [](TestBrowser&) {
        TheBrowserState().auto_download_active = false;
        GetAutoDownload()->m_nState = 0;
      });
      ASSERT_OK(automation::Click(*window, kIdCloseButton));
    }, 120s);
  }

  // As the wizard's Finish leaves it: active, the log open, the first run
  // started on the browser's thread. The run's result.
  static int StartFirstRun(HWND window) {
    int started = -1;
    TestBrowser::Run(window, [&](TestBrowser& b) {
      TheBrowserState().auto_download_active = true;
      ADLogOpen(TheBrowserState().temp_folder_path + "/", b.language());
      ADRunTarget target{window, kAddress, &TheBrowserState().current_box_index, 0};
      started = GetAutoDownload()->StartRun(ADSettings(), target);
    });
    return started;
  }

  static std::string Pane(HWND window, int pane) {
    std::string text;
    TestBrowser::Run(window, [&](TestBrowser& b) { text = b.status_bar().GetText(pane); });
    return text;
  }
  static bool PaneBecomes(HWND window, int pane, const std::string& text) {
    return mfd::test::WaitUntil([&] { return Pane(window, pane) == text; }, 10s);
  }
  static UINT MenuState(HWND window, UINT command) {
    UINT state = 0;
    TestBrowser::Run(window, [&](TestBrowser& b) {
      state = b.GetMenu()->GetMenuState(command, MF_BYCOMMAND) & MF_GRAYED;
    });
    return state;
  }
  static bool Active(HWND window) {
    bool active = false;
    TestBrowser::Run(window, [&](TestBrowser&) { active = TheBrowserState().auto_download_active; });
    return active;
  }
  // Whether the browser's connection still answers, asked on its thread.
  static bool StillConnected(HWND window) {
    bool connected = false;
    TestBrowser::Run(window, [&](TestBrowser&) {
      DWORD count = 0;
      BoxBlock<BOX_RECORD> boxes;
      CSHLIBException error;
      connected = TheBackEnd().GetBoxList(&count, &boxes, &error) != nullptr && count > 0;
    });
    return connected;
  }
  static std::string Title(HWND window) { return Or(automation::GetWindowText(window), std::string()); }

  // The modal status dialog at the end, closed as the user closes it.
  static testing::AssertionResult CloseSummary() {
    auto summary = automation::WaitForDialog(kSummaryTemplate, 20s);
    RETURN_FAILURE_IF_NOT_OK(summary);
    RETURN_FAILURE_IF_NOT_OK(automation::Close(*summary));
    RETURN_FAILURE_IF_NOT_OK(automation::WaitForWindowGone(*summary, 10s));
    return testing::AssertionSuccess();
  }

  fs::path target_;
  mfd::test::BoxDevicePeer peer_;
};

// The device with a second box, for a wizard that chooses another one.
class AutoDownloadTwoBoxesTest : public AutoDownloadHandlingTest {
 protected:
  AutoDownloadTwoBoxesTest() : AutoDownloadHandlingTest(WriteDevice(true)) {}
};

// The wizard answered as a user does, from the browser's Start command.
TEST_F(AutoDownloadHandlingTest, FinishingTheWizardLocksTheBrowserAndStartsTheFirstRun) {
  ADSettings().pollMinutes = -1;
  ADSettings().boxLabel.clear();
  Run([&](HWND window) {
    ::PostMessage(window, WM_COMMAND, kCmdAutoDownloadStart, 0);
    auto page = automation::WaitForDialog(kWizardBoxTemplate, 20s);
    ASSERT_OK(page);
    ASSERT_OK(automation::Select(*page, kIdBoxList, 0));
    ASSERT_OK(automation::Click(*page, kIdWizardNext));
    page = automation::WaitForDialog(kWizardTargetTemplate, 20s);
    ASSERT_OK(page);
    ASSERT_OK(automation::SetText(*page, kIdTargetFolder, target_.string()));
    ASSERT_OK(automation::Click(*page, kIdWizardNext));
    page = automation::WaitForDialog(kWizardOptionsTemplate, 20s);
    ASSERT_OK(page);
    ASSERT_OK(automation::SetText(*page, kIdPolling, std::to_string(kPollMinutes)));
    ASSERT_OK(automation::Click(*page, kIdWizardNext));
    page = automation::WaitForDialog(kSummaryTemplate, 20s);
    ASSERT_OK(page);
    ASSERT_OK(automation::Click(*page, kIdFinish));
    // The run ends well and the browser counts down to the next poll.
    EXPECT_TRUE(PaneBecomes(window, 1, Countdown(kPollMinutes)));
    std::string title = Text(443);
    title.replace(title.find("%s"), 2, kBoxLabel);
    EXPECT_EQ(Title(window), title);
    EXPECT_TRUE(Active(window));
    EXPECT_FALSE(Or(automation::IsEnabled(window, kIdTree), true));
    EXPECT_NE(MenuState(window, kCmdAutoDownloadStart), 0u);
    EXPECT_EQ(MenuState(window, kCmdAutoDownloadStop), 0u);
    EXPECT_EQ(MenuState(window, kCmdAutoDownloadSummary), 0u);
    EXPECT_FALSE(StillConnected(window));
    EXPECT_EQ(ADSettings().boxLabel, kBoxLabel);
    EXPECT_EQ(ADSettings().pollMinutes, kPollMinutes);
    EXPECT_EQ(ADSettings().targetFolder, target_.string() + "/");
    std::ifstream log(fs::path(TheBrowserState().temp_folder_path) / "LogFile.txt");
    const std::string logged{std::istreambuf_iterator<char>(log), {}};
    EXPECT_NE(logged.find(target_.string() + "/"), std::string::npos) << logged;
  });
  const auto key = mfd::registry::Key::Open(HKEY_CURRENT_USER, kAutoDownloadKey);
  EXPECT_EQ(key.GetString(kTargetFolderValue).value_or(""), target_.string() + "/");
  EXPECT_EQ(key.GetString(kPollingIntervalValue).value_or(""), std::to_string(kPollMinutes));
}

TEST_F(AutoDownloadHandlingTest, CancellingTheWizardLeavesTheBrowserConnectedAndUnlocked) {
  Run([&](HWND window) {
    const std::string title = Title(window);
    ::PostMessage(window, WM_COMMAND, kCmdAutoDownloadStart, 0);
    auto page = automation::WaitForDialog(kWizardBoxTemplate, 20s);
    ASSERT_OK(page);
    ASSERT_OK(automation::Click(*page, IDCANCEL));
    ASSERT_OK(automation::WaitForWindowGone(*page, 10s));
    EXPECT_FALSE(Active(window));
    EXPECT_TRUE(Or(automation::IsEnabled(window, kIdTree), false));
    EXPECT_EQ(MenuState(window, kCmdAutoDownloadStart), 0u);
    EXPECT_NE(MenuState(window, kCmdAutoDownloadStop), 0u);
    EXPECT_EQ(Title(window), title);
    EXPECT_TRUE(StillConnected(window));
    EXPECT_FALSE(ADLogIsOpen());
  });
}

// A device that answers only from the first Refresh on: the refresh offers
// the automatic download as a first connection would, and Start works.
TEST_F(AutoDownloadHandlingTest, ADeviceReachedByRefreshOffersTheAutomaticDownload) {
  const mfd::test::ClosedTcpPort closed;
  setenv("BOX_SERVICE_PORT", std::to_string(closed.port()).c_str(), 1);
  const auto popup_greyed = [](HWND window) {
    UINT state = 0;
    TestBrowser::Run(window, [&](TestBrowser& b) {
      state = b.GetMenu()->GetSubMenu(0)->GetMenuState(5, MF_BYPOSITION) & MF_GRAYED;
    });
    return state != 0;
  };
  TestBrowser browser(0);
  browser.full_set_up = true;
  mfd::ui::test::RunUi<INT_PTR>([&] { return browser.DoModal(); }, [&] {
    ASSERT_OK(automation::AnswerMessageBox(IDOK, 20s));
    auto window = automation::WaitForDialog(kBrowserTemplate);
    ASSERT_OK(window);
    EXPECT_TRUE(popup_greyed(*window));
    ASSERT_TRUE(UsePort(peer_));
    ::PostMessage(*window, WM_COMMAND, kCmdRefresh, 0);
    EXPECT_TRUE(mfd::test::WaitUntil([&] { return !popup_greyed(*window); }, 20s));
    EXPECT_EQ(MenuState(*window, kCmdAutoDownloadStart), 0u);
    ::PostMessage(*window, WM_COMMAND, kCmdAutoDownloadStart, 0);
    // Without the engine no wizard comes: the browser is closed anyway.
    if (auto page = automation::WaitForDialog(kWizardBoxTemplate, 20s); page.ok()) {
      ASSERT_OK(automation::Click(*page, IDCANCEL));
      ASSERT_OK(automation::WaitForWindowGone(*page, 10s));
    } else {
      ADD_FAILURE() << "no wizard";
    }
    ASSERT_OK(automation::Click(*window, kIdCloseButton));
  }, 120s);
}

TEST_F(AutoDownloadHandlingTest, ARunEndingWellCountsDownTheMinutesToTheNextPoll) {
  Run([&](HWND window) {
    TestBrowser::Run(window, [](TestBrowser&) {
      TheBrowserState().auto_download_active = true;
      GetAutoDownload()->m_nState = 2;
    });
    ::SendMessage(window, WM_AUTODOWNLOAD_NOTIFY, kADRunSucceeded, 0);
    EXPECT_EQ(Pane(window, 1), Countdown(kPollMinutes));
    for (int left = kPollMinutes - 1; left >= 1; --left) {
      ::PostMessage(window, WM_TIMER, kMinuteTimer, 0);
      EXPECT_TRUE(PaneBecomes(window, 1, Countdown(left))) << left;
    }
    // An unknown timer changes nothing.
    ::PostMessage(window, WM_TIMER, 4321, 0);
    ::PostMessage(window, WM_TIMER, kMinuteTimer, 0);
    EXPECT_TRUE(PaneBecomes(window, 1, Countdown(0)));
  });
}

TEST_F(AutoDownloadHandlingTest, FiveFailingPollsGiveFourNoticesEachClosedByTheNextPoll) {
  Run([&](HWND window) {
    ASSERT_TRUE(
        peer_.Control(kAddress, "fault", R"({"operation": "boxes", "code": 59, "count": 5})"));
    EXPECT_EQ(StartFirstRun(window), 0);
    for (int notice = 1; notice <= 4; ++notice) {
      auto shown = automation::WaitForDialog(kRetryNoticeTemplate, 20s);
      ASSERT_OK(shown);
      // The notice names the device's cause, as the log does.
      EXPECT_EQ(Or(automation::GetText(*shown, kIdRetryNoticeText), std::string()),
                Text(498) + "\n" + CauseOf(59));
      EXPECT_EQ(Pane(window, 1), Countdown(kPollMinutes));
      ::PostMessage(window, WM_TIMER, kPollTimer, 0);
      ASSERT_OK(automation::WaitForWindowGone(*shown, 20s));
    }
    // The fifth failure is final and, after retries, silent.
    auto summary = automation::WaitForDialog(kSummaryTemplate, 20s);
    ASSERT_OK(summary);
    EXPECT_FALSE(automation::WaitForMessageBox(300ms).ok());
    {
      // View Log file names the log through the held folder, which no
      // other user can swap, in the form the opener's process can follow.
      const mfd::test::RecordingOpener opener;
      ASSERT_OK(automation::Click(*summary, kIdViewLogFile));
      ASSERT_TRUE(mfd::test::WaitUntil([&] { return !opener.Calls().empty(); }, 10s));
      const std::string held = TheBrowserState().temp_folder_path;
      const std::string expected = "/proc/" + std::to_string(::getpid()) + "/" +
                                   held.substr(std::string("/proc/self/").size()) + "/LogFile.txt";
      EXPECT_EQ(opener.Calls(), (std::vector<std::vector<std::string>>{{expected}}));
    }
    EXPECT_FALSE(automation::FindWindow({std::nullopt, kRetryNoticeTemplate, std::nullopt, true})
                     .ok());
    ASSERT_OK(automation::Close(*summary));
    EXPECT_TRUE(PaneBecomes(window, 0, Text(120)));
    EXPECT_EQ(Title(window), Text(6));
    EXPECT_FALSE(TheBrowserState().auto_download_active);
  });
}

TEST_F(AutoDownloadHandlingTest, AFirstRunFailingForGoodSaysSoOnceAndUnlocksTheBrowser) {
  Run([&](HWND window) {
    // The box service switched off: final at once.
    ASSERT_TRUE(
        peer_.Control(kAddress, "fault", R"({"operation": "device", "code": 1260, "count": 1})"));
    TestBrowser::Run(window, [](TestBrowser& b) {
      // Locked as the wizard's Finish leaves it.
      b.EnableWindow(FALSE);
      b.tree().EnableWindow(FALSE);
    });
    const std::string log = TheBrowserState().temp_folder_path + "/LogFile.txt";
    std::thread answer([&] {
      auto box = automation::AnswerMessageBox(IDOK, 20s);
      ASSERT_OK(box);
      EXPECT_EQ(box->text, Text(503) + Text(381));
      EXPECT_EQ(box->caption, Text(355));
      EXPECT_NE(box->type & MB_ICONERROR, 0u);
      EXPECT_FALSE(ADLogIsOpen());  // not yet: closed after the box
      ASSERT_TRUE(CloseSummary());
    });
    EXPECT_EQ(StartFirstRun(window), 0);
    answer.join();
    EXPECT_FALSE(ADLogIsOpen());
    EXPECT_FALSE(automation::WaitForMessageBox(300ms).ok()) << "said once";
    EXPECT_EQ(Title(window), Text(6));
    EXPECT_EQ(Pane(window, 0), Text(120));
    EXPECT_TRUE(Or(automation::IsEnabled(window, kIdTree), false));
    EXPECT_EQ(MenuState(window, kCmdAutoDownloadStart), 0u);
    // Reconnected: the device's box is shown again.
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] {
          auto tree = automation::GetTree(window, kIdTree);
          return tree.ok() && tree->size() == 2 && (*tree)[1].text == kBoxLabel;
        },
        10s));
    EXPECT_FALSE(TheBrowserState().auto_download_active);
  });
}

// Stopped while it waits for its next poll, the status dialog tells the
// stop, with the caption and OK of an ended automatic download.
TEST_F(AutoDownloadHandlingTest, StopShowsTheStoppedStateNotTheWaitItEnded) {
  Run([&](HWND window) {
    EXPECT_EQ(StartFirstRun(window), 1);
    ASSERT_TRUE(PaneBecomes(window, 1, Countdown(kPollMinutes)));
    ::PostMessage(window, WM_COMMAND, kCmdAutoDownloadStop, 0);
    auto summary = automation::WaitForDialog(kSummaryTemplate, 20s);
    ASSERT_OK(summary);
    EXPECT_EQ(Or(automation::GetText(*summary, kIdStateValue), std::string()), Text(437));
    EXPECT_EQ(Title(*summary), Text(390));
    EXPECT_EQ(Or(automation::GetText(*summary, IDOK), std::string()), Text(10));
    ASSERT_OK(automation::Click(*summary, IDOK));
    ASSERT_OK(automation::WaitForWindowGone(*summary, 10s));
    EXPECT_FALSE(Active(window));
  });
}

// Another box chosen in the wizard, then Cancel: the browser's selection,
// its box row and the count its status shows are those of the box it shows.
TEST_F(AutoDownloadTwoBoxesTest, ACancelledWizardLeavesTheBrowserOnItsBox) {
  Run([&](HWND window) {
    ASSERT_TRUE(ShowOpenBox(window));
    TestBrowser::Run(window, [](TestBrowser&) { TheBrowserState().current_box_index = 0; });
    ::PostMessage(window, WM_COMMAND, kCmdAutoDownloadStart, 0);
    auto page = automation::WaitForDialog(kWizardBoxTemplate, 20s);
    ASSERT_OK(page);
    ASSERT_OK(automation::Select(*page, kIdBoxList, 1));
    ASSERT_TRUE(Or(automation::IsEnabled(*page, kIdWizardNext), false));
    ASSERT_OK(automation::Click(*page, IDCANCEL));
    ASSERT_OK(automation::WaitForWindowGone(*page, 10s));
    DWORD box = 0;
    int row = -1;
    TestBrowser::Run(window, [&](TestBrowser& b) {
      box = TheBackEnd().selection().box;
      row = TheBrowserState().current_box_index;
      b.UpdateSelectionStatus(0, 0);
    });
    EXPECT_EQ(box, 1u);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(Pane(window, 1), Text(342) + " 1");
  });
}

TEST_F(AutoDownloadHandlingTest, StopWhileANoticeIsUpLeavesTheNoticeToTheUser) {
  Run([&](HWND window) {
    ASSERT_TRUE(
        peer_.Control(kAddress, "fault", R"({"operation": "boxes", "code": 59, "count": 1})"));
    EXPECT_EQ(StartFirstRun(window), 0);
    auto notice = automation::WaitForDialog(kRetryNoticeTemplate, 20s);
    ASSERT_OK(notice);
    ::PostMessage(window, WM_COMMAND, kCmdAutoDownloadStop, 0);
    ASSERT_TRUE(CloseSummary());
    EXPECT_TRUE(PaneBecomes(window, 0, Text(120)));
    EXPECT_FALSE(TheBrowserState().auto_download_active);
    EXPECT_TRUE(IsWindow(*notice));
    // A poll tick after the stop would close it: the timers are gone, and a
    // tick that still arrives starts no run.
    ASSERT_OK(automation::Click(*notice, IDOK));
    ASSERT_OK(automation::WaitForWindowGone(*notice, 10s));
  });
}

TEST_F(AutoDownloadHandlingTest, ClosingDuringARunAsksAndCancelKeepsTheBrowser) {
  Run([&](HWND window) {
    TestBrowser::Run(window, [](TestBrowser&) { GetAutoDownload()->m_nState = 2; });
    ::PostMessage(window, WM_CLOSE, 0, 0);
    auto box = automation::AnswerMessageBox(IDCANCEL, 20s);
    ASSERT_OK(box);
    EXPECT_EQ(box->text, Text(379));
    EXPECT_EQ(box->caption, Text(380));
    EXPECT_EQ(box->type & MB_OKCANCEL, UINT{MB_OKCANCEL});
    EXPECT_TRUE(IsWindow(window));
    TestBrowser::Run(window, [](TestBrowser& b) { EXPECT_TRUE(b.IsWindowVisible()); });
  });
}

TEST_F(AutoDownloadHandlingTest, ALongDocumentGetsAHundredStepsAPageWithoutWrapping) {
  Run([&](HWND window) {
    TestBrowser::Run(window, [](TestBrowser&) { TheBrowserState().auto_download_active = true; });
    ::SendMessage(window, WM_AUTODOWNLOAD_NOTIFY, kADWalkStarted, 0);
    auto progress = automation::WaitForDialog(kDownloadProgressTemplate);
    ASSERT_OK(progress);
    EXPECT_EQ(Pane(window, 1), Text(373));
    ::SendMessage(window, WM_AUTODOWNLOAD_NOTIFY, kADDocumentPages, 700);
    const std::string path = "Letters/Long";
    ::SendMessage(window, WM_AUTODOWNLOAD_NOTIFY, kADDocumentPath,
                  reinterpret_cast<LPARAM>(path.c_str()));
    EXPECT_EQ(Or(automation::GetPosition(*progress, kIdDownloadBar), -1), 0);
    ::SendMessage(window, WM_AUTODOWNLOAD_NOTIFY, kADPageProgress, 1);
    EXPECT_EQ(Or(automation::GetPosition(*progress, kIdDownloadBar), -1), 1);
    ::SendMessage(window, WM_AUTODOWNLOAD_NOTIFY, kADDocumentCopied, 0);
    EXPECT_EQ(Or(automation::GetPosition(*progress, kIdDownloadBar), -1), 70000);
    const std::string shown = Or(automation::GetText(*progress, kIdDownloadFileName), std::string());
    EXPECT_NE(shown.find("Letters"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Long"), std::string::npos) << shown;
    // The run's end removes its window without stopping the automatic
    // download.
    ::SendMessage(window, WM_AUTODOWNLOAD_NOTIFY, kADRunSucceeded, 0);
    ASSERT_OK(automation::WaitForWindowGone(*progress, 10s));
    EXPECT_TRUE(Active(window));
    TestBrowser::Run(window, [](TestBrowser& b) { EXPECT_TRUE(b.IsWindowEnabled()); });
    EXPECT_EQ(MenuState(window, kCmdAutoDownloadStart), UINT{MF_GRAYED});
    EXPECT_EQ(MenuState(window, kCmdAutoDownloadStop), 0u);
    EXPECT_EQ(MenuState(window, kCmdAutoDownloadSummary), 0u);
    EXPECT_EQ(Pane(window, 1), Text(351));
  });
}

}  // namespace auto_download_handling_test
