// The check list on a dialog: states through SetCheck and clicks, the tree
// rules, scrolling, and its drawing read from the surface.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "mgmthost/dialogs/check_list.h"
#include "mgmthost/dialogs/dialog_ids.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/template_kit.h"
#include "platform/ui/window_scroll.h"
#include "tests/support/recording_backend.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace mfd::mgmthost {
namespace {

namespace automation = mfd::ui::automation;

// The template id, by which the driver finds the open dialog.
constexpr UINT kHost = 7302;
constexpr int kList = 500;
// The control inside the check list. Clicks and scrolling are sent to this id, not to kList, which
// is the outer window with the border.
constexpr int kInner = kList + 1;

// Cancel is the only control in the template: the list is made in code, and the driver needs a
// button to end the modal loop.
const ControlResource kHostControls[] = {
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 150, .y = 100, .cx = 40,
     .cy = 14, .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP},
};
const DialogResource kHostTemplate = mfd::ui::template_kit::Template(
    kHost, "Check list", 200, 120,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kHostControls);

// A dialog that makes the list at `rect` and fills it with `fill`.
class CListHost : public CDialog {
 public:
  CListHost(RECT rect, std::function<void(CCheckList&)> fill)
      : CDialog(&kHostTemplate), rect_(rect), fill_(std::move(fill)) {
    RegisterDialogResources();
  }
  CCheckList list;
  bool created = false;

 protected:
  // The list is made here because its parent window must exist first. It is filled only when
  // Create succeeded, and `created` passes the outcome on to the driver.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    created = list.Create(rect_, this, kList, kBitmapChecked, kBitmapClear, kBitmapPartly,
                          RGB(255, 255, 255), nullptr);
    if (created) fill_(list);
    return TRUE;
  }

 private:
  RECT rect_;
  std::function<void(CCheckList&)> fill_;
};

// Runs the modal dialog and the driver side by side. `host` points to a local of the first
// function and is valid only while the dialog is open, so the driver uses it after WaitForDialog
// and before Cancel. A failed assertion inside `driver` leaves only that function, so the Cancel
// click still ends the dialog.
void WithList(RECT rect, const std::function<void(CCheckList&)>& fill,
              const std::function<void(HWND, CListHost&)>& driver) {
  CListHost* host = nullptr;
  mfd::ui::test::RunUi<INT_PTR>(
      [&] {
        CListHost dlg(rect, fill);
        host = &dlg;
        return dlg.DoModal();
      },
      [&] {
        auto hwnd = automation::WaitForDialog(kHost);
        ASSERT_OK(hwnd);
        bool created = false;
        // Read on the window's own thread, like all later access to the list, since that thread
        // writes it.
        EXPECT_OK(automation::OnWindowThread(*hwnd, [&](CWnd&) { created = host->created; }));
        EXPECT_TRUE(created);
        if (created) driver(*hwnd, *host);
        EXPECT_OK(automation::Click(*hwnd, IDCANCEL));
      });
}

std::vector<int> States(HWND hwnd, CCheckList& list) {
  std::vector<int> states;
  EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
    // Goes one index past the last item on purpose: five items give six entries, and the last must
    // be -1.
    for (int i = 0; i <= list.item_count(); ++i) states.push_back(list.GetCheck(i));
  }));
  return states;
}

// The middle of the check box of the item in visible row `row`.
POINT BoxOf(HWND hwnd, CCheckList& list, int row, int level) {
  POINT p;
  EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
    // Level 1 starts at the left margin of 5 and each further level adds one indent. With an
    // indent of 20, a level 2 box has its middle at 20 + 5 + 10 = 35. `row` counts from the top of
    // the visible part, so after scrolling row 0 is no longer item 0.
    p = POINT{(level - 1) * list.indent() + 5 + list.indent() / 2,
              row * list.row_height() + list.row_height() / 2};
  }));
  return p;
}

// Builds a tree of three levels: Printers holds Colour, Mono and Fax, and Mono holds Mono A3. The
// returned items serve as parents for the later calls. Items are added in the order in which they
// are shown, so the indexes 0 to 4 are also the rows. All start clear.
void AddFamily(CCheckList& list) {
  CCheckListItem* parent = list.AddItem("Printers", nullptr, 0, 1, 0, 0xFFFFFF, 0x800000);
  list.AddItem("Colour", parent, 0, 2, 0, 0xFFFFFF, 0x800000);
  CCheckListItem* mono = list.AddItem("Mono", parent, 0, 3, 0, 0xFFFFFF, 0x800000);
  list.AddItem("Mono A3", mono, 0, 4, 0, 0xFFFFFF, 0x800000);
  list.AddItem("Fax", parent, 0, 5, 0, 0xFFFFFF, 0x800000);
}

TEST(CheckList, ParentsFollowTheirChildren) {
  WithList(RECT{10, 10, 250, 150}, AddFamily, [](HWND hwnd, CListHost& host) {
    CCheckList& list = host.list;
    // Rows: 0 Printers, 1 Colour, 2 Mono, 3 Mono A3, 4 Fax; GetCheck(5) is past the end.
    struct Step {
      const char* what;
      std::vector<std::pair<int, int>> set;
      std::vector<int> states;
    };
    // The steps build on each other, so their order matters. After the first, Colour alone is set
    // and Printers is partly set (2). The second sets Mono and Fax, which makes Printers 1 while
    // Mono A3 stays 0. In the fifth, Mono is cleared and Mono A3 keeps its 1: SetCheck changes the
    // item and its ancestors, never what lies below.
    const Step steps[] = {
        {"one child set: partly", {{1, 1}}, {2, 1, 0, 0, 0, -1}},
        {"all children set: set", {{2, 1}, {4, 1}}, {1, 1, 1, 0, 1, -1}},
        {"descendants are left alone", {{2, 1}}, {1, 1, 1, 0, 1, -1}},
        {"a grandchild moves two levels", {{3, 1}}, {1, 1, 1, 1, 1, -1}},
        {"all children clear: clear", {{1, 0}, {2, 0}, {4, 0}}, {0, 0, 0, 1, 0, -1}},
        {"bad arguments are ignored", {{9, 1}, {1, 3}, {-1, 1}}, {0, 0, 0, 1, 0, -1}},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
        for (auto [index, state] : step.set) list.SetCheck(index, state);
      }));
      EXPECT_EQ(States(hwnd, list), step.states);
    }

    // A click on the box of a partly set parent clears it and everything below.
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) { list.SetCheck(1, 1); }));
    ASSERT_EQ(States(hwnd, list)[0], 2);
    ASSERT_OK(automation::PointerPress(hwnd, kInner, BoxOf(hwnd, list, 0, 1)));
    EXPECT_EQ(States(hwnd, list), (std::vector<int>{0, 0, 0, 0, 0, -1}));
    // Unlike SetCheck, a click carries the new state down to all descendants: the first click took
    // every item to 0, this one takes every item to 1.
    ASSERT_OK(automation::PointerPress(hwnd, kInner, BoxOf(hwnd, list, 0, 1)));
    EXPECT_EQ(States(hwnd, list), (std::vector<int>{1, 1, 1, 1, 1, -1})) << "and sets them";
    // A click on the text selects without toggling.
    POINT text = BoxOf(hwnd, list, 2, 2);
    // Moves the point from the middle of the box to the right, onto the text of Mono.
    text.x += 40;
    ASSERT_OK(automation::PointerPress(hwnd, kInner, text));
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      ASSERT_NE(list.control()->selected_item(), nullptr);
      EXPECT_EQ(list.control()->selected_item()->text, "Mono");
      EXPECT_EQ(list.GetCheck(2), 1);
      // A refused item returns null and leaves the list as it was, so the count below is still
      // five.
      EXPECT_EQ(list.AddItem("bad", nullptr, 3, 0, 0, 0, 0), nullptr) << "state 3";
      EXPECT_EQ(list.item_count(), 5);
    }));
  });
}

TEST(CheckList, ScrolledRowsTakeTheClicks) {
  auto fill = [](CCheckList& list) {
    // All items are at the top level, so no parent rule disturbs the states and each click changes
    // one item.
    for (int i = 0; i < 8; ++i) {
      list.AddItem("Kind " + std::to_string(i), nullptr, 0, i, 0, 0xFFFFFF, 0x800000);
    }
  };
  // The rectangle is only 70 high, so that the eight rows need a vertical bar, yet wide enough to
  // do without a horizontal one.
  WithList(RECT{10, 10, 200, 80}, fill, [](HWND hwnd, CListHost& host) {
    CCheckList& list = host.list;
    DWORD style = 0;
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      style = list.control()->GetStyle();
    }));
    EXPECT_NE(style & WS_VSCROLL, 0u) << "eight rows do not fit";
    EXPECT_EQ(style & WS_HSCROLL, 0u) << "the texts fit the width";
    ASSERT_OK(automation::ScrollWindowBar(hwnd, kInner, SB_VERT, SB_LINEDOWN));
    ASSERT_OK(automation::ScrollWindowBar(hwnd, kInner, SB_VERT, SB_LINEDOWN));
    // After two lines down, visible row 0 shows item 2. A click that ignored the scroll position
    // would set item 0 instead.
    ASSERT_OK(automation::PointerPress(hwnd, kInner, BoxOf(hwnd, list, 0, 1)));
    EXPECT_EQ(States(hwnd, list), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, -1}))
        << "the first visible row is the third item";
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      EXPECT_EQ(list.control()->first_visible_row(), 2);
      EXPECT_EQ(GetScrollPos(list.control()->m_hWnd, SB_VERT), 2);
    }));
    ASSERT_OK(automation::ScrollWindowBar(hwnd, kInner, SB_VERT, SB_THUMBTRACK, 100));
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      RECT client;
      list.control()->GetClientRect(&client);
      // Only whole rows count, by integer division. If four rows fitted, the thumb position 100
      // would have to end at first row 8 - 4 = 4, with the last item at the bottom.
      const int visible = client.bottom / list.row_height();
      EXPECT_EQ(list.control()->first_visible_row(), 8 - visible) << "the thumb stops at the end";
    }));
  });
}

TEST(CheckList, DrawsBorderBoxesAndTheSelection) {
  WithList(RECT{10, 10, 250, 150}, AddFamily, [](HWND hwnd, CListHost& host) {
    CCheckList& list = host.list;
    // Sets Colour, as its parent becomes only partly set and would not show the plain tick looked
    // for below.
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) { list.SetCheck(1, 1); }));
    ASSERT_OK(automation::PointerPress(hwnd, kInner, POINT{150, 3}));  // selects row 0
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // Both windows are painted before reading, because the border belongs to the outer one and
      // the rows to the inner one, and each has its own pixels.
      list.SendMessage(WM_PAINT);
      list.control()->SendMessage(WM_PAINT);
      auto outer = mfd::ui::ReadWindowPixels(list.m_hWnd);
      auto inner = mfd::ui::ReadWindowPixels(list.control()->m_hWnd);
      ASSERT_TRUE(outer && inner);
      auto at = [](const Bitmap& b, int x, int y) {
        // The pixels lie row by row from the top, so y rows of full width come before x.
        return b.pixels[static_cast<std::size_t>(y * b.width + x)];
      };
      EXPECT_EQ(at(*outer, 0, 5), 0x808080u) << "grey left edge";
      EXPECT_EQ(at(*outer, 1, 5), 0x000000u) << "black inside it";
      EXPECT_EQ(at(*outer, outer->width - 1, 5), 0xFFFFFFu) << "white right edge";
      EXPECT_EQ(at(*outer, outer->width - 2, 5), 0xC0C0C0u);
      // Row 1 (Colour, level 2, set): its box frame, then the tick.
      const int box_x = list.indent() + 5;
      // Below the top margin of 5 and the whole of row 0, the box of 12 is centred in its row.
      // With a row height of 16 this gives 5 + 16 + 2 = 23.
      const int box_y = 5 + list.row_height() + (list.row_height() - 12) / 2;
      EXPECT_EQ(at(*inner, box_x, box_y), 0x808080u) << "box frame";
      int ticked = 0;
      // Starts at 1 and stops short of the far edges to leave out the frame, so that only the mark
      // inside is counted.
      for (int y = 1; y < 11; ++y) {
        for (int x = 1; x < 12; ++x) ticked += at(*inner, box_x + x, box_y + y) == 0x000000u;
      }
      EXPECT_GT(ticked, 5) << "state 1 shows the tick";
      int selection = 0;  // the selected row's background
      // Scans one line through the middle of row 0. The 0x800000 given to AddItem is a COLORREF
      // with blue in its high byte; the pixels read here have blue in the low byte, hence
      // 0x000080.
      for (int x = 0; x < inner->width; ++x) selection += at(*inner, x, 5 + list.row_height() / 2) == 0x000080u;
      EXPECT_GT(selection, 10) << "the selected text stands on its colour";
    }));
  });
}

// How many pixels of the check box of row `row` (an item of `level`) are
// black: the tick of state 1.
int TickPixels(const Bitmap& inner, const CCheckList& list, int row, int level) {
  // The same box position as in the drawing test, for any row and level: row 4 at level 2 starts
  // one indent plus 5 from the left and four row heights plus 5 from the top, before centring. The
  // list must not be scrolled and the row must be on the surface, because the pixels are indexed
  // directly.
  const int box_x = (level - 1) * list.indent() + 5;
  const int box_y = 5 + row * list.row_height() + (list.row_height() - 12) / 2;
  int ticked = 0;
  for (int y = 1; y < 11; ++y) {
    for (int x = 1; x < 12; ++x) {
      ticked += inner.pixels[static_cast<std::size_t>((box_y + y) * inner.width + box_x + x)] == 0x000000u;
    }
  }
  return ticked;
}

// What the list shows once the dialog's own loop has painted it: no paint
// is forced, so a change that asks for none stays unseen.
TEST(CheckList, ChangesArePaintedByTheDialogsLoop) {
  WithList(RECT{10, 10, 250, 150}, AddFamily, [](HWND hwnd, CListHost& host) {
    CCheckList& list = host.list;
    auto* backend = mfd::ui::test::RecordingBackend::Installed();
    ASSERT_NE(backend, nullptr);
    const DWORD ui_thread = GetWindowThreadProcessId(hwnd, nullptr);
    auto ticks = [&](int row, int level) {
      // Once the dialog's thread waits for messages it has dealt with what the change queued,
      // paint requests included. Reading earlier could find the old picture and fail by chance.
      EXPECT_TRUE(mfd::test::WaitUntil([&] { return backend->IsWaiting(ui_thread); },
                                       std::chrono::seconds(20)));
      // Stays -1 when the surface cannot be read, which fails both the check for 0 and the check
      // for more than 5.
      int ticked = -1;
      EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
        auto inner = mfd::ui::ReadWindowPixels(list.control()->m_hWnd);
        if (inner) ticked = TickPixels(*inner, list, row, level);
      }));
      return ticked;
    };
    // The starting point for the cases: without it, a tick already on the surface could pass for
    // the effect of a change.
    ASSERT_EQ(ticks(1, 2), 0) << "shown clear";
    struct Case {
      const char* what;
      std::function<void()> change;
      int row, level;
    };
    // Each case ticks a row that was clear or absent before, so no tick left by an earlier case
    // can satisfy it. The added item has no parent and comes after the five others, hence row 5 at
    // level 1.
    const Case cases[] = {
        {"SetCheck", [&] { ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) { list.SetCheck(1, 1); })); }, 1, 2},
        {"a click on the box", [&] { ASSERT_OK(automation::PointerPress(hwnd, kInner, BoxOf(hwnd, list, 4, 2))); }, 4, 2},
        {"an item added, set", [&] {
           ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
             list.AddItem("Scanner", nullptr, 1, 6, 0, 0xFFFFFF, 0x800000);
           }));
         }, 5, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      c.change();
      // More than 5 black pixels tell a tick from an empty box without fixing the exact shape of
      // the bitmap.
      EXPECT_GT(ticks(c.row, c.level), 5) << "the tick is shown";
    }
  });
}

}  // namespace
}  // namespace mfd::mgmthost
