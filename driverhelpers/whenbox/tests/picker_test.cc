// The picker exports as driver user interfaces call them, the dialog driven
// through the automation interface with a fixed clock.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <string>

#include "driverhelpers/whenbox/resources.h"
#include "driverhelpers/whenbox/whenbox.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/module.h"
#include "platform/win32/system_time.h"
#include "platform/win32/text.h"
#include "tests/support/test_locales.h"
#include "tests/support/ui_test_support.h"

namespace mfd::whenbox {
namespace {

namespace automation = mfd::ui::automation;

// Marks the unit on either side of a buffer, so that a write just outside it shows as a changed
// value.
constexpr char16_t kPoison = u'\xA5A5';

// Local time is UTC here, so a moment is the same in both.
std::chrono::system_clock::time_point At(int year, unsigned month, unsigned day, int hour,
                                         int minute, int second) {
  return std::chrono::sys_days{std::chrono::year{year} / month / day} + std::chrono::hours{hour} +
         std::chrono::minutes{minute} + std::chrono::seconds{second};
}

// A buffer of `size` units with poison around it.
struct Guarded {
  // The two extra units are the guards: the caller's buffer starts at index 1 and the rear guard
  // lies at index size + 1.
  explicit Guarded(std::size_t size) : units(size + 2, kPoison) {}
  char16_t* data() { return units.data() + 1; }
  // Reads up to the first zero, so the buffer must hold a terminator. Tests that leave a buffer
  // filled with letters compare it by length instead.
  std::u16string text() { return std::u16string(data()); }
  bool GuardsIntact() const { return units.front() == kPoison && units.back() == kPoison; }
  std::u16string units;
};

// Loads the library and calls its exports by name, with time zone and clock fixed, so that the
// expected texts can be written out. Tests run the dialog through Pick, which hands its window to
// a driver function.
class WhenboxPickerTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The 30 seconds matter: they place the start of the current minute in the past, which the
    // picker must still accept.
    SetNow(At(2026, 3, 5, 13, 4, 30));
    ASSERT_TRUE(library_) << win32::LastLoadError();
    // The names carry the stdcall decoration: "@8" counts the bytes of two 32-bit pointer
    // arguments.
    printer_ = library_.Get<PFN_whenboxPick>("_whenboxPrinter@8");
    fax_ = library_.Get<PFN_whenboxPick>("_whenboxFax@8");
    current_ = library_.Get<PFN_GetCurrTime>("_GetCurrTime@8");
    ASSERT_NE(printer_, nullptr);
    ASSERT_NE(fax_, nullptr);
    ASSERT_NE(current_, nullptr);
  }
  void TearDown() override {
    // Drops the fixed clock and, below, the time zone, so that later tests in the process do not
    // inherit them.
    win32::SetClock({});
    ::unsetenv("TZ");
    ::tzset();
  }

  static void SetNow(std::chrono::system_clock::time_point now) {
    // The moment is captured by value because the clock function outlives this call.
    win32::SetClock([now] { return now; });
  }

  // Runs the export and, beside it, a second function that waits for the dialog and passes it to
  // the driver. The driver has to end the dialog with OK or Cancel, since the export returns its
  // result only after that.
  int Pick(PFN_whenboxPick pick, std::function<void(HWND)> driver) {
    return ui::test::RunUi<int>([&] { return pick(display_.data(), machine_.data()); }, [&] {
      Result<HWND> dialog = automation::WaitForDialog(kDateTimeDialog);
      // A failed wait leaves the function here, before the driver could use a missing window.
      ASSERT_OK(dialog);
      driver(*dialog);
    });
  }

  // The date picker's upper bound and the time picker's format of a dialog
  // opened now.
  void ReadPickers(PFN_whenboxPick pick, SYSTEMTIME* latest, std::string* format) {
    Pick(pick, [&](HWND dialog) {
      // The controls are read on the thread that owns them, and before the click on Cancel closes
      // the dialog.
      EXPECT_OK(automation::OnWindowThread(dialog, [&](CWnd& wnd) {
        SYSTEMTIME earliest{};
        static_cast<CDateTimeCtrl*>(wnd.GetDlgItem(kIdDatePicker))->GetRange(&earliest, latest);
        *format = static_cast<CDateTimeCtrl*>(wnd.GetDlgItem(kIdTimePicker))->GetFormat();
      }));
      EXPECT_OK(automation::Click(dialog, IDCANCEL));
    });
  }

  win32::Library library_{"whenbox.dll"};
  PFN_whenboxPick printer_ = nullptr;
  PFN_whenboxPick fax_ = nullptr;
  PFN_GetCurrTime current_ = nullptr;
  Guarded display_{WHENBOX_DISPLAY_SIZE};
  Guarded machine_{WHENBOX_MACHINE_SIZE};
};

TEST_F(WhenboxPickerTest, LatestDateByModeAndDay) {
  struct Row {
    const char* why;
    bool fax;
    std::chrono::system_clock::time_point now;
    WORD year, month, day;
  };
  // Fax rows step one month and cut the day: 31 January becomes 29 February in 2024 but 28
  // February in 2100, and December rolls into the next year. Printer rows keep month and day in
  // 2037, where 29 February does not exist.
  const Row rows[] = {
      {"fax, 31 January of a leap year", true, At(2024, 1, 31, 9, 0, 0), 2024, 2, 29},
      {"fax, 31 January of 2100, no leap year", true, At(2100, 1, 31, 9, 0, 0), 2100, 2, 28},
      {"fax, 31 March", true, At(2026, 3, 31, 9, 0, 0), 2026, 4, 30},
      {"fax, 15 December", true, At(2026, 12, 15, 9, 0, 0), 2027, 1, 15},
      {"printer, 29 February", false, At(2028, 2, 29, 9, 0, 0), 2037, 2, 28},
      {"printer, 31 December", false, At(2026, 12, 31, 9, 0, 0), 2037, 12, 31},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Replaces the clock from SetUp before the dialog opens, because the limit depends on the time
    // at opening.
    SetNow(row.now);
    SYSTEMTIME latest{};
    std::string format;
    ReadPickers(row.fax ? fax_ : printer_, &latest, &format);
    EXPECT_EQ(latest.wYear, row.year);
    EXPECT_EQ(latest.wMonth, row.month);
    EXPECT_EQ(latest.wDay, row.day);
  }
}

// The picker's format and both texts of the current time, for locales the
// test compiles.
TEST_F(WhenboxPickerTest, FormatAndTextsFollowTheLocale) {
  struct Row {
    const char* locale;
    const char* picker_format;
    const char16_t* display;
  };
  // The rows differ in clock, zero padding and separator. In the Japanese one the separator stands
  // between hour and minute, while the sign after the minutes appears in the display text but not
  // in the picker's format.
  const Row rows[] = {
      {"C", "h:mm tt", u"3/5/2026 1:04 PM"},
      {"en_US.UTF-8", "hh:mm tt", u"03/05/2026 01:04 PM"},  // %r is %I:%M:%S %p
      {"de_DE.UTF-8", "HH:mm", u"05.03.2026 13:04"},
      {"fi_FI.UTF-8", "HH.mm", u"05.03.2026 13.04"},
      {"ja_JP.UTF-8", "HH時mm", u"2026年03月05日 13時04分"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    mfd::test::ScopedLocale locale(row.locale);
    ASSERT_TRUE(locale.ok());
    SYSTEMTIME latest{};
    std::string format;
    ReadPickers(fax_, &latest, &format);
    EXPECT_EQ(format, row.picker_format);

    Guarded display(WHENBOX_DISPLAY_SIZE);
    Guarded machine(WHENBOX_MACHINE_SIZE);
    // Filled without a terminator, so that the check of the tail below fails if old units survive
    // behind the new text.
    std::fill(display.data(), display.data() + WHENBOX_DISPLAY_SIZE, u'x');
    EXPECT_EQ(current_(display.data(), machine.data()), 1);
    EXPECT_EQ(display.text(), row.display);
    EXPECT_EQ(machine.text(), u"20260305 1304");
    // The display buffer was cleared before: zeros up to its end.
    const std::size_t length = display.text().size();
    EXPECT_EQ(std::u16string(display.data() + length, WHENBOX_DISPLAY_SIZE - length),
              std::u16string(WHENBOX_DISPLAY_SIZE - length, u'\0'));
    EXPECT_TRUE(display.GuardsIntact());
    EXPECT_TRUE(machine.GuardsIntact());
  }
}

// At 13:04:30 the entry 13:04:00 is 30 seconds old, yet it passes because the comparison sets the
// seconds of both sides to 0.
TEST_F(WhenboxPickerTest, CurrentMinuteIsAcceptedAndTheTextsWritten) {
  // The buffer starts out as poison and the copied prefix brings no terminator, so the zeros must
  // be there first for the append to find its end.
  std::fill(display_.data(), display_.data() + WHENBOX_DISPLAY_SIZE, u'\0');
  std::u16string prefix = u"Envoi : ";
  std::copy(prefix.begin(), prefix.end(), display_.data());
  EXPECT_EQ(Pick(fax_, [](HWND dialog) {
              EXPECT_OK(automation::SetText(dialog, kIdTimePicker, "13:04:00"));
              EXPECT_OK(automation::Click(dialog, IDOK));
            }),
            1);
  EXPECT_EQ(display_.text(), u"Envoi : 3/5/2026 1:04 PM") << "appended to the caller's text";
  EXPECT_EQ(machine_.text(), u"20260305 1304");
  EXPECT_TRUE(display_.GuardsIntact());
  EXPECT_TRUE(machine_.GuardsIntact());
}

TEST_F(WhenboxPickerTest, DisplayTextStaysWithinTheBuffer) {
  // A caller's text that leaves room for a few units only.
  std::fill(display_.data(), display_.data() + WHENBOX_DISPLAY_SIZE, u'\0');
  // Six zero units remain: five take the start of "3/5/2026 1:04 PM", which is "3/5/2", and the
  // sixth stays the terminator.
  std::fill(display_.data(), display_.data() + WHENBOX_DISPLAY_SIZE - 6, u'z');
  EXPECT_EQ(Pick(printer_, [](HWND dialog) { EXPECT_OK(automation::Click(dialog, IDOK)); }), 1);
  EXPECT_EQ(display_.text(), std::u16string(WHENBOX_DISPLAY_SIZE - 6, u'z') + u"3/5/2");
  EXPECT_TRUE(display_.GuardsIntact());
}

// 13:03:59 belongs to the minute before the current 13:04, so OK must lead to the warning instead
// of a result. The driver answers the warning, looks at the dialog again and only then cancels it.
TEST_F(WhenboxPickerTest, EarlierMinuteIsWarnedAndTheDialogStays) {
  bool focus_on_time = false;
  const int result = Pick(printer_, [&](HWND dialog) {
    EXPECT_OK(automation::SetText(dialog, kIdTimePicker, "13:03:59"));
    EXPECT_OK(automation::Click(dialog, IDOK));
    // The warning is waited for and answered before the dialog is examined, since the focus is
    // expected on the time picker only after it closes.
    Result<automation::MessageBoxInfo> box = automation::WaitForMessageBox();
    ASSERT_OK(box);
    EXPECT_EQ(box->text, "L'heure programmée est déjà passée !");
    EXPECT_EQ(box->caption, "Erreur");
    EXPECT_EQ(box->type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_OK(automation::AnswerMessageBox(IDOK));
    EXPECT_OK(automation::OnWindowThread(dialog, [&](CWnd&) {
      // Focus is asked for on the dialog's thread, as Win32 keeps it per thread; the flag carries
      // the answer out to the check at the end.
      CWnd* focus = CWnd::GetFocus();
      focus_on_time = focus != nullptr && focus->GetDlgCtrlID() == kIdTimePicker;
    }));
    // Finding the OK button still visible shows that the first click did not close the dialog.
    Result<bool> open = automation::IsVisible(dialog, IDOK);
    ASSERT_OK(open);
    EXPECT_TRUE(*open) << "still open";
    EXPECT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(focus_on_time);
}

// Both buffers start full of letters, so clearing and leaving alone can be told apart: the display
// must become all zeros, the machine text must keep each "m".
TEST_F(WhenboxPickerTest, CancelClearsTheDisplayAndKeepsTheMachineText) {
  std::fill(display_.data(), display_.data() + WHENBOX_DISPLAY_SIZE, u'd');
  std::fill(machine_.data(), machine_.data() + WHENBOX_MACHINE_SIZE, u'm');
  EXPECT_EQ(Pick(fax_, [](HWND dialog) { EXPECT_OK(automation::Click(dialog, IDCANCEL)); }),
            IDCANCEL);
  // Compared over the full size, since reading to the first zero would miss letters left behind
  // it.
  EXPECT_EQ(std::u16string(display_.data(), WHENBOX_DISPLAY_SIZE),
            std::u16string(WHENBOX_DISPLAY_SIZE, u'\0'));
  EXPECT_EQ(std::u16string(machine_.data(), WHENBOX_MACHINE_SIZE),
            std::u16string(WHENBOX_MACHINE_SIZE, u'm'));
  EXPECT_TRUE(display_.GuardsIntact());
  EXPECT_TRUE(machine_.GuardsIntact());
}

TEST_F(WhenboxPickerTest, DialogThatCannotRunGivesMinusOne) {
  std::fill(display_.data(), display_.data() + WHENBOX_DISPLAY_SIZE, u'd');
  std::fill(machine_.data(), machine_.data() + WHENBOX_MACHINE_SIZE, u'm');
  // A quit already posted ends the dialog's loop before it runs.
  PostQuitMessage(0);
  // Called directly instead of through Pick, because no dialog stays open for a driver to find.
  EXPECT_EQ(fax_(display_.data(), machine_.data()), -1);
  MSG msg{};
  // Takes out a quit message that may still be queued, so that it cannot end the message loop of a
  // later test.
  PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  EXPECT_EQ(std::u16string(display_.data(), WHENBOX_DISPLAY_SIZE),
            std::u16string(WHENBOX_DISPLAY_SIZE, u'\0'));
  EXPECT_EQ(std::u16string(machine_.data(), WHENBOX_MACHINE_SIZE),
            std::u16string(WHENBOX_MACHINE_SIZE, u'm'));
}

}  // namespace
}  // namespace mfd::whenbox
