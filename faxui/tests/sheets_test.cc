// The fax printer's property sheets opened through the driver-UI host, as
// the spooler opens them, and driven through automation: the page table,
// the GUI name rule, a host out of room, and when the settings commit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "faxui/devmode.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/recipient_files.h"
#include "faxui/tests/fax_printer.h"
#include "platform/driverui/driver_ui_host.h"
#include "platform/ui/automation.h"
#include "platform/ui/help.h"
#include "platform/ui/property_sheet.h"
#include "platform/win32/text.h"
#include "tests/support/recording_opener.h"
#include "tests/support/ui_test_support.h"

namespace sheets_test {

namespace automation = mfd::ui::automation;
namespace fs = std::filesystem;
namespace res = mfd::faxui::res;
using mfd::driverui::PropertySheetHost;
using namespace mfd::faxui;
using fax_printer::kPrinterW;

// OpenDocumentSheet waits for a window with this title, so a host passed to it has to be built
// with the same caption, or its driver never gets the sheet.
constexpr char kCaption[] = "Fax Document Properties";

class SheetsTest : public fax_printer::FaxPrinterTest {
 protected:
  // Opens the document sheet through the host; `driver` runs on the test's
  // side while the sheet is up.
  LONG OpenDocumentSheet(PropertySheetHost* host, const std::function<void(HWND)>& driver,
                         FaxDevMode* input = nullptr) {
    // The first callable makes the host call, which lasts as long as the sheet is up and gives the
    // returned LONG; the second works the sheet meanwhile. A driver therefore has to end by
    // pressing a button that closes the sheet.
    return mfd::ui::test::RunUi<LONG>(
        [&] {
          // DM_IN_BUFFER goes in only with a real input, so a null `input` is never announced as a
          // buffer to read.
          return mfd::driverui::DocumentProperties(
              host, printer_, const_cast<LPWSTR>(kPrinterW), &output_, input,
              DM_IN_PROMPT | DM_OUT_BUFFER | (input != nullptr ? DM_IN_BUFFER : 0));
        },
        [&] {
          auto hwnd = automation::WaitForTitle(kCaption);
          // A fatal assertion leaves only this lambda: the driver is skipped, but the test goes on
          // to its own checks after the call.
          ASSERT_OK(hwnd);
          driver(*hwnd);
        });
  }
  fs::path FaxFolder() const { return *GetFaxDataFolder(); }

  mfd::test::RecordingOpener opener_;
  // Starts zeroed and is not cleared between opens, so a test that opens several sheets must read
  // it after each one.
  FaxDevMode output_{};
};

// Returns an AssertionResult, so a failed click carries its status into the ASSERT_TRUE of the
// caller.
testing::AssertionResult Press(HWND sheet, int button) {
  RETURN_FAILURE_IF_NOT_OK(automation::Click(sheet, button));
  return testing::AssertionSuccess();
}

TEST_F(SheetsTest, DocumentSheetShowsItsFourPagesInOrder) {
  PropertySheetHost host(kCaption);
  const LONG result = OpenDocumentSheet(&host, [](HWND sheet) {
    EXPECT_EQ(*automation::GetItems(sheet, kSheetTabId),
              (std::vector<std::string>{"Send", "Cover Sheet", "Sender Information", "About"}));
    ASSERT_TRUE(Press(sheet, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(host.init_result(), 1u);
  // Template ids in tab order; 110 is the About page, which the device sheet shows on its own.
  EXPECT_EQ(host.page_templates(), (std::vector<UINT>{107, 108, 109, 110}));
  // The sheet was cancelled, yet the buffer that began as zeros holds the folder and signature:
  // filling the output does not depend on a commit.
  EXPECT_EQ(mfd::win32::Utf16ToUtf8(output_.priv.FaxFolder), FaxFolder().string());
  EXPECT_EQ(output_.priv.Signature, PRIVATEDEVMODE_SIGNATURE);
}

TEST_F(SheetsTest, DeviceSheetShowsAboutAlone) {
  PropertySheetHost host("Fax Properties");
  // DeviceProperties takes no DEVMODE, so this sheet cannot go through OpenDocumentSheet.
  const LONG result = mfd::ui::test::RunUi<LONG>(
      [&] { return mfd::driverui::DeviceProperties(&host, printer_, const_cast<LPWSTR>(kPrinterW)); },
      [] {
        auto hwnd = automation::WaitForTitle("Fax Properties");
        ASSERT_OK(hwnd);
        EXPECT_EQ(*automation::GetItems(*hwnd, kSheetTabId), (std::vector<std::string>{"About"}));
        Press(*hwnd, IDOK);
      });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(host.page_templates(), (std::vector<UINT>{110}));
  EXPECT_TRUE(host.set_results().empty()) << "the About page commits nothing";
}

TEST_F(SheetsTest, PlaceholderOrEmptyGuiNameBecomesTheDriverName) {
  struct Case {
    const char16_t* gui;
    const char16_t* expected;
  };
  const Case cases[] = {{u"Zelmarch GUI not initialized", u"Vandrix Fax"},
                        {u"", u"Vandrix Fax"},
                        {u"Kept Name", u"Kept Name"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(mfd::win32::Utf16ToUtf8(c.gui));
    // The printer's own DEVMODE is the base, so the GUI name is the one field that differs between
    // the cases.
    FaxDevMode input;
    GetPrinterDevMode(printer_, &input.dm, &input.priv);
    // The copy below brings no terminator. With the whole field zeroed first, "Kept Name" ends
    // after its 9 units and the empty case stays empty, with no tail of the printer's name behind
    // it.
    std::memset(input.priv.GuiName, 0, sizeof(input.priv.GuiName));
    std::u16string gui(c.gui);
    std::copy(gui.begin(), gui.end(), input.priv.GuiName);
    PropertySheetHost host(kCaption);
    // Cancel is enough here, as the name rule shows in the output without any commit.
    OpenDocumentSheet(&host, [](HWND sheet) { ASSERT_TRUE(Press(sheet, IDCANCEL)); }, &input);
    EXPECT_EQ(std::u16string(output_.priv.GuiName), c.expected);
  }
}

TEST_F(SheetsTest, NoSheetWithoutAllPagesOrTheResourceLibrary) {
  PropertySheetHost refusing("Refusing");
  // The host takes one page and refuses the next: the count stays at 1, the init result is 0 and
  // the call returns -1 with no sheet to drive, which is why it runs without RunUi.
  refusing.set_page_limit(1);
  EXPECT_EQ(mfd::driverui::DocumentProperties(&refusing, printer_, const_cast<LPWSTR>(kPrinterW),
                                              &output_, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
            -1);
  EXPECT_EQ(refusing.init_result(), 0u);
  EXPECT_EQ(refusing.page_count(), 1);

  // This has to follow the refusing host, which needs the library in place to get as far as its
  // first page. Without the library not even one page is added.
  fs::remove(drivers_ / "KVQFfxrc.so");
  PropertySheetHost host("No Library");
  EXPECT_EQ(mfd::driverui::DocumentProperties(&host, printer_, const_cast<LPWSTR>(kPrinterW),
                                              &output_, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
            -1);
  EXPECT_EQ(host.init_result(), 0u);
  EXPECT_EQ(host.page_count(), 0);
}

// The settings commit once no page has changes pending, and only then:
// one SET_RESULT for the page whose apply completed it.
TEST_F(SheetsTest, SettingsCommitOnceWhenTheLastPendingPageApplies) {
  struct Case {
    const char* why;
    bool change_send;
    bool change_cover;
    bool visit_all;
    int button;
    std::vector<int> result_slots;  // pages whose handle SET_RESULT named
  };
  // A slot is the tab index of the page whose apply left nothing pending. With Send and Cover both
  // changed, Send applies first but Cover is still pending, so nothing is committed until Cover
  // applies: slot 1. With Send alone, its own apply completes the set: slot 0.
  const Case cases[] = {
      {"the Send page alone commits at once", false, false, false, IDOK, {0}},
      {"two pending pages: the second commits", true, true, false, IDOK, {1}},
      {"Send applies first while Cover is pending", false, true, false, IDOK, {1}},
      // The Cover page settles its controls as it opens, which leaves it
      // pending.
      {"pages only looked at: one commit", false, false, true, IDOK, {1}},
      {"a change, then every page looked at", false, true, true, IDOK, {1}},
      {"cancel commits nothing", true, true, true, IDCANCEL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Removes what the previous case committed, so that the file's existence below speaks for this
    // case alone.
    fs::remove(FaxFolder() / "docsticky.bin");
    PropertySheetHost host(kCaption);
    const LONG result = OpenDocumentSheet(&host, [&](HWND sheet) {
      // The sheet opens on the Send page, so its edit is filled before the Cover tab is selected.
      if (c.change_send) ASSERT_OK(automation::SetText(sheet, res::kDeptCodeEdit, "12345"));
      if (c.change_cover) {
        ASSERT_OK(automation::Select(sheet, kSheetTabId, 1));
        ASSERT_OK(automation::Select(sheet, res::kCoverTypeCombo, 1));
        ASSERT_OK(automation::SetText(sheet, res::kCoverTextEdit, "Hello"));
      }
      if (c.visit_all) {
        for (int page : {1, 2, 3, 0}) ASSERT_OK(automation::Select(sheet, kSheetTabId, page));
      }
      ASSERT_TRUE(Press(sheet, c.button));
    });
    EXPECT_EQ(result, c.button);
    // Page handles belong to this host, so the slots can be turned into handles only once its
    // sheet has been opened.
    std::vector<LPARAM> expected;
    for (int slot : c.result_slots) expected.push_back(host.page_handle(slot));
    std::vector<LPARAM> handles;
    for (const auto& [handle, value] : host.set_results()) {
      handles.push_back(handle);
      EXPECT_EQ(value, CPSUI_OK);
    }
    // Comparing whole lists also catches a second commit or one from another page.
    EXPECT_EQ(handles, expected);
    // The sticky file appears exactly when a commit is expected; after Cancel it must be absent.
    EXPECT_EQ(fs::exists(FaxFolder() / "docsticky.bin"), !expected.empty());
    EXPECT_FALSE(fs::exists(FaxFolder() / kSenderInfoFile));
  }
}

// Help of the page shown opens its context of the driver's help file; the
// pages that were made close the help as they go.
TEST_F(SheetsTest, PagesAskForTheirHelpContexts) {
  fax_printer::WriteFile(drivers_ / "KVfx.chm", {'h'});
  // The record is shared, so calls left from earlier sheets would be counted here.
  ClearRecordedHelpCalls();
  PropertySheetHost host(kCaption);
  OpenDocumentSheet(&host, [](HWND sheet) {
    // Page 2 is passed over and so never made, which is why only three close calls are expected:
    // for pages 0, 1 and 3.
    for (int page : {1, 3}) ASSERT_OK(automation::Select(sheet, kSheetTabId, page));
    ASSERT_OK(automation::OnWindowThread(sheet, [](CWnd& wnd) {
      auto& properties = dynamic_cast<CPropertySheet&>(wnd);
      NMHDR help{wnd.m_hWnd, 0, PSN_FIRST - 5};  // PSN_HELP
      // SendMessage returns only after the page has handled the notification, so the header may
      // live on this stack.
      properties.GetActivePage()->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help));
    }));
    ASSERT_TRUE(Press(sheet, IDCANCEL));
  });
  const std::string help = (drivers_ / "KVfx.chm").string();
  std::vector<std::pair<UINT, DWORD_PTR>> calls;
  for (const HelpCall& call : RecordedHelpCalls()) {
    EXPECT_EQ(call.file, help);
    calls.emplace_back(call.command, call.data);
  }
  // Pairs sort by command, then by data; the expected list has to be kept in that order, with
  // HH_HELP_CONTEXT before HH_CLOSE_ALL.
  std::sort(calls.begin(), calls.end());  // pages close in the framework's order
  const std::vector<std::pair<UINT, DWORD_PTR>> expected = {
      {HH_HELP_CONTEXT, 0x4000},
      {HH_CLOSE_ALL, 0x1000}, {HH_CLOSE_ALL, 0x2000}, {HH_CLOSE_ALL, 0x4000}};
  EXPECT_EQ(calls, expected);
}

// Right and bottom edges are exclusive, so rectangles that only touch are apart: one ending at x =
// 100 and another starting at 100 share no pixel.
bool Apart(const RECT& a, const RECT& b) {
  return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

// Shared edges count as inside, so a rectangle holds itself.
bool Holds(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The active page lies inside the sheet's tab control and apart from OK,
// Cancel and Apply, in the model.
testing::AssertionResult PageInsideTheTabs(HWND sheet) {
  std::string faults;
  // Windows are read on their own thread. GetWindowRect gives screen coordinates for the page,
  // tabs and buttons alike, so they compare without conversion.
  const auto read = automation::OnWindowThread(sheet, [&](CWnd& w) {
    CPropertyPage* page = dynamic_cast<CPropertySheet&>(w).GetActivePage();
    CWnd* tabs = w.GetDlgItem(kSheetTabId);
    if (page == nullptr || tabs == nullptr) {
      faults = "no page or no tab control";
      return;
    }
    RECT page_rect, tab_rect;
    page->GetWindowRect(&page_rect);
    tabs->GetWindowRect(&tab_rect);
    if (!Holds(tab_rect, page_rect)) faults += "the page sticks out of the tab control; ";
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) {
      RECT button;
      w.GetDlgItem(id)->GetWindowRect(&button);
      if (!Apart(page_rect, button)) faults += "the page covers button " + std::to_string(id) + "; ";
    }
  });
  // Has to come before the check of `faults`: a read that failed leaves the string empty, which
  // would otherwise pass as a good fit.
  if (!read.ok()) return testing::AssertionFailure() << "the sheet was not read";
  if (faults.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << faults;
}

// Every page of the document sheet and the device sheet's one page fit
// the sheet.
TEST_F(SheetsTest, EveryPageLiesInsideTheSheet) {
  PropertySheetHost document(kCaption);
  OpenDocumentSheet(&document, [](HWND sheet) {
    for (int page = 0; page < 4; ++page) {
      SCOPED_TRACE(page);
      // Only the active page is measured, so each one must be turned to first.
      ASSERT_OK(automation::Select(sheet, kSheetTabId, page));
      EXPECT_TRUE(PageInsideTheTabs(sheet));
    }
    ASSERT_TRUE(Press(sheet, IDCANCEL));
  });
  PropertySheetHost device("Fax Properties");
  mfd::ui::test::RunUi<LONG>(
      [&] { return mfd::driverui::DeviceProperties(&device, printer_, const_cast<LPWSTR>(kPrinterW)); },
      [] {
        auto sheet = automation::WaitForTitle("Fax Properties");
        ASSERT_OK(sheet);
        EXPECT_TRUE(PageInsideTheTabs(*sheet));
        Press(*sheet, IDCANCEL);
      });
}

}  // namespace sheets_test
