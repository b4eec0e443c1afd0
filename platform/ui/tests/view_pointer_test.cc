// The pointer over list and tree views: hit tests and item rectangles of the
// model's geometry, a person's right clicks on rows, nodes and empty space
// (NM_RCLICK with the pointer position a handler reads back), and the focus
// notifications of both views.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/pointer_position.h"
#include "platform/ui/resources.h"
#include "platform/ui/tests/book_views_dialog.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RunUi;

namespace view_pointer_test {

// These ids differ from those of the other pointer test, so both dialogs can be registered in one
// program.
constexpr UINT kPointerDialog = 4180;
constexpr UINT kIcons = 4181;
enum : int { kTree = 4182, kList = 4183 };

// Two icons in plain white. The hit tests here depend on the icon width of 16 and never look at
// the pixels.
const std::vector<std::uint32_t> kIconPixels(2 * 16 * 16, 0x00FFFFFF);

const ControlResource kControls[] = {
    book_views_dialog::TreeControl(kTree),
    book_views_dialog::ListControl(kList),
    book_views_dialog::kCloseButton,
};
// Holds a pointer to kControls and its length, so the count follows automatically when a control
// is added.
const DialogResource kDialogs[] = {{.id = kPointerDialog, .caption = "Pointer", .cx = 280, .cy = 150,
                                    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU, .controls = kControls,
                                    .control_count = std::size(kControls)}};

struct Registration {
  // Must come after the arrays and the pixel vector, because initialisation follows the order of
  // definition and this constructor hands over their addresses.
  Registration() { book_views_dialog::RegisterResources(kDialogs, kIcons, kIconPixels.data()); }
};
const Registration kRegistration;

// The books tree and a list of three rows with columns 80, 60 and 60 pixels
// wide; every right click records where the handler's hit test of the
// pointer position lands.
class PointerDialog : public book_views_dialog::BookViewsDialog {
 public:
  // The widths sum to 200, the right edge that the full-row hit test and the label rectangle check
  // expect.
  PointerDialog()
      : BookViewsDialog(kPointerDialog, kTree, kList, {{"Name", 80}, {"Fax", 60}, {"Mail", 60}},
                        {"a", "b", "c"}) {}

  std::vector<std::string> tree_hits;  // text of the node hit, "" for none
  // Kept apart from list_hits so that the row the notification reports can be compared with the
  // row found from the pointer position.
  std::vector<int> list_rows;          // iItem of each NM_RCLICK
  std::vector<int> list_hits;          // the handler's own hit test
  std::vector<std::string> focus_notices;
  // Tests read only the mask, state and child count from these copies.
  std::vector<TVITEM> new_selections;  // itemNew of each TVN_SELCHANGED
  // Off by default, so right clicks return at once. When on, the tree's handler stays inside the
  // menu until an item is chosen or the menu is dismissed.
  bool show_menu = false;
  UINT chosen = 0;

 protected:
  void OnRclickTree(NMHDR*, LRESULT* result) {
    // The notification carries no point, so the handler takes the screen position of the current
    // message. The low word is x and the high word y, both signed.
    const DWORD pos = GetMessagePos();
    POINT at{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    // HitTest works in the tree's client coordinates, so the screen point has to be converted
    // first.
    tree.ScreenToClient(&at);
    HTREEITEM hit = tree.HitTest(at);
    tree_hits.push_back(hit == nullptr ? "" : tree.GetItemText(hit));
    *result = 1;
    if (!show_menu) return;
    auto add = std::make_unique<CMenu>();
    add->CreatePopupMenu();
    add->AppendMenu(MF_STRING, 100, "Contact");
    add->AppendMenu(MF_STRING | MF_GRAYED, 101, "Group");
    CMenu popup;
    popup.CreatePopupMenu();
    // Moving the submenu hands its ownership to the parent menu, and `add` must not be used
    // afterwards. Its two items have to be appended before this.
    popup.AppendPopup(std::move(add), "Add");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING | MF_GRAYED, 102, "Copy");
    // TPM_RETURNCMD makes the call return the chosen command instead of sending WM_COMMAND, with 0
    // when nothing is chosen. The assignment therefore happens only once the menu has closed.
    chosen = static_cast<UINT>(popup.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, 0, 0, this));
  }

  void OnRclickList(NMHDR* header, LRESULT*) {
    // Empty space is reported as row -1, and HitTest below returns -1 for it too, so the two lists
    // can be compared directly.
    list_rows.push_back(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
    const DWORD pos = GetMessagePos();
    POINT at{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    list.ScreenToClient(&at);
    list_hits.push_back(list.HitTest(at));
  }

  void OnSelchanged(NMHDR* header, LRESULT*) {
    new_selections.push_back(reinterpret_cast<NMTREEVIEW*>(header)->itemNew);
  }

  // Serves all four focus entries of the map: the sender's id tells the views apart and the code
  // tells gain from loss.
  void OnFocus(NMHDR* header, LRESULT*) {
    const char* view = header->idFrom == kTree ? "tree" : "list";
    focus_notices.push_back(std::string(view) + (header->code == NM_SETFOCUS ? " set" : " kill"));
  }

  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<PointerDialog>(CDialog::GetMessageMap())
                                      .OnNotify(NM_RCLICK, kTree, &PointerDialog::OnRclickTree)
                                      .OnNotify(NM_RCLICK, kList, &PointerDialog::OnRclickList)
                                      .OnNotify(TVN_SELCHANGED, kTree, &PointerDialog::OnSelchanged)
                                      .OnNotify(NM_SETFOCUS, kTree, &PointerDialog::OnFocus)
                                      .OnNotify(NM_KILLFOCUS, kTree, &PointerDialog::OnFocus)
                                      .OnNotify(NM_SETFOCUS, kList, &PointerDialog::OnFocus)
                                      .OnNotify(NM_KILLFOCUS, kList, &PointerDialog::OnFocus);
    return &map;
  }
};

// Runs the modal dialog and the driving code side by side. The closing click on IDCANCEL follows
// even when `drive` stops early on a failed assertion, so the dialog doesn't stay open.
void WithPointerDialog(PointerDialog& dlg, const std::function<void(HWND)>& drive) {
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(kPointerDialog);
    ASSERT_OK(hwnd);
    drive(*hwnd);
    ASSERT_OK(automation::Click(*hwnd, IDCANCEL));
  });
}

// Reads the control directly, without switching threads, so callers must already be on the
// window's thread.
std::vector<int> SelectedRows(const CListCtrl& list) {
  std::vector<int> rows;
  for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED)) {
    rows.push_back(i);
  }
  return rows;
}

TEST(ListHitTest, RowsLieBelowTheHeaderAndOnlyColumnZeroHitsARow) {
  PointerDialog dlg;
  WithPointerDialog(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      RECT client{};
      dlg.list.GetClientRect(&client);
      // Three rows end at y 64 and the columns at x 200. The client area has to be larger, or the
      // points just past them would fall outside the list and yield other flags.
      ASSERT_GT(client.bottom, 16 + 3 * 16);
      ASSERT_GT(client.right, 200);
      // A row is (y - 16) / 16, so y 47 is the last line of row 1 and y 48 the first of row 2. x
      // 79 is the last pixel of column 0 and x 80 the first of column 1. The corner client.right,
      // client.bottom is outside both ways and combines two flags.
      struct Case {
        POINT at;
        int row;
        UINT flags;
      } cases[] = {
          {{5, 20}, 0, LVHT_ONITEMLABEL},
          {{79, 47}, 1, LVHT_ONITEMLABEL},
          {{40, 48}, 2, LVHT_ONITEMLABEL},
          {{5, 8}, -1, LVHT_NOWHERE},     // the header
          {{80, 20}, -1, LVHT_NOWHERE},   // column 1 of a row: no full-row select
          {{40, 64}, -1, LVHT_NOWHERE},   // below the last row
          {{-1, 20}, -1, LVHT_TOLEFT},
          {{client.right, client.bottom}, -1, LVHT_TORIGHT | LVHT_BELOW},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        // Seeded with a value that is no expected result, so a call that left the flags unwritten
        // would fail the comparison.
        UINT flags = 0xDEAD;
        EXPECT_EQ(dlg.list.HitTest(c.at, &flags), c.row);
        EXPECT_EQ(flags, c.flags);
      }

      // Full-row select makes every column hit; an image list makes the
      // first 16 pixels the icon.
      dlg.list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
      // x 150 lies in the third column, which spans 140 to 199.
      EXPECT_EQ(dlg.list.HitTest(POINT{150, 20}), 0);
      EXPECT_EQ(dlg.list.HitTest(POINT{200, 20}), -1);  // beyond the last column
      ASSERT_TRUE(dlg.icons.Create(kIcons, 16, 1, RGB(255, 0, 255)));
      dlg.list.SetImageList(&dlg.icons, LVSIL_SMALL);
      UINT flags = 0;
      // y 36 is in row 1 and x 3 is within the icon's 16 pixels.
      EXPECT_EQ(dlg.list.HitTest(POINT{3, 36}, &flags), 1);
      EXPECT_EQ(flags, LVHT_ONITEMICON);

      LVHITTESTINFO info;
      // The structure overload returns the row and also writes it into iItem beside the flags. y
      // 52 gives (52 - 16) / 16 = 2, and x 20 is past the icon.
      info.pt = POINT{20, 52};
      EXPECT_EQ(dlg.list.HitTest(&info), 2);
      EXPECT_EQ(info.iItem, 2);
      EXPECT_EQ(info.flags, LVHT_ONITEMLABEL);

      RECT sentinel{-7, -7, -7, -7};
      EXPECT_FALSE(dlg.list.GetItemRect(3, &sentinel, LVIR_BOUNDS));
      EXPECT_EQ(sentinel.left, -7);  // untouched on failure
      RECT label{};
      ASSERT_TRUE(dlg.list.GetItemRect(1, &label, LVIR_LABEL));
      // The label begins after the icon. Row 1 covers y 32 to 48, and the right edge is 200
      // because full-row select is still on.
      EXPECT_EQ(label.left, 16);
      EXPECT_EQ(label.top, 32);
      EXPECT_EQ(label.bottom, 48);
      EXPECT_EQ(label.right, 200);
    }));
  });
}

TEST(TreeHitTest, ShownItemsStackInWalkOrderWithTheirIndent) {
  PointerDialog dlg;
  WithPointerDialog(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // Shown: Books (row 0, depth 1 with lines at the root), Private
      // (row 1, depth 2), Device (row 2); Groups hides under the collapsed
      // Private.
      struct Case {
        POINT at;
        HTREEITEM item;
        UINT flags;
      } cases[] = {
          {{30, 5}, dlg.books, TVHT_ONITEMLABEL},
          {{5, 5}, dlg.books, TVHT_ONITEMBUTTON},        // Books has children
          {{25, 20}, dlg.private_book, TVHT_ONITEMBUTTON},
          {{5, 20}, dlg.private_book, TVHT_ONITEMINDENT},
          {{25, 36}, dlg.device, TVHT_ONITEMINDENT},     // no children: no button
          {{60, 36}, dlg.device, TVHT_ONITEMLABEL},
          {{60, 48}, nullptr, TVHT_NOWHERE},             // below the rows
          {{60, -1}, nullptr, TVHT_ABOVE},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        UINT flags = 0xDEAD;
        EXPECT_EQ(dlg.tree.HitTest(c.at, &flags), c.item);
        EXPECT_EQ(flags, c.flags);
      }
      RECT sentinel{-7, -7, -7, -7};
      EXPECT_FALSE(dlg.tree.GetItemRect(dlg.groups, &sentinel, TRUE));  // under a collapsed node
      EXPECT_EQ(sentinel.top, -7);
      // Opening Private inserts Groups as row 2, so its top is 32 and its label starts at 57 for
      // depth 3. Device moves to row 3, which y 52 falls into.
      dlg.tree.Expand(dlg.private_book, TVE_EXPAND);
      RECT label{};
      ASSERT_TRUE(dlg.tree.GetItemRect(dlg.groups, &label, TRUE));
      EXPECT_EQ(label.top, 32);
      EXPECT_EQ(label.left, 3 * 19);
      EXPECT_EQ(dlg.tree.HitTest(POINT{60, 52}), dlg.device);  // moved down a row
    }));
  });
}

// States come whole whatever the mask; an item expanded once keeps saying
// so when collapsed; an announced child count decides the button, the
// notifications' cChildren and ItemHasChildren until told otherwise.
TEST(TreeState, FullStatesExpandedOnceAndAnnouncedChildren) {
  PointerDialog dlg;
  WithPointerDialog(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      CTreeCtrl& tree = dlg.tree;
      // The mask asks for the selected bit only, yet the expansion bits come back, so callers must
      // mask the result themselves.
      EXPECT_EQ(tree.GetItemState(dlg.books, TVIS_SELECTED), TVIS_EXPANDED | TVIS_EXPANDEDONCE);
      EXPECT_EQ(tree.GetItemState(dlg.private_book, TVIS_EXPANDED), 0u);
      tree.Expand(dlg.private_book, TVE_EXPAND);
      tree.Expand(dlg.private_book, TVE_COLLAPSE);
      // The collapse clears TVIS_EXPANDED but not TVIS_EXPANDEDONCE.
      EXPECT_EQ(tree.GetItemState(dlg.private_book, TVIS_EXPANDED), TVIS_EXPANDEDONCE);
      ASSERT_TRUE(tree.SelectItem(dlg.groups));  // opens its parents again
      EXPECT_EQ(tree.GetItemState(dlg.groups, 0), TVIS_SELECTED);
      EXPECT_EQ(tree.GetItemState(dlg.private_book, 0), TVIS_EXPANDED | TVIS_EXPANDEDONCE);
      ASSERT_FALSE(dlg.new_selections.empty());
      EXPECT_EQ(dlg.new_selections.back().state, TVIS_SELECTED);

      // Device has no children yet: announced, it gets its button at once;
      // announced empty, Private loses its own though Groups is still there.
      UINT flags = 0;
      EXPECT_FALSE(tree.ItemHasChildren(dlg.device));
      TVITEM announce;
      // Only the child count is named, so SetItem leaves the node's text and state alone.
      announce.mask = TVIF_CHILDREN;
      announce.hItem = dlg.device;
      announce.cChildren = 1;
      ASSERT_TRUE(tree.SetItem(&announce));
      EXPECT_TRUE(tree.ItemHasChildren(dlg.device));
      // Collapsing Private hides Groups and puts Device back on row 2, where y 36 hits it.
      tree.Expand(dlg.private_book, TVE_COLLAPSE);
      EXPECT_EQ(tree.HitTest(POINT{25, 36}, &flags), dlg.device);
      EXPECT_EQ(flags, TVHT_ONITEMBUTTON);
      // Selecting the node produces a fresh notification, whose item must carry the announced
      // count and say so in its mask.
      ASSERT_TRUE(tree.SelectItem(dlg.device));
      EXPECT_EQ(dlg.new_selections.back().cChildren, 1);
      EXPECT_NE(dlg.new_selections.back().mask & TVIF_CHILDREN, 0u);
      announce.hItem = dlg.private_book;
      announce.cChildren = 0;
      ASSERT_TRUE(tree.SetItem(&announce));
      EXPECT_FALSE(tree.ItemHasChildren(dlg.private_book));
      EXPECT_EQ(tree.HitTest(POINT{25, 20}, &flags), dlg.private_book);
      EXPECT_EQ(flags, TVHT_ONITEMINDENT);
      // The announcement changes what is reported and drawn but not the tree itself, so the real
      // child can still be reached.
      EXPECT_EQ(tree.GetChildItem(dlg.private_book), dlg.groups);
      ASSERT_TRUE(tree.SelectItem(dlg.private_book));
      EXPECT_EQ(dlg.new_selections.back().cChildren, 0);
      // Private is collapsed at this point, so only the once-expanded bit accompanies the
      // selection.
      EXPECT_EQ(dlg.new_selections.back().state, TVIS_SELECTED | TVIS_EXPANDEDONCE);
    }));
  });
}

TEST(RightClick, TreeNodesAndEmptySpaceReachTheHandlerThroughThePointerPosition) {
  PointerDialog dlg;
  WithPointerDialog(dlg, [&](HWND hwnd) {
    // Puts the selection on a node that is not right-clicked afterwards, so the final check would
    // notice any change.
    ASSERT_OK(automation::SelectTreeItem(hwnd, kTree, {"Books"}));
    ASSERT_OK(automation::RightClickTreeItem(hwnd, kTree, {"Books", "Device"}));
    ASSERT_OK(automation::RightClickTreeItem(hwnd, kTree, {"Books", "Private"}));
    // y 100 is row 6, well below the three shown rows, so the handler records an empty string.
    ASSERT_OK(automation::RightClickAt(hwnd, kTree, POINT{40, 100}));  // empty space
    EXPECT_EQ(automation::RightClickTreeItem(hwnd, kTree, {"Books", "Private", "Groups"}).error().kind,
              mfd::ErrorKind::kInvalidArgument);  // hidden under a collapsed node
    EXPECT_EQ(automation::RightClickTreeItem(hwnd, kTree, {"Books", "Nothing"}).error().kind,
              mfd::ErrorKind::kNotFound);
    // A point outside the client area is refused, unlike empty space inside it.
    EXPECT_EQ(automation::RightClickAt(hwnd, kTree, POINT{-1, 5}).error().kind,
              mfd::ErrorKind::kInvalidArgument);
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // Exactly three entries: the refused calls never reached the handler.
      EXPECT_EQ(dlg.tree_hits, (std::vector<std::string>{"Device", "Private", ""}));
      // A right click leaves the tree's selection alone, as on Windows.
      EXPECT_EQ(dlg.tree.GetSelectedItem(), dlg.books);
    }));
  });
}

TEST(RightClick, TheContextMenuReadsBackWithItsSubmenuAndStates) {
  PointerDialog dlg;
  dlg.show_menu = true;
  WithPointerDialog(dlg, [&](HWND hwnd) {
    // Returns while the handler is still inside TrackPopupMenu, which is what allows the open menu
    // to be read and used next.
    ASSERT_OK(automation::RightClickTreeItem(hwnd, kTree, {"Books"}));
    auto menu = automation::ReadContextMenu();
    ASSERT_OK(menu);
    // Submenu items follow their parent in one flat list: Add, Contact, Group, the separator,
    // Copy. The depth field tells that Contact lies one level down.
    ASSERT_EQ(menu->size(), 5u);
    EXPECT_TRUE((*menu)[0].popup);
    EXPECT_EQ((*menu)[0].text, "Add");
    EXPECT_EQ((*menu)[1].depth, 1);
    EXPECT_EQ((*menu)[1].command, 100u);
    EXPECT_TRUE((*menu)[1].enabled);
    EXPECT_FALSE((*menu)[2].enabled);
    EXPECT_TRUE((*menu)[3].separator);
    EXPECT_EQ((*menu)[4].text, "Copy");
    EXPECT_FALSE((*menu)[4].enabled);
    // Copy is greyed, so choosing it fails. The menu stays open, since the next choice still
    // works.
    EXPECT_EQ(automation::ChooseContextMenuItem(102).error().kind, mfd::ErrorKind::kBusy);
    ASSERT_OK(automation::ChooseContextMenuItem(100));
    // The handler stores the command after the menu closes, on the window's thread, so the value
    // is read there.
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) { EXPECT_EQ(dlg.chosen, 100u); }));
  });
}

TEST(RightClick, ListRowsSelectAndEmptySpaceClears) {
  PointerDialog dlg;
  WithPointerDialog(dlg, [&](HWND hwnd) {
    // A right click on an unselected row selects it and gives the list the focus.
    ASSERT_OK(automation::RightClickItem(hwnd, kList, 1));
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      EXPECT_EQ(SelectedRows(dlg.list), (std::vector<int>{1}));
      EXPECT_EQ(CWnd::GetFocus(), &dlg.list);
      // Two rows selected: a right click on one of them keeps both.
      dlg.list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    }));
    ASSERT_OK(automation::RightClickItem(hwnd, kList, 2));
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      EXPECT_EQ(SelectedRows(dlg.list), (std::vector<int>{1, 2}));
    }));
    ASSERT_OK(automation::RightClickItem(hwnd, kList, 0));
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      EXPECT_EQ(SelectedRows(dlg.list), (std::vector<int>{0}));  // not among them: it alone
    }));
    // Row -1 stands for the space below the rows. The next click is level with row 0 but at x 120,
    // in column 1, which counts as empty without full-row select.
    ASSERT_OK(automation::RightClickItem(hwnd, kList, -1));
    ASSERT_OK(automation::RightClickAt(hwnd, kList, POINT{120, 20}));  // beside column 0
    // The rows are 0 to 2. The refused call adds nothing, so five entries are expected from the
    // five successful clicks.
    EXPECT_EQ(automation::RightClickItem(hwnd, kList, 3).error().kind, mfd::ErrorKind::kInvalidArgument);
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      EXPECT_TRUE(SelectedRows(dlg.list).empty());
      EXPECT_EQ(dlg.list_rows, (std::vector<int>{1, 2, 0, -1, -1}));
      EXPECT_EQ(dlg.list_hits, dlg.list_rows);  // the pointer position agrees with the payload
    }));
  });
}

TEST(ViewFocus, BothViewsReportGainingAndLosingTheFocus) {
  PointerDialog dlg;
  WithPointerDialog(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // Moves the focus to a known control outside both views and then discards whatever notices
      // that or the dialog's opening caused.
      dlg.GetDlgItem(IDCANCEL)->SetFocus();
      dlg.focus_notices.clear();
      dlg.tree.SetFocus();
      dlg.list.SetFocus();
      dlg.GetDlgItem(IDCANCEL)->SetFocus();
      // The view losing the focus reports before the one gaining it, so "tree kill" precedes "list
      // set". The final move to the button produces the list's own loss.
      EXPECT_EQ(dlg.focus_notices,
                (std::vector<std::string>{"tree set", "tree kill", "list set", "list kill"}));
    }));
  });
}

}  // namespace view_pointer_test
