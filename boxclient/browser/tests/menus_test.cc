// Menus, status texts and keys of the browser: UpdateMenus's bits in both
// modes, the help texts of highlighted menu items and tool-bar buttons,
// tool tips cut at a character, the last download's outcome at each
// repaint, and the keys its pre-translation handles.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/status_texts.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/help.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/test_env.h"

namespace menus_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids
using namespace menu_bits;    // NOLINT: UpdateMenus's bits

constexpr UINT kGreyed = MF_GRAYED | MF_DISABLED;

// A menu item as UpdateMenus leaves it: its caption and state bits.
struct ItemState {
  std::string text;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED
  bool operator==(const ItemState&) const = default;
};

// The item at pop-up `popup`, `position` (and `inner` in the pop-up there)
// of the browser's menu bar; on the browser's thread.
ItemState ItemAt(TestBrowser& browser, int popup, int position, int inner = -1) {
  CMenu* menu = browser.GetMenu()->GetSubMenu(popup);
  if (inner >= 0) {
    menu = menu->GetSubMenu(position);
    position = inner;
  }
  const CMenu::Item& item = menu->items()[static_cast<std::size_t>(position)];
  return {item.text, item.flags & (kGreyed | MF_CHECKED)};
}

bool ToolButtonEnabled(TestBrowser& browser, int index) {
  return (browser.tool_bar().GetButtonStyle(index) & TBBS_DISABLED) == 0;
}

// A browser of `mode` on a device with one empty box; `job` runs on its
// thread.
void WithBrowser(int mode, const std::function<void(TestBrowser&, HWND)>& job) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  RunBrowser(mode, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& browser) { job(browser, window); });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Each bit rewrites its own item by position, its caption by mode and date
// caption, and its buttons, in the same call.
TEST(BoxlibBrowserMenus, EachBitRewritesItsItemAndButtons) {
  struct Row {
    const char* name;
    int mode;
    bool enable;
    unsigned mask;
    bool date_caption;
    int popup, position, inner;
    ItemState item;
    int tool_button;    // -1: none
    int dialog_button;  // 0: none
  };
  const Row rows[] = {
      {"transfer greyed", 0, false, kTransfer, true, 0, 0, -1, {Text(18), kGreyed}, -1, kIdTransferButton},
      {"transfer in TWAIN mode", 1, true, kTransfer, true, 0, 0, -1, {Text(37), 0}, -1, kIdTransferButton},
      {"delete greyed", 0, false, kDelete, true, 0, 2, -1, {Text(19), kGreyed}, 0, kIdDeleteButton},
      {"properties", 1, true, kProperties, true, 0, 3, -1, {Text(20), 0}, 1, 0},
      {"thumbnail sizes pop-up", 0, false, kThumbnailSizes, true, 2, 2, -1, {Text(112), kGreyed}, 5, 0},
      {"sort by date", 0, true, kSortByDate, true, 2, 3, 3, {Text(242), 0}, -1, 0},
      {"sort by stored time", 0, false, kSortByDate, false, 2, 3, 3, {Text(308), kGreyed}, -1, 0},
      {"refresh", 1, false, kRefresh, true, 2, 5, -1, {Text(102), kGreyed}, 6, 0},
      {"device selection", 0, true, kDeviceSelection, true, 3, 1, -1, {Text(174), 0}, 9, 0},
  };
  for (int mode : {0, 1}) {
    WithBrowser(mode, [&](TestBrowser& browser, HWND) {
      for (const Row& row : rows) {
        if (row.mode != mode) continue;
        SCOPED_TRACE(row.name);
        // The opposite state first, so that the call shows.
        ASSERT_EQ(browser.UpdateMenus(!row.enable, row.mask, row.date_caption), 1);
        ASSERT_EQ(browser.UpdateMenus(row.enable, row.mask, row.date_caption), 1);
        EXPECT_EQ(ItemAt(browser, row.popup, row.position, row.inner), row.item);
        if (row.tool_button >= 0) {
          EXPECT_EQ(ToolButtonEnabled(browser, row.tool_button), row.enable);
        }
        if (row.dialog_button != 0) {
          EXPECT_EQ(browser.GetDlgItem(row.dialog_button)->IsWindowEnabled() != FALSE, row.enable);
        }
      }
    });
  }
}

// A check mark goes with the rewrite, except Shrink To Half's while it is
// on.
TEST(BoxlibBrowserMenus, CheckMarksAreReplacedExceptShrinkToHalf) {
  WithBrowser(0, [](TestBrowser& browser, HWND) {
    CMenu* menu = browser.GetMenu();
    menu->CheckMenuItem(kCmdThumbnailSize2, MF_BYCOMMAND | MF_CHECKED);
    ASSERT_EQ(browser.UpdateMenus(true, kThumbnailSize2, true), 1);
    EXPECT_EQ(ItemAt(browser, 2, 2, 1), (ItemState{Text(184), 0}));
    for (int shrink : {1, 0}) {
      SCOPED_TRACE(shrink);
      TheBrowserState().device.shrink_to_half = shrink;
      menu->CheckMenuItem(kCmdShrinkToHalf, MF_BYCOMMAND | MF_CHECKED);
      ASSERT_EQ(browser.UpdateMenus(true, kShrinkToHalf, true), 1);
      EXPECT_EQ(ItemAt(browser, 1, 2), (ItemState{Text(141), shrink == 1 ? MF_CHECKED : 0u}));
    }
    TheBrowserState().device.shrink_to_half = 1;
  });
}

// Offering the automatic download offers Start only; greying it greys the
// pop-up alone; TWAIN mode leaves the pop-up and its items as they are.
TEST(BoxlibBrowserMenus, AutomaticDownloadPopupByMode) {
  WithBrowser(0, [](TestBrowser& browser, HWND) {
    ASSERT_EQ(browser.UpdateMenus(true, kAutoDownloadItems, true), 1);
    ASSERT_EQ(browser.UpdateMenus(true, kAutoDownload, true), 1);
    EXPECT_EQ(ItemAt(browser, 0, 5), (ItemState{Text(93), 0}));
    EXPECT_EQ(ItemAt(browser, 0, 5, 0), (ItemState{Text(409), 0}));
    EXPECT_EQ(ItemAt(browser, 0, 5, 1), (ItemState{Text(410), kGreyed}));
    EXPECT_EQ(ItemAt(browser, 0, 5, 2), (ItemState{Text(411), kGreyed}));
    ASSERT_EQ(browser.UpdateMenus(false, kAutoDownload, true), 1);
    EXPECT_EQ(ItemAt(browser, 0, 5), (ItemState{Text(93), kGreyed}));
    EXPECT_EQ(ItemAt(browser, 0, 5, 0), (ItemState{Text(409), 0}));
  });
  // TWAIN mode's File menu has no such pop-up; the bits leave it as it is.
  WithBrowser(1, [](TestBrowser& browser, HWND) {
    auto file_menu = [&] {
      std::vector<ItemState> items;
      for (int i = 0; i < browser.GetMenu()->GetSubMenu(0)->GetMenuItemCount(); ++i) {
        items.push_back(ItemAt(browser, 0, i));
      }
      return items;
    };
    const std::vector<ItemState> before = file_menu();
    for (bool enable : {true, false}) {
      ASSERT_EQ(browser.UpdateMenus(enable, kAutoDownload | kAutoDownloadItems, true), 1);
      EXPECT_EQ(file_menu(), before);
    }
  });
}

// From the start, the pop-ups inside the menus read as every later update
// words them.
TEST(BoxlibBrowserMenus, PopupsHaveTheirTextsFromTheStart) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    WithBrowser(mode, [mode](TestBrowser& browser, HWND) {
      EXPECT_EQ(ItemAt(browser, 2, 2).text, Text(112));
      EXPECT_EQ(ItemAt(browser, 2, 3).text, Text(239));
      if (mode == 0) {
        EXPECT_EQ(ItemAt(browser, 0, 5).text, Text(93));
      }
    });
  }
}

// A missing pop-up stops the call at its bit: the bits before it stay
// applied, the ones after it are not handled; without a menu bar nothing
// is.
TEST(BoxlibBrowserMenus, MissingPopupStopsAtItsBit) {
  WithBrowser(0, [](TestBrowser& browser, HWND) {
    CMenu* view = browser.GetMenu()->GetSubMenu(2);
    ASSERT_TRUE(view->DeleteMenu(3, MF_BYPOSITION));  // the sorting pop-up
    EXPECT_EQ(browser.UpdateMenus(false, kTransfer | kSortByName | kRefresh, true), 0);
    EXPECT_EQ(ItemAt(browser, 0, 0).flags, kGreyed);
    EXPECT_TRUE(ToolButtonEnabled(browser, 6));  // refresh's
    CMenu* bar = browser.GetMenu();
    browser.SetMenu(nullptr);
    EXPECT_EQ(browser.UpdateMenus(false, kDelete, true), 0);
    EXPECT_TRUE(ToolButtonEnabled(browser, 0));
    browser.SetMenu(bar);
  });
}

// Pane 0 while a menu item is highlighted, by mode and level; pop-ups,
// unknown ids and the closing menu read "ready".
TEST(BoxlibBrowserMenus, HighlightedItemsShowTheirHelpText) {
  struct Row {
    UINT id;
    int mode;
    int level;
    UINT text;
  };
  const Row rows[] = {
      {kCmdTransfer, 0, 0, 253}, {kCmdTransfer, 1, 0, 254},   {32882, 1, 0, 254},
      {32883, 0, 0, 251},        {kCmdBoxProperties, 0, 0, 252}, {kCmdSelectAllPages, 0, 0, 250},
      {kCmdShrinkToHalf, 0, 0, 177}, {kCmdSortByDate, 0, 3, 369}, {kCmdSortByDate, 0, 2, 248},
      {kCmdAbout, 1, 0, 122},    {kCmdAbout, 0, 0, 121},      {kCmdAutoDownloadStop, 0, 0, 413},
      {kCmdHelp, 1, 0, 171},     {kCmdHelp, 0, 0, 170},       {2, 0, 0, 120},
      {12345, 0, 0, 120},
  };
  for (int mode : {0, 1}) {
    WithBrowser(mode, [&](TestBrowser& browser, HWND window) {
      for (const Row& row : rows) {
        if (row.mode != mode) continue;
        SCOPED_TRACE(row.id);
        TheBrowserState().browser_level = row.level;
        browser.SetStatusPaneText("", 0);
        ::SendMessage(window, WM_MENUSELECT, MAKEWPARAM(row.id, MF_HILITE), 0);
        EXPECT_EQ(browser.status_bar().GetText(0), Text(row.text));
      }
      TheBrowserState().browser_level = kLevelBoxes;
    });
  }
  // A person's highlight ends with the menu closing.
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [](HWND window) {
    ASSERT_OK(automation::HighlightMenuItem(window, kCmdDelete));
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_EQ(browser.status_bar().GetText(0), Text(120));
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// A tool-bar button's tip and pane 0 text; an id that is not a button's
// gives no tip and "ready".
TEST(BoxlibBrowserMenus, ToolTipsAndTheirStatusTexts) {
  WithBrowser(0, [](TestBrowser& browser, HWND window) {
    const struct {
      UINT command;
      UINT tip;
      UINT pane;
    } rows[] = {{kCmdProperties, 20, 252},      {kCmdDelete, 19, 251},
                {kCmdThumbnailsView, 17, 169},  {kCmdDeviceSelection, 111, 174},
                {kCmdRefresh, 102, 249}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.command);
      EXPECT_EQ(browser.tool_bar().HoverButton(row.command), Text(row.tip));
      EXPECT_EQ(browser.status_bar().GetText(0), Text(row.pane));
    }
    for (UINT id : {0u, kCmdTransfer, 12345u}) {
      SCOPED_TRACE(id);
      browser.SetStatusPaneText("", 0);
      NMTTDISPINFO info;
      info.hdr.hwndFrom = browser.tool_bar().m_hWnd;
      info.hdr.idFrom = id;
      info.hdr.code = TTN_NEEDTEXT;
      EXPECT_EQ(::SendMessage(window, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info)), FALSE);
      EXPECT_EQ(info.szText[0], '\0');
      EXPECT_EQ(browser.status_bar().GetText(0), Text(120));
    }
  });
}

// A tip longer than the notification's 80 bytes ends before the character
// that does not fit whole.
TEST(BoxlibBrowserMenus, LongToolTipIsCutAtACharacter) {
  const std::string a79(79, 'a');
  const std::string a78(78, 'a');
  const struct {
    const char* name;
    std::string text;
    std::string kept;
  } rows[] = {
      {"short", "Delete", "Delete"},
      {"exactly 79 bytes", a79, a79},
      {"one byte too long", a79 + "b", a79},
      {"two-byte letter across the end", a78 + "\xC3\xA9", a78},
      {"two-byte letter fits", std::string(77, 'a') + "\xC3\xA9" + "z", std::string(77, 'a') + "\xC3\xA9"},
      {"three-byte sign across the end", std::string(77, 'a') + "\xE2\x82\xAC", std::string(77, 'a')},
      {"four-byte sign across the end", a78 + "\xF0\x9F\x93\xA0", a78},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    char buffer[80];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    CopyCutAtCharacter(row.text, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), row.kept);
  }
}

// The last download's outcome comes back at every repaint, with the focus
// on the list after a completed one while the list has the selection.
TEST(BoxlibBrowserMenus, RepaintShowsTheLastDownloadsOutcome) {
  WithBrowser(0, [](TestBrowser& browser, HWND) {
    SHLIBBrowserState& state = TheBrowserState();
    auto repaint = [&] {
      browser.SetStatusPaneText("other", 0);
      browser.Invalidate();
      browser.UpdateWindow();
      return browser.status_bar().GetText(0);
    };
    state.download_state = 0;
    EXPECT_EQ(repaint(), "other");
    state.download_state = 2;
    EXPECT_EQ(repaint(), Text(350));
    state.download_state = 1;
    state.list_selection_active = true;
    browser.settings_list().SetFocus();
    EXPECT_EQ(repaint(), Text(351));
    EXPECT_EQ(repaint(), Text(351));
    EXPECT_EQ(CWnd::GetFocus(), &browser.content_list());
    state.download_state = 0;
    state.list_selection_active = false;
  });
}

// The browser noting each message its pre-translation let through, as it
// left it, and the commands that accelerators gave.
class KeyBrowser : public TestBrowser {
 public:
  explicit KeyBrowser(int mode) : TestBrowser(mode) {}
  struct Seen {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    HWND hwnd;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> passed() const {
    std::lock_guard lock(mutex_);
    return passed_;
  }
  std::vector<UINT> commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
  }
  BOOL Translate(MSG* msg) { return PreTranslateMessage(msg); }

 protected:
  BOOL PreTranslateMessage(MSG* msg) override {
    const BOOL taken = TestBrowser::PreTranslateMessage(msg);
    if (!taken && msg->message != WM_SHLIB_STATUS_NOTIFY) {
      std::lock_guard lock(mutex_);
      passed_.push_back({msg->message, msg->wParam, msg->lParam, msg->hwnd});
    }
    return taken;
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<KeyBrowser>(TestBrowser::GetMessageMap())
                                      .OnCommand(kCmdDelete, &KeyBrowser::OnDelete)
                                      .OnCommand(kCmdRefresh, &KeyBrowser::OnRefresh);
    return &map;
  }

 private:
  void Note(UINT command) {
    std::lock_guard lock(mutex_);
    commands_.push_back(command);
  }
  void OnDelete() { Note(kCmdDelete); }
  void OnRefresh() override { Note(kCmdRefresh); }

  mutable std::mutex mutex_;
  std::vector<Seen> passed_;
  std::vector<UINT> commands_;
};

// The menu key's press becomes a right-button press of the same window and
// point; its release passes unchanged. Delete and F5 reach their commands.
TEST(BoxlibBrowserKeys, MenuKeyIsARightPressAndAcceleratorsReachTheirCommands) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  KeyBrowser browser(0);
  HWND list = nullptr;
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& b) {
      list = b.content_list().m_hWnd;
      b.content_list().SetFocus();
    });
    ASSERT_OK(automation::PressKey(window, 0, VK_APPS));
    TestBrowser::Run(window, [&](TestBrowser&) {
      MSG down{};
      down.hwnd = list;
      down.message = WM_KEYDOWN;
      down.wParam = VK_APPS;
      down.lParam = 0x015D0001;
      browser.Translate(&down);
    });
    ASSERT_OK(automation::PressKey(window, 0, VK_DELETE));
    ASSERT_OK(automation::PressKey(window, 0, VK_F5));
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
  std::vector<KeyBrowser::Seen> menu_key;
  for (const KeyBrowser::Seen& seen : browser.passed()) {
    if (seen.message == WM_RBUTTONDOWN || seen.wparam == VK_APPS) menu_key.push_back(seen);
  }
  EXPECT_EQ(menu_key, (std::vector<KeyBrowser::Seen>{{WM_RBUTTONDOWN, MK_RBUTTON, 0, list},
                                                     {WM_KEYUP, VK_APPS, 0, list},
                                                     {WM_RBUTTONDOWN, MK_RBUTTON, 0x015D0001, list}}));
  EXPECT_EQ(browser.commands(), (std::vector<UINT>{kCmdDelete, kCmdRefresh}));
}

// Escape never closes the stand-alone browser; in TWAIN mode it asks, and
// only Yes closes.
TEST(BoxlibBrowserKeys, EscapeClosesOnlyATwainBrowserAfterItsQuestion) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [](HWND window) {
    ASSERT_OK(automation::PressKey(window, 0, VK_ESCAPE));
    EXPECT_TRUE(automation::GetWindowText(window).ok());
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
  const INT_PTR result = RunBrowser(1, [](HWND window) {
    ASSERT_OK(automation::PressKey(window, 0, VK_ESCAPE));
    auto question = automation::AnswerMessageBox(IDNO);
    ASSERT_OK(question);
    EXPECT_EQ(question->text, Text(478));
    EXPECT_EQ(question->caption, Text(35));
    EXPECT_TRUE(automation::GetWindowText(window).ok());
    ASSERT_OK(automation::PressKey(window, 0, VK_ESCAPE));
    ASSERT_OK(automation::AnswerMessageBox(IDYES));
    ASSERT_OK(automation::WaitForWindowGone(window));
  });
  EXPECT_EQ(result, 0);
}

// F1 anywhere in the browser asks for the browser's help.
TEST(BoxlibBrowserKeys, F1ShowsTheBrowsersHelp) {
  // Other tests put a help file beside the library for a moment; without
  // it the help call ends in the missing file's message box.
  const mfd::test::ProgramDirFileLock help_file_lock(Text(348));
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  ClearRecordedHelpCalls();
  RunBrowser(0, [](HWND window) {
    TestBrowser::Run(window, [](TestBrowser& b) { b.content_list().SetFocus(); });
    ASSERT_OK(automation::PressKey(window, 0, VK_F1));
    ASSERT_OK(automation::AnswerMessageBox(IDOK));  // no help file beside the test
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
  const std::vector<HelpCall> calls = RecordedHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(calls[0].data, kBrowserHelpContext);
}

}  // namespace menus_test
