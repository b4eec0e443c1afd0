// The schedule and time exports as drivers call them, the dialog driven
// through the automation interface.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/ui/automation.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/win32/module.h"
#include "platform/win32/system_time.h"
#include "printassist/printassist.h"
#include "printassist/schedule_dialog.h"
#include "printassist/schedule_time.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace mfd::printassist {
namespace {

namespace automation = mfd::ui::automation;

// Local time, not UTC, because the pickers and the display text work in local time.
SYSTEMTIME Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

// Takes a text such as T1782900000 apart: the T is checked and the rest is read as a 64-bit
// number, so times after 2038 fit.
long long SecondsOf(const char* text) {
  EXPECT_EQ(text[0], 'T') << text;
  return std::atoll(text + 1);
}

// Builds the text typed into the time picker, with the seconds fixed at zero: 9:05 becomes
// 09:05:00.
std::string PickerText(const SYSTEMTIME& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:00", t.wHour, t.wMinute);
  return text;
}

// Loads the library for each test and looks up the exports by their decorated stdcall names. The
// number after the @ is the size of the arguments in bytes: 12 for three of four bytes, 8 for two.
// The text buffers are members, so a test reads them after the call has returned.
class ScheduleExportsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_) << win32::LastLoadError();
    schedule_ = library_.Get<PFN_ScheduleDateTime>("_ScheduleDateTime@12");
    schedule16_ = library_.Get<PFN_ScheduleDateTime16>("_ScheduleDateTime16@8");
    ASSERT_NE(schedule_, nullptr);
    ASSERT_NE(schedule16_, nullptr);
  }

  // Runs the export with a driver for its dialog. The driver has to close the dialog with OK or
  // Cancel, since the export returns only then; the result is 1 for OK and 0 for Cancel.
  int Schedule(int range_mode, std::function<void(HWND)> driver) {
    return ui::test::RunUi<int>([&] { return schedule_(display_, seconds_, range_mode); },
                                [&] {
                                  Result<HWND> dialog = automation::WaitForDialog(kScheduleDialog);
                                  ASSERT_OK(dialog);
                                  driver(*dialog);
                                });
  }

  // Declared before the function pointers because they point into it; they are valid only while it
  // stays loaded.
  win32::Library library_{"printassist.dll"};
  PFN_ScheduleDateTime schedule_ = nullptr;
  PFN_ScheduleDateTime16 schedule16_ = nullptr;
  char display_[PRINTASSIST_DISPLAY_TIME_SIZE] = {};
  char seconds_[PRINTASSIST_SECONDS_TIME_SIZE] = {};
};

// Presses OK as a person does when the minute may turn while the dialog
// opens: the minute shown is then past, the dialog says so and shows the
// new one, and OK again takes it.
testing::AssertionResult PressOkOnTheShownMinute(HWND dialog) {
  RETURN_FAILURE_IF_NOT_OK(automation::Click(dialog, IDOK));
  std::string failure;
  const bool closed = mfd::test::WaitUntil(
      [&] {
        // With the dialog gone, OK was accepted and the wait ends. This is checked first, so the
        // message box is looked for only while the dialog is still open.
        if (!automation::FindWindow({std::nullopt, kScheduleDialog, std::nullopt, true}).ok()) return true;
        if (automation::FindWindow({std::nullopt, std::nullopt, automation::Kind::kMessageBox, true}).ok()) {
          Result<automation::MessageBoxInfo> box = automation::AnswerMessageBox(IDOK);
          if (!box.ok()) {
            failure = "the box was not answered: " + box.error().message;
          } else if (box->text != "Scheduled time has already elapsed.") {
            failure = "the box says " + box->text;
          } else if (!automation::Click(dialog, IDOK).ok()) {
            // The next poll then sees either a closed dialog or another message, so a second turn
            // of the minute is handled the same way.
            failure = "OK could not be pressed again";
          }
        }
        // A failure also ends the wait early, with the same true as a closed dialog. That is why
        // failure is checked before closed below.
        return !failure.empty();
      },
      std::chrono::seconds(60), std::chrono::milliseconds(20));
  if (!failure.empty()) return testing::AssertionFailure() << failure;
  if (!closed) return testing::AssertionFailure() << "the dialog stayed open after OK";
  return testing::AssertionSuccess();
}

TEST_F(ScheduleExportsTest, CurrentMinutePassesOnTheWholeMinute) {
  const std::time_t before = std::time(nullptr);
  EXPECT_EQ(Schedule(0, [](HWND dialog) { EXPECT_TRUE(PressOkOnTheShownMinute(dialog)); }), 1);
  const long long chosen = SecondsOf(seconds_);
  EXPECT_EQ(chosen % 60, 0) << seconds_;
  EXPECT_LE(chosen, std::time(nullptr));
  // The chosen time is cut to the minute and so may lie before the start: begun at 10:30:45, the
  // result can be 10:30:00. Two minutes of slack cover that.
  EXPECT_GT(chosen, before - 120);
  EXPECT_FALSE(std::string(display_).empty());
}

TEST_F(ScheduleExportsTest, PreviousMinuteIsRefusedAndTheDialogStays) {
  const SYSTEMTIME now = Now();
  // Just after midnight the previous minute belongs to yesterday, and the test changes the time
  // picker but not the date.
  if (now.wHour == 0 && now.wMinute == 0) GTEST_SKIP() << "no earlier minute today";
  SYSTEMTIME previous = now;
  // Borrows from the hour: 10:00 becomes 9:59. The skip above keeps the hour from going below
  // zero.
  if (previous.wMinute == 0) {
    --previous.wHour;
    previous.wMinute = 59;
  } else {
    --previous.wMinute;
  }
  const int result = Schedule(0, [&](HWND dialog) {
    EXPECT_OK(automation::SetText(dialog, kIdScheduleTime, PickerText(previous)));
    EXPECT_OK(automation::Click(dialog, IDOK));
    Result<automation::MessageBoxInfo> box = automation::WaitForMessageBox();
    ASSERT_OK(box);
    EXPECT_EQ(box->text, "Scheduled time has already elapsed.");
    EXPECT_EQ(box->caption, "VANDRIX v-KORALT620-940");
    EXPECT_OK(automation::AnswerMessageBox(IDOK));
    // That Cancel can still be clicked shows the dialog stayed open after the refusal; it also
    // lets the export return.
    EXPECT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
}

TEST_F(ScheduleExportsTest, CancelGivesTheTextsOfNow) {
  const std::time_t before = std::time(nullptr);
  // Cancel returns 0 but still fills both buffers, with the present moment down to the second and
  // not cut to the minute.
  EXPECT_EQ(Schedule(0, [](HWND dialog) { EXPECT_OK(automation::Click(dialog, IDCANCEL)); }), 0);
  const long long now = SecondsOf(seconds_);
  EXPECT_GE(now, before);
  EXPECT_LE(now, std::time(nullptr));
  EXPECT_FALSE(std::string(display_).empty());

  // The 16 variant writes a compact text in place of the T number: eight digits of date, a space
  // and four of time, 13 characters.
  char compact[PRINTASSIST_SECONDS_TIME_SIZE] = {};
  const int result = ui::test::RunUi<int>([&] { return schedule16_(display_, compact); }, [] {
    Result<HWND> dialog = automation::WaitForDialog(kScheduleDialog);
    ASSERT_OK(dialog);
    EXPECT_OK(automation::Click(*dialog, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::string(compact).size(), 13u) << compact;
}

TEST_F(ScheduleExportsTest, DatePickerRangeByMode) {
  struct Row {
    int mode;
    const char* reason;
  };
  for (const Row row : {Row{1, "one month ahead"}, Row{2, "up to 17 January 2038"}}) {
    SCOPED_TRACE(row.reason);
    SYSTEMTIME latest{};
    Schedule(row.mode, [&](HWND dialog) {
      // The control is read on the thread that owns the window. The range lands in latest, which
      // outlives the dialog and is compared after the export has returned.
      EXPECT_OK(automation::OnWindowThread(dialog, [&](CWnd& wnd) {
        SYSTEMTIME earliest{};
        static_cast<CDateTimeCtrl*>(wnd.GetDlgItem(kIdScheduleDate))->GetRange(&earliest, &latest);
      }));
      EXPECT_OK(automation::Click(dialog, IDCANCEL));
    });
    // SYSTEMTIME holds the day of the week before the day, so {2038, 1, 0, 17} is 17 January with
    // the weekday left at 0. Only year, month and day are compared.
    const SYSTEMTIME expected = row.mode == 1 ? AddOneMonth(Now()) : SYSTEMTIME{2038, 1, 0, 17};
    EXPECT_EQ(latest.wYear, expected.wYear);
    EXPECT_EQ(latest.wMonth, expected.wMonth);
    EXPECT_EQ(latest.wDay, expected.wDay);
  }
}

TEST_F(ScheduleExportsTest, CurrentTimeTexts) {
  auto pjl = library_.Get<PFN_GetCurrentTimePJL>("_GetCurrentTimePJL@4");
  auto display = library_.Get<PFN_GetCurrentTimeS>("_GetCurrentTimeS@4");
  ASSERT_NE(pjl, nullptr);
  ASSERT_NE(display, nullptr);
  const std::time_t before = std::time(nullptr);
  EXPECT_EQ(pjl(seconds_), 1);
  const long long now = SecondsOf(seconds_);
  EXPECT_GE(now, before) << "seconds included";
  EXPECT_LE(now, std::time(nullptr));
  EXPECT_EQ(display(display_), 1);
  const SYSTEMTIME local = Now();
  // The same moment is given as date and as time, since DisplayText takes the two from separate
  // arguments.
  EXPECT_EQ(std::string(display_), DisplayText(local, local));
}

}  // namespace
}  // namespace mfd::printassist
