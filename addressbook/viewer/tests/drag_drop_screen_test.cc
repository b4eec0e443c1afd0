// The viewer's drag on the screen, as a person makes it with the mouse
// (the rendering backend on a virtual display, the pointer moved by
// xdotool): a device contact dragged over the private book's contacts
// folder shows it as the target, and dropped there is copied.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/assert_ok.h"

namespace bookview_test {
namespace {

using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers

std::vector<std::string> Path(std::initializer_list<std::string> below_root) {
  std::vector<std::string> path{Text(58)};
  path.insert(path.end(), below_root);
  return path;
}

int Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return mfd::test::RunTool(args).exit_code;
}

HWND Control(HWND window, int id) { return Controls(window, {id})[id].first; }

bool Captured(HWND window) {
  bool captured = false;
  EXPECT_OK(automation::OnWindowThread(window, [&](CWnd&) { captured = GetCapture() == window; }, kViewerAnswers));
  return captured;
}

// The contacts of `file`, counted on the viewer's thread: the process has
// one book open at a time, and the drop writes on that thread meanwhile.
int CountOnViewerThread(HWND window, Books& books, const std::string& file) {
  int count = -1;
  EXPECT_OK(automation::OnWindowThread(window, [&](CWnd&) { count = books.Count(file); }, kViewerAnswers));
  return count;
}

// The private book's contacts folder: the first node after the private
// book with its text, in the tree's walk order.
int PrivateContactsNode(HWND tree) {
  auto view = mfd::ui::wx::WaitForWidget(tree, [](const mfd::ui::wx::WidgetView& w) { return !w.items.empty(); });
  if (!view) return -1;
  const auto book = std::find(view->items.begin(), view->items.end(), Text(59));
  const auto folder = std::find(book, view->items.end(), Text(65));
  return folder != view->items.end() ? static_cast<int>(folder - view->items.begin()) : -1;
}

class ViewerScreenDragTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }

  Books books_;
};

TEST_F(ViewerScreenDragTest, DeviceContactDroppedOnThePrivateContactsFolderIsCopied) {
  books_.Store(BookFile(150), Contact("Jo", "Fox", "0311", ""));
  books_.Store(BookFile(150), Contact("Lu", "Hay", "0312", ""));
  ViewerWindow viewer(false);
  HWND window = viewer.get();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::ExpandTreeItem(window, kIdTree, Path({Text(59)}), true, kViewerAnswers));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(60)}), kViewerAnswers));
  Shown(window);
  const HWND list = Control(window, kIdList), tree = Control(window, kIdTree);
  ASSERT_TRUE(mfd::ui::wx::WaitForWidget(list, [](const mfd::ui::wx::WidgetView& w) { return w.value == 2; }))
      << "the device book's two rows are listed";
  const std::vector<std::string> names = ListNames(window);
  ASSERT_EQ(names.size(), 2u);

  const POINT from = ScreenPointOfRow(list, 1);
  ASSERT_GE(from.x, 0);
  ASSERT_EQ(Xdotool({"mousemove", "0", "0", "mousemove", "--sync", std::to_string(from.x),
                     std::to_string(from.y), "mousedown", "1"}),
            0);
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(from.x + 12), std::to_string(from.y)}), 0);
  EXPECT_TRUE(Eventually([&] { return Captured(window); })) << "the row's drag began";

  const int folder = PrivateContactsNode(tree);
  ASSERT_GE(folder, 0);
  const POINT to = ScreenPointOfNode(tree, folder);
  ASSERT_GE(to.x, 0) << "the private contacts folder is shown";
  ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(to.x), std::to_string(to.y)}), 0);
  EXPECT_TRUE(
      mfd::ui::wx::WaitForWidget(tree, [&](const mfd::ui::wx::WidgetView& w) { return w.drop_target == folder; }))
      << "the folder under the pointer is drawn as the drop's target";
  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);

  EXPECT_TRUE(Eventually([&] { return CountOnViewerThread(window, books_, BookFile(148)) == 1; }))
      << "one contact copied";
  EXPECT_TRUE(Eventually([&] { return !Captured(window); })) << "the drag ended";
  EXPECT_EQ(CountOnViewerThread(window, books_, BookFile(150)), 2) << "copied, not moved";
  EXPECT_EQ(ListNames(window), std::vector<std::string>{names[1]}) << "the folder dropped on is shown";
  EXPECT_TRUE(mfd::ui::wx::WaitForWidget(tree, [](const mfd::ui::wx::WidgetView& w) { return w.drop_target < 0; }))
      << "no target is drawn after the drop";
}

}  // namespace
}  // namespace bookview_test
