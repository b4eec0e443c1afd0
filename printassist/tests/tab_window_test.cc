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

// Clicks into control `id` and waits until it has the focus.
void ClickInto(HWND dialog, int id) {
  const HWND control = test::ControlOf(dialog, id);
  ui::wx::test_support::ClickAt(ui::wx::test_support::Shown(control));
  ASSERT_TRUE(test::WaitForFocus(control)) << "the click did not focus control " << id;
}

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

// A drop-down list opened with a click, the next item taken with Down and
// Return, as a person picks from it.
void PickWithKeys(HWND dialog, int id, const std::string& item) {
  const HWND control = test::ControlOf(dialog, id);
  ui::wx::test_support::ClickAt(ui::wx::test_support::Shown(control));
  ASSERT_TRUE(PressKeys({"Down", "Return"}));
  ExpectShown(dialog, id, item);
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
                             // page 7.
                             ClickInto(dialog, kIdPageEdit);
                             ASSERT_TRUE(TypeText("3"));
                             ExpectShown(dialog, kIdPageEdit, "3");
                             PickWithKeys(dialog, kIdModeCombo, "Use For");
                             ClickInto(dialog, kIdPageEdit + 1);
                             ASSERT_TRUE(TypeText("7"));
                             ExpectShown(dialog, kIdPageEdit + 1, "7");
                             ASSERT_TRUE(PressKeys({"Return"}));
                           }),
            1);
  EXPECT_STREQ(call.page_list, "3,7I");
  EXPECT_EQ(call.manufacturer, 3) << "the stock the caller gave";
  EXPECT_STREQ(call.shift, "13.000mm,13000.000");
}

TEST_F(WindowTest, PrimaryTabChosenWithKeysAndClicks) {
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
                             PickWithKeys(dialog, kIdPaperCombo, "Bypass Feeder");
                             ClickInto(dialog, kIdPrimaryShift);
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
