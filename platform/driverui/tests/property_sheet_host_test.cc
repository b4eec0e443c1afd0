// The property-sheet service as a driver sees it: the reasons in order,
// pages added from PROPSHEETPAGEW structures, results reported, a host that
// runs out of room, and DESTROY however the sheet ended.

#include "platform/driverui/property_sheet_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/dialog_proc.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_kit.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;

namespace property_sheet_host_test {

using mfd::driverui::PropertySheetHost;

// Runs a PropertySheetHost against a small fake driver and checks what each side saw. A test fills
// in a Driver, points the_driver at it and hands Sheets to host.Run, which calls it back with a
// reason; on INIT it adds one page per title through the host's function pointer. A second
// function clicks OK or Cancel on the open sheet, and a page that is applied reports back from
// PageProc. The callbacks reach the test's data only through the_driver, so it must be set before
// Run.
constexpr int kField = 4101;
const ControlResource kControls[] = {
    {.id = kField, .class_name = "Edit", .x = 4, .y = 4, .cx = 80, .cy = 12,
     .style = WS_VISIBLE | WS_TABSTOP},
};
const DialogResource kTemplates[] = {
    mfd::ui::template_kit::Template(410, "", 200, 150, WS_CHILD, kControls),
    mfd::ui::template_kit::Template(411, "", 200, 150, WS_CHILD, kControls),
};
struct Registration {
  Registration() { RegisterResourceTables(kTemplates); }
};
// Registers the templates during static initialisation, before any test body runs. It stands below
// kTemplates because objects in one file are initialised in the order of their definitions.
const Registration kRegistration;

// The driver's side of one sheet: what it was asked, and the pages it adds.
struct Driver {
  std::vector<std::u16string> titles;
  std::vector<std::string> reasons;
  PROPSHEETUI_INFO* info = nullptr;  // while the sheet runs
  std::vector<PROPSHEETPAGEW> pages;
  // Filled in page order, so a page's index, carried in its lParam, also finds its handle here.
  std::vector<LONG_PTR> handles;
  bool report_on_apply = true;
};
// Points at a local of the running test; both callbacks dereference it without a check.
Driver* the_driver = nullptr;

INT_PTR PageProc(HWND hwnd, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // Here lparam is the page's own structure. Its lParam, the page index, is kept in the window
    // so that the later PSN_APPLY can tell which page it concerns.
    SetWindowLongPtr(hwnd, DWL_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lparam)->lParam);
    return TRUE;
  }
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == PSN_APPLY) {
    const auto slot = static_cast<std::size_t>(GetWindowLongPtr(hwnd, DWL_USER));
    PROPSHEETUI_INFO* info = the_driver->info;
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT,
                          the_driver->handles[slot], CPSUI_OK);
    return TRUE;
  }
  return FALSE;
}

LONG Sheets(PROPSHEETUI_INFO* info, LPARAM) {
  Driver& driver = *the_driver;
  // Indexed by the reason's value, so the names must stay in the numeric order of the
  // PROPSHEETUI_REASON constants.
  static const char* const kNames[] = {"INIT", "GET_INFO_HEADER", "DESTROY"};
  driver.reasons.push_back(kNames[info->Reason]);
  if (info->Reason != PROPSHEETUI_REASON_INIT) {
    info->Result = 1;
    return 1;
  }
  // PageProc receives window messages only, so it needs this pointer to call the host back.
  driver.info = info;
  info->Result = 1;
  // Sized once before the loop: the host is given the address of each element, which a growing
  // vector would move.
  driver.pages.resize(driver.titles.size());
  for (std::size_t i = 0; i < driver.titles.size(); ++i) {
    PROPSHEETPAGEW& page = driver.pages[i];
    page = {};
    page.dwSize = 48;
    page.dwFlags = PSP_USETITLE | PSP_HASHELP;
    // The two templates alternate: pages 0, 1 and 2 use 410, 411 and 410.
    page.pszTemplate = MAKEINTRESOURCEW(410 + static_cast<UINT>(i % 2));
    page.pszTitle = driver.titles[i].c_str();
    page.pfnDlgProc = PageProc;
    page.lParam = static_cast<LPARAM>(i);
    const LONG_PTR handle =
        info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                              reinterpret_cast<LPARAM>(&page), 0);
    // A zero handle means the host refused the page. The loop stops there, so handles holds
    // accepted pages only.
    if (handle == 0) {
      info->Result = 0;
      return 0;
    }
    driver.handles.push_back(handle);
  }
  return 1;
}

TEST(PropertySheetHost, ShowsTheDriversPagesAndRecordsItsResults) {
  Driver driver;
  driver.titles = {u"Send", u"About"};
  the_driver = &driver;
  PropertySheetHost host("Fax Document Properties");
  const LONG result = mfd::ui::test::RunUi<LONG>([&] { return host.Run(Sheets, 7); }, [&] {
    auto hwnd = automation::WaitForTitle("Fax Document Properties");
    ASSERT_OK(hwnd);
    EXPECT_EQ(*automation::GetItems(*hwnd, kSheetTabId),
              (std::vector<std::string>{"Send", "About"}));
    ASSERT_OK(automation::Click(*hwnd, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(host.init_result(), 1u);
  EXPECT_EQ(host.page_templates(), (std::vector<UINT>{410, 411}));
  EXPECT_EQ(driver.reasons, (std::vector<std::string>{"INIT", "GET_INFO_HEADER", "DESTROY"}));
  // Only the page that was shown applies (the other was never made).
  ASSERT_EQ(host.set_results().size(), 1u);
  EXPECT_EQ(host.set_results()[0].first, host.page_handle(0));
  EXPECT_EQ(host.set_results()[0].second, CPSUI_OK);
}

TEST(PropertySheetHost, CancelReportsNothing) {
  Driver driver;
  driver.titles = {u"Send"};
  the_driver = &driver;
  PropertySheetHost host("Cancelled Sheet");
  const LONG result = mfd::ui::test::RunUi<LONG>([&] { return host.Run(Sheets, 0); }, [&] {
    auto hwnd = automation::WaitForTitle("Cancelled Sheet");
    ASSERT_OK(hwnd);
    ASSERT_OK(automation::Click(*hwnd, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(host.set_results().empty());
  EXPECT_EQ(driver.reasons.back(), "DESTROY");
}

// A host out of room refuses the second page: the driver gives up with
// Result 0, no sheet is shown, and DESTROY still runs.
TEST(PropertySheetHost, RefusedPageShowsNoSheet) {
  Driver driver;
  driver.titles = {u"Send", u"Cover", u"About"};
  the_driver = &driver;
  PropertySheetHost host("Refused Sheet");
  host.set_page_limit(1);
  // With a limit of 1, "Send" is accepted and "Cover" refused, so "About" is never offered and
  // GET_INFO_HEADER is never asked.
  EXPECT_EQ(host.Run(Sheets, 0), -1);
  EXPECT_EQ(host.init_result(), 0u);
  EXPECT_EQ(host.page_count(), 1);
  EXPECT_EQ(driver.reasons, (std::vector<std::string>{"INIT", "DESTROY"}));
}

}  // namespace property_sheet_host_test
