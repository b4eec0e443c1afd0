// A person's drag out of a list or tree view on the screen: the model's
// view starts the drag itself (LVN_BEGINDRAG, TVN_BEGINDRAG), the dialog
// that takes the capture gets the moves and the release where the pointer
// is, in its client coordinates, and the toolkit's window holds the pointer
// while the model's does.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/pointer_position.h"
#include "platform/ui/window_class.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "platform/ui/wx/wx_backend.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_drag_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;

constexpr UINT kTemplateId = 4260;
constexpr int kView = 201, kTree = 202, kTarget = 203;

// What the dialog saw of a drag, read from the test's thread.
struct DragSeen {
  std::string began;  // "row N" or the dragged node's text
  int moves = 0;
  POINT last_move{-1, -1};
  HWND last_over = nullptr;  // the window under the pointer at the last move
  bool released = false;
  POINT release_at{-1, -1};
  HWND dropped_on = nullptr;
  std::string dropped_node;  // the tree's node under the release, if any
};

class DragDialog : public CDialog {
 public:
  explicit DragDialog(const DialogResource* res) : CDialog(res) {}

  DragSeen Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    seen_ = DragSeen{};
  }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* view = static_cast<CListCtrl*>(GetDlgItem(kView));
    view->InsertColumn(0, "Name", LVCFMT_LEFT, 90);
    for (int row = 0; row < 4; ++row) view->InsertItem(row, "contact " + std::to_string(row));
    auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(kTree));
    HTREEITEM books = tree->InsertItem("Books");
    tree->InsertItem("Device", books);
    tree->InsertItem("Personal", books);
    tree->InsertItem("Groups");
    tree->InsertItem("Search Results");
    tree->Expand(books, TVE_EXPAND);
    static_cast<CListBox*>(GetDlgItem(kTarget))->AddString("drop here");
    return TRUE;
  }

  void OnListDrag(NMHDR* header, LRESULT*) {
    Begin("row " + std::to_string(reinterpret_cast<NMLISTVIEW*>(header)->iItem));
  }
  void OnTreeDrag(NMHDR* header, LRESULT*) {
    auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(kTree));
    Begin(tree->GetItemText(reinterpret_cast<NMTREEVIEW*>(header)->itemNew.hItem));
  }
  void Begin(const std::string& what) {
    {
      std::lock_guard lock(mutex_);
      seen_.began = what;
    }
    ::SetCapture(m_hWnd);
  }

  // The window under the pointer, as a drop handler finds it.
  static HWND Under() {
    POINT screen{};
    GetCursorPos(&screen);
    return WindowFromPoint(screen);
  }

  std::string NodeUnder() {
    auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(kTree));
    POINT at{};
    GetCursorPos(&at);
    tree->ScreenToClient(&at);
    HTREEITEM node = tree->HitTest(at);
    return node != nullptr ? tree->GetItemText(node) : std::string();
  }

  LRESULT OnMove(WPARAM, LPARAM at) {
    if (::GetCapture() != m_hWnd) return 0;
    const HWND over = Under();
    ::SetCursor(::LoadCursor(nullptr, over == GetDlgItem(kTarget)->m_hWnd ? IDC_ARROW : IDC_NO));
    std::lock_guard lock(mutex_);
    ++seen_.moves;
    seen_.last_move = POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    seen_.last_over = over;
    return 0;
  }
  LRESULT OnRelease(WPARAM, LPARAM at) {
    if (::GetCapture() != m_hWnd) return 0;
    {
      std::lock_guard lock(mutex_);
      seen_.released = true;
      seen_.release_at = POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
      seen_.dropped_on = Under();
      seen_.dropped_node = NodeUnder();
    }
    ::ReleaseCapture();
    return 0;
  }

  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<DragDialog>(CDialog::GetMessageMap())
                                      .OnNotify(LVN_BEGINDRAG, kView, &DragDialog::OnListDrag)
                                      .OnNotify(TVN_BEGINDRAG, kTree, &DragDialog::OnTreeDrag)
                                      .OnMessage(WM_MOUSEMOVE, &DragDialog::OnMove)
                                      .OnMessage(WM_LBUTTONUP, &DragDialog::OnRelease);
    return &map;
  }

 private:
  std::mutex mutex_;
  DragSeen seen_;
};

DialogTemplateBuilder MakeTemplate() {
  DialogTemplateBuilder b(kTemplateId, "Drag Rows", 220, 130);
  b.Add(kView, "SysListView32", "", 7, 7, 100, 70, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS)
      .Add(kTree, "SysTreeView32", "", 115, 7, 95, 70,
           WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS)
      .Add(kTarget, "ListBox", "", 7, 85, 100, 30, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
      .Add(IDCANCEL, "Button", "Cancel", 160, 100, 50, 14, WS_VISIBLE | WS_TABSTOP);
  return b;
}

int Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return mfd::test::RunTool(args).exit_code;
}

// Where a person presses to drag an item of a control, on the screen.
struct ItemPlace {
  const char* name;
  int control;
  std::string expected_begin;
  std::function<POINT(HWND)> where;
};

// The first node of the tree with `text`.
POINT TreeNode(HWND tree, const std::string& text) {
  auto nodes = WaitForWidget(tree, [](const WidgetView& w) { return !w.items.empty(); }, mfd::test::kOnScreenWait);
  if (!nodes) return POINT{-1, -1};
  const auto node = std::find(nodes->items.begin(), nodes->items.end(), text);
  if (node == nodes->items.end()) return POINT{-1, -1};
  return ScreenPointOfNode(tree, static_cast<int>(node - nodes->items.begin()));
}

class WxDragTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }

  void WithDialog(const std::function<void(HWND, DragDialog&)>& driver) {
    DialogTemplateBuilder b = MakeTemplate();
    const DialogResource* res = b.get();
    DriveShownDialog<DragDialog>(kTemplateId, driver, res);
  }
};

// Pressed on an item, moved a little within its view, then onto another
// control and released there: the view begins the drag, the dialog holding
// the capture gets the moves and the release at the pointer, in its client
// coordinates, with the control under the pointer found there.
TEST_F(WxDragTest, ItemDraggedOntoAnotherControlReachesTheCapturingDialog) {
  const ItemPlace cases[] = {
      {"list row", kView, "row 2", [](HWND view) { return ScreenPointOfRow(view, 2); }},
      {"tree node", kTree, "Personal", [](HWND tree) { return TreeNode(tree, "Personal"); }},
  };
  WithDialog([&](HWND dialog, DragDialog& shown) {
    auto controls = Controls(dialog, {kView, kTree, kTarget});
    const WidgetView top = Shown(dialog);
    const WidgetView target = Shown(controls[kTarget].first);
    for (const ItemPlace& c : cases) {
      SCOPED_TRACE(c.name);
      shown.Forget();
      Shown(controls[c.control].first);
      const POINT from = c.where(controls[c.control].first);
      ASSERT_GE(from.x, 0) << "where the item lies";
      ASSERT_EQ(Xdotool({"mousemove", "0", "0", "mousemove", "--sync", std::to_string(from.x),
                         std::to_string(from.y), "mousedown", "1"}),
                0);
      ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(from.x + 12), std::to_string(from.y)}), 0);
      EXPECT_TRUE(Eventually([&] { return shown.Seen().began == c.expected_begin; }))
          << "began: " << shown.Seen().began;
      EXPECT_TRUE(WaitForWidget(dialog, [](const WidgetView& w) { return w.captured; }, mfd::test::kOnScreenWait))
          << "the window holds the pointer while the dialog holds the capture";

      const POINT drop{target.x + target.width / 2, target.y + target.height / 2};
      const POINT in_dialog{drop.x - top.client_x, drop.y - top.client_y};
      ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(drop.x), std::to_string(drop.y)}), 0);
      EXPECT_TRUE(Eventually([&] {
        const DragSeen seen = shown.Seen();
        return seen.last_move.x == in_dialog.x && seen.last_move.y == in_dialog.y;
      })) << "last move at " << shown.Seen().last_move.x << "," << shown.Seen().last_move.y;
      EXPECT_EQ(shown.Seen().last_over, controls[kTarget].first);
      ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
      EXPECT_TRUE(Eventually([&] { return shown.Seen().released; }));
      const DragSeen seen = shown.Seen();
      EXPECT_GE(seen.moves, 2);
      EXPECT_EQ(seen.release_at.x, in_dialog.x);
      EXPECT_EQ(seen.release_at.y, in_dialog.y);
      EXPECT_EQ(seen.dropped_on, controls[kTarget].first);
      EXPECT_TRUE(WaitForWidget(dialog, [](const WidgetView& w) { return !w.captured; }, mfd::test::kOnScreenWait))
          << "the pointer is let go with the capture";
    }
  });
}

// The toolkit's nodes are taller than the model's: a drop on a node shown
// on the screen is a drop on that node in the model, however far down.
TEST_F(WxDragTest, RowDroppedOnATreeNodeLandsOnThatNodeInTheModel) {
  WithDialog([&](HWND dialog, DragDialog& shown) {
    auto controls = Controls(dialog, {kView, kTree});
    const HWND view = controls[kView].first, tree = controls[kTree].first;
    Shown(view);
    Shown(tree);
    // Each from another row: a second press where the last one was would be
    // the second of a double-click.
    const struct {
      int row;
      const char* node;
    } drops[] = {{1, "Device"}, {2, "Groups"}, {3, "Search Results"}};
    for (const auto& [row, node] : drops) {
      SCOPED_TRACE(node);
      shown.Forget();
      const POINT from = ScreenPointOfRow(view, row), to = TreeNode(tree, node);
      ASSERT_GE(from.x, 0);
      ASSERT_GE(to.x, 0) << "the node is shown";
      ASSERT_EQ(Xdotool({"mousemove", "0", "0", "mousemove", "--sync", std::to_string(from.x),
                         std::to_string(from.y), "mousedown", "1"}),
                0);
      ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(from.x + 12), std::to_string(from.y)}), 0);
      ASSERT_TRUE(Eventually([&, row = row] { return shown.Seen().began == "row " + std::to_string(row); }));
      ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(to.x), std::to_string(to.y), "mouseup", "1"}), 0);
      EXPECT_TRUE(Eventually([&] { return shown.Seen().released; }));
      EXPECT_EQ(shown.Seen().dropped_on, tree);
      EXPECT_EQ(shown.Seen().dropped_node, node);
      EXPECT_TRUE(WaitForWidget(dialog, [](const WidgetView& w) { return !w.captured; }, mfd::test::kOnScreenWait));
    }
  });
}

// Holds the GUI thread until the returned promise is kept (or a minute
// has passed), as a loaded machine does; true once it is held.
std::shared_ptr<std::promise<void>> HoldGuiThread() {
  auto release = std::make_shared<std::promise<void>>();
  auto held = std::make_shared<std::promise<void>>();
  std::future<void> is_held = held->get_future();
  InstalledWxBackend()->RunOnGuiThread([freed = release->get_future().share(), held] {
    held->set_value();
    (void)freed.wait_for(std::chrono::minutes(1));
  });
  if (is_held.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return nullptr;
  return release;
}

// A person quicker than the toolkit: the pointer comes to a row, presses and
// moves on while the GUI thread is busy, so the toolkit finds the move
// already waiting when it takes the press; the drag begins all the same.
TEST_F(WxDragTest, PressAndMoveMadeWhileTheToolkitIsBusyBeginTheDrag) {
  WithDialog([&](HWND dialog, DragDialog& shown) {
    const HWND view = Controls(dialog, {kView})[kView].first;
    Shown(view);
    const POINT from = ScreenPointOfRow(view, 1);
    ASSERT_GE(from.x, 0);
    auto release = HoldGuiThread();
    ASSERT_NE(release, nullptr) << "the GUI thread did not take the task";
    const int moved = Xdotool({"mousemove", "0", "0", "mousemove", "--sync", std::to_string(from.x),
                               std::to_string(from.y), "mousedown", "1", "mousemove", "--sync",
                               std::to_string(from.x + 12), std::to_string(from.y)});
    release->set_value();
    ASSERT_EQ(moved, 0);
    EXPECT_TRUE(Eventually([&] { return shown.Seen().began == "row 1"; })) << "began: " << shown.Seen().began;
    ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
    EXPECT_TRUE(Eventually([&] { return shown.Seen().released; }));
    EXPECT_TRUE(WaitForWidget(dialog, [](const WidgetView& w) { return !w.captured; }));
  });
}

}  // namespace wx_drag_test
}  // namespace mfd::ui::wx
