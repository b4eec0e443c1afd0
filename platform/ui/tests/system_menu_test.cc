// The system menu of a top-level window, the sizing cursor, and the
// WM_MENUSELECT a highlighted or clicked menu item sends.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_map.h"
#include "platform/ui/window_class.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"

namespace system_menu_test {

namespace automation = mfd::ui::automation;

constexpr UINT kCmdOpen = 40101;
constexpr UINT kCmdGone = 40102;

// Records every WM_MENUSELECT and WM_INITMENUPOPUP as (wParam, lParam) and
// the commands; Gone's update handler checks it while `gone_checked`.
class MenuWindow : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> selects;
  std::vector<std::pair<WPARAM, LPARAM>> popups;
  std::vector<UINT> commands;
  bool gone_checked = false;

  // The map is a function-local static built on the first call, chained onto CWnd's own map, so
  // messages without an entry here fall to the base class. One map serves every MenuWindow; the
  // recorded data stays in the instance.
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<MenuWindow>(CWnd::GetMessageMap())
                                      .OnMessage(WM_MENUSELECT, &MenuWindow::OnMenuSelect)
                                      .OnMessage(WM_INITMENUPOPUP, &MenuWindow::OnInitMenuPopup)
                                      .OnUpdateCommandUI(kCmdGone, &MenuWindow::OnUpdateGone)
                                      .OnCommand(kCmdOpen, &MenuWindow::OnOpen);
    return &map;
  }

 private:
  LRESULT OnMenuSelect(WPARAM wparam, LPARAM lparam) {
    selects.emplace_back(wparam, lparam);
    return 0;
  }
  LRESULT OnInitMenuPopup(WPARAM wparam, LPARAM lparam) {
    popups.emplace_back(wparam, lparam);
    return 0;
  }
  // Greys the item whatever the flag says, so after an update Gone reads MF_GRAYED | MF_CHECKED or
  // plain MF_GRAYED. The last test depends on both values.
  void OnUpdateGone(CCmdUI* ui) {
    ui->SetCheck(gone_checked ? 1 : 0);
    ui->Enable(FALSE);
  }
  void OnOpen() { commands.push_back(kCmdOpen); }
};

TEST(SystemMenuTest, ItemsFollowTheStyleAndCanBeDeletedOrGreyed) {
  struct Case {
    const char* name;
    DWORD style;
    bool size, minimize, maximize;
  } const kCases[] = {
      {"fixed dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, false, false, false},
      {"minimize box", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, false, true, false},
      {"sizing frame, both boxes",
       WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
       true, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "SystemMenuTest", "Menu", c.style, RECT{0, 0, 200, 100},
                                nullptr, 0));
    CMenu* menu = window.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    // A missing item is reported as a failure here and also counts as not enabled; without that
    // report an EXPECT_FALSE(enabled(...)) would pass for an item that is not in the menu at all.
    // Either of the grey and disabled bits is enough to make the answer false.
    auto enabled = [&](UINT id) {
      UINT state = menu->GetMenuState(id, MF_BYCOMMAND);
      EXPECT_NE(state, kMenuStateInvalid) << id;
      return state != kMenuStateInvalid && (state & (MF_GRAYED | MF_DISABLED)) == 0;
    };
    EXPECT_FALSE(enabled(SC_RESTORE)) << "not minimised";
    EXPECT_TRUE(enabled(SC_MOVE));
    EXPECT_EQ(enabled(SC_SIZE), c.size);
    EXPECT_EQ(enabled(SC_MINIMIZE), c.minimize);
    EXPECT_EQ(enabled(SC_MAXIMIZE), c.maximize);
    EXPECT_TRUE(enabled(SC_CLOSE));

    EXPECT_TRUE(menu->DeleteMenu(SC_MAXIMIZE, MF_BYCOMMAND));
    // Asks for the state directly, because enabled() would record a failure for the item that has
    // just been deleted.
    EXPECT_EQ(menu->GetMenuState(SC_MAXIMIZE, MF_BYCOMMAND), kMenuStateInvalid);
    menu->EnableMenuItem(SC_MOVE, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_FALSE(enabled(SC_MOVE));
    EXPECT_EQ(window.GetSystemMenu(FALSE), menu) << "the same menu until reverted";
    // TRUE reverts the menu and gives back null, so the pointer held in menu is not used from here
    // on; the next check fetches the menu again. It asks only that the deleted item is present,
    // since in two of the three cases it comes back greyed.
    EXPECT_EQ(window.GetSystemMenu(TRUE), nullptr);
    EXPECT_NE(window.GetSystemMenu(FALSE)->GetMenuState(SC_MAXIMIZE, MF_BYCOMMAND),
              kMenuStateInvalid);
    window.DestroyWindow();
  }
}

TEST(SystemMenuTest, IconsAreKeptPerSize) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, "SystemMenuTest", "Icons", WS_POPUP, RECT{0, 0, 50, 50}, nullptr, 0));
  // The addresses of two local ints serve as distinct icon handles. The test compares them by
  // identity and gives them no image.
  int big = 0, small = 0;
  EXPECT_EQ(window.SetIcon(&big, TRUE), nullptr);
  EXPECT_EQ(window.SetIcon(&small, FALSE), nullptr);
  EXPECT_EQ(window.GetIcon(TRUE), &big);
  EXPECT_EQ(window.GetIcon(FALSE), &small);
  // SetIcon answers with the icon it replaces, so clearing the big one yields &big. The small one
  // is left set on purpose: its absence after DestroyWindow then comes from the destruction and
  // not from an earlier clear.
  EXPECT_EQ(window.SetIcon(nullptr, TRUE), &big);
  window.DestroyWindow();
  EXPECT_EQ(window.GetIcon(FALSE), nullptr);
}

TEST(SystemMenuTest, SizingCursorIsASystemCursor) {
  EXPECT_NE(LoadCursor(nullptr, IDC_SIZEWE), nullptr);
  EXPECT_NE(LoadCursor(nullptr, IDC_SIZEWE), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(LoadCursor(nullptr, 32645), nullptr);  // another sizing arrow: not here
}

TEST(SystemMenuTest, HighlightAndClickSendMenuSelect) {
  MenuWindow window;
  ASSERT_TRUE(window.CreateEx(0, "SystemMenuTest", "Menu", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                              RECT{0, 0, 200, 100}, nullptr, 0));
  CMenu bar;
  bar.CreateMenu();
  auto file = std::make_unique<CMenu>();
  file->CreatePopupMenu();
  file->AppendMenu(MF_STRING, kCmdOpen, "&Open");
  file->AppendMenu(MF_STRING | MF_GRAYED, kCmdGone, "&Gone");
  // The handle is taken while file still owns the menu; after the std::move below the pointer is
  // null. The same handle is expected later as the lParam of WM_MENUSELECT.
  HMENU file_handle = file->GetSafeHmenu();
  bar.AppendPopup(std::move(file), "&File");
  // The window receives the address of a local, so bar has to outlive its use there; DestroyWindow
  // at the end of the test runs before bar goes out of scope.
  window.SetMenu(&bar);

  ASSERT_OK(automation::HighlightMenuItem(window.m_hWnd, kCmdGone));
  // An ASSERT, because the lines below index both entries. The low word of wParam holds the
  // command id and the high word the MF_ flags.
  ASSERT_EQ(window.selects.size(), 2u);
  EXPECT_EQ(LOWORD(window.selects[0].first), kCmdGone);
  EXPECT_EQ(HIWORD(window.selects[0].first), MF_HILITE | MF_GRAYED) << "a greyed item highlights";
  EXPECT_EQ(window.selects[0].second, reinterpret_cast<LPARAM>(file_handle));
  EXPECT_EQ(HIWORD(window.selects[1].first), 0xFFFF) << "then the menu closes";
  EXPECT_EQ(window.selects[1].second, 0);
  // Highlighting alone must not run a command, in contrast to the click below.
  EXPECT_TRUE(window.commands.empty());

  // Cleared so that the count of two that follows belongs to the click alone. MF_MOUSESELECT in
  // its flags is what tells it from the highlight above.
  window.selects.clear();
  ASSERT_OK(automation::ClickMenuItem(window.m_hWnd, kCmdOpen));
  ASSERT_EQ(window.selects.size(), 2u);
  EXPECT_EQ(LOWORD(window.selects[0].first), kCmdOpen);
  EXPECT_EQ(HIWORD(window.selects[0].first), MF_HILITE | MF_MOUSESELECT);
  EXPECT_EQ(window.commands, std::vector<UINT>{kCmdOpen});
  EXPECT_EQ(automation::HighlightMenuItem(window.m_hWnd, 49999).error().kind,
            mfd::ErrorKind::kNotFound);
  window.DestroyWindow();
}

// A person opening a menu of the bar (a submenu too): the window hears
// WM_INITMENUPOPUP for it, and its update handlers set the items then, so
// the menu shows the state of that moment.
TEST(SystemMenuTest, OpeningAMenuInitialisesItsItems) {
  MenuWindow window;
  ASSERT_TRUE(window.CreateEx(0, "SystemMenuTest", "Menu", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                              RECT{0, 0, 200, 100}, nullptr, 0));
  CMenu bar;
  bar.CreateMenu();
  // The menus are built from the inside out, since each append gives the submenu away: More goes
  // into File, then File into the bar. Both handles are read before their owners are moved.
  auto more = std::make_unique<CMenu>();
  more->CreatePopupMenu();
  more->AppendMenu(MF_STRING, kCmdGone, "&Gone");
  HMENU more_handle = more->GetSafeHmenu();
  auto file = std::make_unique<CMenu>();
  file->CreatePopupMenu();
  file->AppendMenu(MF_STRING, kCmdOpen, "&Open");
  file->AppendPopup(std::move(more), "&More");
  HMENU file_handle = file->GetSafeHmenu();
  bar.AppendPopup(std::move(file), "&File");
  window.SetMenu(&bar);

  window.gone_checked = true;
  // The list is a path of positions: {0} is File in the bar, and {0, 1} is the second item of
  // File, which is More.
  ASSERT_OK(automation::OpenMenu(window.m_hWnd, {0}));
  ASSERT_OK(automation::OpenMenu(window.m_hWnd, {0, 1}));
  // WM_INITMENUPOPUP carries the opened menu's handle and its position in its parent. Two entries
  // for two calls means that opening {0, 1} adds one for More and no second one for File.
  const std::vector<std::pair<WPARAM, LPARAM>> opened{{reinterpret_cast<WPARAM>(file_handle), 0},
                                                      {reinterpret_cast<WPARAM>(more_handle), 1}};
  EXPECT_EQ(window.popups, opened);
  EXPECT_EQ(bar.GetMenuState(kCmdGone, MF_BYCOMMAND), MF_GRAYED | MF_CHECKED) << "set as the submenu opened";

  window.gone_checked = false;
  // More is opened again with the flag changed. A check mark still present would mean that the
  // update handler ran for the first opening but not for this one.
  ASSERT_OK(automation::OpenMenu(window.m_hWnd, {0, 1}));
  EXPECT_EQ(bar.GetMenuState(kCmdGone, MF_BYCOMMAND), MF_GRAYED) << "the state of the second opening";
  EXPECT_EQ(automation::OpenMenu(window.m_hWnd, {0, 0}).error().kind, mfd::ErrorKind::kNotFound) << "no submenu";
  window.DestroyWindow();
}

}  // namespace system_menu_test
