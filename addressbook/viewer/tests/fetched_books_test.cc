// The books the viewer has the manager fetch: the current device's book
// from a simulated device with a fax book (once, while the window is
// disabled; later selections read the copy), no registered device, and the
// MAPI book through the vCard stand-in of its bridge.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/registry/registry.h"
#include "platform/ui/wnd.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/assert_ok.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

namespace fs = std::filesystem;

constexpr UINT kExit = 32783;
constexpr char kDeviceListKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";
constexpr char kClientKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client";
constexpr char kSettingsKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";

// The fax-book reader's simulated device.
fs::path DeviceRecord(const fs::path& folder) {
  return mfd::test::SortedRecordCopy(
      mfd::test::SourceDir() / "addressbook/sources/faxbooksnmp/tests/records/fax_book/public.snmprec", folder);
}

bool WindowEnabled(HWND window) {
  bool enabled = false;
  EXPECT_TRUE(automation::OnWindowThread(window, [&](CWnd& w) { enabled = w.IsWindowEnabled() != FALSE; }).ok());
  return enabled;
}

// A fetch may pump messages behind a progress box, so the selection that
// started it returns early: waits (at most 30 s) until the window is
// enabled again and shows `rows` rows.
bool WaitForRows(HWND window, std::size_t rows) {
  return mfd::test::WaitUntil([&] { return WindowEnabled(window) && ListNames(window).size() == rows; },
                              std::chrono::seconds(30), std::chrono::milliseconds(20));
}

class FetchedBooksTest : public testing::Test {
 protected:
  void SetUp() override {
    Books books;  // makes the book folder
    auto client = mfd::registry::Key::Create(HKEY_CURRENT_USER, kClientKey);
    client.SetDword("TimeOut", 100);
    client.SetDword("Retry", 1);
    client.SetDword("RetryInterval", 100);
  }

  HWND Open() {
    run_ = std::make_unique<ViewerRun>([this] { return viewer_.open("", 0xFFFFFFFFu, ""); });
    window_ = run_->WaitForWindow();
    return window_;
  }

  void TearDown() override {
    if (run_ == nullptr) return;
    if (window_ != nullptr && IsWindow(window_)) {
      EXPECT_TRUE(automation::ClickMenuItem(window_, kExit).ok());
    }
    EXPECT_EQ(run_->Result(), 1);
  }

  Viewer viewer_;
  std::unique_ptr<ViewerRun> run_;
  HWND window_ = nullptr;
};

TEST_F(FetchedBooksTest, WithoutADeviceTheManagerWarnsWhileTheWindowWaits) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58), Text(60)}));
  auto box = automation::WaitForMessageBox();
  ASSERT_OK(box);
  EXPECT_EQ(box->text, Text(211));
  // The fetch runs with the window disabled and Exit greyed.
  EXPECT_FALSE(WindowEnabled(window));
  auto exit = automation::GetMenuItem(window, kExit);
  ASSERT_OK(exit);
  EXPECT_FALSE(exit->enabled);
  ASSERT_OK(automation::AnswerMessageBox(IDOK));
  EXPECT_TRUE(WindowEnabled(window));
  EXPECT_TRUE(MenuEnabled(window, kExit));
  EXPECT_TRUE(ListNames(window).empty());
  EXPECT_EQ(StatusPane(window, 1), Text(367) + " 0/2000");
}

TEST_F(FetchedBooksTest, TheDeviceBookIsFetchedOnceThenReadFromItsCopy) {
  mfd::test::SnmpSimulator simulator;
  const std::string device = "127.0.47.1";
  ASSERT_TRUE(simulator.Start({{device, DeviceRecord(mfd::test::SandboxDir() / "device47")}}));
  simulator.ExportAgentPort();
  auto list = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
  list.SetString("Address0", device);
  list.SetString("Name0", "Front desk");
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58), Text(60)}));
  ASSERT_TRUE(WaitForRows(window, 1));
  // The device's book (under code page 1252 one contact keeps its name).
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Jos\xc3\xa9 M\xc3\xbcller"}));
  EXPECT_TRUE(WindowEnabled(window));
  EXPECT_TRUE(MenuEnabled(window, kExit));
  // Its group node came with the copy.
  ASSERT_OK(automation::ExpandTreeItem(window, kIdTree, {Text(58), Text(60)}, true));
  ASSERT_OK(automation::ExpandTreeItem(window, kIdTree, {Text(58), Text(60), Text(417)}, true));
  auto tree = automation::GetTree(window, kIdTree);
  ASSERT_OK(tree);
  EXPECT_TRUE(std::any_of(tree->begin(), tree->end(),
                          [](const auto& node) { return node.depth == 3 && node.text == "Team"; }));
  // With the device gone the copy still answers: no second fetch.
  simulator.Stop();
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58)}));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58), Text(60), Text(417), "Team"}));
  EXPECT_EQ(ListNames(window).size(), 1u);
  EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(200)).ok());
}

TEST_F(FetchedBooksTest, TheOneTouchFolderFollowsItsSettingRightAfterAFetch) {
  mfd::test::SnmpSimulator simulator;
  const std::string device = "127.0.47.2";
  ASSERT_TRUE(simulator.Start({{device, DeviceRecord(mfd::test::SandboxDir() / "device47b")}}));
  simulator.ExportAgentPort();
  auto list = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
  list.SetString("Address0", device);
  list.SetString("Name0", "Front desk");
  mfd::registry::Key::Create(HKEY_CURRENT_USER, kSettingsKey).SetDword("XJ3030", 1);
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::ExpandTreeItem(window, kIdTree, {Text(58), Text(60)}, true));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58), Text(60), Text(64)}));
  ASSERT_TRUE(WaitForRows(window, 1));
  const std::vector<std::string> first = ListNames(window);
  EXPECT_EQ(first.size(), 1u);  // every contact, as XJ3030 asks
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58)}));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58), Text(60), Text(64)}));
  EXPECT_EQ(ListNames(window), first);  // the same node shows the same content
}

TEST_F(FetchedBooksTest, TheMapiBookIsFetchedWhenItsCopyIsMissing) {
  const fs::path folder = mfd::test::SandboxDir() / "vcards";
  fs::create_directories(folder);
  std::ofstream(folder / "a.vcf", std::ios::binary)
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nFN:Jane Doe\r\nTEL;TYPE=FAX,WORK:0311112222\r\n"
         "END:VCARD\r\n";
  mfd::registry::Key::Create(HKEY_CURRENT_USER, kSettingsKey).SetString("MAPI vCard Folder", folder.string());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58), Text(61)}));
  ASSERT_TRUE(WaitForRows(window, 1));
  const std::vector<std::string> names = ListNames(window);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(WindowEnabled(window));
  // The copy is read from now on, even with the vCards gone.
  fs::remove_all(folder);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58)}));
  ASSERT_OK(automation::ExpandTreeItem(window, kIdTree, {Text(58), Text(61)}, true));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58), Text(61), Text(65)}));
  EXPECT_EQ(ListNames(window), names);
  EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(200)).ok());
}

}  // namespace
}  // namespace bookview_test
