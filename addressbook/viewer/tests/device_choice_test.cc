// The device submenu: the command names the device, the local copy of the
// old device's book goes before the device changes, and the tree and list
// let go of what showed that copy.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/registry/registry.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "platform/win32/folders.h"
#include "tests/support/assert_ok.h"

namespace bookview_test {
namespace {

constexpr char kDeviceList[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";
constexpr char kViewerKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
constexpr UINT kFirstDevice = 32841;

std::filesystem::path WorkFile(UINT text) {
  return std::filesystem::path(mfd::win32::ProfileFolder()) / "bookview" / BookFile(text);
}

// Which of the first `count` device items carry the mark, as "-x-".
std::string Marks(HWND window, int count) {
  std::string marks;
  for (int i = 0; i < count; ++i) {
    auto item = automation::GetMenuItem(window, kFirstDevice + static_cast<UINT>(i));
    marks += item.ok() && item->checked ? 'x' : '-';
  }
  return marks;
}

class DeviceChoiceTest : public ViewerWindowTest {
 protected:
  // Three devices, the second fetched last; the device book's copy holds Jo
  // in group 1 "Team".
  void SetUp() override {
    mfd::registry::Key devices = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceList);
    for (int i = 0; i < 3; ++i) {
      devices.SetString("Name" + std::to_string(i), "Device " + std::to_string(i));
      devices.SetString("Address" + std::to_string(i), "127.0.0." + std::to_string(i + 1));
    }
    mfd::registry::Key::Create(HKEY_CURRENT_USER, kViewerKey).SetString("Last RetName", "Device 1");
    Books books;
    books.StoreGroup(BookFile(151), 1, "Team");
    books.Store(BookFile(150), Contact("Jo", "Fox", "0311", ""), 1);
  }

  // Highlights `highlighted` in the menu, then sends `command` as an
  // accelerator or a caller would.
  static testing::AssertionResult Choose(HWND window, UINT highlighted, UINT command) {
    RETURN_FAILURE_IF_NOT_OK(automation::OnWindowThread(window, [&](CWnd& w) {
      w.SendMessage(WM_MENUSELECT, MAKEWPARAM(highlighted, MF_HILITE), 0);
      w.SendMessage(WM_COMMAND, command, 0);
    }));
    return testing::AssertionSuccess();
  }
};

TEST_F(DeviceChoiceTest, TheCommandNamesTheDeviceAndTheOldCopyGoes) {
  HWND window = OpenBrowser();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(Marks(window, 3), "-x-");
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58), Text(60), Text(417), "Team"}));
  ASSERT_EQ(ListNames(window).size(), 1u);

  // The current device again: nothing changes.
  ASSERT_TRUE(Choose(window, kFirstDevice, kFirstDevice + 1));
  EXPECT_EQ(Marks(window, 3), "-x-");
  EXPECT_TRUE(std::filesystem::exists(WorkFile(150)));
  EXPECT_EQ(ListNames(window).size(), 1u);

  // Device 2 by its command, while device 0's item was highlighted last.
  ASSERT_TRUE(Choose(window, kFirstDevice, kFirstDevice + 2));
  EXPECT_EQ(Marks(window, 3), "--x");
  EXPECT_FALSE(std::filesystem::exists(WorkFile(150)));
  EXPECT_FALSE(std::filesystem::exists(WorkFile(151)));
  EXPECT_TRUE(ListNames(window).empty());
  const std::vector<std::string> tree = TreeLines(window);
  EXPECT_EQ(tree.front(), "0 " + Text(58) + " *") << "the root is selected";
  for (const std::string& line : tree) EXPECT_EQ(line.find("Team"), std::string::npos) << line;
}

TEST_F(DeviceChoiceTest, ACopyThatCannotBeDeletedKeepsTheDevice) {
  // A folder in the contact file's place cannot be removed as a file.
  std::filesystem::remove(WorkFile(150));
  std::filesystem::create_directories(WorkFile(150) / "held");
  HWND window = OpenBrowser();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PostMessage(window, WM_COMMAND, kFirstDevice + 2, 0));
  auto box = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
  ASSERT_OK(box);
  EXPECT_EQ(box->text, Text(344));
  EXPECT_EQ(box->caption, Text(58));
  EXPECT_EQ(Marks(window, 3), "-x-");
  EXPECT_TRUE(std::filesystem::exists(WorkFile(151))) << "nothing of the copy went";
  // Once the copy can go, the same command takes device 2.
  std::filesystem::remove_all(WorkFile(150));
  ASSERT_TRUE(Choose(window, kFirstDevice + 2, kFirstDevice + 2));
  EXPECT_EQ(Marks(window, 3), "--x");
  EXPECT_FALSE(std::filesystem::exists(WorkFile(151)));
}

}  // namespace
}  // namespace bookview_test
