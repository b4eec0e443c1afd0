// The viewer's bars and tree on the screen as a person reads them (the
// rendering backend on a virtual display, the pointer moved by xdotool):
// the pointer on a button brings its tool tip and its help in the status
// bar, both from the language library; the tree's nodes show their icons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_screen_fixture.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/assert_ok.h"

namespace window_bars_screen_test {

using namespace bookview_test;              // NOLINT: the viewer tests' helpers
using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using mfd::ui::wx::WaitForWidget;
using mfd::ui::wx::WidgetView;

// New Contact, the bar's first button: its tip and its status-bar help.
constexpr UINT kNewContactTip = 53, kNewContactHelp = 262;

using ViewerBarsScreenTest = ViewerScreenTest;

TEST_F(ViewerBarsScreenTest, PointerOnAButtonShowsItsTipAndItsHelp) {
  // The private book enables New Contact.
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59)}, kViewerAnswers));
  const HWND bar = Controls(window_, {kIdToolBar})[kIdToolBar].first;
  const WidgetView tools = Shown(bar);
  ASSERT_TRUE(WaitForWidget(bar, [](const WidgetView& w) { return !w.items.empty(); }));
  // From the screen's corner onto the first button, then a pixel on, as a
  // hand comes to rest.
  const std::string x = std::to_string(tools.x + 12), y = std::to_string(tools.y + tools.height / 2);
  ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "--sync", "0", "0", "mousemove", "--sync", x, y,
                                "mousemove", "--sync", std::to_string(tools.x + 13), y})
                .exit_code,
            0);
  EXPECT_TRUE(WaitForWidget(
      bar, [](const WidgetView& w) { return !w.tips.empty() && w.tips.front() == Text(kNewContactTip); },
      mfd::test::kOnScreenWait))
      << "the button's tool tip";
  EXPECT_TRUE(Eventually([&] { return StatusPane(window_, 0) == Text(kNewContactHelp); }))
      << "the status bar's help: " << StatusPane(window_, 0);
}

// The book icon's face, inside its dark frame (the viewer's icon resource).
constexpr std::uint32_t kIconFace = 0x204080;

TEST_F(ViewerBarsScreenTest, TreeNodesShowTheirIcons) {
  const HWND tree = Controls(window_, {kIdTree})[kIdTree].first;
  Shown(tree);
  auto nodes = WaitForWidget(tree, [](const WidgetView& w) { return !w.item_y.empty() && w.item_y[0] >= 0; },
                             mfd::test::kOnScreenWait);
  ASSERT_TRUE(nodes);
  // The root's row left of its label's middle: the icon lies there, drawn
  // with its transparent part, not as a filled square.
  const int top = nodes->y + nodes->item_y[0] - 8;
  EXPECT_TRUE(Eventually([&] {
    const std::vector<std::uint32_t> row = ScreenPixels(nodes->x, top, nodes->item_x[0], 16);
    const auto face = std::count(row.begin(), row.end(), kIconFace);
    const auto black = std::count(row.begin(), row.end(), 0u);
    return face >= 64 && black < 100;
  })) << "the root shows its icon";
}

}  // namespace window_bars_screen_test
