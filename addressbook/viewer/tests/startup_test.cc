// The main window's start-up as a person sees it: localised menu, Furigana
// item and column by code page, the device submenu from the registered
// devices, the files start-up makes, activation and help.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/help.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"
#include "platform/win32/folders.h"
#include "tests/support/assert_ok.h"
#include "tests/support/recording_opener.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace bookview_test {
namespace {

// The viewer reads its devices from here as numbered pairs of values, Name0 with Address0, Name1
// with Address1 and so on, under the current user's hive.
constexpr char kDeviceList[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";
constexpr char kViewerKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
// Device i answers to command kFirstDevice + i. The tests expect the first 64 to be usable, so the
// last live command is 32841 + 63 = 32904.
constexpr UINT kFirstDevice = 32841;
constexpr UINT kFurigana = 32830;
constexpr int kIdList = 3001;

std::filesystem::path Profile() { return mfd::win32::ProfileFolder(); }

// A failed lookup is recorded as a non-fatal failure and answered with a default state, so the
// caller's other checks still run. An item that is merely absent is a successful lookup whose
// `exists` is false; the Furigana check under code page 1252 relies on that.
automation::MenuItemState Item(HWND window, UINT command) {
  auto item = automation::GetMenuItem(window, command);
  EXPECT_TRUE(item.ok()) << command;
  return item.ok() ? *item : automation::MenuItemState{};
}

void RegisterDevices(int count, const std::string& last_name, std::initializer_list<int> named_last) {
  mfd::registry::Key devices = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceList);
  for (int i = 0; i < count; ++i) {
    bool last = std::find(named_last.begin(), named_last.end(), i) != named_last.end();
    devices.SetString("Name" + std::to_string(i), last ? last_name : "Device " + std::to_string(i));
    devices.SetString("Address" + std::to_string(i), "127.0.0." + std::to_string(i + 1));
  }
  mfd::registry::Key viewer = mfd::registry::Key::Create(HKEY_CURRENT_USER, kViewerKey);
  viewer.SetString("Last RetName", last_name);
}

struct CodePageCase {
  const char* code_page;
  bool furigana;
};

// One start per code page, each in a fresh sandbox.
class StartupCodePageTest : public testing::TestWithParam<CodePageCase> {};

TEST_P(StartupCodePageTest, MenuAndColumnsFollowTheCodePage) {
  const CodePageCase& c = GetParam();
  Viewer viewer;
  // Set before the run starts, since the menu and columns are built during start-up. It is
  // declared ahead of `run`, so the run is destroyed first and never outlives the setting.
  const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", c.code_page);
  ViewerRun run([&] { return viewer.open("", 0xFFFFFFFFu, ""); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  // Pairs a menu command with the string resource its caption must equal, so the check follows the
  // localised text instead of fixed English words.
  struct ItemText {
    UINT command;
    UINT text;
  } const kTexts[] = {{32771, 245}, {32774, 248}, {32835, 377}, {32783, 174}, {32780, 250},
                      {59392, 180}, {32788, 185}, {32789, 253}, {32794, 192}, {32840, 416},
                      {57667, 195}, {32797, 196}};
  for (const ItemText& t : kTexts) EXPECT_EQ(Item(window, t.command).text, Text(t.text)) << t.command;
  EXPECT_FALSE(Item(window, 32838).enabled) << "vCard export waits for a selection";
  EXPECT_TRUE(Item(window, 59392).checked);
  EXPECT_TRUE(Item(window, 32784).checked);
  EXPECT_EQ(Item(window, kFurigana).exists, c.furigana);
  if (c.furigana) {
    EXPECT_EQ(Item(window, kFurigana).text, Text(363));
  }
  auto columns = automation::GetColumnHeaders(window, kIdList);
  ASSERT_OK(columns);
  ASSERT_EQ(columns->size(), c.furigana ? 4u : 3u);
  EXPECT_EQ((*columns)[0].text, Text(67));
  // The columns a person first sees, where the pane holds them; else the
  // name column still shows its heading.
  int room = 0;
  ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& w) {
    RECT client{};
    w.GetDlgItem(kIdList)->GetClientRect(&client);
    room = client.right - client.left;
  }));
  // The headings need 153 + 107 + 130 = 390, or 490 with the Furigana column. A pane 450 wide
  // would therefore expect the full 153 for the name column under 1252, but a narrower one under
  // 932.
  const int initial_total = 153 + 107 + 130 + (c.furigana ? 100 : 0);
  if (initial_total <= room) {
    EXPECT_EQ((*columns)[0].width, 153);
  } else {
    EXPECT_GT((*columns)[0].width, 0);
    EXPECT_LT((*columns)[0].width, 153);
  }
  if (c.furigana) {
    EXPECT_EQ((*columns)[3].text, Text(239));
  }
  std::string background;
  ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& w) {
    // If the control is missing or of another type the cast gives null, `background` stays empty
    // and the comparison below fails without a crash.
    if (auto* list = dynamic_cast<CListCtrl*>(w.GetDlgItem(kIdList))) background = list->GetBkImage();
  }));
  EXPECT_EQ(background, mfd::win32::SystemFolder() + "/blue_whi.bmp");
  bool has_icon = false;
  ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& w) { has_icon = w.GetIcon(TRUE) != nullptr; }));
  EXPECT_TRUE(has_icon) << "icon 3043 in the caption";
  // No device registered: one greyed item.
  automation::MenuItemState device = Item(window, kFirstDevice);
  EXPECT_EQ(device.text, Text(307));
  EXPECT_FALSE(device.enabled);
  ASSERT_OK(automation::Close(window));
  EXPECT_EQ(run.Result(), 1);
}

INSTANTIATE_TEST_SUITE_P(CodePages, StartupCodePageTest,
                         testing::Values(CodePageCase{"1252", false}, CodePageCase{"932", true}),
                         [](const testing::TestParamInfo<CodePageCase>& info) {
                           // Test names may hold only letters, digits and underscores; the result
                           // is, for example, CodePage932.
                           return std::string("CodePage") + info.param.code_page;
                         });

TEST(StartupTest, DeviceSubmenuListsEveryDeviceAndMarksTheLastFetched) {
  // 65 devices; the name fetched last is carried by devices 1 and 3.
  RegisterDevices(65, "Second Floor", {1, 3});
  Viewer viewer;
  ViewerRun run([&] { return viewer.open("", 0xFFFFFFFFu, ""); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Item(window, kFirstDevice).text, "Device 0");
  // Devices 1 and 3 both carry the stored name, yet only 32844 is checked and 32842 is not: the
  // mark goes to a single item.
  EXPECT_TRUE(Item(window, kFirstDevice + 3).checked) << "the later of two matches";
  EXPECT_FALSE(Item(window, kFirstDevice + 1).checked);
  EXPECT_TRUE(Item(window, kFirstDevice + 63).enabled);
  // The 65th has no command of its own: listed, but greyed.
  automation::MenuItemState beyond = Item(window, kFirstDevice + 64);
  EXPECT_TRUE(beyond.exists);
  EXPECT_EQ(beyond.text, "Device 64");
  EXPECT_FALSE(beyond.enabled);
  ASSERT_OK(automation::Close(window));
  EXPECT_EQ(run.Result(), 1);
}

TEST(StartupTest, FilesAndSettingsStartUpMakes) {
  Viewer viewer;
  // Starts from 0 so that the 1 read back below can only have been written by the start itself.
  mfd::registry::Key::Create(HKEY_CURRENT_USER, kViewerKey).SetDword("EnableLog", 0);
  const std::filesystem::path log = Profile() / "bookview" / "ABVFaxSNMPLog.dat";
  {
    // Browse mode leaves the selection files alone.
    ViewerRun run([&] { return viewer.open("", 0xFFFFFFFFu, ""); });
    HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(std::filesystem::exists(Profile() / "TempSel.dat"));
    EXPECT_EQ(mfd::test::ReadFileBytes(log), "");
    auto enable = mfd::registry::Key::Open(HKEY_CURRENT_USER, kViewerKey).GetDword("EnableLog");
    EXPECT_EQ(enable, 1u) << "every start turns the log on";
    ASSERT_OK(automation::Close(window));
    EXPECT_EQ(run.Result(), 1);
  }
  // A picker start empties both selection files and the log.
  std::ofstream(Profile() / "TempSel.dat") << "[Entry 0]\r\nContact ID:=4\r\n";
  // Each temporary stream closes at the end of its statement, so the old content is on disk before
  // the picker starts and has something to empty.
  std::ofstream(Profile() / "TempGrpSel.dat") << "[Entry 0]\r\nGroup Key:=2\r\n";
  std::ofstream(log) << "old line\n";
  ViewerRun run([&] { return viewer.open_new("Fax", 10, "FaxData", 1, 1); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  // The profile holds no contacts, so the picker asks for this notice to be answered before the
  // test goes on.
  ASSERT_TRUE(AnswerStartNotices({kNoContactsNotice}));
  EXPECT_EQ(mfd::test::ReadFileBytes(Profile() / "TempSel.dat"), "");
  EXPECT_EQ(mfd::test::ReadFileBytes(Profile() / "TempGrpSel.dat"), "");
  EXPECT_EQ(mfd::test::ReadFileBytes(log), "");
  // A picker's paint takes Minimize and Restore out of the system menu.
  UINT minimize = 0, restore = 0;
  ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& w) {
    w.Invalidate();
    // Forces the paint at once, so the menu states read next in the same call are those after a
    // paint.
    w.UpdateWindow();
    minimize = w.GetSystemMenu(FALSE)->GetMenuState(SC_MINIMIZE, MF_BYCOMMAND);
    restore = w.GetSystemMenu(FALSE)->GetMenuState(SC_RESTORE, MF_BYCOMMAND);
  }));
  // This value means the item is gone from the menu, which is different from an item that is
  // present but greyed.
  EXPECT_EQ(minimize, kMenuStateInvalid);
  EXPECT_EQ(restore, kMenuStateInvalid);
  ASSERT_OK(automation::PressKey(window, 0, VK_ESCAPE));
  EXPECT_EQ(run.Result(), 1);
}

TEST(StartupTest, HelpOpensTheSystemFolderFileByItsFullPath) {
  const std::filesystem::path system = mfd::test::SandboxDir() / "system";
  // The folder exists but the help file does not yet, which gives the first click its missing-file
  // case.
  std::filesystem::create_directories(system);
  ::setenv("SYSTEM_FOLDER", system.c_str(), 1);
  const std::filesystem::path before = std::filesystem::current_path();
  const mfd::test::RecordingOpener opener;
  Viewer viewer;
  ViewerRun run([&] { return viewer.open("", 0xFFFFFFFFu, ""); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  // Drops calls recorded earlier, so the counts below cover only this window's clicks.
  ClearRecordedHelpCalls();
  // Missing: error 341, nothing opened.
  ASSERT_OK(automation::ClickMenuItem(window, 57667));
  auto box = automation::AnswerMessageBox(IDOK);
  ASSERT_OK(box);
  EXPECT_EQ(box->text, Text(341));
  EXPECT_TRUE(RecordedHelpCalls().empty());
  // The file appears while the window is open, so the second click succeeds only if the viewer
  // looks for it again at each request.
  std::ofstream(system / Text(238)) << "help";
  ASSERT_OK(automation::ClickMenuItem(window, 57667));
  auto calls = RecordedHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, (system / Text(238)).string());
  EXPECT_EQ(calls[0].command, HH_DISPLAY_INDEX);
  // The opener must have been called exactly once, with the full path as its single argument; the
  // missing-file click added nothing.
  EXPECT_EQ(opener.Calls(), (std::vector<std::vector<std::string>>{{(system / Text(238)).string()}}));
  EXPECT_EQ(std::filesystem::current_path(), before) << "the process's folder stays";
  ASSERT_OK(automation::Close(window));
  EXPECT_EQ(run.Result(), 1);
}

TEST(StartupTest, SystemMenuOffersNeitherSizeNorMaximize) {
  Viewer viewer;
  ViewerRun run([&] { return viewer.open("", 0xFFFFFFFFu, ""); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  struct States {
    UINT size = 0, maximize = 0, restore = 0, minimize = 0, move = 0;
  } states;
  // Takes a fresh snapshot into `states` on the window's thread. Call it again after each change
  // of the window, as the old values do not follow.
  auto read = [&] {
    return automation::OnWindowThread(window, [&](CWnd& w) {
      CMenu* menu = w.GetSystemMenu(FALSE);
      // Filled by position, so the order here must match the members of States: size, maximize,
      // restore, minimize, move.
      states = {menu->GetMenuState(SC_SIZE, MF_BYCOMMAND), menu->GetMenuState(SC_MAXIMIZE, MF_BYCOMMAND),
                menu->GetMenuState(SC_RESTORE, MF_BYCOMMAND), menu->GetMenuState(SC_MINIMIZE, MF_BYCOMMAND),
                menu->GetMenuState(SC_MOVE, MF_BYCOMMAND)};
    });
  };
  ASSERT_OK(read());
  EXPECT_EQ(states.size, kMenuStateInvalid);
  EXPECT_EQ(states.maximize, kMenuStateInvalid);
  // Activation: Restore only while minimised, Minimize and Move then greyed.
  ASSERT_OK(automation::OnWindowThread(window, [](CWnd& w) {
    w.ShowWindow(SW_MINIMIZE);
    // Sent, not posted: the activation handler has finished updating the menu before the next
    // read.
    w.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  }));
  ASSERT_OK(read());
  EXPECT_EQ(states.restore & MF_GRAYED, 0u);
  EXPECT_NE(states.minimize & MF_GRAYED, 0u);
  EXPECT_NE(states.move & MF_GRAYED, 0u);
  ASSERT_OK(automation::OnWindowThread(window, [](CWnd& w) {
    w.ShowWindow(SW_RESTORE);
    w.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  }));
  ASSERT_OK(read());
  // Back at normal size the greying is reversed: Restore is greyed and Move is available again.
  EXPECT_NE(states.restore & MF_GRAYED, 0u);
  EXPECT_EQ(states.move & MF_GRAYED, 0u);
  ASSERT_OK(automation::Close(window));
  EXPECT_EQ(run.Result(), 1);
}

}  // namespace
}  // namespace bookview_test
