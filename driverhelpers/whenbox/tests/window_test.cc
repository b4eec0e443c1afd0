// The scheduled-time dialog in a real window (the rendering backend on a
// virtual display, under a window manager), used as a person does: Tab to
// the time, type its digits, Return or Escape, and the caller's buffers
// read back.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "driverhelpers/whenbox/resources.h"
#include "driverhelpers/whenbox/whenbox.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/wx/tests/on_screen_test.h"
#include "platform/win32/module.h"
#include "platform/win32/system_time.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace mfd::whenbox {
namespace {

using namespace ui::wx::on_screen;  // NOLINT: the on-screen tests' vocabulary

constexpr auto kLimit = std::chrono::seconds(20);

class WhenboxWindowTest : public OnScreenTest {
 protected:
  void SetUp() override {
    OnScreenTest::SetUp();
    if (HasFatalFailure()) return;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 5 March 2026, 13:04:30 (local time is UTC here).
    const auto now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 5} + std::chrono::hours{13} +
                     std::chrono::minutes{4} + std::chrono::seconds{30};
    win32::SetClock([now] { return now; });
    ASSERT_TRUE(library_) << win32::LastLoadError();
    fax_ = library_.Get<PFN_whenboxPick>("_whenboxFax@8");
    ASSERT_NE(fax_, nullptr);
  }
  void TearDown() override {
    win32::SetClock({});
    ::unsetenv("TZ");
    ::tzset();
  }

  // Runs the fax picker with `person` at the keyboard once the dialog is the
  // active window.
  int Pick(const std::function<void(HWND)>& person) {
    display_.assign(WHENBOX_DISPLAY_SIZE, u'd');
    display_[0] = u'\0';
    machine_.assign(WHENBOX_MACHINE_SIZE, u'm');
    return ui::test::RunUi<int>([&] { return fax_(display_.data(), machine_.data()); },
                                [&] {
                                  auto dialog = automation::WaitForDialog(kDateTimeDialog);
                                  ASSERT_TRUE(dialog);
                                  const auto top = Shown(*dialog);
                                  ASSERT_TRUE(WaitUntilActive(top.text)) << top.text;
                                  person(*dialog);
                                },
                                kLimit);
  }

  std::u16string Display() const { return std::u16string(display_.data()); }
  std::u16string Machine() const { return std::u16string(machine_.data(), WHENBOX_MACHINE_SIZE - 1); }

  win32::Library library_{"whenbox.dll"};
  PFN_whenboxPick fax_ = nullptr;
  std::u16string display_;
  std::u16string machine_;
};

// The time picker's hour and minute in the model.
std::string ModelTime(HWND dialog) {
  std::string shown;
  (void)automation::OnWindowThread(dialog, [&](CWnd& wnd) {
    SYSTEMTIME t{};
    static_cast<CDateTimeCtrl*>(wnd.GetDlgItem(kIdTimePicker))->GetTime(&t);
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u", t.wHour, t.wMinute);
    shown = text;
  });
  return shown;
}

// Types the digits of `hhmm` into the focused time field and waits until
// the model holds them.
void TypeTime(HWND dialog, const std::string& hhmm) {
  ASSERT_TRUE(TypeText(hhmm));
  const std::string expected = hhmm.substr(0, 2) + ":" + hhmm.substr(2, 2);
  EXPECT_TRUE(mfd::test::WaitUntil([&] { return ModelTime(dialog) == expected; }, kLimit))
      << "typed " << hhmm << ", the model holds " << ModelTime(dialog);
}

TEST_F(WhenboxWindowTest, TypedTimeIsWhatTheCallerGets) {
  struct Row {
    const char* why;
    std::vector<std::string> keys;  // after Tab and the typed time
    int result;
    const char16_t* display;
    const char16_t* machine;
  };
  const Row rows[] = {
      {"Return presses OK", {"Return"}, IDOK, u"3/5/2026 3:30 PM", u"20260305 1530"},
      {"Escape cancels", {"Escape"}, IDCANCEL, u"", u"mmmmmmmmmmmmm"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const int result = Pick([&](HWND dialog) {
      ASSERT_TRUE(PressKeys({"Tab"}));  // from the date to the time
      TypeTime(dialog, "1530");
      ASSERT_TRUE(PressKeys(row.keys));
    });
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(Display(), row.display);
    EXPECT_EQ(Machine(), row.machine);
  }
}

// The field shows the time as the caller gets it, hours and minutes with
// the marker, whatever a person types.
TEST_F(WhenboxWindowTest, TimeShowsAsTheCallerGetsIt) {
  const int result = Pick([&](HWND dialog) {
    const HWND time = Controls(dialog, {kIdTimePicker})[kIdTimePicker].first;
    EXPECT_TRUE(WaitForWidget(time, [](const auto& v) { return v.text == "1:04 PM"; }, kLimit))
        << "the field shows " << ui::wx::ViewWidget(time)->text;
    ASSERT_TRUE(PressKeys({"Tab"}));
    TypeTime(dialog, "1530");
    EXPECT_TRUE(WaitForWidget(time, [](const auto& v) { return v.text == "3:30 PM"; }, kLimit))
        << "the field shows " << ui::wx::ViewWidget(time)->text;
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Display(), u"3/5/2026 3:30 PM");
}

// The date shows the user's short date and is typed in its order; the
// caller gets the date typed.
TEST_F(WhenboxWindowTest, TypedDateIsWhatTheCallerGets) {
  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, "Control Panel\\International");
  ASSERT_EQ(key.SetString("sShortDate", "dd.MM.yyyy"), ERROR_SUCCESS);
  const int result = Pick([&](HWND dialog) {
    const HWND date = Controls(dialog, {kIdDatePicker})[kIdDatePicker].first;
    EXPECT_TRUE(WaitForWidget(
        date, [](const auto& v) { return v.focused && v.text == "05.03.2026" && v.text_to == 2; }, kLimit))
        << "the field shows " << ui::wx::ViewWidget(date)->text;
    ASSERT_TRUE(TypeText("1203"));
    EXPECT_TRUE(WaitForWidget(date, [](const auto& v) { return v.text == "12.03.2026"; }, kLimit))
        << "the field shows " << ui::wx::ViewWidget(date)->text;
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Display(), u"12.03.2026 1:04 PM");
  EXPECT_EQ(Machine(), u"20260312 1304");
}

// After the warning the time has the focus with its hours current: a
// person types the time again at once, clicks its hours first, or gives up.
TEST_F(WhenboxWindowTest, EarlierTimeIsWarnedAndTheDialogStays) {
  enum class Again { kNo, kAtOnce, kClickingTheHours };
  struct Row {
    const char* why;
    Again again;
    int result;
    const char16_t* display;
    const char16_t* machine;
  };
  const Row rows[] = {
      {"typed again at once", Again::kAtOnce, IDOK, u"3/5/2026 2:00 PM", u"20260305 1400"},
      {"typed again after a click", Again::kClickingTheHours, IDOK, u"3/5/2026 2:00 PM", u"20260305 1400"},
      {"Escape after the warning", Again::kNo, IDCANCEL, u"", u"mmmmmmmmmmmmm"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const int result = Pick([&](HWND dialog) {
      ASSERT_TRUE(PressKeys({"Tab"}));
      TypeTime(dialog, "1200");
      ASSERT_TRUE(PressKeys({"Return"}));
      ASSERT_TRUE(WaitUntilActive("Erreur", kLimit)) << "no warning on the screen";
      ASSERT_TRUE(PressKeys({"Return"}));
      const auto top = Shown(dialog);
      ASSERT_TRUE(WaitUntilActive(top.text, kLimit)) << "the dialog is not active again";
      const HWND time = Controls(dialog, {kIdTimePicker})[kIdTimePicker].first;
      if (row.again == Again::kNo) {
        ASSERT_TRUE(PressKeys({"Escape"}));
        return;
      }
      if (row.again == Again::kClickingTheHours) ui::wx::test_support::ClickAt(Shown(time), 4);
      // "12:00 PM": the hours are the first two characters.
      EXPECT_TRUE(WaitForWidget(
          time, [](const auto& v) { return v.focused && v.text_from == 0 && v.text_to == 2; }, kLimit))
          << "the hours are not current";
      TypeTime(dialog, "1400");
      ASSERT_TRUE(PressKeys({"Return"}));
    });
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(Display(), row.display);
    EXPECT_EQ(Machine(), row.machine);
  }
}

}  // namespace
}  // namespace mfd::whenbox
