// The summary dialogs with template 135 and QXLang's texts, read and driven
// through automation: captions and status texts by run state, values
// outside their ranges, the wizard page's empty status, "View Log file"
// reaching the desktop's opener, and the folder selection released with
// the window.

#include "boxclient/autodownload/summary_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/summary_resources.h"
#include "boxclient/devices/device_list.h"
#include "platform/ui/automation.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/memory.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/support/assert_ok.h"
#include "tests/support/recording_opener.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace summary_dialog_test {

namespace automation = mfd::ui::automation;
using namespace std::chrono_literals;

// The order is part of the tests: Texts() reads the controls in this sequence, and the run-state
// test compares the result with a list written in the same sequence. A control added or moved here
// needs the same change in that list.
constexpr int kConfigurationValues[] = {kIdDeviceValue,      kIdBoxValue,    kIdFolderValue,
                                        kIdFormatValue,      kIdCompressionValue,
                                        kIdShrinkValue,      kIdIntervalValue, kIdDeleteValue};
// These five rows describe a run rather than the settings. The wizard page test expects exactly
// five empty strings for them, so its count must follow this list.
constexpr int kStatusValues[] = {kIdStartValue, kIdStopValue, kIdCountValue, kIdSizeValue,
                                 kIdStateValue};

// Gives each test the same known settings, device texts and language module. The dialogs get the
// device texts and the module through their constructors, but read the other settings from the
// shared ADSettings() record, so a test changes what is shown by writing to that record before it
// opens a dialog.
class SummaryDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterResourceTables(SummaryDialogTable(), {}, SummaryBitmapTable());
    // Expected texts are loaded from this module. A fatal failure here makes gtest skip the test
    // body, so no test runs without it.
    ASSERT_NE(language_.get(), nullptr);
    ADSettingsRecord& settings = ADSettings();
    settings.boxLabel = "007 Scans";
    settings.targetFolder = "/home/user/Box downloads/";
    settings.fileFormat = kPdf;
    settings.compression = 2;
    settings.pollMinutes = 15;
    settings.deleteAfterDownload = 1;
    device_.device_name = "Front desk";
    device_.shrink_to_half = 0;
  }
  // Runs even after a failed test, so a folder selection left in the shared record does not carry
  // over into the next test.
  void TearDown() override { ReleaseFolderSelection(ADSettings()); }

  std::string Text(UINT id) const {
    // An id without a string gives "?", which stands out in a failed comparison.
    return mfd::win32::LoadStringText(language_.get(), id).value_or("?");
  }
  // A row's label: its text, then the separator; the value stands alone.
  std::string Label(UINT id) const { return Text(id) + Text(408); }

  // Runs a status dialog modally; `driver` gets its window. Returns the
  // dialog's result.
  INT_PTR RunStatus(int run_state, const std::string& log_path,
                    const std::function<void(HWND)>& driver) {
    // The first callback shows the dialog and blocks in DoModal, while the second finds the window
    // and drives it from outside. DoModal returns only when the dialog ends, which is why each
    // driver finishes by clicking IDOK.
    return mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          auto* summary = new CADSumry(language_.get(), "Mon 09:00", "Mon 10:00",
                                       "3 documents, 7 pages", log_path, "1.50 MB", run_state,
                                       &device_);
          return summary->DoModal();
        },
        [&] {
          auto window = automation::WaitForDialog(kSummaryTemplate);
          // A fatal assertion leaves only this lambda, so the driver is never called without a
          // window.
          ASSERT_OK(window);
          driver(*window);
        });
  }

  static std::vector<std::string> Texts(HWND window, std::span<const int> controls) {
    std::vector<std::string> texts;
    for (const int control : controls) texts.push_back(automation::GetText(window, control).value());
    return texts;
  }

  mfd::win32::Library language_{"QXLang.dll"};
  // Dialogs receive a pointer to this member, so it has to outlive them; as part of the fixture it
  // lasts for the whole test.
  DeviceListTexts device_;
};

TEST_F(SummaryDialogTest, TheCaptionTheCloseButtonAndTheStatusFollowTheRunState) {
  const struct {
    int run_state;
    UINT caption;
    UINT close_text;
    UINT status;
  } rows[] = {
      {2, 389, 3, 439},   // waiting for the next poll
      {0, 390, 10, 437},  // ended well
      {-1, 390, 10, 438}, // failed
  };
  // States 0 and -1 share caption 390 and button text 10, and only the status text tells them
  // apart: 437 against 438.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.run_state);
    const INT_PTR result = RunStatus(row.run_state, "/tmp/LogFile.txt", [&](HWND window) {
      EXPECT_EQ(automation::GetWindowText(window).value(), Text(row.caption));
      EXPECT_EQ(automation::GetText(window, IDOK).value(), Text(row.close_text));
      EXPECT_EQ(automation::GetText(window, kIdViewLogFile).value(), Text(402));
      EXPECT_TRUE(automation::IsVisible(window, kIdViewLogFile).value());
      EXPECT_FALSE(automation::IsVisible(window, kIdBack).value());
      EXPECT_FALSE(automation::IsVisible(window, kIdFinish).value());
      EXPECT_EQ(automation::GetText(window, kIdConfigurationGroup).value(), Text(391));
      EXPECT_EQ(automation::GetText(window, kIdDeleteLabel).value(), Label(510));
      EXPECT_EQ(automation::GetText(window, kIdBoxLabel).value(), Label(392));
      // Traces the fixture's settings to their texts: compression 2 becomes text 333, a blank and
      // text 394; shrink_to_half 0 becomes text 143; 15 minutes becomes "15 " and text 118;
      // deleteAfterDownload 1 becomes text 511.
      EXPECT_EQ(Texts(window, kConfigurationValues),
                (std::vector<std::string>{"Front desk", "007 Scans", "/home/user/Box downloads/",
                                          Text(435), Text(333) + " " + Text(394), Text(143),
                                          "15 " + Text(118), Text(511)}));
      EXPECT_EQ(Texts(window, kStatusValues),
                (std::vector<std::string>{"Mon 09:00", "Mon 10:00", "3 documents, 7 pages",
                                          "1.50 MB", Text(row.status)}));
      // The banner is read as a list of items, and its single item repeats the window caption.
      EXPECT_EQ(automation::GetItems(window, kIdBannerText).value(),
                std::vector<std::string>{Text(row.caption)});
      ASSERT_OK(automation::Click(window, IDOK));
    });
    EXPECT_EQ(result, IDOK);
  }
}

// Every row's label, separator included, is shown whole in its place.
TEST_F(SummaryDialogTest, EveryLabelFitsItsPlace) {
  constexpr int kLabels[] = {kIdDeviceLabel,   kIdBoxLabel,   kIdFolderLabel, kIdFormatLabel,
                             kIdCompressionLabel, kIdShrinkLabel, kIdIntervalLabel,
                             kIdDeleteLabel,   kIdStartLabel, kIdStopLabel,   kIdCountLabel,
                             kIdSizeLabel,     kIdStateLabel};
  RunStatus(0, "/tmp/LogFile.txt", [&](HWND window) {
    // The labels are measured on the thread that owns the window, because the CWnd objects and
    // their device contexts belong to it.
    ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& dialog) {
      for (const int id : kLabels) {
        CWnd* label = dialog.GetDlgItem(id);
        ASSERT_NE(label, nullptr);
        const std::string text = label->GetWindowText();
        RECT place{};
        label->GetWindowRect(&place);
        HDC dc = GetDC(label->m_hWnd);
        SIZE extent{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        ReleaseDC(label->m_hWnd, dc);
        // The rectangle is in screen coordinates, so only its width counts. A label from 100 to
        // 180 has 80 pixels, and a text exactly 80 wide still fits.
        EXPECT_LE(extent.cx, place.right - place.left) << text;
      }
    }));
    ASSERT_OK(automation::Click(window, IDOK));
  });
}

TEST_F(SummaryDialogTest, AFormatOrCompressionOutsideItsRangeShowsNoValue) {
  const struct {
    int file_format;
    // Each row puts both values out of range at once. Compression 3, for example, is one above the
    // 2 that the fixture shows as text.
    int compression;
  } rows[] = {{0, -1}, {5, 3}, {-1, 100}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file_format);
    // Must be set before RunStatus, since the dialog takes both values from the shared record.
    ADSettings().fileFormat = row.file_format;
    ADSettings().compression = row.compression;
    RunStatus(0, "/tmp/LogFile.txt", [&](HWND window) {
      EXPECT_EQ(automation::GetText(window, kIdFormatValue).value(), "");
      EXPECT_EQ(automation::GetText(window, kIdCompressionValue).value(), "");
      ASSERT_OK(automation::Click(window, IDOK));
    });
  }
}

TEST_F(SummaryDialogTest, ViewLogFileHandsAPathWithSpacesToTheOpenerAsOneArgument) {
  const mfd::test::RecordingOpener opener;
  // The blanks, the semicolon and $(x) would be split or expanded if the path went through a shell
  // command line.
  const std::string path = "/tmp/My Temp; folder/SHLIB 12 $(x)/LogFile.txt";
  const INT_PTR result = RunStatus(0, path, [&](HWND window) {
    ASSERT_OK(automation::Click(window, kIdViewLogFile));
    // The opener may be reached some time after the click returns, so the dialog stays open until
    // a call is recorded or ten seconds pass.
    ASSERT_TRUE(mfd::test::WaitUntil([&] { return !opener.Calls().empty(); }, 10s));
    ASSERT_OK(automation::Click(window, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  // The outer list holds calls and the inner one arguments: one call, with the whole path as its
  // single argument.
  EXPECT_EQ(opener.Calls(), (std::vector<std::vector<std::string>>{{path}}));
}

TEST_F(SummaryDialogTest, ClosingReleasesTheFolderSelectionModalOrModeless) {
  for (const bool modal : {true, false}) {
    SCOPED_TRACE(modal ? "modal" : "modeless");
    ADSettingsRecord& settings = ADSettings();
    settings.folderCount = 2;
    // GPTR gives fixed, zeroed memory. Both blocks hold two ints to match folderCount, and
    // ownership passes to the record, whose release must clear all three fields.
    settings.folderNumbers = GlobalAlloc(GPTR, 2 * sizeof(int));
    settings.folderKinds = GlobalAlloc(GPTR, 2 * sizeof(int));
    // Written in the UI callback and read after RunUi returns; atomic because the two callbacks
    // work side by side.
    std::atomic<bool> hidden{false};
    mfd::ui::test::RunUi<int>(
        [&] {
          if (modal) {
            return static_cast<int>(
                (new CADSumry(language_.get(), "", "", "", "/tmp/LogFile.txt", "", 0, &device_))
                    ->DoModal());
          }
          // Allocated on the heap because destroying the window deletes the object; a local
          // variable would be destroyed twice.
          auto* summary =
              new CADSumry(language_.get(), "", "", "", "/tmp/LogFile.txt", "", 2, &device_);
          if (!summary->CreateModeless(nullptr)) return 0;
          // The handle is kept apart from the object, so the later checks and DestroyWindow do not
          // depend on the summary pointer.
          const HWND window = summary->m_hWnd;
          // OK only hides the modeless dialog; it goes with the browser.
          mfd::ui::PumpMessagesUntil([&] { return !IsWindowVisible(window); }, 10s);
          // Both conditions are needed: an invisible window that no longer exists would mean OK
          // had destroyed the dialog instead of hiding it.
          hidden = !IsWindowVisible(window) && IsWindow(window);
          // Hiding must leave the selection alone; the release belongs to the destruction of the
          // window.
          EXPECT_EQ(ADSettings().folderCount, 2) << "still shown";
          DestroyWindow(window);  // deletes the object
          return 1;
        },
        [&] {
          auto window = automation::WaitForDialog(kSummaryTemplate);
          ASSERT_OK(window);
          ASSERT_OK(automation::Click(*window, IDOK));
        });
    // The modal pass never sets the flag, so it is checked only for the modeless one.
    if (!modal) {
      EXPECT_TRUE(hidden.load());
    }
    EXPECT_EQ(settings.folderCount, 0);
    EXPECT_EQ(settings.folderNumbers, nullptr);
    EXPECT_EQ(settings.folderKinds, nullptr);
  }
}

TEST_F(SummaryDialogTest, TheWizardPageShowsTheSettingsWithAnEmptyStatus) {
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] {
        // Unlike the status dialog, the page is a local object that lives until DoModal has
        // returned.
        CADWizardDlgSmry page(language_.get(), &device_);
        return page.DoModal();
      },
      [&] {
        auto window = automation::WaitForDialog(kSummaryTemplate);
        ASSERT_OK(window);
        EXPECT_EQ(automation::GetWindowText(*window).value(), Text(407));
        EXPECT_EQ(automation::GetItems(*window, kIdBannerText).value(),
                  std::vector<std::string>{Text(477)});
        EXPECT_EQ(automation::GetText(*window, kIdBack).value(), Text(383));
        EXPECT_EQ(automation::GetText(*window, kIdFinish).value(), Text(385));
        EXPECT_EQ(automation::GetText(*window, IDOK).value(), Text(3));
        EXPECT_FALSE(automation::IsVisible(*window, kIdViewLogFile).value());
        EXPECT_EQ(automation::GetText(*window, kIdIntervalValue).value(), "15 " + Text(118));
        // The page is given no run results, so all five status rows stay empty while the settings
        // above them are filled in.
        EXPECT_EQ(Texts(*window, kStatusValues), std::vector<std::string>(5, ""));
        ASSERT_OK(automation::Click(*window, IDOK));
      });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(ADSettings().folderCount, 0);
}

}  // namespace summary_dialog_test
