// The splitter between tree and list dragged as a person drags it: clamped
// to its range, its tracker line shown where it goes while held, its offset
// stored and restored at the next start.

#include <gtest/gtest.h>

#include <string>

#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/registry/registry.h"
#include "platform/ui/cursor.h"
#include "platform/ui/window_class.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"

namespace bookview_test {
namespace {

constexpr char kSplitterKey[] =
    "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility\\SplitterOffset";
constexpr int kIdSplitter = 3027;
constexpr int kIdSplitterTracker = 3090;

// The tracker line's middle in the window's client area, or -1 while it is
// hidden.
int TrackerX(HWND window) {
  int x = -1;
  EXPECT_TRUE(automation::OnWindowThread(window, [&](CWnd& w) {
                CWnd* tracker = w.GetDlgItem(kIdSplitterTracker);
                if (tracker == nullptr || !tracker->IsWindowVisible()) return;
                RECT rect;
                tracker->GetWindowRect(&rect);
                x = (rect.left + rect.right) / 2;
              }).ok());
  return x;
}

std::string StoredOffset() {
  mfd::registry::Key key = mfd::registry::Key::Open(HKEY_CURRENT_USER, kSplitterKey);
  return key ? key.GetString("SplitOffset").value_or("(none)") : "(none)";
}

// Starts the viewer in browse mode and answers its panes; `drag` (when
// given) drags the bar by that many pixels first.
struct Started {
  Panes before, after;
};
Started RunWith(const Viewer& viewer, std::optional<int> drag) {
  Started result;
  ViewerRun run([&] { return viewer.open("", 0xFFFFFFFFu, ""); });
  HWND window = run.WaitForWindow();
  if (window == nullptr) return result;
  result.before = ReadPanes(window);
  if (drag) {
    // Over the bar the sizing cursor shows.
    EXPECT_OK(automation::PointerMove(window, kIdSplitter, POINT{2, 10}));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
    EXPECT_OK(automation::PointerPress(window, kIdSplitter, POINT{2, 10}));
    EXPECT_OK(automation::PointerMove(window, kIdSplitter, POINT{2 + *drag, 40}));
    EXPECT_OK(automation::PointerRelease(window, kIdSplitter, POINT{2 + *drag, 40}));
  }
  result.after = ReadPanes(window);
  EXPECT_OK(automation::Close(window));
  EXPECT_EQ(run.Result(), 1);
  return result;
}

TEST(SplitterTest, DragIsClampedStoredAndRestored) {
  Viewer viewer;
  Started first = RunWith(viewer, std::nullopt);
  const int width = first.before.tree.right - first.before.tree.left;
  ASSERT_GT(width, 30);
  const int tree_right = first.before.tree.right;
  const int list_left = first.before.list.left;

  struct Case {
    const char* name;
    int drag;
    int offset;  // where the bar ends, from its template place
  } const kCases[] = {
      {"within the range", 10, 10},
      {"far right: w / 3", 5000, width / 3},
      {"far left: -(w / 2)", -5000, -(width / 2)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    mfd::registry::Key::Create(HKEY_CURRENT_USER, kSplitterKey).DeleteValue("SplitOffset");
    Started dragged = RunWith(viewer, c.drag);
    EXPECT_EQ(StoredOffset(), std::to_string(c.offset));
    EXPECT_EQ(dragged.after.tree.right, tree_right + c.offset);
    EXPECT_EQ(dragged.after.list.left, list_left + c.offset);
    EXPECT_EQ(dragged.after.tree.left, first.before.tree.left) << "other edges stay";
    // The next start puts the panes where the drag left them.
    Started again = RunWith(viewer, std::nullopt);
    EXPECT_EQ(again.before.tree.right, tree_right + c.offset);
    EXPECT_EQ(again.before.list.left, list_left + c.offset);
  }
}

TEST(SplitterTest, StoredOffsetsOutsideTheRangeGiveZero) {
  Viewer viewer;
  const int width = [&] {
    Started probe = RunWith(viewer, std::nullopt);
    return probe.before.tree.right - probe.before.tree.left;
  }();
  Started plain = RunWith(viewer, std::nullopt);
  struct Case {
    std::string stored;
    int offset;
  } const kCases[] = {
      {std::to_string(width / 3), width / 3},
      {std::to_string(-(width / 2)), -(width / 2)},
      // Failing rows: one pixel beyond either end, or no number.
      {std::to_string(width / 3 + 1), 0},
      {std::to_string(-(width / 2) - 1), 0},
      {"wide", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    mfd::registry::Key::Create(HKEY_CURRENT_USER, kSplitterKey).SetString("SplitOffset", c.stored);
    Started started = RunWith(viewer, std::nullopt);
    EXPECT_EQ(started.before.tree.right, plain.before.tree.right + c.offset);
  }
}

// While the bar is held a line shows where it would go, clamped as the bar
// is; the line is gone once the bar is let go.
TEST(SplitterTest, TrackerShowsWhereTheBarGoesWhileHeld) {
  Viewer viewer;
  mfd::registry::Key::Create(HKEY_CURRENT_USER, kSplitterKey).DeleteValue("SplitOffset");
  ViewerRun run([&] { return viewer.open("", 0xFFFFFFFFu, ""); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  const Panes panes = ReadPanes(window);
  const int centre = (panes.bar.left + panes.bar.right) / 2;
  const int width = panes.tree.right - panes.tree.left;
  EXPECT_EQ(TrackerX(window), -1) << "no line before the drag";
  ASSERT_OK(automation::PointerPress(window, kIdSplitter, POINT{2, 10}));
  EXPECT_EQ(TrackerX(window), centre) << "on the bar once pressed";
  const struct {
    int move;
    int x;
  } kMoves[] = {{12, centre + 10}, {5000, centre + width / 3}, {-5000, centre - width / 2}, {-18, centre - 20}};
  for (const auto& m : kMoves) {
    SCOPED_TRACE(m.move);
    ASSERT_OK(automation::PointerMove(window, kIdSplitter, POINT{m.move, 40}));
    EXPECT_EQ(TrackerX(window), m.x);
  }
  // Let go where no move came first: the bar goes there all the same.
  ASSERT_OK(automation::PointerRelease(window, kIdSplitter, POINT{-8, 40}));
  EXPECT_EQ(TrackerX(window), -1) << "gone once let go";
  EXPECT_EQ(ReadPanes(window).tree.right, panes.tree.right - 10);
  EXPECT_OK(automation::Close(window));
  EXPECT_EQ(run.Result(), 1);
}

}  // namespace
}  // namespace bookview_test
