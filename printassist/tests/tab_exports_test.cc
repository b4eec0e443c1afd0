// _TabPrinting@28 and _GetInserterPaperSelected@12 as drivers call them:
// the tab dialogs driven through the automation interface, the tab stocks
// from a simulated device.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/win32/module.h"
#include "printassist/printassist.h"
#include "printassist/tests/printers_fixture.h"
#include "printassist/tab_dialogs_ids.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/ui_test_support.h"

namespace mfd::printassist {
namespace {

namespace automation = mfd::ui::automation;

// A loopback address. The simulator answers on it and the test printer is installed with it, so
// both have to use the same value.
constexpr char kTabDevice[] = "127.0.1.10";

// ASSERT can't be used in a function that returns a value. A failed read is recorded and gives an
// empty text, so the driver carries on and still closes the dialog.
std::string Text(HWND dialog, int id) {
  Result<std::string> text = automation::GetText(dialog, id);
  EXPECT_OK(text);
  return text ? *text : std::string();
}

bool Enabled(HWND dialog, int id) {
  Result<bool> enabled = automation::IsEnabled(dialog, id);
  EXPECT_OK(enabled);
  // The first operand asks whether the call succeeded, the second is the answer itself. A failed
  // call reads as disabled, but the expectation above has already recorded it.
  return enabled && *enabled;
}

int Selection(HWND dialog, int id) {
  Result<int> selection = automation::GetSelection(dialog, id);
  EXPECT_OK(selection);
  // -1 stands for a failed query, so it can't be mistaken for the first entry, which is 0.
  return selection ? *selection : -1;
}

// Checks the box and then dismisses it. The dismissal matters as much as the checks: until then
// the dialog flow behind the box does not go on.
void ExpectMessage(const std::string& text, const std::string& caption) {
  Result<automation::MessageBoxInfo> box = automation::WaitForMessageBox();
  ASSERT_OK(box);
  EXPECT_EQ(box->text, text);
  EXPECT_EQ(box->caption, caption);
  EXPECT_OK(automation::AnswerMessageBox(IDOK));
}

// One call of _TabPrinting@28 and what it wrote.
struct TabCall {
  // The type selects the dialog: in these tests 4 opens the page list dialog, and 1, 2 and 3 open
  // the primary tab dialog.
  int tab_type = 4;
  std::string printer = "No Such Printer";
  // Left empty, it reaches the export as a null pointer, not as an empty string.
  std::string input_pages;
  std::string image_shift;
  int manufacturer = 0;
  int paper_source = 0;
  // A marker text, so a test can tell an export that left the list alone from one that wrote an
  // empty list.
  char page_list[PRINTASSIST_PAGE_LIST_SIZE] = "untouched";
  char shift[PRINTASSIST_IMAGE_SHIFT_SIZE] = {};
};

// Loads the library and the two exports for each test. The 28 and 12 in their names are the bytes
// of seven and three arguments of four bytes each.
class TabExportsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_) << win32::LastLoadError();
    tab_printing_ = library_.Get<PFN_TabPrinting>("_TabPrinting@28");
    inserter_ = library_.Get<PFN_GetInserterPaperSelected>("_GetInserterPaperSelected@12");
    ASSERT_NE(tab_printing_, nullptr);
    ASSERT_NE(inserter_, nullptr);
  }

  // Runs the export; without a device the connection message comes first.
  int Run(TabCall& call, UINT dialog_id, std::function<void(HWND)> driver,
          bool expect_no_device = true) {
    // Copies at most size minus one characters. The array starts zeroed, so the text stays
    // terminated. The same buffer is input and output of the export.
    std::strncpy(call.shift, call.image_shift.c_str(), sizeof call.shift - 1);
    // Writable copies, because the export takes char*. They live until the call has returned.
    std::string input = call.input_pages;
    std::string printer = call.printer;
    return ui::test::RunUi<int>(
        [&] {
          return tab_printing_(call.tab_type, call.page_list, &call.manufacturer,
                               &call.paper_source, call.shift,
                               call.input_pages.empty() ? nullptr : input.data(), printer.data());
        },
        [&] {
          // The connection message comes before the dialog and has to be answered first, or the
          // dialog would not appear.
          if (expect_no_device) {
            ExpectMessage("Could not connect to the XJ3040 device.", "Error");
          }
          Result<HWND> dialog = automation::WaitForDialog(dialog_id);
          ASSERT_OK(dialog);
          // The driver has to close the dialog; the export returns its result only after that.
          driver(*dialog);
        },
        std::chrono::seconds(30));
  }

  win32::Library library_{"printassist.dll"};
  PFN_TabPrinting tab_printing_ = nullptr;
  PFN_GetInserterPaperSelected inserter_ = nullptr;
};

TEST_F(TabExportsTest, PageListsThroughTheDialog) {
  struct Row {
    const char* input;
    std::vector<const char*> typed;  // into the page edits from the first; null: to the first again
    const char* message;             // shown on OK, or null
    const char* result;
  };
  // A row opens for entry once the one above holds a page in order; a page
  // changed later may break the order.
  const Row rows[] = {
      {"3,5I,12", {}, nullptr, "3,5I,12"},
      {"", {"1", "3", "7", nullptr, "12"}, "Page numbers sorted", "3,7,12"},
      {"4,8,9", {"4", "", "9"}, "1 Page numbers left blank", "4,9"},
  };
  // In the second row 1, 3 and 7 are typed, then the first is changed to 12. OK finds 12, 3, 7,
  // says that it sorted them and returns 3,7,12. In the third row the middle page is blanked: OK
  // reports one blank and drops it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    TabCall call;
    call.input_pages = row.input;
    EXPECT_EQ(Run(call, kTabPrintingDialog, [&](HWND dialog) {
                int j = 0;
                for (const char* page : row.typed) {
                  if (page == nullptr) {
                    // Going back is how the order gets broken, as a row opens only below a page
                    // that is in order.
                    j = 0;  // back to the first row
                    continue;
                  }
                  EXPECT_OK(automation::SetText(dialog, kIdPageEdit + j, page));
                  EXPECT_OK(automation::Select(dialog, kIdModeCombo + j, 1));
                  ++j;
                }
                EXPECT_OK(automation::Click(dialog, IDOK));
                // The message answers the click on OK, so it is expected after it. The export then
                // returns the corrected list without a second OK.
                if (row.message != nullptr) ExpectMessage(row.message, "Warning");
              }),
              1);
    EXPECT_STREQ(call.page_list, row.result);
  }
}

TEST_F(TabExportsTest, TwentiethEntryOnTheThirdPage) {
  TabCall call;
  // Builds 2,4,6 and so on up to 40, so the page in row n is 2n.
  for (int i = 1; i <= 20; ++i) call.input_pages += (i > 1 ? "," : "") + std::to_string(i * 2);
  Run(call, kTabPrintingDialog, [&](HWND dialog) {
    // Two steps bring row 17 to the top, so one step moves the view by eight rows.
    EXPECT_OK(automation::Scroll(dialog, kIdRowScroll, SB_LINEDOWN));
    EXPECT_OK(automation::Scroll(dialog, kIdRowScroll, SB_LINEDOWN));
    EXPECT_EQ(Text(dialog, kIdPageEdit + 0), "34") << "row 17 first";
    EXPECT_EQ(Text(dialog, kIdPageEdit + 3), "40") << "the 20th entry";
    EXPECT_EQ(Text(dialog, kIdPageEdit + 4), "");
    // The fourth row shown is the 20th of the list, which completes the fourth bank of five, hence
    // tab 5.
    EXPECT_EQ(Text(dialog, kIdTabLabel + 3), "Tab 5") << "row 19 of 5-tab banks";
    EXPECT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(std::string(call.page_list), call.input_pages) << "Cancel copies the input list";
}

TEST_F(TabExportsTest, ResourceStocksWithoutADevice) {
  TabCall call;
  call.input_pages = "2";
  Run(call, kTabPrintingDialog, [&](HWND dialog) {
    EXPECT_OK(automation::SelectText(dialog, kIdStockCombo, "KOKUYO A4-S (5-tab banks)"));
    EXPECT_EQ(Text(dialog, kIdTabsPerBank), "5");
    // A named stock fixes its number of tabs, so the field is locked. Custom Tab keeps the 5 but
    // lets it be changed.
    EXPECT_FALSE(Enabled(dialog, kIdTabsPerBank));
    EXPECT_OK(automation::SelectText(dialog, kIdStockCombo, "Custom Tab"));
    EXPECT_EQ(Text(dialog, kIdTabsPerBank), "5");
    EXPECT_TRUE(Enabled(dialog, kIdTabsPerBank));
    EXPECT_EQ(Text(dialog, kIdTabShift), "13.000");
    EXPECT_OK(automation::Click(dialog, IDOK));
  });
  // The index of Custom Tab in the stock list, written back on OK.
  EXPECT_EQ(call.manufacturer, 4);
  // The text holds the shift with its unit and, after the comma, the same shift in thousandths of
  // a millimetre: 13.000 mm gives 13000.000.
  EXPECT_STREQ(call.shift, "13.000mm,13000.000");
}

TEST_F(TabExportsTest, ImageShiftEntry) {
  TabCall call;
  // The two numbers agree at 0.039 inches to the millimetre: 0.5 / 0.039 is 12.820513 mm. The
  // exact 25.4 would give 12700.000, so a change of the factor changes this text.
  call.image_shift = "0.500in,12820.513";
  Run(call, kTabPrintingDialog, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog, kIdTabShift), "0.500");
    EXPECT_OK(automation::Click(dialog, IDOK));
  });
  EXPECT_STREQ(call.shift, "0.500in,12820.513");

  TabCall units;
  Run(units, kTabPrintingDialog, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog, kIdTabShift), "13.000") << "empty input";
    EXPECT_OK(automation::SetText(dialog, kIdTabShift, "30"));
    EXPECT_OK(automation::Select(dialog, kIdTabShiftUnit, 1));
    // 30 mm is shown as 1.190, not as the 1.170 that 0.039 would give, and switching back restores
    // 30.000.
    EXPECT_EQ(Text(dialog, kIdTabShift), "1.190");
    EXPECT_OK(automation::Select(dialog, kIdTabShiftUnit, 0));
    EXPECT_EQ(Text(dialog, kIdTabShift), "30.000");
    // An entry that is no number is replaced by the default shift of 13.000 and not cut at the
    // second point.
    EXPECT_OK(automation::SetText(dialog, kIdTabShift, "1.2.3"));
    EXPECT_EQ(Text(dialog, kIdTabShift), "13.000") << "a second separator";
    EXPECT_OK(automation::Click(dialog, IDCANCEL));
  });

  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, "Control Panel\\International");
  // Set before the dialog opens. It changes what the dialog shows, while the text handed back
  // keeps the point, since the comma there separates the two numbers.
  ASSERT_EQ(key.SetString("sDecimal", ","), ERROR_SUCCESS);
  TabCall comma;
  // A shift without a unit is taken as millimetres.
  comma.image_shift = "12.5";
  Run(comma, kTabPrintingDialog, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog, kIdTabShift), "12,500");
    EXPECT_EQ(Text(dialog, kIdTabShiftRange), "( 0,0 - 30,0 mm )");
    EXPECT_OK(automation::Click(dialog, IDOK));
  });
  EXPECT_STREQ(comma.shift, "12.500mm,12500.000");
}

TEST_F(TabExportsTest, DeviceStocks) {
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(sim.Start({{kTabDevice, mfd::test::SnmpRecordFile("printassist_tabs")}}))
      << sim.Log();
  sim.ExportAgentPort();
  test::InstallTcpPrinter("Tab Printer", kTabDevice);
  TabCall call;
  call.printer = "Tab Printer";
  // The index counts from zero, so the dialog opens on the second stock, Stock Ten.
  call.manufacturer = 1;
  Run(
      call, kTabPrintingDialog,
      [&](HWND dialog) {
        Result<std::vector<std::string>> stocks = automation::GetItems(dialog, kIdStockCombo);
        ASSERT_OK(stocks);
        EXPECT_EQ(*stocks, (std::vector<std::string>{"Stock Five (kind 3)", "Stock Ten (kind 4)",
                                                     "Stock Open Count", "Plain Stock"}));
        EXPECT_EQ(Text(dialog, kIdTabsPerBank), "10") << "kind 4 with its own count";
        EXPECT_EQ(Text(dialog, kIdTabShift), "13.000") << "the caller's shift, here none";
        // Moving away and back makes the stock's own shift of 12.700 replace the caller's. On
        // opening, the preselected stock does not do that, as the check above shows.
        EXPECT_OK(automation::Select(dialog, kIdStockCombo, 0));
        EXPECT_OK(automation::Select(dialog, kIdStockCombo, 1));
        EXPECT_EQ(Text(dialog, kIdTabShift), "12.700") << "the stock's shift";
        EXPECT_OK(automation::Select(dialog, kIdStockCombo, 2));
        // With a count of 0 from the device the field offers 5 and is open for entry.
        EXPECT_EQ(Text(dialog, kIdTabsPerBank), "5") << "a count of 0 is entered";
        EXPECT_TRUE(Enabled(dialog, kIdTabsPerBank));
        EXPECT_OK(automation::Select(dialog, kIdStockCombo, 3));
        EXPECT_EQ(Text(dialog, kIdTabsPerBank), "8") << "another kind";
        EXPECT_OK(automation::Click(dialog, IDCANCEL));
      },
      false);
  EXPECT_EQ(call.manufacturer, 1) << "Cancel keeps the index";
}

TEST_F(TabExportsTest, PrimaryTabDialog) {
  struct Row {
    int tab_type;
    int manufacturer;
    const char* shift;
    int expected_stock;
    const char* shown;
  };
  // Index 4 does not hold for types 2 and 3 and becomes 2 and 0, while type 1 keeps its 3. The
  // shift of 1.5in is not kept either: the field shows 0.507, which is the default 13 mm times
  // 0.039, still in inches.
  const Row rows[] = {
      {2, 4, "1.5in", 2, "0.507"},
      {3, 4, "12.5", 0, "12.500"},
      {1, 3, "", 3, "13.000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tab_type);
    TabCall call;
    call.tab_type = row.tab_type;
    call.manufacturer = row.manufacturer;
    call.image_shift = row.shift;
    Run(call, kPrimaryTabDialog, [&](HWND dialog) {
      EXPECT_EQ(Selection(dialog, kIdStockCombo), row.expected_stock);
      EXPECT_EQ(Text(dialog, kIdPrimaryShift), row.shown);
      EXPECT_OK(automation::Click(dialog, IDOK));
    });
    // OK writes back the index shown, so the caller's 4 is replaced even though nobody touched the
    // list.
    EXPECT_EQ(call.manufacturer, row.expected_stock);
    EXPECT_STREQ(call.page_list, "untouched") << "the page list is not the primary dialog's";
  }

  TabCall units;
  units.tab_type = 1;
  Run(units, kPrimaryTabDialog, [&](HWND dialog) {
    EXPECT_OK(automation::SetText(dialog, kIdPrimaryShift, "30"));
    EXPECT_OK(automation::Select(dialog, kIdPrimaryShiftUnit, 1));
    // A change of unit rewrites the field with six decimals, where the dialog opened with three.
    EXPECT_EQ(Text(dialog, kIdPrimaryShift), "1.190000");
    EXPECT_OK(automation::Select(dialog, kIdPrimaryShiftUnit, 0));
    EXPECT_OK(automation::SetText(dialog, kIdPrimaryShift, "13"));
    EXPECT_OK(automation::Select(dialog, kIdPrimaryShiftUnit, 1));
    // 13 times 0.039 is 0.507, and going back gives 13 again.
    EXPECT_EQ(Text(dialog, kIdPrimaryShift), "0.507000");
    EXPECT_OK(automation::Select(dialog, kIdPrimaryShiftUnit, 0));
    EXPECT_EQ(Text(dialog, kIdPrimaryShift), "13.000000");
    // An empty field is refused on OK with a message. The dialog stays open, so the driver still
    // has to cancel it.
    EXPECT_OK(automation::SetText(dialog, kIdPrimaryShift, ""));
    EXPECT_OK(automation::Click(dialog, IDOK));
    ExpectMessage("Invalid value", "Error");
    EXPECT_OK(automation::Click(dialog, IDCANCEL));
  });
  // The call began with an empty shift, so the default is written out even after Cancel.
  EXPECT_STREQ(units.shift, "13.000mm,13000.000") << "Cancel keeps the caller's shift";
}

TEST_F(TabExportsTest, InserterPaperSize) {
  int size = -1;
  int inverted = -1;
  // size and inverted are shared by the three runs, so each run starts with what the one before
  // left. The order of the checks below depends on that.
  auto run = [&](int preselected, std::function<void(HWND)> driver) {
    return ui::test::RunUi<int>([&] { return inserter_(&size, &inverted, preselected); }, [&] {
      Result<HWND> dialog = automation::WaitForDialog(kInserterPaperDialog);
      ASSERT_OK(dialog);
      driver(*dialog);
    });
  };
  EXPECT_EQ(run(6,
                [](HWND dialog) {
                  // Size 6 sits in list row 5, as the list counts from zero.
                  EXPECT_EQ(Selection(dialog, kIdPaperList), 5);
                  EXPECT_EQ(Text(dialog, kIdSizeLabel), "A3 (297 x 420 mm)");
                  EXPECT_OK(automation::Click(dialog, IDCANCEL));
                }),
            0);
  EXPECT_EQ(size, -1) << "Cancel leaves the outputs";
  EXPECT_EQ(run(6, [](HWND dialog) { EXPECT_OK(automation::Click(dialog, IDOK)); }), 1);
  EXPECT_EQ(size, 6) << "the size shown selected";
  // It was -1 until now, so OK writes this output even if the box was not clicked.
  EXPECT_EQ(inverted, 0);
  EXPECT_EQ(run(6,
                [](HWND dialog) {
                  EXPECT_OK(automation::Select(dialog, kIdPaperList, 7));
                  EXPECT_EQ(Text(dialog, kIdSizeLabel), "B5 (182 x 257 mm)");
                  EXPECT_OK(automation::Click(dialog, kIdInsertInverted));
                  EXPECT_OK(automation::Click(dialog, IDOK));
                }),
            1);
  // List row 7 gives size 9, not 8, so sizes are not simply the row plus one all the way down the
  // list. A caller has to use the returned number and not derive it from the row.
  EXPECT_EQ(size, 9);
  EXPECT_EQ(inverted, 1);
}

}  // namespace
}  // namespace mfd::printassist
