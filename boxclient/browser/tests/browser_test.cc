// The browser dialog: its resources and texts in both modes, the close
// routes and their result, the instance probe, the error pattern and help.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/automation.h"
#include "platform/ui/help.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_map.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/support/assert_ok.h"
#include "tests/support/recording_opener.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace browser_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

// Each mode's title, buttons, settings rows, tool bar and menu, and the
// browser's temporary folder made while it runs and gone after.
TEST(BoxlibBrowser, EachModeShowsItsTextsBarsAndSettings) {
  // A settings value cell is text 408 joined directly to a state text, 142 or 143, with no
  // separator between them.
  const std::string on = Text(408) + Text(142);
  const std::string off = Text(408) + Text(143);
  const struct {
    int mode;
    UINT title;
    UINT transfer;
    // The cells are stored flat, two strings to a row: four strings describe two rows, two strings
    // describe one.
    std::vector<std::string> settings;  // column 0 and 1 of each row
  } rows[] = {
      {0, 6, 18, {Text(141), on, Text(258), off}},
      // TWAIN mode has no automatic download.
      {1, 35, 37, {Text(141), on}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    // Set before the dialog runs, because the second part of the status bar is expected to show
    // this address.
    TheBrowserState().device.device_address = "192.0.2.7";
    std::string temp_folder;
    const INT_PTR result = RunBrowser(row.mode, [&](HWND window) {
      EXPECT_EQ(automation::GetWindowText(window).value(), Text(row.title));
      EXPECT_EQ(automation::GetText(window, kIdTransferButton).value(), Text(row.transfer));
      EXPECT_EQ(automation::GetText(window, kIdDeleteButton).value(), Text(19));
      EXPECT_EQ(automation::GetText(window, kIdCloseButton).value(), Text(100));
      std::vector<std::string> settings;
      // Reads as many rows as the table expects: 4 / 2 = 2 in mode 0 and 2 / 2 = 1 in mode 1. The
      // flattened cells are then compared in one go, so order counts as well as content.
      for (int r = 0; r < static_cast<int>(row.settings.size()) / 2; ++r) {
        auto cells = automation::GetRow(window, kIdSettingsList, r);
        ASSERT_OK(cells);
        settings.insert(settings.end(), cells->begin(), cells->end());
      }
      EXPECT_EQ(settings, row.settings);
      for (UINT command : {kCmdTransfer, kCmdClose, kCmdThumbnailSize3, kCmdSortByDate, kCmdHelp,
                           kCmdAbout, kCmdDeviceSelection}) {
        EXPECT_TRUE(automation::GetMenuItem(window, command).value().exists) << command;
      }
      // The tool bar, status bar and progress bar are checked through the dialog object, not
      // through the automation calls used above.
      TestBrowser::Run(window, [&](TestBrowser& browser) {
        std::vector<UINT> buttons;
        for (int i = 0; i < browser.tool_bar().GetButtonCount(); ++i) {
          buttons.push_back(browser.tool_bar().GetItemID(i));
        }
        // Separators count as tool bar items and report id 0, so the two zeros are part of the
        // expected order of ten items.
        EXPECT_EQ(buttons, (std::vector<UINT>{kCmdDelete, kCmdProperties, 0, kCmdListView,
                                              kCmdDetailsView, kCmdThumbnailsView, kCmdRefresh, 0,
                                              kCmdDeviceDiscovery, kCmdDeviceSelection}));
        EXPECT_EQ(browser.status_bar().GetText(0), Text(120));
        EXPECT_EQ(browser.status_bar().GetText(1), "192.0.2.7");
        EXPECT_FALSE(browser.progress_bar().IsWindowVisible());
        // Copied to a variable outside both lambdas, so that the path is still known once the
        // dialog has ended.
        temp_folder = TheBrowserState().temp_folder_shown;
      });
      // Must come before the click on Close, since the folder is expected to disappear with the
      // dialog.
      EXPECT_TRUE(std::filesystem::is_directory(temp_folder)) << temp_folder;
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    });
    EXPECT_EQ(result, 0);
    // Guards the next check: exists() is false for an empty path too, so a path that was never
    // filled in would pass as a removed folder.
    EXPECT_FALSE(temp_folder.empty());
    EXPECT_FALSE(std::filesystem::exists(temp_folder)) << temp_folder;
  }
}

// One value for each way of closing; the switch in the test below turns it into user input.
// kEscapeYes also covers the answer No on its way to Yes.
enum class Route { kCloseButton, kFileClose, kWindowClose, kEscapeYes };

// Every way of closing ends the dialog with 0; Escape never closes a
// stand-alone browser, and closes a TWAIN one only after Yes.
TEST(BoxlibBrowser, EveryCloseRouteEndsWithZero) {
  const struct {
    const char* name;
    int mode;
    Route route;
  } rows[] = {
      {"button", 0, Route::kCloseButton},
      {"file close", 0, Route::kFileClose},
      {"WM_CLOSE", 1, Route::kWindowClose},
      {"escape yes", 1, Route::kEscapeYes},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const INT_PTR result = RunBrowser(row.mode, [&](HWND window) {
      switch (row.route) {
        case Route::kCloseButton:
          ASSERT_OK(automation::Click(window, kIdCloseButton));
          break;
        case Route::kFileClose:
          ASSERT_OK(automation::ClickMenuItem(window, kCmdClose));
          break;
        case Route::kWindowClose:
          ASSERT_OK(automation::Close(window));
          break;
        case Route::kEscapeYes:
          // The first Escape is answered with No and must leave the dialog running, which the
          // still visible tree shows. The second is answered with Yes and ends it, so one row
          // covers both answers.
          ASSERT_OK(automation::PressKey(window, kIdContentList, VK_ESCAPE));
          auto question = automation::AnswerMessageBox(IDNO);
          ASSERT_OK(question);
          EXPECT_EQ(question->text, Text(478));
          EXPECT_TRUE(automation::IsVisible(window, kIdTree).value());
          ASSERT_OK(automation::PressKey(window, kIdContentList, VK_ESCAPE));
          ASSERT_OK(automation::AnswerMessageBox(IDYES));
          break;
      }
    });
    EXPECT_EQ(result, 0);
  }
}

// A stand-alone browser answers the launcher's probe and ignores Escape.
TEST(BoxlibBrowser, AnswersTheProbeAndStaysOpenOnEscape) {
  const INT_PTR result = RunBrowser(0, [](HWND window) {
    // The reply is 9998 whatever the parameters are: 1 and 2 here, 0 and 0 in the second probe.
    EXPECT_EQ(SendMessage(window, WM_SHLIB_INSTANCE_PROBE, 1, 2), 9998);
    ASSERT_OK(automation::PressKey(window, kIdContentList, VK_ESCAPE));
    // Passes when no question appears within 200 ms, so a successful run always spends that time
    // here.
    EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(200)).ok());
    // Shows that the window outlived Escape: SendMessage returns 0 for a window that no longer
    // exists, not 9998.
    EXPECT_EQ(SendMessage(window, WM_SHLIB_INSTANCE_PROBE, 0, 0), 9998);
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
  EXPECT_EQ(result, 0);
}

// The error pattern: the operation, the error's text, and the advice for
// fatal errors other than the four the device settles itself; the status
// icon tells fatal from non-fatal.
TEST(BoxlibBrowser, ErrorMessagesFollowOnePattern) {
  // Codes 12008 and 12012 share text 421. The non-fatal 170 comes last on purpose of coverage: it
  // follows fatal rows in the same dialog, so the icon has to change back from error to connected.
  const struct {
    DWORD code;
    UINT error_text;
    bool advice;
    UINT icon;
  } rows[] = {
      {1058, 311, true, kStatusErrorBitmap},
      {87, 337, true, kStatusErrorBitmap},  // an unknown failure
      {1460, 319, false, kStatusErrorBitmap},
      {4351, 419, false, kStatusErrorBitmap},
      {12008, 421, false, kStatusErrorBitmap},
      {12012, 421, false, kStatusErrorBitmap},
      {170, 318, false, kStatusConnectedBitmap},  // non-fatal: no advice
  };
  const UINT kOperation = 75;
  RunBrowser(0, [&](HWND window) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.code);
      TestBrowser::Run(window, [&](TestBrowser& browser) {
        CSHLIBException error;
        error.Set(__FILE__, __LINE__, row.code);
        // The second line break stays even without advice. Code 1460 gives text 75, a line break,
        // text 319 and a final line break; code 1058 has text 356 after that break.
        const std::string expected = Text(kOperation) + "\n" + Text(row.error_text) + "\n" +
                                     (row.advice ? Text(356) : "");
        // ErrorMessage has to run before the icon is read, as it is the call in this row that
        // brings the icon up to date.
        EXPECT_EQ(browser.ErrorMessage(kOperation, &error), expected);
        EXPECT_EQ(browser.status_bitmap_id(), row.icon);
      });
    }
    // The box itself, with the pattern's caption.
    std::thread report([&] {
      // ReportError does not return until its box is answered, so it is started from a second
      // thread while this one plays the user.
      TestBrowser::Run(window, [&](TestBrowser& browser) {
        CSHLIBException error;
        error.Set(__FILE__, __LINE__, 1460);
        browser.ReportError(kOperation, &error);
      });
    });
    // Answer before joining: the other thread is waiting on this box, and joining first would
    // leave both waiting forever.
    auto box = automation::AnswerMessageBox(IDOK);
    // Join before asserting. A failed ASSERT_OK returns from the lambda, and destroying a thread
    // that is still joinable ends the whole process.
    report.join();
    ASSERT_OK(box);
    EXPECT_EQ(box->caption, Text(355));
    EXPECT_EQ(box->text, Text(kOperation) + "\n" + Text(319) + "\n");
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Help: text 348 beside the library, context 0x3000, or 0x5000 while the
// automatic download is set up; the desktop's opener gets the file; a
// missing file is reported by a message box.
TEST(BoxlibBrowser, HelpOpensTheFileBesideTheLibrary) {
  // Declared first and so destroyed last, which keeps the lock held while the rows below create
  // and remove the file.
  const mfd::test::ProgramDirFileLock help_file_lock(Text(348));
  const std::filesystem::path folder =
      std::filesystem::path(mfd::win32::ModulePathOf(&TheBrowserState())).parent_path();
  // The folder comes from the module that holds the browser state object, so the file lies beside
  // that module whatever the current directory is.
  const std::filesystem::path file = folder / Text(348);
  const struct {
    const char* name;
    bool file_there;
    bool auto_download;
    DWORD context;
  } rows[] = {
      {"browser", true, false, 0x3000},
      {"automatic download", true, true, 0x5000},
      {"missing", false, false, 0x3000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Takes the result of both remove calls, so a failed removal does not throw.
    std::error_code ignored;
    if (row.file_there) {
      // The temporary stream is closed at the end of this statement, so the file is complete
      // before the browser looks for it.
      std::ofstream(file) << "help";
    } else {
      std::filesystem::remove(file, ignored);
    }
    // Set before the browser runs and put back to false at the end of the row, so the setting does
    // not leak into later tests.
    TheBrowserState().auto_download_active = row.auto_download;
    // A new opener and an emptied help record for each row make the counts below belong to that
    // row alone.
    mfd::test::RecordingOpener opener;
    ClearRecordedHelpCalls();
    RunBrowser(0, [&](HWND window) {
      ASSERT_OK(automation::ClickMenuItem(window, kCmdHelp));
      // The box must be answered before the Close button is clicked.
      if (!row.file_there) {
        auto box = automation::AnswerMessageBox(IDOK);
        ASSERT_OK(box);
        EXPECT_EQ(box->caption, kHelpMissingCaption);
      }
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    });
    // The help call is recorded once even when the file is missing; what differs then is the
    // message box and the opener, which gets nothing.
    const std::vector<HelpCall> calls = RecordedHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, file.string());
    EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(calls[0].data, row.context);
    const auto opened = opener.Calls();
    if (row.file_there) {
      ASSERT_EQ(opened.size(), 1u);
      // The last element of the recorded call is the file to open.
      EXPECT_EQ(opened[0].back(), file.string());
    } else {
      EXPECT_TRUE(opened.empty());
    }
    std::filesystem::remove(file, ignored);
    TheBrowserState().auto_download_active = false;
  }
}

}  // namespace browser_test
