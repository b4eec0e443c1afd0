// The viewer's bars and tree on the screen as a person reads them (the
// rendering backend on a virtual display, the pointer moved by xdotool):
// the pointer on a button brings its tool tip and its help in the status
// bar, both from the language library; each button shows a picture of its
// own; the tree's nodes show their icons; the bar between tree and list
// drags with its line shown while held.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
  ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "0", "0", "mousemove", "--sync", x, y,
                                "mousemove", "--sync", std::to_string(tools.x + 13), y})
                .exit_code,
            0);
  EXPECT_TRUE(WaitForWidget(
      bar, [](const WidgetView& w) { return !w.tips.empty() && w.tips.front() == Text(kNewContactTip); },
      mfd::test::kOnScreenWait))
      << "the button's tool tip";
  EXPECT_TRUE(Eventually([&] { return StatusPane(window_, 0) == Text(kNewContactHelp); }))
      << "the status bar's help: " << StatusPane(window_, 0);
  // The button's sheet, closed with the mouse, leaves no help behind.
  ASSERT_TRUE(mfd::test::ClickAt(tools.x + 13, tools.y + tools.height / 2));
  automation::WindowQuery query;
  query.title = Text(kNewContactTip);
  query.kind = automation::Kind::kPropertySheet;
  auto sheet = automation::WaitForWindow(query, kViewerAnswers);
  ASSERT_OK(sheet);
  ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(*sheet).text));
  const HWND cancel = Controls(*sheet, {IDCANCEL})[IDCANCEL].first;
  ASSERT_NE(cancel, nullptr);
  ClickAt(Shown(cancel));
  ASSERT_OK(automation::WaitForWindowGone(*sheet, kViewerAnswers));
  EXPECT_TRUE(Eventually([&] { return StatusPane(window_, 0).empty(); }))
      << "the status bar's help: " << StatusPane(window_, 0);
}

// What a button shows inside its picture's rectangle: true where a pixel is
// off the button's ground (the rectangle's corner).
std::vector<bool> ShapeAt(int x, int y, int width, int height) {
  const std::vector<std::uint32_t> pixels = ScreenPixels(x, y, width, height);
  std::vector<bool> shape;
  if (pixels.empty()) return shape;
  const auto channel = [](std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); };
  for (const std::uint32_t pixel : pixels) {
    int off = 0;
    for (int shift : {0, 8, 16}) off += std::abs(channel(pixel, shift) - channel(pixels.front(), shift));
    shape.push_back(off > 24);
  }
  return shape;
}

std::size_t Count(const std::vector<bool>& shape) {
  return static_cast<std::size_t>(std::count(shape.begin(), shape.end(), true));
}

std::size_t Differing(const std::vector<bool>& a, const std::vector<bool>& b) {
  std::size_t differing = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) differing += a[i] != b[i] ? 1 : 0;
  return differing;
}

// The eleven buttons are told apart by their pictures' shapes, not by a
// shade alone: every two differ in many pixels, enabled or not.
TEST_F(ViewerBarsScreenTest, EachButtonShowsAPictureOfItsOwn) {
  constexpr int kButtons = 11, kWidth = 21, kHeight = 17;
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59)}, kViewerAnswers));
  // The pointer off the bar: no button is lit.
  ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "0", "0"}).exit_code, 0);
  const HWND bar = Controls(window_, {kIdToolBar})[kIdToolBar].first;
  Shown(bar);
  const auto all_placed = [](const WidgetView& w) {
    return w.item_x.size() == kButtons && std::all_of(w.item_x.begin(), w.item_x.end(), [](int x) { return x >= 0; });
  };
  auto tools = WaitForWidget(bar, all_placed, mfd::test::kOnScreenWait);
  ASSERT_TRUE(tools) << "the bar shows its buttons";
  std::vector<std::vector<bool>> shapes;
  EXPECT_TRUE(Eventually([&] {
    shapes.clear();
    for (const int middle : tools->item_x) {
      const int left = tools->x + middle - kWidth / 2, top = tools->y + tools->height / 2 - kHeight / 2;
      shapes.push_back(ShapeAt(left, top, kWidth, kHeight));
    }
    return std::all_of(shapes.begin(), shapes.end(), [](const auto& s) { return Count(s) >= 30; });
  })) << "every button shows a picture";
  for (std::size_t a = 0; a < shapes.size(); ++a) {
    for (std::size_t b = a + 1; b < shapes.size(); ++b) {
      EXPECT_GE(Differing(shapes[a], shapes[b]), 30u) << "buttons " << a << " and " << b << " look alike";
    }
  }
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

// The tracker line's shade (the viewer's splitter).
constexpr std::uint32_t kTrackerLine = 0x404040;

int Xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return mfd::test::RunTool(command).exit_code;
}

// The bar held and moved right shows its line over the list; let go, the
// tree ends where the line was.
TEST_F(ViewerBarsScreenTest, DraggedBarMovesTheBoundaryWithItsLineShownWhileHeld) {
  constexpr int kMove = 40;
  const HWND list = Control(kIdList);
  const WidgetView tree_before = Shown(tree_), list_before = Shown(list);
  // The bar lies between the tree's right edge and the list's left edge.
  const int bar_x = (tree_before.x + tree_before.width + list_before.x) / 2, y = tree_before.y + 60;
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(bar_x), std::to_string(y), "mousedown", "1"}), 0);
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(bar_x + kMove / 2), std::to_string(y)}), 0);
  // The hand comes to rest a pixel either side of the place: the toolkit
  // drops a move that waits while its thread is behind, the next one comes.
  int rest = 0;
  EXPECT_TRUE(Eventually([&] {
    rest = 1 - rest;
    if (Xdotool({"mousemove", "--sync", std::to_string(bar_x + kMove + rest), std::to_string(y)}) != 0) return false;
    const std::vector<std::uint32_t> line = ScreenPixels(bar_x + kMove, list_before.y + 10, 1, list_before.height - 20);
    return !line.empty() && std::all_of(line.begin(), line.end(), [](std::uint32_t p) { return p == kTrackerLine; });
  })) << "the line shows over the list while the bar is held";
  // Off both places the hand rested at, then let go at the place.
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(bar_x + kMove + 2), std::to_string(y)}), 0);
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(bar_x + kMove), std::to_string(y), "mouseup", "1"}), 0);
  EXPECT_TRUE(WaitForWidget(
      tree_, [&](const WidgetView& w) { return w.width == tree_before.width + kMove; }, mfd::test::kOnScreenWait))
      << "the tree widens by the drag";
  EXPECT_TRUE(WaitForWidget(
      list, [&](const WidgetView& w) { return w.x == list_before.x + kMove; }, mfd::test::kOnScreenWait))
      << "the list starts further right";
  EXPECT_TRUE(Eventually([&] {
    const std::vector<std::uint32_t> line = ScreenPixels(bar_x + kMove, list_before.y + 10, 1, list_before.height - 20);
    return std::count(line.begin(), line.end(), kTrackerLine) == 0;
  })) << "the line is gone";
}

}  // namespace window_bars_screen_test
