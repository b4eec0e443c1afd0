// The Send page's address book for a simulated device that allows neither
// fax nor e-mail sending: the sheet asks the device through printassist,
// warns, and the viewer still opens; what it leaves unchosen adds nobody.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "faxui/capability_query.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/tests/document_sheet.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"
#include "printassist/tests/printers_fixture.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/wait.h"

namespace send_page_device_test {

namespace automation = mfd::ui::automation;
namespace res = mfd::faxui::res;

constexpr UINT kViewerWindow = 3000;
constexpr UINT kViewerExit = 32783;
constexpr auto kViewerAnswers = std::chrono::seconds(30);

class SendPageDeviceTest : public document_sheet::DocumentSheetTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DocumentSheetTest::SetUp());
    ASSERT_TRUE(UsePrinter(u"Fax Kind A"));
  }
};

TEST_F(SendPageDeviceTest, DeviceAllowingNeitherIsWarnedAboutBeforeTheAddressBook) {
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(mfd::printassist::test::StartDevices(sim)) << sim.Log();
  const LONG result = Open([&](HWND sheet) {
    ASSERT_OK(automation::Click(sheet, res::kAddressBookButton));
    const auto box = automation::AnswerMessageBox(IDOK, kViewerAnswers);
    ASSERT_OK(box);
    EXPECT_EQ(box->text, "This device allows neither fax nor e-mail sending.");
    EXPECT_EQ(box->caption, "PC-Fax");
    EXPECT_EQ(box->type & MB_ICONMASK, MB_ICONWARNING);
    const auto viewer = automation::WaitForDialog(kViewerWindow, kViewerAnswers);
    ASSERT_OK(viewer);
    // The viewer's own notice of empty books, on its first paint.
    const auto notice = automation::AnswerMessageBox(IDOK, kViewerAnswers);
    ASSERT_OK(notice);
    EXPECT_EQ(notice->type & MB_ICONMASK, MB_ICONINFORMATION);
    ASSERT_OK(automation::ClickMenuItem(*viewer, kViewerExit, kViewerAnswers));
    ASSERT_OK(automation::WaitForWindowGone(*viewer, kViewerAnswers));
    const auto lines = automation::GetItems(sheet, res::kRecipientList);
    ASSERT_OK(lines);
    EXPECT_TRUE(lines->empty());
    ASSERT_OK(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace send_page_device_test

namespace send_page_device_test {

// The direct-dial button asks the same device first, while the sheet has
// not asked it yet: it allows neither, so the dialog warns and ends with
// nobody added.
TEST_F(SendPageDeviceTest, DirectDialAsksTheDeviceAndWarnsWhenItAllowsNeither) {
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(mfd::printassist::test::StartDevices(sim)) << sim.Log();
  const LONG result = Open([&](HWND sheet) {
    ASSERT_OK(automation::Click(sheet, res::kDirectDialButton));
    const auto box = automation::AnswerMessageBox(IDOK, kViewerAnswers);
    ASSERT_OK(box);
    EXPECT_EQ(box->text, "This device allows neither fax nor e-mail sending.");
    EXPECT_EQ(box->type & MB_ICONMASK, MB_ICONWARNING);
    automation::WindowQuery dialog;
    dialog.title = "Direct Dial";
    EXPECT_TRUE(mfd::test::WaitUntil([&] { return !automation::FindWindow(dialog).ok(); },
                                     kViewerAnswers));
    const auto lines = automation::GetItems(sheet, res::kRecipientList);
    ASSERT_OK(lines);
    EXPECT_TRUE(lines->empty());
    ASSERT_OK(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace send_page_device_test

namespace send_page_device_test {

// A device that does not answer holds the sheet's thread no longer than
// the capability wait (its query would wait out minutes of SNMP
// time-outs): meanwhile the thread still answers, with the wait cursor on,
// the sheet closed to input and a line on it saying the device is asked;
// then Direct Dial opens offering fax and e-mail, what the query gives for
// a device that never answers. Opened again, it does not hold the sheet a
// second time.
TEST_F(SendPageDeviceTest, SilentDeviceHoldsTheSheetOnlyForABoundedWait) {
  mfd::test::SnmpSimulator sim;  // answers for another address only
  ASSERT_TRUE(sim.Start({{mfd::printassist::test::kCodesDevice, mfd::test::SnmpRecordFile("printassist_codes")}}))
      << sim.Log();
  sim.ExportAgentPort();
  const LONG result = Open([&](HWND sheet) {
    ASSERT_OK(automation::Click(sheet, res::kDirectDialButton, kViewerAnswers));
    bool waiting = false;
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] {
          const auto read = automation::OnWindowThread(sheet, [&](CWnd& top) {
            waiting = IsWaitCursorShown() && !top.IsWindowEnabled();
          });
          const auto line = automation::GetText(sheet, mfd::faxui::kWaitLineId);
          return read.ok() && waiting && line.ok() &&
                 *line == "Asking the device...";
        },
        kViewerAnswers))
        << "the sheet's thread never answered while the device was asked";
    for (int opening = 0; opening < 2; ++opening) {
      SCOPED_TRACE(opening);
      const auto asked = std::chrono::steady_clock::now();
      if (opening == 1) ASSERT_OK(automation::Click(sheet, res::kDirectDialButton, kViewerAnswers));
      const auto dialog = automation::WaitForDialog(res::kDirectDialDialog, kViewerAnswers);
      ASSERT_OK(dialog);
      if (opening == 1) {
        EXPECT_LT(std::chrono::steady_clock::now() - asked, mfd::faxui::kCapabilityWait / 2)
            << "the silent device was waited for again";
      }
      EXPECT_TRUE(*automation::IsEnabled(*dialog, res::kFaxRadio));
      EXPECT_TRUE(*automation::IsEnabled(*dialog, res::kEmailRadio));
      EXPECT_FALSE(IsWaitCursorShown());
      EXPECT_FALSE(automation::GetText(sheet, mfd::faxui::kWaitLineId).ok()) << "the line stays";
      ASSERT_OK(automation::Click(*dialog, IDCANCEL));
      ASSERT_OK(automation::WaitForWindowGone(*dialog, kViewerAnswers));
    }
    ASSERT_OK(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace send_page_device_test
