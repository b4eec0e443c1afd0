// The help texts of the main window: tool bar tips with their status help,
// menu help in pane 0 (also while the status bar is hidden), the device
// items' names, and tips cut to their buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>

#include "addressbook/viewer/help_text_table.h"
#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_resources.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"

namespace bookview_test {
namespace {

using mfd::bookview::CutToFit;
using mfd::bookview::kCmdFirstDevice;
using mfd::bookview::kCmdExportVCard;
using mfd::bookview::kCmdHelpContents;
using mfd::bookview::kCmdImportVCard;
using mfd::bookview::kCmdNewContact;
using mfd::bookview::kCmdProtocolSetting;
using mfd::bookview::kCmdRefresh;
using mfd::bookview::kCmdSelectAll;
using mfd::bookview::MenuHelpTextFor;
using mfd::bookview::ToolTipTextsFor;

constexpr char kDeviceList[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";

// Every command of the menus has its status help, but the device items (a
// placeholder until devices come); the vCard items only while the vCard
// components are there.
TEST(HelpTextsTest, EveryMenuCommandHasAHelpText) {
  for (const MenuResource& menu : mfd::bookview::MenuTable()) {
    for (const MenuItemResource& item : std::span(menu.items, menu.item_count)) {
      if (item.id == 0 || item.id == kCmdFirstDevice) continue;
      SCOPED_TRACE(testing::Message() << "menu " << menu.id << " command " << item.id << " " << item.text);
      const int help = MenuHelpTextFor(item.id, true);
      ASSERT_NE(help, 0);
      EXPECT_NE(Text(help), "");
    }
  }
  struct Help {
    UINT command;
    bool vcard;
    int text;
  } const kSpotRows[] = {
      {kCmdRefresh, true, 266},     {kCmdHelpContents, true, 287}, {kCmdImportVCard, true, 381},
      {kCmdImportVCard, false, 0},  {kCmdExportVCard, false, 0},   {kCmdProtocolSetting, true, 0},
      {kCmdFirstDevice, true, 0},   {0, true, 0},
  };
  for (const Help& h : kSpotRows) {
    SCOPED_TRACE(testing::Message() << h.command << " vcard " << h.vcard);
    EXPECT_EQ(MenuHelpTextFor(h.command, h.vcard), h.text);
  }
}

// Every tool bar button has a tip and a status help; a command without a
// button has neither.
TEST(HelpTextsTest, EveryToolBarButtonHasItsTipAndStatusHelp) {
  for (const ToolBarResource& bar : mfd::bookview::ToolBarTable()) {
    for (UINT command : std::span(bar.items, bar.item_count)) {
      SCOPED_TRACE(command);
      const auto texts = ToolTipTextsFor(command);
      ASSERT_TRUE(texts.has_value());
      EXPECT_NE(Text(texts->tip), "");
      EXPECT_NE(Text(texts->status), "");
    }
  }
  EXPECT_FALSE(ToolTipTextsFor(kCmdSelectAll).has_value()) << "Select All has no button";
  const auto new_contact = ToolTipTextsFor(kCmdNewContact);
  ASSERT_TRUE(new_contact.has_value());
  EXPECT_EQ(new_contact->tip, 53);
  EXPECT_EQ(new_contact->status, 262) << "the menu item's help";
  const auto refresh = ToolTipTextsFor(kCmdRefresh);
  ASSERT_TRUE(refresh.has_value());
  EXPECT_EQ(refresh->status, 240) << "the tip again, not the menu item's help";
}

TEST(HelpTextsTest, TipsAreCutToTheirBufferOnACharacterBoundary) {
  struct Case {
    const char* name;
    std::string text, cut;
  } const kCases[] = {
      {"fits", std::string(79, 'a'), std::string(79, 'a')},
      {"one over", std::string(80, 'a'), std::string(79, 'a')},
      // "é" is two bytes: it would straddle byte 79, so it goes whole.
      {"no half character", std::string(78, 'a') + "\xC3\xA9", std::string(78, 'a')},
      {"empty", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CutToFit(c.text, 80), c.cut);
  }
}

std::string MenuHelp(HWND window, UINT item, UINT flags = MF_HILITE) {
  EXPECT_TRUE(automation::OnWindowThread(window, [&](CWnd& w) {
                w.SendMessage(WM_MENUSELECT, MAKEWPARAM(item, flags), 0);
              }).ok());
  return StatusPane(window, 0);
}

std::string AskTip(HWND window, UINT command) {
  NMTTDISPINFO info;
  info.hdr.idFrom = command;
  info.hdr.code = TTN_NEEDTEXT;
  EXPECT_TRUE(automation::OnWindowThread(window, [&](CWnd& w) {
                w.SendMessage(WM_NOTIFY, command, reinterpret_cast<LPARAM>(&info));
              }).ok());
  return std::string(info.szText, strnlen(info.szText, sizeof(info.szText)));
}

TEST(HelpTextsTest, TipsAndMenuHelpReachPaneZero) {
  Viewer viewer;
  {
    ViewerRun run([&] { return viewer.open("", 0xFFFFFFFFu, ""); });
    HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AskTip(window, 32773), Text(54));
    EXPECT_EQ(StatusPane(window, 0), Text(264));
    EXPECT_EQ(AskTip(window, 32782), Text(55));
    EXPECT_EQ(StatusPane(window, 0), Text(273));
    EXPECT_EQ(AskTip(window, 32781), "");
    EXPECT_EQ(StatusPane(window, 0), " ") << "no button of that command";

    EXPECT_EQ(MenuHelp(window, 32771), Text(262));
    EXPECT_EQ(MenuHelp(window, 32841), "") << "the no-device placeholder";
    // Hidden, the bar still takes the help and shows it when it comes back.
    ASSERT_OK(automation::OnWindowThread(window, [](CWnd& w) { w.GetDlgItem(kIdStatusBar)->ShowWindow(SW_HIDE); }));
    EXPECT_EQ(MenuHelp(window, 32794), Text(285));
    ASSERT_OK(automation::OnWindowThread(window, [](CWnd& w) { w.GetDlgItem(kIdStatusBar)->ShowWindow(SW_SHOW); }));
    EXPECT_EQ(StatusPane(window, 0), Text(285));
    EXPECT_EQ(MenuHelp(window, 0, 0xFFFF), "") << "the menu closed";
    ASSERT_OK(automation::Close(window));
    EXPECT_EQ(run.Result(), 1);
  }
  // A registered device's item shows its name.
  mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceList).SetString("Name0", "Second Floor");
  ViewerRun run([&] { return viewer.open("", 0xFFFFFFFFu, ""); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(MenuHelp(window, 32841), "Second Floor");
  ASSERT_OK(automation::Close(window));
  EXPECT_EQ(run.Result(), 1);
}

}  // namespace
}  // namespace bookview_test
