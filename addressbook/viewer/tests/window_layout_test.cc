// View > Toolbar and View > Status Bar: the bars hide and show, the panes
// and the splitter take the room, and the menu's marks follow.

#include <gtest/gtest.h>

#include <string>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"

namespace bookview_test {
namespace {

constexpr UINT kViewToolBar = 59392;
constexpr UINT kViewStatusBar = 32784;
constexpr int kIdTopLine = 3026;
constexpr int kTopWithoutToolBar = 12;

// The rectangle is read on the window's own thread. A client area starts at 0, so its bottom is
// also its height.
int ClientBottom(HWND window) {
  RECT client{};
  EXPECT_OK(automation::OnWindowThread(window, [&](CWnd& w) { w.GetClientRect(&client); }));
  return client.bottom;
}

// A query that fails counts as hidden here, and as unmarked in Checked, so a step that expects
// true fails if the control or menu item can't be found.
bool Visible(HWND window, int id) {
  auto visible = automation::IsVisible(window, id);
  return visible.ok() && *visible;
}
bool Checked(HWND window, UINT command) {
  auto item = automation::GetMenuItem(window, command);
  return item.ok() && item->checked;
}

// RECT has no equality operator; as text, a mismatch also prints all four edges.
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(WindowLayoutTest, BarsHideAndShowAndThePanesTakeTheirRoom) {
  Viewer viewer;
  ViewerRun run([&] { return viewer.open("", 0xFFFFFFFFu, ""); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  const Panes start = ReadPanes(window);
  // Without the status bar the panes end 2 pixels above the client area's bottom. One reading
  // serves all steps, since none of them resizes the window.
  const int bottom_without_status = ClientBottom(window) - 2;
  struct Step {
    const char* what;
    UINT command;
    bool toolbar, status;
  } const steps[] = {
      {"toolbar hidden", kViewToolBar, false, true},
      {"status bar hidden too", kViewStatusBar, false, false},
      {"toolbar back", kViewToolBar, true, false},
      {"status bar back", kViewStatusBar, true, true},
  };
  // Each click toggles one bar from the state the step before left, so the order matters: the
  // second step hides the status bar while the toolbar is still hidden, and the last ends where
  // the test began.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_OK(automation::ClickMenuItem(window, step.command));
    EXPECT_EQ(Visible(window, kIdToolBar), step.toolbar);
    EXPECT_EQ(Visible(window, kIdTopLine), step.toolbar) << "the line under the menu goes with the toolbar";
    EXPECT_EQ(Visible(window, kIdStatusBar), step.status);
    EXPECT_EQ(Checked(window, kViewToolBar), step.toolbar);
    EXPECT_EQ(Checked(window, kViewStatusBar), step.status);
    const Panes now = ReadPanes(window);
    const int top = step.toolbar ? start.tree.top : kTopWithoutToolBar;
    const int bottom = step.status ? start.tree.bottom : bottom_without_status;
    // Only top and bottom may move; left and right must stay as they were at the start.
    for (const auto& [pane, before] : {std::pair{now.tree, start.tree}, std::pair{now.list, start.list}}) {
      EXPECT_EQ(Text(pane), Text(RECT{before.left, top, before.right, bottom}));
    }
    EXPECT_EQ(Text(now.bar), Text(RECT{start.bar.left, top, start.bar.right, bottom}));
  }
  ASSERT_OK(automation::Close(window));
  EXPECT_EQ(run.Result(), 1);
}

}  // namespace
}  // namespace bookview_test
