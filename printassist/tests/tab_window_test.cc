// The tab and inserter dialogs in real windows, used as a person does:
// choices made with the keys and the mouse, Return, and what the caller's
// variables hold afterwards.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "printassist/printassist.h"
#include "printassist/tab_dialogs_ids.h"
#include "printassist/tests/window_fixture.h"

namespace mfd::printassist {
namespace {

using mfd::test::PressKeys;
using mfd::test::TypeText;
using test::WindowTest;
using ui::wx::WaitForWidget;
using ui::wx::WidgetView;

// What control `id` shows: an edit's text, a list's chosen item.
std::string Shows(const WidgetView& v) {
  if (v.selection >= 0 && static_cast<std::size_t>(v.selection) < v.items.size()) return v.items[v.selection];
  return v.text;
}

// Waits until control `id` shows `text` on the screen.
void ExpectShown(HWND dialog, int id, const std::string& text) {
  const HWND control = test::ControlOf(dialog, id);
  EXPECT_TRUE(WaitForWidget(control, [&](const WidgetView& v) { return Shows(v) == text; }, std::chrono::seconds(20)))
      << "control " << id << " shows " << Shows(ui::wx::ViewWidget(control).value_or(WidgetView{}))
      << " instead of " << text;
}

TEST_F(WindowTest, InserterPaperPickedWithKeysAndAClick) {
  auto inserter = Get<PFN_GetInserterPaperSelected>("_GetInserterPaperSelected@12");
  ASSERT_NE(inserter, nullptr);
  int size = -1;
  int inverted = -1;
  const int result = test::RunOnScreen([&] { return inserter(&size, &inverted, 6); }, [&] {
    const HWND dialog = test::WaitForActiveDialog(kInserterPaperDialog);
    ASSERT_NE(dialog, nullptr);
    ExpectShown(dialog, kIdSizeLabel, "A3 (297 x 420 mm)");
    ASSERT_TRUE(test::WaitForFocus(test::ControlOf(dialog, kIdPaperList))) << "the sizes have no focus";
    // The last size, then the face check box with the mouse.
    ASSERT_TRUE(PressKeys({"End"}));
    ExpectShown(dialog, kIdSizeLabel, "Computer (10 1/8 x 14 in)");
    const HWND face = test::ControlOf(dialog, kIdInsertInverted);
    ui::wx::test_support::ClickAt(ui::wx::test_support::Shown(face), 8);
    ASSERT_TRUE(WaitForWidget(face, [](const WidgetView& v) { return v.value == 1 && v.focused; },
                              std::chrono::seconds(20)))
        << "the click did not check the box";
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(inverted, 1);
}

// Presses `key` (Tab or Shift+Tab) and waits until control `id` has the
// focus, in the model and on the screen, as a person looks where it went.
void TabTo(HWND dialog, const char* key, int id) {
  ASSERT_TRUE(PressKeys({key}));
  ui::wx::test_support::ExpectFocusOn(dialog, id);
}

// One call of _TabPrinting@28 for a printer without a device.
struct TabCall {
  int manufacturer = 3;
  int paper_source = 0;
  char page_list[PRINTASSIST_PAGE_LIST_SIZE] = "untouched";
  char shift[PRINTASSIST_IMAGE_SHIFT_SIZE] = {};
  char printer[32] = "No Such Printer";
};

// Runs the export; the person first answers the message that there is no
// device, then works dialog `id` in `driver`.
int RunTabPrinting(PFN_TabPrinting tab_printing, int tab_type, TabCall& call, UINT id,
                   const std::function<void(HWND)>& driver) {
  return test::RunOnScreen(
      [&] {
        return tab_printing(tab_type, call.page_list, &call.manufacturer, &call.paper_source, call.shift, nullptr,
                            call.printer);
      },
      [&] {
        EXPECT_EQ(test::AnswerMessageOnScreen("Error"), "Could not connect to the XJ3040 device.");
        const HWND dialog = test::WaitForActiveDialog(id);
        ASSERT_NE(dialog, nullptr);
        driver(dialog);
      });
}

TEST_F(WindowTest, TabPagesTypedRowByRow) {
  auto tab_printing = Get<PFN_TabPrinting>("_TabPrinting@28");
  ASSERT_NE(tab_printing, nullptr);
  TabCall call;
  EXPECT_EQ(RunTabPrinting(tab_printing, 4, call, kTabPrintingDialog,
                           [](HWND dialog) {
                             ASSERT_TRUE(test::WaitForFocus(test::ControlOf(dialog, kIdStockCombo)))
                                 << "the stock has no focus";
                             ExpectShown(dialog, kIdStockCombo, "KING JIM A4-S (5-tab banks)");
                             // Page 3 on a tab sheet, a blank sheet before
                             // page 7: out of the editable stock to the
                             // first page, which opens its row's location
                             // and the next row.
                             TabTo(dialog, "Tab", kIdPageEdit);
                             ASSERT_TRUE(TypeText("3"));
                             ExpectShown(dialog, kIdPageEdit, "3");
                             TabTo(dialog, "shift+Tab", kIdModeCombo);
                             ASSERT_TRUE(PressKeys({"Down"}));
                             ExpectShown(dialog, kIdModeCombo, "Use For");
                             for (int id : {kIdPageEdit, kIdModeCombo + 1, kIdPageEdit + 1}) TabTo(dialog, "Tab", id);
                             ASSERT_TRUE(TypeText("7"));
                             ExpectShown(dialog, kIdPageEdit + 1, "7");
                             ASSERT_TRUE(PressKeys({"Return"}));
                           }),
            1);
  EXPECT_STREQ(call.page_list, "3,7I");
  EXPECT_EQ(call.manufacturer, 3) << "the stock the caller gave";
  EXPECT_STREQ(call.shift, "13.000mm,13000.000");
}

// Tab and Shift+Tab reach every control of the primary tab dialog in turn,
// its two drop-down lists included, and round the end.
TEST_F(WindowTest, PrimaryTabWalkedWithTabAndShiftTab) {
  auto tab_printing = Get<PFN_TabPrinting>("_TabPrinting@28");
  ASSERT_NE(tab_printing, nullptr);
  TabCall call;
  EXPECT_EQ(RunTabPrinting(tab_printing, 1, call, kPrimaryTabDialog,
                           [](HWND dialog) {
                             ui::wx::test_support::ExpectFocusOn(dialog, kIdStockCombo);
                             const int order[] = {kIdPaperCombo, kIdPrimaryShift, kIdPrimaryShiftUnit,
                                                  IDOK,          IDCANCEL,        kIdStockCombo};
                             for (int id : order) TabTo(dialog, "Tab", id);
                             for (int i = static_cast<int>(std::size(order)) - 2; i >= 0; --i) {
                               TabTo(dialog, "shift+Tab", order[i]);
                             }
                             TabTo(dialog, "shift+Tab", kIdStockCombo);
                             ASSERT_TRUE(PressKeys({"Escape"}));
                           }),
            1);
  EXPECT_EQ(call.manufacturer, 3) << "the stock the caller gave";
  EXPECT_EQ(call.paper_source, 0);
}

TEST_F(WindowTest, PrimaryTabChosenWithKeys) {
  auto tab_printing = Get<PFN_TabPrinting>("_TabPrinting@28");
  ASSERT_NE(tab_printing, nullptr);
  TabCall call;
  EXPECT_EQ(RunTabPrinting(tab_printing, 1, call, kPrimaryTabDialog,
                           [](HWND dialog) {
                             ASSERT_TRUE(test::WaitForFocus(test::ControlOf(dialog, kIdStockCombo)))
                                 << "the stock has no focus";
                             // The next stock, the other cassette, a shift
                             // typed over the one shown (all of it
                             // selected first).
                             ASSERT_TRUE(PressKeys({"Down"}));
                             ExpectShown(dialog, kIdStockCombo, "Custom Tab");
                             TabTo(dialog, "Tab", kIdPaperCombo);
                             ASSERT_TRUE(PressKeys({"Down"}));
                             ExpectShown(dialog, kIdPaperCombo, "Bypass Feeder");
                             TabTo(dialog, "Tab", kIdPrimaryShift);
                             ASSERT_TRUE(PressKeys({"ctrl+a"}));
                             ASSERT_TRUE(TypeText("20"));
                             ExpectShown(dialog, kIdPrimaryShift, "20");
                             ASSERT_TRUE(PressKeys({"Return"}));
                           }),
            1);
  EXPECT_EQ(call.manufacturer, 4);
  EXPECT_EQ(call.paper_source, 1);
  EXPECT_STREQ(call.shift, "20.000mm,20000.000");
  EXPECT_STREQ(call.page_list, "untouched");
}

}  // namespace
}  // namespace mfd::printassist
