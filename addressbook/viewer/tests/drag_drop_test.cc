// Drags in the viewer's window as a person makes them with the mouse: rows
// of the list and group nodes of the tree dropped on the tree copy into the
// private book where it takes them, and nowhere else; the drag picture and
// the cursor follow the pointer meanwhile.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_class.h"
#include "tests/support/assert_ok.h"

namespace bookview_test {
namespace {

// Drives the viewer's window with simulated presses, moves and releases, and checks what a drop
// leaves in the book files, the tree's selection and the list. Target points are computed on the
// window's thread from the controls' own layout, so a node has to be expanded into view before its
// point is asked for. Some drags are made step by step, to read cursor, picture and capture while
// the button is held; others run as one call and are judged by their outcome. The fixture fills
// the books first and then opens the window on them.
constexpr UINT kSelectAll = 32781;
constexpr UINT kSeveralRowsBitmap = 3041;

// An empty list gives the path of the root itself, which is how the tests aim at the root node.
std::vector<std::string> Path(std::initializer_list<std::string> below_root) {
  std::vector<std::string> path{Text(58)};
  path.insert(path.end(), below_root);
  return path;
}

// The middle of a shown node's label, in the tree's client coordinates.
POINT NodePoint(HWND window, const std::vector<std::string>& path) {
  // Stays at (-1, -1) when a check below fails, since ASSERT leaves just the lambda and the
  // function still returns.
  POINT at{-1, -1};
  EXPECT_OK(automation::OnWindowThread(window, [&](CWnd& top) {
    auto* tree = dynamic_cast<CTreeCtrl*>(top.GetDlgItem(kIdTree));
    ASSERT_NE(tree, nullptr);
    HTREEITEM item = TVI_ROOT;
    // Goes down one level per text, taking the first sibling that matches; equal texts on one
    // level would hide the later ones.
    for (const std::string& text : path) {
      HTREEITEM child = tree->GetChildItem(item);
      while (child != nullptr && tree->GetItemText(child) != text) child = tree->GetNextSiblingItem(child);
      ASSERT_NE(child, nullptr) << text;
      item = child;
    }
    RECT label{};
    // TRUE asks for the label's rectangle instead of the whole line's. The call fails for a node
    // under a collapsed parent, hence the expanding done beforehand.
    ASSERT_TRUE(tree->GetItemRect(item, &label, TRUE)) << "the node is not shown";
    at = POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  }));
  return at;
}

// The middle of row `row`'s label in the list.
POINT RowPoint(HWND window, int row) {
  POINT at{-1, -1};
  EXPECT_OK(automation::OnWindowThread(window, [&](CWnd& top) {
    auto* list = dynamic_cast<CListCtrl*>(top.GetDlgItem(kIdList));
    ASSERT_NE(list, nullptr);
    RECT label{};
    ASSERT_TRUE(list->GetItemRect(row, &label, LVIR_LABEL));
    at = POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  }));
  return at;
}

// A point of the tree below its last shown node.
POINT BelowTheNodes(HWND window) {
  POINT at{-1, -1};
  EXPECT_OK(automation::OnWindowThread(window, [&](CWnd& top) {
    auto* tree = dynamic_cast<CTreeCtrl*>(top.GetDlgItem(kIdTree));
    ASSERT_NE(tree, nullptr);
    RECT client{};
    tree->GetClientRect(&client);
    // The client rectangle's bottom lies just outside the area, so two pixels less is inside it.
    // The hit test then proves that no node reaches down there.
    at = POINT{5, client.bottom - 2};
    ASSERT_EQ(tree->HitTest(at), nullptr) << "the nodes fill the tree";
  }));
  return at;
}

// Gives the text alone, without the path: Text(417) names a folder in both the private and the
// device book, so the result does not tell which one is selected. Empty when no node is selected
// or the tree cannot be read.
std::string SelectedNode(HWND window) {
  auto tree = automation::GetTree(window, kIdTree);
  EXPECT_OK(tree);
  if (tree.ok()) {
    for (const auto& node : *tree) {
      if (node.selected) return node.text;
    }
  }
  return "";
}

// Whether the drag picture's top-left part is bitmap 3041.
bool ShowsSeveralRows(const mfd::ui::DragPicture& picture) {
  auto bitmap = LoadBitmapResource(kSeveralRowsBitmap);
  // A picture smaller than the bitmap cannot contain it; leaving here also keeps the loops below
  // within the picture's pixels.
  if (!bitmap || picture.width < bitmap->width || picture.height < bitmap->height) return false;
  for (int y = 0; y < bitmap->height; ++y) {
    for (int x = 0; x < bitmap->width; ++x) {
      // Each image is indexed by its own width, as the picture may be wider. With widths 40 and
      // 32, pixel x = 3, y = 2 is number 83 in the picture and 67 in the bitmap.
      if (picture.pixels[static_cast<std::size_t>(y * picture.width + x)] !=
          bitmap->pixels[static_cast<std::size_t>(y * bitmap->width + x)]) {
        return false;
      }
    }
  }
  return true;
}

struct Pointer {
  HCURSOR cursor = nullptr;
  std::optional<mfd::ui::DragPicture> picture;
  bool captured = false;
};

// The cursor, the drag picture and the capture as the window's thread sees them.
Pointer ReadPointer(HWND window) {
  Pointer out;
  // Capture belongs to a thread, so asking from the test's own thread would not show what the
  // window holds.
  EXPECT_OK(automation::OnWindowThread(window, [&](CWnd&) {
    out.cursor = GetCursor();
    out.picture = mfd::ui::CurrentDragPicture();
    out.captured = GetCapture() == window;
  }));
  return out;
}

// Presses on list row `row`, moves out of the drag rectangle and then over
// point `to` of control `to_id`, leaving the button held.
testing::AssertionResult DragRowOver(HWND window, int row, int to_id, POINT to) {
  const POINT from = RowPoint(window, row);
  RETURN_FAILURE_IF_NOT_OK(automation::PointerPress(window, kIdList, from));
  // A separate move within the row's height starts the drag before the pointer reaches the target.
  // If a step fails, the function returns with the button still held.
  RETURN_FAILURE_IF_NOT_OK(automation::PointerMove(window, kIdList, POINT{from.x + 8, from.y}));
  RETURN_FAILURE_IF_NOT_OK(automation::PointerMove(window, to_id, to));
  return testing::AssertionSuccess();
}

class ViewerDragTest : public testing::Test {
 protected:
  // The device book's copy: three contacts, two in group 4 "Team".
  void StoreDeviceBook() {
    // The group goes to file 151 and the contacts to file 150; the 4 passed with the first two
    // contacts ties them to it. Max Ode stays outside the group, which lets the group test tell
    // members from the rest.
    books_.StoreGroup(BookFile(151), 4, "Team");
    books_.Store(BookFile(150), Contact("Jo", "Fox", "0311", ""), 4);
    books_.Store(BookFile(150), Contact("Lu", "Hay", "0312", ""), 4);
    books_.Store(BookFile(150), Contact("Max", "Ode", "0313", "max@example.org"));
  }

  // The window with the private book's folders shown.
  HWND Open() {
    viewer_ = std::make_unique<ViewerWindow>(false);
    HWND window = viewer_->get();
    // A null window is passed on unexpanded, and each test stops on it with its own ASSERT.
    if (window != nullptr) EXPECT_OK(automation::ExpandTreeItem(window, kIdTree, Path({Text(59)}), true));
    return window;
  }

  Books books_;
  // Declared after books_ and therefore destroyed first, so the window is gone before the books it
  // shows.
  std::unique_ptr<ViewerWindow> viewer_;
};

TEST_F(ViewerDragTest, SeveralDeviceContactsDroppedOnThePrivateContactsFolderAreCopied) {
  StoreDeviceBook();
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(60)})));
  ASSERT_OK(automation::ClickMenuItem(window, kSelectAll));
  // Taken before the press, so that no layout query falls in the middle of the drag.
  const POINT contacts = NodePoint(window, Path({Text(59), Text(65)}));

  ASSERT_TRUE(DragRowOver(window, 1, kIdList, POINT{5, 5}));
  Pointer over_list = ReadPointer(window);
  // System cursors loaded with a null instance are shared, so equal handles mean the same cursor.
  EXPECT_EQ(over_list.cursor, LoadCursor(nullptr, IDC_NO));
  EXPECT_TRUE(over_list.captured);
  ASSERT_OK(automation::PointerMove(window, kIdTree, contacts));
  Pointer over_tree = ReadPointer(window);
  EXPECT_EQ(over_tree.cursor, LoadCursor(nullptr, IDC_ARROW));
  ASSERT_TRUE(over_tree.picture);
  EXPECT_TRUE(ShowsSeveralRows(*over_tree.picture)) << "three rows are dragged";
  // A negative hot spot lies outside the picture: its corner sits 8 pixels right of and below the
  // pointer and leaves the target visible.
  EXPECT_EQ(over_tree.picture->hot_spot.x, -8);
  EXPECT_EQ(over_tree.picture->hot_spot.y, -8);
  EXPECT_TRUE(over_tree.picture->shown);
  ASSERT_OK(automation::PointerRelease(window, kIdTree, contacts));

  EXPECT_EQ(books_.Count(BookFile(148)), 3);
  EXPECT_EQ(books_.Count(BookFile(150)), 3) << "copied, not moved";
  // The drop also moves the selection to the folder dropped on, so the list read next shows the
  // private copies and not the device's rows.
  EXPECT_EQ(SelectedNode(window), Text(65));
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Jo Fox", "Lu Hay", "Max Ode"}));
  EXPECT_TRUE(MenuEnabled(window, kSelectAll));
  const Pointer after = ReadPointer(window);
  EXPECT_FALSE(after.captured);
  EXPECT_FALSE(after.picture) << "the drag ended";
}

TEST_F(ViewerDragTest, OneRowIsTakenOnlyByThePrivateBookItsContactsAndItsGroups) {
  StoreDeviceBook();
  books_.StoreGroup(BookFile(149), 2, "Friends");
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  // Both books are opened up because the targets below include nodes inside them, and a hidden
  // node has no point.
  ASSERT_OK(automation::ExpandTreeItem(window, kIdTree, Path({Text(59), Text(417)}), true));
  ASSERT_OK(automation::ExpandTreeItem(window, kIdTree, Path({Text(60)}), true));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(60)})));

  // One row: its own picture, not bitmap 3041.
  ASSERT_TRUE(DragRowOver(window, 2, kIdTree, NodePoint(window, Path({}))));
  const Pointer one_row = ReadPointer(window);
  ASSERT_TRUE(one_row.picture);
  EXPECT_FALSE(ShowsSeveralRows(*one_row.picture));
  // Released over the root, which refuses the drop, so the private book is still empty when the
  // loop below starts counting.
  ASSERT_OK(automation::PointerRelease(window, kIdTree, NodePoint(window, Path({}))));

  // Over the tree the arrow shows even where a drop is refused.
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), no = LoadCursor(nullptr, IDC_NO);
  struct Target {
    const char* what;
    int control;
    POINT at;
    HCURSOR cursor;
  } refused[] = {
      {"the root", kIdTree, NodePoint(window, Path({})), arrow},
      {"the device book", kIdTree, NodePoint(window, Path({Text(60)})), arrow},
      {"the device book's groups folder", kIdTree, NodePoint(window, Path({Text(60), Text(417)})), arrow},
      {"another book", kIdTree, NodePoint(window, Path({Text(61)})), arrow},
      {"empty tree space", kIdTree, BelowTheNodes(window), arrow},
      {"the list", kIdList, POINT{5, 5}, no},
      {"the status bar", kIdStatusBar, POINT{2, 2}, no},
  };
  // The points were computed once, when the array was built. They stay valid because a refused
  // drop neither adds nodes nor changes the selection.
  for (const Target& target : refused) {
    SCOPED_TRACE(target.what);
    ASSERT_OK(automation::DragListRow(window, kIdList, 2, target.control, target.at));
    EXPECT_EQ(books_.Count(BookFile(148)), 0);
    EXPECT_EQ(SelectedNode(window), Text(60)) << "the selection stays";
    const Pointer pointer = ReadPointer(window);
    EXPECT_FALSE(pointer.captured);
    EXPECT_EQ(pointer.cursor, target.cursor) << "as the last move over the target set it";
  }

  // Max Ode (row 2) joins the private group as a new private contact, then
  // is copied again onto the book node.
  ASSERT_OK(automation::DragListRow(window, kIdList, 2, kIdTree, NodePoint(window, Path({Text(59), Text(417), "Friends"}))));
  EXPECT_EQ(SelectedNode(window), "Friends");
  EXPECT_EQ(books_.Count(BookFile(148)), 1);
  // The private book was empty, so the copy becomes contact 1, and the group lists it under that
  // new number.
  EXPECT_EQ(books_.Members(BookFile(149), 2), std::vector<int>{1});
  EXPECT_EQ(ListNames(window), std::vector<std::string>{"Max Ode"});
  // The drop left "Friends" selected with a single row; the device book must be listed again for
  // row 2 to be Max Ode.
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(60)})));
  ASSERT_OK(automation::DragListRow(window, kIdList, 2, kIdTree, NodePoint(window, Path({Text(59)}))));
  EXPECT_EQ(SelectedNode(window), Text(59));
  // Dropping the same contact again adds a second copy instead of merging with the first: 1 + 1 =
  // 2.
  EXPECT_EQ(books_.Count(BookFile(148)), 2);
}

TEST_F(ViewerDragTest, ADeviceGroupIsCopiedOnThePrivateGroupsFolderAndNotOnItsContacts) {
  StoreDeviceBook();
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  const std::vector<std::string> team = Path({Text(60), Text(417), "Team"});
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({Text(60), Text(417)})));
  ASSERT_OK(automation::ExpandTreeItem(window, kIdTree, Path({Text(60), Text(417)}), true));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, team));

  ASSERT_OK(automation::DragTreeItem(window, kIdTree, team, kIdTree, NodePoint(window, Path({Text(59), Text(65)}))));
  // The private book has no groups at the start and the accepted drop further down creates number
  // 1, so its absence here shows that nothing was copied.
  EXPECT_FALSE(books_.HasGroup(BookFile(149), 1));
  EXPECT_EQ(books_.Count(BookFile(148)), 0);
  EXPECT_EQ(SelectedNode(window), "Team");

  // A node that is not a group drags nothing: the press only selects it.
  const POINT folder = NodePoint(window, Path({Text(59), Text(65)}));
  ASSERT_OK(automation::PointerPress(window, kIdTree, folder));
  ASSERT_OK(automation::PointerMove(window, kIdTree, POINT{folder.x + 8, folder.y}));
  EXPECT_FALSE(ReadPointer(window).captured);
  EXPECT_FALSE(ReadPointer(window).picture);
  ASSERT_OK(automation::PointerRelease(window, kIdTree, POINT{folder.x + 8, folder.y}));
  EXPECT_EQ(SelectedNode(window), Text(65));
  // The press above moved the selection to the contacts folder, so the group is selected again
  // before it is dragged.
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, team));

  ASSERT_OK(automation::DragTreeItem(window, kIdTree, team, kIdTree, NodePoint(window, Path({Text(59), Text(417)}))));
  EXPECT_EQ(SelectedNode(window), Text(417));
  EXPECT_TRUE(books_.HasGroup(BookFile(149), 1));
  // Group 4 of the device arrives as group 1, and its members Jo Fox and Lu Hay become private
  // contacts 1 and 2. Max Ode, who is in no group, is not among them.
  EXPECT_EQ(books_.Members(BookFile(149), 1), (std::vector<int>{1, 2}));
  EXPECT_EQ(ListNames(window), std::vector<std::string>{"Team"});
  EXPECT_EQ(books_.Members(BookFile(151), 4).size(), 2u) << "the device's group stays";
}

}  // namespace
}  // namespace bookview_test
