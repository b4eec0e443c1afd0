// The viewer's menu bar used on the screen as a person uses it (the
// rendering backend on a virtual display, keys and clicks by xdotool): a
// menu opened while the model changes its menu closes again and gives the
// window back to the mouse, and a box a book brings comes above the window;
// Alt with a menu's letter opens that menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_screen_fixture.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/xvfb/window_facts.h"
#include "tests/support/assert_ok.h"

namespace menus_screen_test {

using namespace bookview_test;                      // NOLINT: the viewer tests' helpers
using namespace mfd::ui::wx::test_support;          // NOLINT: the backend tests' helpers
using mfd::test::PressKeys;
using mfd::ui::wx::WaitForWidget;
using mfd::ui::wx::WidgetView;

// Runs of each sequence: before the bar was kept while open, a menu stuck
// within the first two.
constexpr int kRuns = 8;

// The text of the node the model has selected ("" for none).
std::string SelectedNode(HWND window) {
  auto nodes = automation::GetTree(window, kIdTree, kViewerAnswers);
  if (!nodes.ok()) return {};
  const auto it = std::find_if(nodes->begin(), nodes->end(), [](const auto& n) { return n.selected; });
  return it != nodes->end() ? it->text : std::string();
}

// A left click on the node shown as `text`, as quick as a person's: the
// model may still be showing the node when the next key or click comes.
testing::AssertionResult ClickNodeOnly(HWND tree, const std::string& text) {
  auto view = WaitForWidget(tree, [&](const WidgetView& w) {
    return std::find(w.items.begin(), w.items.end(), text) != w.items.end();
  });
  if (!view) return testing::AssertionFailure() << "no node " << text << " is shown";
  const int node = static_cast<int>(std::find(view->items.begin(), view->items.end(), text) - view->items.begin());
  const POINT at = ScreenPointOfNode(tree, node);
  if (at.x < 0) return testing::AssertionFailure() << "node " << text << " has no place on the screen";
  WidgetView point;
  point.x = at.x;
  point.y = at.y;
  ClickAt(point, 0, 0);
  return testing::AssertionSuccess();
}

// The same, true once the model has selected the node (a menu left open
// would swallow the click).
testing::AssertionResult ClickNode(HWND window, HWND tree, const std::string& text) {
  if (testing::AssertionResult clicked = ClickNodeOnly(tree, text); !clicked) return clicked;
  if (!Eventually([&] { return SelectedNode(window) == text; })) {
    return testing::AssertionFailure() << "a click on " << text << " did not select it; selected: "
                                       << SelectedNode(window);
  }
  return testing::AssertionSuccess();
}

// The menu of the bar the toolkit shows, once it is `position` (-1: none).
testing::AssertionResult MenuShown(HWND window, int position) {
  if (WaitForWidget(window, [position](const WidgetView& w) { return w.open_menu == position; },
                    mfd::test::kOnScreenWait)) {
    return testing::AssertionSuccess();
  }
  auto now = mfd::ui::wx::ViewWidget(window);
  return testing::AssertionFailure() << "menu " << position << " is not what is shown: "
                                     << (now ? now->open_menu : -2);
}

// A click on the File title of the window's menu bar.
testing::AssertionResult OpenFileWithTheMouse(HWND window) {
  const WidgetView top = Shown(window);
  if (top.client_y <= top.y) return testing::AssertionFailure() << "no menu bar is shown";
  WidgetView bar = top;
  bar.height = top.client_y - top.y;
  ClickAt(bar, 20);
  return testing::AssertionSuccess();
}

using ViewerMenusScreenTest = ViewerScreenTest;

// Another book clicked changes the menu's states; the menu opened next
// shows them, and once closed the window takes clicks again.
TEST_F(ViewerMenusScreenTest, MenuOpenedAfterAnotherBookClosesAndLeavesTheWindowToTheMouse) {
  const std::string books[] = {Text(66), Text(59)};
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(ClickNodeOnly(tree_, books[run % 2]));
    ASSERT_TRUE(OpenFileWithTheMouse(window_));
    ASSERT_TRUE(MenuShown(window_, 0));
    const WidgetView top = Shown(window_);
    for (int down = 1; down <= 4; ++down) {
      ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "--sync", std::to_string(top.x + 30),
                                    std::to_string(top.client_y + 12 + down * 20)})
                    .exit_code,
                0);
    }
    ASSERT_TRUE(PressKeys({"Escape", "Escape"}));
    ASSERT_TRUE(MenuShown(window_, -1));
    ASSERT_TRUE(Eventually([&] { return SelectedNode(window_) == books[run % 2]; }));
  }
  ASSERT_TRUE(ClickNode(window_, tree_, Text(58))) << "the tree takes the mouse";
}

// A book whose source is missing answers with a box, which comes above the
// window, painted, and takes the keyboard.
TEST_F(ViewerMenusScreenTest, BoxOfABookComesPaintedAboveTheWindow) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(ClickNodeOnly(tree_, Text(61)));
    auto box = automation::WaitForMessageBox(kViewerAnswers);
    ASSERT_OK(box);
    const WidgetView shown = Shown(box->hwnd);
    const unsigned long box_window = mfd::test::FindXWindow(shown.text);
    const unsigned long main_window = mfd::test::FindXWindow(Shown(window_).text);
    EXPECT_EQ(mfd::test::TransientFor(box_window), main_window) << "kept above the main window";
    ASSERT_TRUE(mfd::test::WaitUntilActive(shown.text));
    EXPECT_TRUE(Eventually([&] {
      const std::vector<std::uint32_t> pixels =
          ScreenPixels(shown.client_x, shown.client_y, shown.client_width, shown.client_height);
      const auto black = std::count(pixels.begin(), pixels.end(), 0u);
      return !pixels.empty() && black * 4 < static_cast<std::ptrdiff_t>(pixels.size());
    })) << "the box is painted";
    ASSERT_TRUE(PressKeys({"Return"}));
    ASSERT_OK(automation::WaitForWindowGone(box->hwnd, kViewerAnswers));
    // The window takes clicks again once the box has enabled it.
    ASSERT_TRUE(WaitForWidget(window_, [](const WidgetView& w) { return w.enabled && w.active; },
                              mfd::test::kOnScreenWait));
    ASSERT_TRUE(ClickNode(window_, tree_, Text(66)));
  }
}

// A click on the window while a book's box is open leaves the keyboard with
// the box, as for any disabled owner: Return answers the box.
TEST_F(ViewerMenusScreenTest, AClickOnTheWindowLeavesTheKeyboardWithItsBox) {
  ASSERT_TRUE(ClickNodeOnly(tree_, Text(61)));
  auto box = automation::WaitForMessageBox(kViewerAnswers);
  ASSERT_OK(box);
  const std::string box_title = Shown(box->hwnd).text;
  ASSERT_TRUE(mfd::test::WaitUntilActive(box_title));
  const WidgetView list = Shown(Control(kIdList));
  ClickAt(list, list.width - 12, list.height - 12);  // the list's far corner, clear of the centred box
  // The window manager may hand the window the keyboard for a moment.
  (void)mfd::test::WaitUntilActive(Shown(window_).text, std::chrono::seconds(2));
  ASSERT_TRUE(mfd::test::WaitUntilActive(box_title)) << "active: " << mfd::test::ActiveWindowTitle();
  ASSERT_TRUE(PressKeys({"Return"}));
  ASSERT_OK(automation::WaitForWindowGone(box->hwnd, kViewerAnswers));  // Return reached the box
  EXPECT_TRUE(WaitForWidget(window_, [](const WidgetView& w) { return w.enabled && w.active; },
                            mfd::test::kOnScreenWait));
}

// Control+A (select all in the list) while File or Edit is open.
TEST_F(ViewerMenusScreenTest, ControlAWhileAMenuIsOpenLeavesTheWindowToTheMouse) {
  books_.Store(BookFile(148), Contact("Jo", "Fox", "0311", ""));
  books_.Store(BookFile(148), Contact("Lu", "Hay", "0312", ""));
  ASSERT_TRUE(ClickNode(window_, tree_, Text(59)));
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(PressKeys({"F10"}));
    ASSERT_TRUE(MenuShown(window_, 0));
    if (run % 2 == 1) {
      ASSERT_TRUE(PressKeys({"Right"}));
      ASSERT_TRUE(MenuShown(window_, 1));
    }
    ASSERT_TRUE(PressKeys({"Down", "ctrl+a", "Escape", "Escape"}));
    ASSERT_TRUE(MenuShown(window_, -1));
    ASSERT_TRUE(ClickNode(window_, tree_, run % 2 == 0 ? Text(66) : Text(59)));
  }
}

// Alt with a title's letter opens that menu, and one Escape closes it.
TEST_F(ViewerMenusScreenTest, AltWithATitlesLetterOpensItsMenu) {
  const struct {
    const char* keys;
    int menu;
  } cases[] = {{"alt+f", 0}, {"alt+v", 2}, {"alt+t", 3}, {"alt+e", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(PressKeys({c.keys}));
    ASSERT_TRUE(MenuShown(window_, c.menu));
    ASSERT_TRUE(PressKeys({"Escape"}));
    ASSERT_TRUE(MenuShown(window_, -1));
  }
  ASSERT_TRUE(ClickNode(window_, tree_, Text(58))) << "the tree takes the mouse";
}

// Escape pressed as soon as a menu opens closes the menu only.
TEST_F(ViewerMenusScreenTest, EscapeRightAfterOpeningClosesTheMenuOnly) {
  for (const char* open : {"alt+f", "F10", "alt+v"}) {
    SCOPED_TRACE(open);
    ASSERT_TRUE(PressKeys({open, "Escape"}));
    ASSERT_TRUE(MenuShown(window_, -1));
    ASSERT_TRUE(ClickNode(window_, tree_, Text(66))) << "the window is still there and takes the mouse";
    ASSERT_TRUE(ClickNode(window_, tree_, Text(58)));
  }
}

}  // namespace menus_screen_test
