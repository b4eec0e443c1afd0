// The code and schedule dialogs in real windows (the rendering backend on a
// virtual display, under a window manager), typed into and clicked as a
// person does: keys past a code's limit are refused where the caret is, the
// dialog's change checks see what the box shows, the date's calendar closes
// without closing the dialog, and the caller gets what was typed.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/wx/tests/on_screen_test.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "platform/win32/system_time.h"
#include "printassist/code_dialogs.h"
#include "printassist/primary_tab_dialog.h"
#include "printassist/printassist.h"
#include "printassist/schedule_dialog.h"
#include "printassist/tab_dialogs_ids.h"
#include "printassist/tab_printing_dialog.h"
#include "printassist/tests/printers_fixture.h"
#include "printassist/tests/window_fixture.h"

namespace mfd::printassist {
namespace {

using namespace ui::wx::on_screen;  // NOLINT: the on-screen tests' vocabulary

using test::WindowTest;

// Waits for dialog `id` to be the active window with `edit` focused; the
// edit's handle.
HWND WaitForTyping(UINT id, int edit) {
  const HWND dialog = test::WaitForActiveDialog(id);
  if (dialog == nullptr) return nullptr;
  const HWND hwnd = test::ControlOf(dialog, edit);
  EXPECT_TRUE(test::WaitForFocus(hwnd)) << "the code box has no focus";
  return hwnd;
}

// Types `typed` and waits until the box shows `shown` with the caret after it.
void TypeAndSee(HWND edit, const std::string& typed, const std::string& shown) {
  ASSERT_TRUE(TypeText(typed));
  auto view = WaitForWidget(edit, [&](const WidgetView& v) {
    return v.text == shown && v.text_from == static_cast<int>(shown.size()) && v.text_to == v.text_from;
  }, std::chrono::seconds(20));
  EXPECT_TRUE(view) << "typed " << typed << ", the box shows " << ui::wx::ViewWidget(edit)->text << " (caret "
                    << ui::wx::ViewWidget(edit)->text_from << ")";
}

struct CodeCase {
  const char* name;
  std::vector<std::string> typed;  // each typed, then Return
  std::vector<std::string> shown;  // what the box shows after each
  const char* code;                // what the caller gets
};

TEST_F(WindowTest, DepartmentCodeIsWhatWasTyped) {
  auto validate = Get<PFN_ValidateDepartmentCode>("_ValidateDepartmentCode@4");
  const CodeCase cases[] = {
      // The sixth and seventh keys are refused; the caret stays at the end.
      {"past the limit", {"1234567"}, {"12345"}, "12345"},
      // All zeros leaves the code selected; the next digits replace it.
      {"zeros typed over", {"00000", "24680"}, {"00000", "24680"}, "24680"},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    char code[PRINTASSIST_DEPT_CODE_SIZE + 2];
    std::memset(code, 'X', sizeof code);
    code[0] = '\0';
    const int result = test::RunWithUi([&] { return validate(code); }, [&] {
      const HWND edit = WaitForTyping(kDeptCodeDialog, kIdDeptCode);
      ASSERT_NE(edit, nullptr);
      for (std::size_t i = 0; i < c.typed.size(); ++i) {
        TypeAndSee(edit, c.typed[i], c.shown[i]);
        ASSERT_TRUE(PressKeys({"Return"}));
        if (i + 1 == c.typed.size()) break;
        EXPECT_TRUE(WaitForWidget(edit, [](const WidgetView& v) {
          return v.focused && v.text_from == 0 && v.text_to == static_cast<int>(kCodeDigits);
        }, std::chrono::seconds(20))) << "the refused code is not shown selected";
      }
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(code, c.code);
    EXPECT_EQ(code[PRINTASSIST_DEPT_CODE_SIZE], 'X');
  }
}

TEST_F(WindowTest, DinKeepsDigitsAndItsLimit) {
  auto validate = Get<PFN_ValidateDIN>("_ValidateDIN@4");
  const CodeCase cases[] = {
      {"past the limit", {"5432109"}, {"54321"}, "54321"},
      // The change check cuts at the letter; typing goes on after the digits.
      {"a letter cut", {"12a", "345"}, {"12", "12345"}, "12345"},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    char din[PRINTASSIST_DEPT_CODE_SIZE + 2];
    std::memset(din, 'X', sizeof din);
    din[0] = '\0';
    const int result = test::RunWithUi([&] { return validate(din); }, [&] {
      const HWND edit = WaitForTyping(kInvalidDinDialog, kIdDin);
      ASSERT_NE(edit, nullptr);
      for (std::size_t i = 0; i < c.typed.size(); ++i) TypeAndSee(edit, c.typed[i], c.shown[i]);
      ASSERT_TRUE(PressKeys({"Return"}));
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(din, c.code);
  }
}

constexpr auto kScreenLimit = std::chrono::seconds(20);

// The box password dialog as the box check opens it, showing the password
// the caller holds: the box gets the focus with that text selected, so what
// is typed replaces it, also when a refused entry is shown again.
TEST_F(WindowTest, BoxPasswordIsWhatWasTyped) {
  test::InstallPrinters();
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(test::StartDevices(sim)) << sim.Log();
  auto check = Get<PFN_CheckBoxPassword>("CheckBoxPassword");
  struct Row {
    const char* name;
    const char* stored;              // the caller's password, refused for box 2
    std::vector<std::string> typed;  // each typed over what the box shows, then Return
  } rows[] = {
      {"the stored password typed over", "1", {"12345"}},
      // 00001 opens box 1 only: the dialog comes back showing it.
      {"a refused entry typed over", "", {"00001", "12345"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char printer[] = "Codes Printer", family[] = "7", box[] = "2";
    std::string stored = row.stored;
    char out[8] = {};
    const int result = test::RunOnScreen([&] { return check(printer, family, box, stored.data(), out, nullptr); }, [&] {
      std::string shown = row.stored;
      for (const std::string& typed : row.typed) {
        const HWND dialog = test::WaitForActiveDialog(kBoxPasswordDialog);
        ASSERT_NE(dialog, nullptr);
        const HWND edit = test::ControlOf(dialog, kIdBoxPassword);
        ASSERT_TRUE(test::WaitForFocus(edit)) << "the password box has no focus";
        EXPECT_TRUE(WaitForWidget(edit, [&](const WidgetView& v) {
          return v.text == shown && v.text_from == 0 && v.text_to == static_cast<int>(shown.size());
        }, kScreenLimit)) << "the box does not show " << shown << " selected";
        TypeAndSee(edit, typed, typed);
        ASSERT_TRUE(PressKeys({"Return"}));
        ASSERT_TRUE(automation::WaitForWindowGone(dialog, kScreenLimit));
        shown = typed;
      }
    });
    EXPECT_EQ(result, 0) << "12345 opens box 2";
    EXPECT_EQ(std::string(out, ::strnlen(out, kCodeDigits)), "12345");
  }
}

// The schedule dialog at 5 March 2026, 09:04:30 (local time is UTC here).
class ScheduleWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const auto now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 5} + std::chrono::hours{9} +
                     std::chrono::minutes{4} + std::chrono::seconds{30};
    win32::SetClock([now] { return now; });
    schedule_ = Get<PFN_ScheduleDateTime>("_ScheduleDateTime@12");
  }
  void TearDown() override {
    win32::SetClock({});
    ::unsetenv("TZ");
    ::tzset();
  }

  // Runs the dialog (a month's range) with `person` at the keyboard and
  // mouse once it is the active window; the caller's display text.
  std::string Schedule(int expected, const std::function<void(HWND dialog, HWND date, HWND time)>& person) {
    char display[PRINTASSIST_DISPLAY_TIME_SIZE] = {};
    char seconds[PRINTASSIST_SECONDS_TIME_SIZE] = {};
    const int result = test::RunOnScreen([&] { return schedule_(display, seconds, 1); }, [&] {
      const HWND dialog = test::WaitForActiveDialog(kScheduleDialog);
      ASSERT_NE(dialog, nullptr);
      person(dialog, test::ControlOf(dialog, kIdScheduleDate), test::ControlOf(dialog, kIdScheduleTime));
    });
    EXPECT_EQ(result, expected);
    return display;
  }

  PFN_ScheduleDateTime schedule_ = nullptr;
};

// The date the model holds, "YYYY-MM-DD".
std::string ModelDate(HWND dialog) {
  std::string date;
  (void)automation::OnWindowThread(dialog, [&](CWnd& wnd) {
    SYSTEMTIME t{};
    static_cast<CDateTimeCtrl*>(wnd.GetDlgItem(kIdScheduleDate))->GetTime(&t);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
    date = text;
  });
  return date;
}

// The model's date as the user's short date of the locale compiled in
// ("M/d/yyyy").
std::string ShortDate(const std::string& iso) {
  return std::to_string(std::stoi(iso.substr(5, 2))) + "/" + std::to_string(std::stoi(iso.substr(8, 2))) + "/" +
         iso.substr(0, 4);
}

// Opens the date's calendar with a click on its drop-down button, beside
// the field.
WidgetView OpenCalendar(HWND date) {
  const WidgetView picker = ui::wx::test_support::Shown(date);
  ui::wx::test_support::ClickAt(picker, picker.width + 8);
  auto open = WaitForWidget(date, [](const WidgetView& v) { return v.value == 1 && v.popup_height > 0; },
                            kScreenLimit);
  EXPECT_TRUE(open) << "the calendar did not open";
  return open.value_or(WidgetView{});
}

// Tabs to the time, types it and waits until the field shows `shown`.
void TypeTime(HWND time, const std::string& typed, const std::string& shown) {
  ASSERT_TRUE(PressKeys({"Tab"}));
  ASSERT_TRUE(test::WaitForFocus(time)) << "the time has no focus";
  ASSERT_TRUE(TypeText(typed));
  EXPECT_TRUE(WaitForWidget(time, [&](const WidgetView& v) { return v.text == shown; }, kScreenLimit))
      << "typed " << typed << ", the field shows " << ui::wx::ViewWidget(time)->text;
}

// The month view's third week lies under this point of the open calendar:
// always days of the month shown, all after the 5th in March 2026.
void ClickThirdWeek(const WidgetView& calendar) {
  ASSERT_TRUE(mfd::test::ClickAt(calendar.popup_x + calendar.popup_width / 2,
                                 calendar.popup_y + calendar.popup_height * 11 / 20));
}

TEST_F(ScheduleWindowTest, CalendarClosesAndTheDialogStays) {
  struct Row {
    const char* why;
    const char* key;  // closes the calendar; "": its button clicked again; null: a day is clicked
  };
  const Row rows[] = {
      {"Escape", "Escape"}, {"Return", "Return"}, {"the button clicked again", ""}, {"a day clicked", nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::string chosen;
    const std::string display = Schedule(1, [&](HWND dialog, HWND date, HWND time) {
      const WidgetView calendar = OpenCalendar(date);
      if (row.key == nullptr) {
        ClickThirdWeek(calendar);
      } else if (*row.key == '\0') {
        const WidgetView field = ui::wx::test_support::Shown(date);
        ui::wx::test_support::ClickAt(field, field.width + 8);
      } else {
        ASSERT_TRUE(PressKeys({row.key}));
      }
      auto closed = WaitForWidget(date, [](const WidgetView& v) { return v.value == 0; }, kScreenLimit);
      ASSERT_TRUE(closed) << "the calendar stayed open";
      EXPECT_FALSE(WaitForWidget(date, [](const WidgetView& v) { return v.value == 1; }, std::chrono::seconds(1)))
          << "the calendar opened again";
      EXPECT_TRUE(WaitForWidget(
          date, [&](const WidgetView& v) { return (chosen = ModelDate(dialog), v.text == ShortDate(chosen)); },
          kScreenLimit))
          << "the field shows " << ui::wx::ViewWidget(date)->text << ", the model holds " << ModelDate(dialog);
      if (row.key == nullptr) {
        EXPECT_GT(chosen, "2026-03-05");
        EXPECT_LT(chosen, "2026-03-23");
      } else {
        EXPECT_EQ(chosen, "2026-03-05");
      }
      // The dialog is still there to take the time and Return.
      TypeTime(time, "0103p", "1:03 PM");
      ASSERT_TRUE(PressKeys({"Return"}));
    });
    ASSERT_EQ(chosen.size(), 10u);
    EXPECT_EQ(display, "3/" + std::to_string(std::stoi(chosen.substr(8))) + "/2026 1:03 PM");
  }
}

// The calendar offers the model's range only: a day before it clicked, or
// a day outside it reached with the keys, is refused and the calendar
// stays open on an allowed day.
TEST_F(ScheduleWindowTest, CalendarKeepsToTheAllowedDays) {
  struct Row {
    const char* why;
    bool click_the_first;  // March's first day, a Sunday: the first week's first column
    std::vector<std::string> keys;  // then, before Return
    const char* chosen;
  };
  const Row rows[] = {
      {"a day before the range clicked", true, {}, "2026-03-05"},
      {"Left from the first day", false, {"Left", "Left"}, "2026-03-05"},
      {"a week down past the last day", false, {"Down", "Down", "Down", "Down", "Down"}, "2026-04-02"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::string chosen;
    const std::string display = Schedule(1, [&](HWND dialog, HWND date, HWND) {
      const WidgetView calendar = OpenCalendar(date);
      EXPECT_EQ(calendar.items, (std::vector<std::string>{"2026-03-05", "2026-04-05"}));
      if (row.click_the_first) {
        // Rows: the month, the week days, six weeks.
        ASSERT_TRUE(mfd::test::ClickAt(calendar.popup_x + calendar.popup_width / 14,
                                       calendar.popup_y + calendar.popup_height * 5 / 16));
        // Clicked, an allowed day closes the calendar: wait as long.
        EXPECT_FALSE(WaitForWidget(date, [](const WidgetView& v) { return v.value == 0; },
                                   std::chrono::seconds(2)))
            << "the refused day closed the calendar";
      }
      if (!row.keys.empty()) {
        ASSERT_TRUE(PressKeys(row.keys));
      }
      ASSERT_TRUE(PressKeys({"Return"}));
      EXPECT_TRUE(WaitForWidget(date, [](const WidgetView& v) { return v.value == 0; }, kScreenLimit))
          << "the calendar stayed open";
      EXPECT_TRUE(mfd::test::WaitUntil([&] { return (chosen = ModelDate(dialog)) == row.chosen; }, kScreenLimit))
          << "the model holds " << chosen;
      EXPECT_TRUE(WaitForWidget(date, [&](const WidgetView& v) { return v.text == ShortDate(row.chosen); },
                                kScreenLimit))
          << "the field shows " << ui::wx::ViewWidget(date)->text;
      ASSERT_TRUE(PressKeys({"Return"}));
    });
    EXPECT_EQ(display, ShortDate(row.chosen) + " 9:04 AM");
  }
}

// The date field shows the user's short date, its parts typed in that
// order; a date outside the range is refused and the field shows the
// model's again.
TEST_F(ScheduleWindowTest, TypedDateIsWhatTheCallerGets) {
  struct Row {
    const char* why;
    const char* user_short_date;  // null: the locale's
    const char* shown;            // at the start
    const char* refused;          // typed first: a date before the range
    const char* typed;
    const char* shown_typed;
    const char* display;
  };
  const Row rows[] = {
      {"month, day and year", nullptr, "3/5/2026", "2", "320", "3/20/2026", "3/20/2026 9:04 AM"},
      {"the user's day.month.year", "dd.MM.yyyy", "05.03.2026", "04", "2003", "20.03.2026", "20.03.2026 9:04 AM"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    if (row.user_short_date != nullptr) {
      registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, "Control Panel\\International");
      ASSERT_EQ(key.SetString("sShortDate", row.user_short_date), ERROR_SUCCESS);
    }
    const std::string display = Schedule(1, [&](HWND dialog, HWND date, HWND) {
      ASSERT_TRUE(test::WaitForFocus(date)) << "the date has no focus";
      EXPECT_TRUE(WaitForWidget(date, [&](const WidgetView& v) { return v.text == row.shown; }, kScreenLimit))
          << "the field shows " << ui::wx::ViewWidget(date)->text;
      // Refused, the first part typed moves on: the field shows the model's
      // date with its second part current.
      ASSERT_TRUE(TypeText(row.refused));
      const auto second_part = [&](const WidgetView& v) {
        return v.text == row.shown && v.text_from == static_cast<int>(std::string(row.shown).find_first_of("/.")) + 1;
      };
      EXPECT_TRUE(WaitForWidget(date, second_part, kScreenLimit))
          << "the field shows " << ui::wx::ViewWidget(date)->text << " from " << ui::wx::ViewWidget(date)->text_from;
      EXPECT_EQ(ModelDate(dialog), "2026-03-05");
      ASSERT_TRUE(PressKeys({"Home"}));
      ASSERT_TRUE(TypeText(row.typed));
      EXPECT_TRUE(WaitForWidget(date, [&](const WidgetView& v) { return v.text == row.shown_typed; }, kScreenLimit))
          << "the field shows " << ui::wx::ViewWidget(date)->text;
      ASSERT_TRUE(PressKeys({"Return"}));
    });
    EXPECT_EQ(display, row.display);
  }
}

// Typed or stepped with the field's arrows, the time shows as the caller
// gets it: hours and minutes with the marker.
TEST_F(ScheduleWindowTest, TimeShowsWhatTheCallerGets) {
  struct Row {
    const char* why;
    const char* typed;  // else the up arrow is clicked twice
    const char* shown;
    const char* display;
  };
  const Row rows[] = {
      {"typed", "0245p", "2:45 PM", "3/5/2026 2:45 PM"},
      {"the up arrow clicked twice", nullptr, "11:04 AM", "3/5/2026 11:04 AM"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const std::string display = Schedule(1, [&](HWND, HWND, HWND time) {
      EXPECT_TRUE(WaitForWidget(time, [](const WidgetView& v) { return v.text == "9:04 AM"; }, kScreenLimit))
          << "the field shows " << ui::wx::ViewWidget(time)->text;
      if (row.typed != nullptr) {
        TypeTime(time, row.typed, row.shown);
      } else {
        const WidgetView field = ui::wx::test_support::Shown(time);
        for (const char* step : {"10:04 AM", "11:04 AM"}) {
          ui::wx::test_support::ClickAt(field, field.width + 8, field.height / 4);
          EXPECT_TRUE(WaitForWidget(time, [&](const WidgetView& v) { return v.focused && v.text == step; },
                                    kScreenLimit))
              << "the field shows " << ui::wx::ViewWidget(time)->text;
        }
      }
      ASSERT_TRUE(PressKeys({"Return"}));
    });
    EXPECT_EQ(display, row.display);
  }
}

// A time already past is refused with a message; back in the dialog the
// field shows now with its hours current, so the time is typed again at
// once.
TEST_F(ScheduleWindowTest, ElapsedTimeIsRefusedAndTypedAgain) {
  const std::string display = Schedule(1, [&](HWND, HWND, HWND time) {
    TypeTime(time, "0900a", "9:00 AM");
    ASSERT_TRUE(PressKeys({"Return"}));
    EXPECT_EQ(test::AnswerMessageOnScreen("VANDRIX v-KORALT620-940"), "Scheduled time has already elapsed.");
    // "9:04 AM": the hour is the first character.
    const auto hours_current = [](const WidgetView& v) {
      return v.focused && v.text == "9:04 AM" && v.text_from == 0 && v.text_to == 1;
    };
    EXPECT_TRUE(WaitForWidget(time, hours_current, kScreenLimit))
        << "the field shows " << ui::wx::ViewWidget(time)->text << " from " << ui::wx::ViewWidget(time)->text_from;
    ASSERT_TRUE(TypeText("1015a"));
    EXPECT_TRUE(WaitForWidget(time, [](const WidgetView& v) { return v.text == "10:15 AM"; }, kScreenLimit))
        << "the field shows " << ui::wx::ViewWidget(time)->text;
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(display, "3/5/2026 10:15 AM");
}

// The tab dialogs' closed combo boxes cover none of their neighbours: the
// Location column's rows, the "Page" header, the Paper Cassette's note.
TEST_F(WindowTest, TabDialogCombosCoverNothing) {
  for (const UINT id : {kPrimaryTabDialog, kTabPrintingDialog}) {
    SCOPED_TRACE(id);
    test::RunOnScreen(
        [&] {
          if (id == kPrimaryTabDialog) {
            CPrimaryTabDlg dlg;
            dlg.SetParameters(1, 0, 0, nullptr, nullptr);
            return static_cast<int>(dlg.DoModal());
          }
          CTabPrintingDlg dlg;
          dlg.SetParameters("1,2", 0, 0, nullptr);
          return static_cast<int>(dlg.DoModal());
        },
        [&] {
          const HWND dialog = test::WaitForActiveDialog(id);
          ASSERT_NE(dialog, nullptr);
          ui::wx::test_support::ExpectCombosCoverNothing(dialog);
          ASSERT_TRUE(automation::Click(dialog, IDCANCEL).ok());
        });
  }
}

}  // namespace
}  // namespace mfd::printassist
