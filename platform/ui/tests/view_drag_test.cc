// A person's left button on list and tree views (clicks, multiple
// selection, presses that become drags), the drag pictures they make, the
// window under a screen point, and automation's drags of a row or a node
// onto another control, with the window capturing the mouse and choosing
// the cursor as a drag handler does.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/pointer_position.h"
#include "platform/ui/resources.h"
#include "platform/ui/tests/book_views_dialog.h"
#include "platform/ui/window_class.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;
using automation::Modifiers;
using mfd::ui::test::RunUi;

namespace view_drag_test {

// The ids double as expected text: a drop records the control id under the pointer, so the tests
// build strings such as "drop on 4192" from these constants.
constexpr UINT kDragDialog = 4190;
constexpr UINT kIcons = 4191;
enum : int { kTree = 4192, kList = 4193, kTarget = 4194, kHidden = 4195 };

// Two 16 x 16 icons: red, then green with a magenta (mask) corner pixel.
std::vector<std::uint32_t> IconPixels() {
  // Both icons share one strip 32 pixels wide and 16 high, stored row by row with a stride of 32,
  // so x 0 to 15 of a row belongs to icon 0 and x 16 to 31 to icon 1.
  std::vector<std::uint32_t> pixels(2 * 16 * 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) pixels[static_cast<std::size_t>(y * 32 + x)] = x < 16 ? 0xFF0000 : 0x00FF00;
  }
  // Index 16 is y 0, x 16: the top left pixel of the second icon. The drag picture test looks for
  // this pixel turned white, so it has to stay the mask colour passed to Create.
  pixels[16] = 0xFF00FF;
  return pixels;
}
// This must be defined above kRegistration. Objects of one source file are initialised in order of
// definition, and the registration's constructor takes this vector's data pointer.
const std::vector<std::uint32_t> kIconPixels = IconPixels();

// The hidden button comes first and lacks WS_VISIBLE. It covers the tree's area, so the window
// lookup test can show that an invisible control is passed over in favour of the tree.
const ControlResource kControls[] = {
    {.id = kHidden, .class_name = "Button", .text = "Hidden", .x = 4, .y = 4, .cx = 100, .cy = 120,
     .style = WS_TABSTOP},
    book_views_dialog::TreeControl(kTree),
    book_views_dialog::ListControl(kList),
    {.id = kTarget, .class_name = "Edit", .x = 4, .y = 130, .cx = 100, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP},
    book_views_dialog::kCloseButton,
};
const DialogResource kDialogs[] = {{.id = kDragDialog, .caption = "Drag", .cx = 280, .cy = 150,
                                    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU, .controls = kControls,
                                    .control_count = std::size(kControls)}};

struct Registration {
  // Runs during static initialisation, before any test body, so the dialog template and the icons
  // are registered by the time a DragDialog is opened by id.
  Registration() { book_views_dialog::RegisterResources(kDialogs, kIcons, kIconPixels.data()); }
};
const Registration kRegistration;

// Points are compared as text such as "40,56", which lets them be embedded in event strings and
// makes a failed expectation readable.
std::string PointText(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// The books tree and a list of four rows a to d. Every notification of the
// views goes into `events`. With `track`
// a drag start shows the row's or node's picture and captures the mouse;
// moves choose the arrow over a tree and the "no" cursor elsewhere, and the
// release ends the drag and records the window under the pointer.
class DragDialog : public book_views_dialog::BookViewsDialog {
 public:
  // The two columns are 80 and 60 pixels wide. Row() and the expected drag picture width both rely
  // on column 0 being 80.
  DragDialog()
      : BookViewsDialog(kDragDialog, kTree, kList, {{"Name", 80}, {"Fax", 60}},
                        {"a", "b", "c", "d"}) {}

  // The handlers append to this on the window's thread. A test empties it through TakeEvents,
  // which goes to the same thread.
  std::vector<std::string> events;
  // Set before the dialog opens. While it is false a drag start is only recorded: nothing is
  // captured, so the mouse handlers below return at once and log no drop.
  bool track = false;
  std::vector<HCURSOR> cursors;  // one per move while dragging
  // Owns the image list that CreateDragImage returns, from the drag start until the release or the
  // next drag.
  std::unique_ptr<CImageList> picture;

 protected:
  void OnListClick(NMHDR* header, LRESULT*) {
    // The cast works because NMITEMACTIVATE begins with the NMHDR. A click on empty space arrives
    // with iItem -1 and is logged as "list click -1".
    events.push_back("list click " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem));
  }

  void OnListBeginDrag(NMHDR* header, LRESULT*) {
    const auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
    // ptAction is where the button went down, not where the move crossed the drag rectangle. A
    // press at 40,56 followed by a move to 40,59 logs "list drag 2 at 40,56".
    events.push_back("list drag " + std::to_string(nm->iItem) + " at " + PointText(nm->ptAction));
    if (track) StartTracking(list.CreateDragImage(nm->iItem, nullptr), nm->ptAction);
  }

  void OnTreeClick(NMHDR*, LRESULT*) { events.push_back("tree click"); }

  void OnTreeSelChanged(NMHDR* header, LRESULT*) {
    const auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
    // The suffix separates a selection made by a click from one made by code or keyboard, which
    // carries another action value.
    events.push_back("tree select " + tree.GetItemText(nm->itemNew.hItem) +
                     (nm->action == TVC_BYMOUSE ? " by mouse" : ""));
  }

  void OnTreeBeginDrag(NMHDR* header, LRESULT*) {
    const auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
    events.push_back("tree drag " + tree.GetItemText(nm->itemNew.hItem) + " at " + PointText(nm->ptDrag));
    if (track) StartTracking(tree.CreateDragImage(nm->itemNew.hItem), nm->ptDrag);
  }

  // Takes ownership of `made`. The order is the usual one for an image list drag: begin with a hot
  // spot, enter to show the picture, then capture so that later moves and the release come to this
  // dialog instead of the view.
  void StartTracking(CImageList* made, POINT at) {
    picture.reset(made);
    // A fatal assertion returns from this function only, so without a picture no drag begins and
    // the mouse isn't captured.
    ASSERT_NE(picture, nullptr);
    // The hot spot is measured from the picture's top left corner. With -8,-8 the picture hangs 8
    // pixels right of and below the pointer instead of lying under it.
    picture->BeginDrag(0, POINT{-8, -8});
    CImageList::DragEnter(nullptr, at);
    SetCapture(m_hWnd);
  }

  // Asks for the pointer's current position instead of using a message's coordinates, since with
  // the mouse captured the message's window says nothing about which control lies below. The
  // result can be null outside the dialog.
  HWND UnderPointer() const {
    POINT screen{};
    GetCursorPos(&screen);
    return WindowFromPoint(screen);
  }

  LRESULT OnMouseMove(WPARAM, LPARAM) {
    // Holding the capture is what marks a drag in progress. Without this test, ordinary moves over
    // the dialog would add entries to `cursors` and disturb the exact counts the tests expect.
    if (GetCapture() != m_hWnd) return 0;
    POINT screen{};
    GetCursorPos(&screen);
    // DragEnter was called with a null window, so positions are screen coordinates and the
    // pointer's position goes in unconverted.
    CImageList::DragMove(screen);
    // The lookup may find no window, hence the null test before the class name is read. Anything
    // that is not a tree view, including no window, gets the "no" cursor.
    CWnd* under = CWnd::FromHandle(UnderPointer());
    const bool tree_under = under != nullptr && under->GetClassName() == "SysTreeView32";
    SetCursor(LoadCursor(nullptr, tree_under ? IDC_ARROW : IDC_NO));
    // Reads the cursor back after setting it, so the list holds what is really in force and not
    // merely what was asked for.
    cursors.push_back(GetCursor());
    return 0;
  }

  LRESULT OnLButtonUp(WPARAM, LPARAM lparam) {
    // A release without the capture belongs to no tracked drag and logs nothing.
    if (GetCapture() != m_hWnd) return 0;
    // Undoes StartTracking: the capture is given up, the drag ended, and only then the image list
    // freed. The automation test checks afterwards that neither capture nor picture is left.
    ReleaseCapture();
    CImageList::EndDrag();
    picture.reset();
    // The dialog holds the capture, so these coordinates are relative to its client area. The
    // GET_X and GET_Y macros keep the sign, which matters for a release left of or above the
    // dialog.
    const auto where = static_cast<std::uintptr_t>(lparam);
    events.push_back("drop on " + std::to_string(::GetDlgCtrlID(UnderPointer())) + " at " +
                     PointText(POINT{GET_X_LPARAM(where), GET_Y_LPARAM(where)}));
    return 0;
  }

  const MessageMap* GetMessageMap() const override {
    // Built once, on the first call, and shared by all instances. CDialog's map is the base, so
    // messages not listed here keep their standard handling.
    static const MessageMap map = MessageMapBuilder<DragDialog>(CDialog::GetMessageMap())
                                      .OnNotify(NM_CLICK, kList, &DragDialog::OnListClick)
                                      .OnNotify(LVN_BEGINDRAG, kList, &DragDialog::OnListBeginDrag)
                                      .OnNotify(NM_CLICK, kTree, &DragDialog::OnTreeClick)
                                      .OnNotify(TVN_SELCHANGED, kTree, &DragDialog::OnTreeSelChanged)
                                      .OnNotify(TVN_BEGINDRAG, kTree, &DragDialog::OnTreeBeginDrag)
                                      .OnMessage(WM_MOUSEMOVE, &DragDialog::OnMouseMove)
                                      .OnMessage(WM_LBUTTONUP, &DragDialog::OnLButtonUp);
    return &map;
  }
};

// Opens the dialog modally and runs `drive` against its window once it is up. Checks inside
// `drive` that touch controls go through OnWindowThread.
void WithDragDialog(DragDialog& dlg, const std::function<void(HWND)>& drive) {
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(kDragDialog);
    ASSERT_OK(hwnd);
    drive(*hwnd);
    // A fatal assertion inside `drive` leaves only that lambda, so this click is still reached and
    // DoModal can return. Without it the modal loop would keep running.
    ASSERT_OK(automation::Click(*hwnd, IDCANCEL));
  });
}

// Walks the selection on the window's thread, starting from -1, which means before the first row,
// until -1 comes back. The rows are therefore in ascending order, and an empty selection gives an
// empty vector.
std::vector<int> SelectedRows(HWND hwnd, const CListCtrl& list) {
  std::vector<int> rows;
  // EXPECT_OK is needed instead of ASSERT_OK because a fatal assertion can't be used in a function
  // that returns a value.
  EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED)) {
      rows.push_back(i);
    }
  }));
  return rows;
}

// Takes the events recorded so far.
std::vector<std::string> TakeEvents(HWND hwnd, DragDialog& dlg) {
  std::vector<std::string> out;
  // Swapping with an empty vector reads and clears in one call, so each check sees only the events
  // since the previous one.
  EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) { out.swap(dlg.events); }));
  return out;
}

// The middle of a row's label in the list (rows 16 pixels high below a
// 16-pixel header, column 0 80 pixels wide).
POINT Row(int row) { return POINT{40, 16 + row * 16 + 8}; }

using Events = std::vector<std::string>;

// The steps run on one dialog, and each starts from the selection and focus left by the one
// before. Reordering or removing a step changes what the later ones should expect.
TEST(ListPointer, PressesSelectLikeClicksAndAMovePastTheDragRectangleStartsADrag) {
  DragDialog dlg;
  WithDragDialog(dlg, [&](HWND hwnd) {
    struct Step {
      const char* what;
      std::function<void()> act;
      std::vector<int> selected;
      Events events;
    };
    // The modifier keys go with the press alone. Each press is followed by a release at the same
    // point, so no move can turn it into a drag.
    auto click = [&](int row, Modifiers keys = Modifiers::kNone) {
      ASSERT_OK(automation::PointerPress(hwnd, kList, Row(row), keys));
      ASSERT_OK(automation::PointerRelease(hwnd, kList, Row(row)));
    };
    // Row 2's label centre, 40,56, from 16 + 2 * 16 + 8.
    const POINT from = Row(2);
    // Selection through the first steps: {1}, then Control on 0 and 3 gives {0, 1, 3}, then
    // Control on 1 leaves {0, 3} but puts the focus on row 1. That is why Shift on 2 yields {1, 2}
    // and not a range from row 3.
    const Step steps[] = {
        {"a click selects its row", [&] { click(1); }, {1}, {"list click 1"}},
        {"Control adds rows", [&] { click(0, Modifiers::kControl); click(3, Modifiers::kControl); },
         {0, 1, 3}, {"list click 0", "list click 3"}},
        {"Control takes a selected row out", [&] { click(1, Modifiers::kControl); }, {0, 3},
         {"list click 1"}},
        {"Shift selects from the focused row", [&] { click(2, Modifiers::kShift); }, {1, 2},
         {"list click 2"}},
        {"a move inside the drag rectangle is still a click",
         [&] {
           // The press lands on row 2 of the selection {1, 2} and the pointer strays 2 pixels each
           // way, which is within the drag rectangle. The release thus counts as a click and
           // narrows the selection to {2}.
           ASSERT_OK(automation::PointerPress(hwnd, kList, from));
           ASSERT_OK(automation::PointerMove(hwnd, kList, POINT{from.x + 2, from.y - 2}));
           ASSERT_OK(automation::PointerRelease(hwnd, kList, POINT{from.x + 2, from.y - 2}));
         },
         {2}, {"list click 2"}},
        {"a press on a selected row keeps the selection and drags",
         [&] {
           // Adds row 3 first, so that the following press falls on one of two selected rows.
           click(3, Modifiers::kControl);
           ASSERT_OK(automation::PointerPress(hwnd, kList, from));
           // Three pixels is enough where two was not, so the drag starts here.
           ASSERT_OK(automation::PointerMove(hwnd, kList, POINT{from.x, from.y + 3}));
           // Goes further in the same drag. The expected events hold a single drag entry, so a
           // second move must not announce the drag again, and the release adds no click.
           ASSERT_OK(automation::PointerMove(hwnd, kList, POINT{from.x, from.y + 30}));
           ASSERT_OK(automation::PointerRelease(hwnd, kList, POINT{from.x, from.y + 30}));
         },
         {2, 3}, {"list click 3", "list drag 2 at " + PointText(from)}},
        {"a press on an unselected row drags it alone",
         [&] {
           // Rows 2 and 3 are still selected, but row 0 is not, so the press replaces the
           // selection with {0} before the move starts the drag.
           ASSERT_OK(automation::PointerPress(hwnd, kList, Row(0)));
           ASSERT_OK(automation::PointerMove(hwnd, kList, POINT{Row(0).x - 5, Row(0).y}));
           ASSERT_OK(automation::PointerRelease(hwnd, kList, POINT{Row(0).x - 5, Row(0).y}));
         },
         {0}, {"list drag 0 at " + PointText(Row(0))}},
        {"a click on empty space clears the selection", [&] { click(5); }, {}, {"list click -1"}},
        {"a move from empty space or without a press drags nothing",
         [&] {
           // Row(5) is y 104, below the last row's end at 80. The move then travels onto row 1,
           // showing that the place of the press decides whether there is anything to drag. The
           // last move comes after the release, with no button down.
           ASSERT_OK(automation::PointerPress(hwnd, kList, Row(5)));
           ASSERT_OK(automation::PointerMove(hwnd, kList, Row(1)));
           ASSERT_OK(automation::PointerRelease(hwnd, kList, Row(1)));
           ASSERT_OK(automation::PointerMove(hwnd, kList, Row(3)));
         },
         {}, {}},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      // Selection and events are checked without stopping on a mismatch, and the trace names the
      // step that failed.
      EXPECT_EQ(SelectedRows(hwnd, dlg.list), step.selected);
      EXPECT_EQ(TakeEvents(hwnd, dlg), step.events);
    }
  });
}

// Unlike the list, which selects on the press, the tree waits for the release. That leaves the
// selection unchanged when the press becomes a drag.
TEST(TreePointer, AReleaseSelectsTheNodeAndAMoveDragsItWithoutSelecting) {
  DragDialog dlg;
  WithDragDialog(dlg, [&](HWND hwnd) {
    // Shown rows: Books 0, Private 1 (depth 2, button at 19..37), Device 2.
    const POINT device{60, 2 * 16 + 8}, private_label{60, 16 + 8}, private_button{25, 16 + 8};
    // Device is the third shown row, so y is 2 * 16 + 8 = 40. The selection change is expected
    // before the click notification.
    ASSERT_OK(automation::PointerPress(hwnd, kTree, device));
    ASSERT_OK(automation::PointerRelease(hwnd, kTree, device));
    EXPECT_EQ(TakeEvents(hwnd, dlg), (Events{"tree select Device by mouse", "tree click"}));

    // The press is on an unselected node. After the 3 pixel move the only event is the drag, at
    // the press point 60,24, with neither a selection nor a click.
    ASSERT_OK(automation::PointerPress(hwnd, kTree, private_label));
    ASSERT_OK(automation::PointerMove(hwnd, kTree, POINT{private_label.x + 3, private_label.y}));
    ASSERT_OK(automation::PointerRelease(hwnd, kTree, POINT{private_label.x + 3, private_label.y}));
    EXPECT_EQ(TakeEvents(hwnd, dlg), (Events{"tree drag Private at " + PointText(private_label)}))
        << "the selection stays on Device";

    // x 25 lies in the button range of depth 2, left of the label, so the release toggles the
    // node.
    ASSERT_OK(automation::PointerPress(hwnd, kTree, private_button));
    ASSERT_OK(automation::PointerRelease(hwnd, kTree, private_button));
    EXPECT_EQ(TakeEvents(hwnd, dlg), Events{}) << "a button press only expands";
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // Masking with TVIS_EXPANDED is necessary because GetItemState returns the other state bits
      // too.
      EXPECT_NE(dlg.tree.GetItemState(dlg.private_book, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
      EXPECT_EQ(dlg.tree.GetSelectedItem(), dlg.device);
    }));
    // A node deleted between the press and the move drags nothing.
    ASSERT_OK(automation::PointerPress(hwnd, kTree, POINT{70, 2 * 16 + 8}));  // Groups, now shown
    // Private is now open, so Groups holds row 2, where Device was. Deleting it on the window's
    // thread leaves the pending press without a node.
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) { dlg.tree.DeleteItem(dlg.groups); }));
    ASSERT_OK(automation::PointerMove(hwnd, kTree, POINT{90, 2 * 16 + 8}));
    ASSERT_OK(automation::PointerRelease(hwnd, kTree, POINT{90, 2 * 16 + 8}));
    // The release is silent as well: no selection and no click for the node that has taken over
    // the row.
    EXPECT_EQ(TakeEvents(hwnd, dlg), Events{});
  });
}

// The whole test body runs in one call on the window's thread, because the drag is driven by
// static CImageList functions whose state is shared and the checks must see it step by step.
TEST(DragPicture, RowsMakePicturesAndOneDragAtATimeFollowsThePointer) {
  DragDialog dlg;
  WithDragDialog(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // Magenta becomes the transparent colour, and each icon is 16 pixels wide. The list needs
      // this image list before its rows can show icons.
      ASSERT_TRUE(dlg.icons.Create(kIcons, 16, 1, RGB(255, 0, 255)));
      dlg.list.SetImageList(&dlg.icons, LVSIL_SMALL);
      LVITEM item;
      // Only the image is named in the mask, so the row's text stays as it was.
      item.mask = LVIF_IMAGE;
      item.iItem = 1;
      item.iImage = 1;
      ASSERT_TRUE(dlg.list.SetItem(&item));

      // Starts at a value no row can have, so the check proves that it was written. Row 1 begins
      // at 0,32: the 16 pixel header plus one row of 16.
      POINT up_left{-1, -1};
      std::unique_ptr<CImageList> row(dlg.list.CreateDragImage(1, &up_left));
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(PointText(up_left), "0,32");
      int cx = 0, cy = 0;
      row->GetSize(&cx, &cy);
      EXPECT_EQ(cx, 80) << "column 0's width";
      EXPECT_EQ(cy, 16);
      ASSERT_EQ(row->GetImageCount(), 1);
      // Pixels run row by row from the top left. Indices 0 to 15 are the icon's top line, and 16
      // is the first pixel to its right.
      const auto& pixels = row->images()[0];
      EXPECT_EQ(pixels[0], 0xFFFFFFu) << "the icon's mask pixel shows white";
      EXPECT_EQ(pixels[1], 0x00FF00u) << "the row's icon";
      EXPECT_EQ(pixels[16], 0xFFFFFFu) << "beside the icon";
      // The four rows are 0 to 3, so 4 names no row and gives null instead of an empty picture.
      EXPECT_EQ(dlg.list.CreateDragImage(4, nullptr), nullptr);

      std::unique_ptr<CImageList> node(dlg.tree.CreateDragImage(dlg.device));
      ASSERT_NE(node, nullptr);
      RECT client{};
      dlg.tree.GetClientRect(&client);
      node->GetSize(&cx, &cy);
      // Each level indents by 19 pixels and Device is at depth 2, so the picture starts at x 38
      // and runs to the client's right edge.
      EXPECT_EQ(cx, client.right - 2 * 19) << "from the indent of depth 2";
      EXPECT_EQ(dlg.tree.CreateDragImage(dlg.groups), nullptr) << "under a collapsed node";

      // The drag.
      EXPECT_FALSE(CImageList::DragEnter(nullptr, POINT{1, 1}));
      EXPECT_FALSE(CImageList::DragMove(POINT{1, 1}));
      EXPECT_FALSE(CImageList::DragShowNolock(TRUE));
      EXPECT_FALSE(mfd::ui::CurrentDragPicture());
      // The index is past the single image. The refusal must not leave a half-begun drag behind,
      // as the valid call that follows has to succeed.
      EXPECT_FALSE(row->BeginDrag(1, POINT{0, 0})) << "one image only";
      ASSERT_TRUE(row->BeginDrag(0, POINT{-8, -8}));
      row.reset();  // the drag keeps its own copy
      // One sequence through a drag's states. `shown` needs both an entered drag and visibility.
      // Moving while hidden still updates the position, so the picture reappears at 50,60, and
      // leaving keeps that last position.
      struct Step {
        const char* what;
        std::function<BOOL()> act;
        bool entered, shown;
        POINT position;
      } steps[] = {
          {"begun, not yet shown", [] { return TRUE; }, false, false, {0, 0}},
          {"entered", [] { return CImageList::DragEnter(nullptr, POINT{30, 40}); }, true, true, {30, 40}},
          {"hidden", [] { return CImageList::DragShowNolock(FALSE); }, true, false, {30, 40}},
          {"moved while hidden", [] { return CImageList::DragMove(POINT{50, 60}); }, true, false, {50, 60}},
          {"shown again", [] { return CImageList::DragShowNolock(TRUE); }, true, true, {50, 60}},
          {"left", [] { return CImageList::DragLeave(nullptr); }, false, false, {50, 60}},
          {"not shown outside", [] { return CImageList::DragShowNolock(TRUE); }, false, false, {50, 60}},
      };
      // The drag outlives `row`, so the hot spot, the size and the green icon pixel are checked
      // again after every step.
      for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_TRUE(step.act());
        auto p = mfd::ui::CurrentDragPicture();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->entered, step.entered);
        EXPECT_EQ(p->shown, step.shown);
        EXPECT_EQ(PointText(p->position), PointText(step.position));
        EXPECT_EQ(PointText(p->hot_spot), "-8,-8");
        EXPECT_EQ(p->width, 80);
        ASSERT_EQ(p->pixels.size(), 80u * 16u);
        EXPECT_EQ(p->pixels[1], 0x00FF00u);
      }
      // Ending the drag removes the picture, and later moves fail just as they did before it
      // began.
      CImageList::EndDrag();
      EXPECT_FALSE(mfd::ui::CurrentDragPicture());
      EXPECT_FALSE(CImageList::DragMove(POINT{1, 1}));
      // Detaches the list from dlg.icons before the dialog closes.
      dlg.list.SetImageList(nullptr, LVSIL_SMALL);
    }));
  });
}

TEST(WindowFromPoint, TheDeepestShownEnabledWindowOfTheLastInputsWindow) {
  DragDialog dlg;
  WithDragDialog(dlg, [&](HWND hwnd) {
    // The screen point of a client point of a control (0: the dialog).
    auto screen = [&](int id, POINT at) {
      CWnd* w = id == 0 ? CWnd::FromHandle(hwnd) : CWnd::FromHandle(hwnd)->GetDlgItem(id);
      w->ClientToScreen(&at);
      return at;
    };
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      EXPECT_EQ(WindowFromPoint(screen(kTree, POINT{5, 5})), nullptr) << "no input on this thread yet";
    }));
    // Supplies the input that the lookup depends on. The edit box is not among the cases below,
    // which shows that the result follows the given point and not the control last pointed at.
    ASSERT_OK(automation::PointerMove(hwnd, kTarget, POINT{1, 1}));
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd& top) {
      RECT client{};
      top.GetClientRect(&client);
      struct Case {
        const char* what;
        POINT at;
        // A client rectangle's right edge is exclusive: client.right - 2 is still in the dialog,
        // while client.right is the first column outside it.
        HWND window;
      } cases[] = {
          {"the tree (the hidden button over it does not count)", screen(kTree, POINT{5, 5}),
           dlg.tree.m_hWnd},
          {"the list", screen(kList, POINT{100, 60}), dlg.list.m_hWnd},
          {"the dialog between its controls", screen(0, POINT{client.right - 2, 2}), hwnd},
          {"outside the dialog", screen(0, POINT{client.right, 2}), nullptr},
          {"left of it", screen(0, POINT{-1, 2}), nullptr},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowFromPoint(c.at), c.window);
      }
      // Disabling the list makes the same point resolve to its parent, the dialog, and not to
      // nothing.
      dlg.list.EnableWindow(FALSE);
      EXPECT_EQ(WindowFromPoint(screen(kList, POINT{100, 60})), hwnd) << "a disabled control";
      dlg.list.EnableWindow(TRUE);
    }));
  });
}

TEST(AutomationDrag, RowsAndNodesDroppedOnAnotherControlReachTheCapturingWindow) {
  DragDialog dlg;
  // Turns on capture and drag pictures, so the dialog handles the rest of each drag itself.
  dlg.track = true;
  WithDragDialog(dlg, [&](HWND hwnd) {
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), no = LoadCursor(nullptr, IDC_NO);
    // If the two cursors were missing or identical, the cursor checks below would pass without
    // proving anything.
    ASSERT_NE(no, nullptr);
    ASSERT_NE(no, arrow);
    POINT tree_origin{}, list_origin{}, target_origin{};
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // Converting 0,0 yields each control's client origin on the screen, to which the drop points
      // are added.
      dlg.tree.ClientToScreen(&tree_origin);
      dlg.list.ClientToScreen(&list_origin);
      dlg.tree.GetParent()->GetDlgItem(kTarget)->ClientToScreen(&target_origin);
    }));
    // Dialog client points: the screen's points, the dialog being top-level.
    auto in_dialog = [](POINT origin, POINT at) { return PointText(POINT{origin.x + at.x, origin.y + at.y}); };

    // The drag starts at the row's label centre, 40,40 for row 1, and ends at 60,8 in the tree's
    // client area.
    ASSERT_OK(automation::DragListRow(hwnd, kList, 1, kTree, POINT{60, 8}));
    EXPECT_EQ(TakeEvents(hwnd, dlg),
              (Events{"list drag 1 at " + PointText(Row(1)),
                      "drop on " + std::to_string(kTree) + " at " + in_dialog(tree_origin, POINT{60, 8})}));
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // The move that starts the drag goes to the list, before the dialog has the capture. Only
      // the move over the tree reaches OnMouseMove, hence a single entry.
      EXPECT_EQ(dlg.cursors, (std::vector<HCURSOR>{arrow})) << "one move, over the tree";
      EXPECT_EQ(GetCapture(), nullptr);
      EXPECT_FALSE(mfd::ui::CurrentDragPicture());
      // Emptied so that the next drag's cursor can be compared as a complete list again.
      dlg.cursors.clear();
    }));
    EXPECT_EQ(SelectedRows(hwnd, dlg.list), std::vector<int>{1});

    RECT device{};
    // TRUE asks for the label's rectangle alone. Its centre is where the node drag is expected to
    // press.
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) { dlg.tree.GetItemRect(dlg.device, &device, TRUE); }));
    ASSERT_OK(automation::DragTreeItem(hwnd, kTree, {"Books", "Device"}, kTarget, POINT{3, 3}));
    EXPECT_EQ(TakeEvents(hwnd, dlg),
              (Events{"tree drag Device at " +
                          PointText(POINT{(device.left + device.right) / 2, (device.top + device.bottom) / 2}),
                      "drop on " + std::to_string(kTarget) + " at " + in_dialog(target_origin, POINT{3, 3})}));
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // The edit box is not a tree view, so OnMouseMove picks the "no" cursor although the drop
      // itself is still delivered there.
      EXPECT_EQ(dlg.cursors, (std::vector<HCURSOR>{no})) << "over the edit box";
    }));

    // A move beyond the views during the drag: the picture follows.
    ASSERT_OK(automation::PointerPress(hwnd, kList, Row(3)));
    ASSERT_OK(automation::PointerMove(hwnd, kList, POINT{Row(3).x + 8, Row(3).y}));
    ASSERT_OK(automation::PointerMove(hwnd, kList, POINT{20, 8}));
    auto picture = mfd::ui::CurrentDragPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(PointText(picture->position), in_dialog(list_origin, POINT{20, 8}));
    EXPECT_TRUE(picture->shown);
    ASSERT_OK(automation::PointerRelease(hwnd, kList, POINT{20, 8}));
    // Only the last event matters here. The drag start comes before it.
    EXPECT_EQ(TakeEvents(hwnd, dlg).back(), "drop on " + std::to_string(kList) + " at " +
                                                in_dialog(list_origin, POINT{20, 8}));

    // A row or node that can't be pressed is an invalid argument, and a path that names no node is
    // not found. The target is valid in all three calls, so the source alone causes the error.
    EXPECT_EQ(automation::DragListRow(hwnd, kList, 4, kTree, POINT{1, 1}).error().kind,
              mfd::ErrorKind::kInvalidArgument);
    EXPECT_EQ(automation::DragTreeItem(hwnd, kTree, {"Books", "Private", "Groups"}, kTree, POINT{1, 1})
                  .error()
                  .kind,
              mfd::ErrorKind::kInvalidArgument)
        << "under a collapsed node";
    EXPECT_EQ(automation::DragTreeItem(hwnd, kTree, {"Nothing"}, kTree, POINT{1, 1}).error().kind,
              mfd::ErrorKind::kNotFound);
    // Refused drags press nothing, so no click, selection or drag start may have been logged.
    EXPECT_EQ(TakeEvents(hwnd, dlg), Events{});
  });
}

}  // namespace view_drag_test
