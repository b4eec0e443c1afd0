// The rendering backend's list and tree views, tabs, spin buttons, scroll
// bars, date-time and IP-address fields, tool bars, status bars and tool
// tips: shown as the model holds them, placed as its template says, and a
// person's clicks reaching the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/ip_address_ctrl.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/spin_button_ctrl.h"
#include "platform/ui/controls/status_bar_ctrl.h"
#include "platform/ui/controls/tab_ctrl.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_controls_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;

constexpr UINT kTemplateId = 4200;
constexpr int kView = 201, kTree = 202, kTabs = 203, kSpinEdit = 204, kSpin = 205,
              kScroll = 206, kDate = 207, kIp = 208, kTools = 209, kStatus = 210, kTips = 211,
              kLines = 212;
// The expectations in EachKindShowsTheModel spell these rows out (five "contact" names, "5 rows"
// in the status bar, five check marks), so a change here has to be made there too.
constexpr int kRows = 5;
constexpr UINT kToolBitmapId = 4290;
// Red is the high byte here (0xRRGGBB), the order in which ScreenPixels gives colours, so the
// tests can count these values in a screen grab without converting them.
constexpr std::uint32_t kToolRed = 0xFF0000, kToolBlue = 0x0000FF, kToolKey = 0xFF00FF;

// Two tool images side by side: red, then blue, each on the key colour
// (its first two columns).
void RegisterToolBitmap() {
  // Static, because the bitmap resource below holds a bare pointer to these pixels. They are built
  // before the resource that takes their address.
  static const std::vector<std::uint32_t> pixels = [] {
    std::vector<std::uint32_t> p(32 * 15);
    // The sheet is 32 wide, so i % 32 is the column and i % 16 the column within one image.
    // Columns 0-1 and 16-17 get the key colour, 2-15 red and 18-31 blue, which leaves 14 x 15 =
    // 210 coloured pixels in an image.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = i % 16 < 2 ? kToolKey : i % 32 < 16 ? kToolRed : kToolBlue;
    return p;
  }();
  static const BitmapResource bitmaps[] = {{kToolBitmapId, 32, 15, pixels.data()}};
  // The comma expression lets a static initialiser do the registering, so it happens once in the
  // process however many dialogs the tests open.
  static const bool registered = (RegisterResourceTables({}, {}, bitmaps), true);
  (void)registered;
}

// Fills its controls with fixed contents that the tests compare with the widgets, and records or
// answers the notifications that a person's input causes. A change to the contents usually means a
// change to an expectation below.
class ControlsDialog : public CDialog {
 public:
  ControlsDialog(const DialogResource* res, int rows) : CDialog(res), rows_(rows) {}
  // The index of the column clicked last, not a count. It starts at -1 because 0 is a real column.
  // Atomic, as the dialog's handler writes it while a test's driver polls it.
  std::atomic<int> column_clicks{-1};

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Two blank 16 x 16 pictures, shared by the list view and the tree. They make the image
    // indexes 0 and 1 used below valid; the tests do not look at the pictures themselves.
    images_.Create(16, 16, ILC_COLOR24, 2, 0);
    CBitmap blank;
    blank.CreateBitmap(16, 16);
    images_.Add(&blank, CLR_NONE);
    images_.Add(&blank, CLR_NONE);

    auto* view = static_cast<CListCtrl*>(GetDlgItem(kView));
    view->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    view->SetImageList(&images_, LVSIL_SMALL);
    view->InsertColumn(0, "Name", LVCFMT_LEFT, 70);
    view->InsertColumn(1, "Number", LVCFMT_LEFT, 60);
    for (int row = 0; row < rows_; ++row) {
      // The row index equals the number of rows so far, so this appends. Row 3 becomes "contact 3"
      // with image 1 and 1003 in the second column.
      view->InsertItem(row, "contact " + std::to_string(row), row % 2);
      view->SetItemText(row, 1, std::to_string(1000 + row));
    }
    // Needs at least two rows. With five, the widget must report the checks {0, 1, 0, 0, 0}, which
    // also shows that a mark lands on the right row.
    view->SetCheck(1, TRUE);

    auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(kTree));
    tree->SetImageList(&images_, TVSIL_NORMAL);
    // Shown from the top, the nodes are Books 0, Personal 1, Device 2 and Groups 3. The tests name
    // nodes by these positions: selection 2 is Device and drop target 3 is Groups. Groups is the
    // second root, which is how the tests find it.
    HTREEITEM books = tree->InsertItem("Books", 0, 1);
    tree->InsertItem("Personal", 1, 1, books);
    HTREEITEM device = tree->InsertItem("Device", 1, 1, books);
    tree->InsertItem("Groups", 0, 0);
    tree->Expand(books, TVE_EXPAND);
    tree->SelectItem(device);

    auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(kTabs));
    tabs->InsertItem(0, "General");
    tabs->InsertItem(1, "Advanced");
    // The second tab is current from the start, so the click on the first one in
    // ClicksReachTheModel has something to change.
    tabs->SetCurSel(1);

    auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kSpin));
    // The range goes in before the position, here and for the scroll bar, so that 3 and 40 are set
    // within limits already in force.
    spin->SetRange32(0, 10);
    spin->SetPos32(3);
    auto* scroll = static_cast<CScrollBar*>(GetDlgItem(kScroll));
    scroll->SetScrollRange(0, 100);
    scroll->SetScrollPos(40);
    // The braces zero the time of day and the weekday, which are not set. A leap day also checks
    // that the date passes through unchanged: it must appear as 2/29/2024.
    SYSTEMTIME day{};
    day.wYear = 2024, day.wMonth = 2, day.wDay = 29;
    static_cast<CDateTimeCtrl*>(GetDlgItem(kDate))->SetTime(&day);
    static_cast<CIPAddressCtrl*>(GetDlgItem(kIp))->SetAddress(192, 168, 1, 20);

    TBBUTTON buttons[3];
    RegisterToolBitmap();
    // The bitmap has to be registered before its id is used here. The 2 is the number of images in
    // it: index 0 is red and index 1 blue. The buttons take them in the opposite order, so a
    // mix-up of button and image positions would show in ToolButtonsShowTheirImages.
    static_cast<CToolBarCtrl*>(GetDlgItem(kTools))->AddBitmap(2, kToolBitmapId);
    buttons[0].idCommand = 301;
    buttons[0].iBitmap = 1;
    // The separator has no command, and the widget lists it as an empty item between "301" and
    // "303". It still takes a position among the buttons.
    buttons[1].fsStyle = TBSTYLE_SEP;
    buttons[2].idCommand = 303;
    buttons[2].iBitmap = 0;
    buttons[2].fsState = 0;  // disabled
    static_cast<CToolBarCtrl*>(GetDlgItem(kTools))->AddButtons(3, buttons);
    auto* status = static_cast<CStatusBarCtrl*>(GetDlgItem(kStatus));
    // Right edges of the parts: the first ends at 100, and -1 lets the last run to the end of the
    // bar.
    const int edges[] = {100, -1};
    status->SetParts(2, edges);
    status->SetText("Ready", 0);
    status->SetText(std::to_string(rows_) + " rows", 1);
    // The tip belongs to the list view, so the test reads it from that widget's view and not from
    // the tip control.
    static_cast<CToolTipCtrl*>(GetDlgItem(kTips))->AddTool(view, "The contacts of the book");
    // One short row keeps the list's natural scroll width well under the 600 that
    // ListBoxScrollsToItsHorizontalExtent sets.
    static_cast<CListBox*>(GetDlgItem(kLines))->AddString("short");
    return TRUE;
  }

  void OnColumnClick(NMHDR* header, LRESULT*) {
    // The cast works because NMHDR is the first member of NMLISTVIEW. For a header click, iSubItem
    // is the column.
    column_clicks = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  }
  // The tool bar's buttons' tips, asked as the pointer comes on them, given
  // as menu texts (with the Alt mark).
  void OnToolTipText(NMHDR* header, LRESULT*) {
    auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
    // idFrom is the button's command, so button 301 gives "&Tip 301", and the test expects "Tip
    // 301" on screen. snprintf cuts a longer text to the buffer and still ends it with a null.
    std::snprintf(info->szText, sizeof info->szText, "&Tip %u", static_cast<unsigned>(header->idFrom));
  }
  // The first tool button opens a modal window, as a sheet's does, and
  // enables the last one meanwhile.
  void OnFirstTool() {
    // Must come before the message box, which holds this handler until it is answered. The tool
    // bar therefore changes while the pointer still rests on the clicked button and the modal
    // window is open.
    static_cast<CToolBarCtrl*>(GetDlgItem(kTools))->EnableButton(303, TRUE);
    MessageBox(m_hWnd, "Opened by the tool", "Tool Window", MB_OK);
  }
  const MessageMap* GetMessageMap() const override {
    // Built on the first call and shared by all instances; messages not listed here go on to
    // CDialog's map. The tip request is matched from any sender, since it carries the button's
    // command as its id and not kTools.
    static const MessageMap map = MessageMapBuilder<ControlsDialog>(CDialog::GetMessageMap())
                                      .OnNotify(LVN_COLUMNCLICK, kView, &ControlsDialog::OnColumnClick)
                                      .OnNotifyAny(TTN_NEEDTEXT, &ControlsDialog::OnToolTipText)
                                      .OnCommand(301, &ControlsDialog::OnFirstTool);
    return &map;
  }

 private:
  int rows_;
  CImageList images_;
};

// Positions and sizes are in dialog units, not pixels. The spin button starts at 165, just where
// its edit ends (135 + 30). The tip control has no size and is not visible, so the placement check
// leaves it out.
DialogTemplateBuilder MakeTemplate() {
  DialogTemplateBuilder b(kTemplateId, "More Controls", 262, 170);
  b.Add(kView, "SysListView32", "", 7, 7, 150, 60, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS)
      .Add(kTree, "SysTreeView32", "", 165, 7, 90, 60, WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS)
      .Add(kTabs, "SysTabControl32", "", 7, 72, 120, 30, WS_VISIBLE | WS_TABSTOP)
      .Add(kSpinEdit, "Edit", "", 135, 75, 30, 12, WS_VISIBLE | WS_TABSTOP | ES_NUMBER)
      .Add(kSpin, "msctls_updown32", "", 165, 75, 10, 12, WS_VISIBLE)
      .Add(kScroll, "ScrollBar", "", 180, 75, 75, 10, WS_VISIBLE | SBS_HORZ)
      .Add(kDate, "SysDateTimePick32", "", 135, 92, 60, 14, WS_VISIBLE | WS_TABSTOP)
      .Add(kIp, "SysIPAddress32", "", 200, 92, 55, 14, WS_VISIBLE | WS_TABSTOP)
      .Add(kTools, "ToolbarWindow32", "", 7, 110, 120, 16, WS_VISIBLE)
      .Add(kStatus, "msctls_statusbar32", "", 7, 150, 248, 12, WS_VISIBLE)
      .Add(kTips, "tooltips_class32", "", 0, 0, 0, 0, 0)
      .Add(kLines, "ListBox", "", 135, 110, 60, 18, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL)
      .Add(IDOK, "Button", "OK", 150, 130, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
      .Add(IDCANCEL, "Button", "Cancel", 205, 130, 50, 14, WS_VISIBLE | WS_TABSTOP);
  return b;
}

class WxControlsTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }

  // Shows the dialog with `rows` list rows, runs `driver` with it, then
  // cancels it.
  void WithDialog(int rows, const std::function<void(HWND, ControlsDialog&)>& driver) {
    // The builder stays in scope for the whole call, because the dialog works from the resource
    // pointer obtained from it. The arguments after the driver are those of ControlsDialog's
    // constructor.
    DialogTemplateBuilder b = MakeTemplate();
    const DialogResource* res = b.get();
    DriveShownDialog<ControlsDialog>(kTemplateId, driver, res, rows);
  }
};

TEST_F(WxControlsTest, EachKindShowsTheModel) {
  WithDialog(kRows, [](HWND dialog, ControlsDialog&) {
    ExpectPlacedAsTheModel(dialog, {kView, kTree, kTabs, kSpin, kScroll, kIp},
                           /*own_height=*/{kTabs});
    auto c = Controls(dialog, {kView, kTree, kTabs, kSpin, kScroll, kDate, kIp, kTools, kStatus});
    // A selection of -1, a value of 0 and an empty text mean "not checked" in this table, while
    // the items are compared for every entry. The value of the list view is its row count.
    struct Expected {
      int id;
      std::vector<std::string> items;
      int selection;
      int value;
      std::string text;
    } expected[] = {
        {kView, {"contact 0", "contact 1", "contact 2", "contact 3", "contact 4"}, -1, kRows, ""},
        {kTree, {"Books", "Personal", "Device", "Groups"}, 2, 0, ""},
        {kTabs, {"General", "Advanced"}, 1, 0, ""},
        {kSpin, {}, -1, 3, ""},
        {kScroll, {}, -1, 40, ""},
        {kDate, {}, -1, 0, "2/29/2024"},  // the user's short date
        {kIp, {}, -1, 0, "192.168.1.20"},
        {kTools, {"301", "", "303"}, -1, 0, ""},
        {kStatus, {"Ready", "5 rows"}, -1, 0, ""},
    };
    for (const Expected& e : expected) {
      SCOPED_TRACE("control " + std::to_string(e.id));
      // Waits for items and text together. Selection and value are then read from the view that
      // matched, so they must be right by the time the items are.
      auto v = WaitForWidget(c[e.id].first, [&](const WidgetView& w) {
        return w.items == e.items && (e.text.empty() || w.text == e.text);
      }, mfd::test::kOnScreenWait);
      ASSERT_TRUE(v) << "shows: " << testing::PrintToString(ViewWidget(c[e.id].first).value_or(WidgetView{}).items)
                     << " " << ViewWidget(c[e.id].first).value_or(WidgetView{}).text;
      if (e.selection >= 0) {
        EXPECT_EQ(v->selection, e.selection);
      }
      if (e.value != 0) {
        EXPECT_EQ(v->value, e.value);
      }
    }
    auto view = ViewWidget(c[kView].first);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->checks, (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(view->tool_tip, "The contacts of the book");
  });
}

// A list box's rows scroll sideways as far as the horizontal extent the
// program sets, and no further once it is taken back.
TEST_F(WxControlsTest, ListBoxScrollsToItsHorizontalExtent) {
  WithDialog(kRows, [](HWND dialog, ControlsDialog&) {
    HWND lines = Controls(dialog, {kLines})[kLines].first;
    // Waiting for the row first means the width taken below is that of the filled list, the
    // measure for the last step.
    auto before = WaitForWidget(lines, [](const WidgetView& w) { return w.items.size() == 1; },
                                mfd::test::kOnScreenWait);
    ASSERT_TRUE(before);
    const int own_width = before->scroll_width;
    // Without this the wait for 600 could succeed before the extent had any effect.
    ASSERT_LT(own_width, 600);
    auto extent_of = [&](int extent) {
      ASSERT_OK(automation::OnWindowThread(dialog, [&](CWnd& top) {
        static_cast<CListBox*>(top.GetDlgItem(kLines))->SetHorizontalExtent(extent);
      }));
    };
    extent_of(600);
    auto wide = WaitForWidget(lines, [](const WidgetView& w) { return w.scroll_width >= 600; },
                              mfd::test::kOnScreenWait);
    EXPECT_TRUE(wide) << "scrolls " << ViewWidget(lines).value_or(WidgetView{}).scroll_width;
    extent_of(0);
    auto back = WaitForWidget(lines, [&](const WidgetView& w) { return w.scroll_width <= own_width; },
                              mfd::test::kOnScreenWait);
    EXPECT_TRUE(back) << "scrolls " << ViewWidget(lines).value_or(WidgetView{}).scroll_width;
  });
}

// A list view over a large book opens with every row at once.
TEST_F(WxControlsTest, LargeListViewOpensWhole) {
  WithDialog(5000, [](HWND dialog, ControlsDialog&) {
    auto c = Controls(dialog, {kView});
    auto v = WaitForWidget(c[kView].first, [](const WidgetView& w) { return w.value == 5000; },
                           mfd::test::kOnScreenWait);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->items.back(), "contact 4999");
  });
}

// Changes to single rows of a large book, and to its row count, reach the
// toolkit's virtual list.
TEST_F(WxControlsTest, LargeListViewFollowsRowChanges) {
  WithDialog(5000, [](HWND dialog, ControlsDialog&) {
    const HWND view = Controls(dialog, {kView})[kView].first;
    ASSERT_TRUE(WaitForWidget(view, [](const WidgetView& w) { return w.value == 5000; }, mfd::test::kOnScreenWait));
    // The steps build on one another and must stay in this order. Row 4000 is renamed; deleting
    // row 0 moves it up to 3999 and leaves 4999 rows, 0 to 4998; inserting at 4999 then appends,
    // with "contact 4999" just above at 4998.
    struct Step {
      const char* what;
      std::function<void(CListCtrl&)> change;
      int rows;
      std::vector<std::pair<int, std::string>> shows;
    } steps[] = {
        {"one row's text", [](CListCtrl& v) { v.SetItemText(4000, 0, "renamed"); }, 5000,
         {{4000, "renamed"}, {3999, "contact 3999"}}},
        {"the first row deleted", [](CListCtrl& v) { v.DeleteItem(0); }, 4999,
         {{0, "contact 1"}, {3999, "renamed"}}},
        {"a row added at the end", [](CListCtrl& v) { v.InsertItem(4999, "appended"); }, 5000,
         {{4999, "appended"}, {4998, "contact 4999"}}},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      ASSERT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
        step.change(*static_cast<CListCtrl*>(w.GetDlgItem(kView)));
      }).ok());
      EXPECT_TRUE(WaitForWidget(view, [&](const WidgetView& w) {
        // The count is compared before any row is looked up. Until the last step reaches the
        // widget it has 4999 rows, and index 4999 would lie past the end.
        if (w.value != step.rows) return false;
        for (const auto& [row, text] : step.shows) {
          if (w.items[static_cast<std::size_t>(row)] != text) return false;
        }
        return true;
      }, mfd::test::kOnScreenWait));
    }
  });
}

// Tool buttons show their images from the bar's bitmaps: the enabled one
// the second image (blue), the disabled one the first (red, greyed), and
// neither the key colour around them.
TEST_F(WxControlsTest, ToolButtonsShowTheirImages) {
  WithDialog(kRows, [](HWND dialog, ControlsDialog&) {
    auto c = Controls(dialog, {kTools});
    const WidgetView bar = Shown(c[kTools].first);
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(Eventually([&] {
      pixels = ScreenPixels(bar.x, bar.y, bar.width, bar.height);
      // The blue image has 210 coloured pixels, so 100 asks for about half of it. The counts below
      // use the same grab that passed here, so they cannot pass merely because the bar was not
      // drawn yet.
      return std::count(pixels.begin(), pixels.end(), kToolBlue) >= 100;
    })) << "blue pixels: " << std::count(pixels.begin(), pixels.end(), kToolBlue);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kToolRed), 0) << "the disabled image is greyed";
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kToolKey), 0) << "the key colour is transparent";
  });
}

// The pointer resting on a tool button shows the tip its owner gives,
// without the Alt mark of the menu text given, until the button is clicked.
TEST_F(WxControlsTest, ToolButtonShowsItsTipWhileThePointerRests) {
  WithDialog(kRows, [](HWND dialog, ControlsDialog&) {
    HWND tools = Controls(dialog, {kTools})[kTools].first;
    Shown(tools);
    // Waits until the first button has a place in the bar, as the pointer is aimed at that
    // position.
    auto bar = WaitForWidget(tools, [](const WidgetView& v) { return !v.item_x.empty() && v.item_x[0] >= 0; },
                             mfd::test::kOnScreenWait);
    ASSERT_TRUE(bar);
    // Going to the corner first makes the second move a real one, even if an earlier test left the
    // pointer on this spot.
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "0", "0", "mousemove", "--sync",
                                  std::to_string(bar->x + bar->item_x[0]), std::to_string(bar->y + bar->height / 2)})
                  .exit_code,
              0);
    EXPECT_TRUE(Eventually([] { return ShownToolTip() == std::optional<std::string>("Tip 301"); }))
        << "shown: \"" << ShownToolTip().value_or("?") << "\"";
    // The button opens a modal window: the tip does not stay over it.
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "click", "1"}).exit_code, 0);
    // Once the box is up, OnFirstTool has already enabled the other button, so the tip is checked
    // after both changes.
    ASSERT_TRUE(automation::WaitForMessageBox(mfd::test::kOnScreenWait));
    EXPECT_TRUE(Eventually([] { return ShownToolTip() == std::optional<std::string>(""); }))
        << "shown: \"" << ShownToolTip().value_or("?") << "\"";
    // A tip can appear after a delay while the pointer rests, so one look right after it vanished
    // would miss its return.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(ShownToolTip(), std::optional<std::string>("")) << "the tip came back";
    // The box has to be answered before the driver ends: OnFirstTool is still waiting in it, and
    // WithDialog cancels the dialog next.
    ASSERT_TRUE(automation::AnswerMessageBox(IDOK, mfd::test::kOnScreenWait));
    // Off the bar (not to the corner the next click starts from).
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "--sync", "1", "1"}).exit_code, 0);
  });
}

// A tree node whose children were announced (TVIF_CHILDREN) before they
// exist shows its expand button, and loses it when the count is taken back.
TEST_F(WxControlsTest, TreeNodeShowsTheButtonOfAnnouncedChildren) {
  WithDialog(kRows, [](HWND dialog, ControlsDialog&) {
    HWND tree = Controls(dialog, {kTree})[kTree].first;
    auto announce = [&](int children) {
      ASSERT_OK(automation::OnWindowThread(dialog, [&](CWnd& top) {
        auto* model = static_cast<CTreeCtrl*>(top.GetDlgItem(kTree));
        TVITEM item;
        // The mask limits the change to the child count; the node's text and images stay as they
        // were.
        item.mask = TVIF_CHILDREN;
        item.hItem = model->GetNextSiblingItem(model->GetRootItem());  // Groups
        item.cChildren = children;
        model->SetItem(&item);
      }));
    };
    // An announced value of -1 leaves the model alone and checks the starting state. For a tree,
    // checks holds 1 where a node has an expand button. Books keeps its button throughout, as its
    // children are real.
    const struct {
      const char* name;
      int announced;
      std::vector<int> buttons;  // Books (two children), Personal, Device, Groups
    } steps[] = {
        {"none announced", -1, {1, 0, 0, 0}},
        {"one announced", 1, {1, 0, 0, 1}},
        {"taken back", 0, {1, 0, 0, 0}},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      if (step.announced >= 0) announce(step.announced);
      auto shown = WaitForWidget(tree, [&](const WidgetView& w) { return w.checks == step.buttons; },
                                 mfd::test::kOnScreenWait);
      EXPECT_TRUE(shown) << testing::PrintToString(ViewWidget(tree).value_or(WidgetView{}).checks);
      if (shown) {
        // Announcing children adds no nodes.
        EXPECT_EQ(shown->items, (std::vector<std::string>{"Books", "Personal", "Device", "Groups"}));
      }
    }
  });
}

// The node a drag hovers over is drawn as its target while the model says
// so, and no longer once the model takes it back.
TEST_F(WxControlsTest, TreeShowsTheDropTarget) {
  WithDialog(kRows, [](HWND dialog, ControlsDialog&) {
    HWND tree = Controls(dialog, {kTree})[kTree].first;
    auto target = [&](bool groups) {
      ASSERT_OK(automation::OnWindowThread(dialog, [&](CWnd& top) {
        auto* model = static_cast<CTreeCtrl*>(top.GetDlgItem(kTree));
        model->SelectDropTarget(groups ? model->GetNextSiblingItem(model->GetRootItem()) : nullptr);
      }));
    };
    // 3 is the position of Groups and -1 means no target. The order matters: -1 is also the state
    // before any target is set, so it proves something only after 3 has been seen.
    for (const int shown : {3, -1}) {
      SCOPED_TRACE(shown);
      target(shown >= 0);
      EXPECT_TRUE(WaitForWidget(tree, [&](const WidgetView& w) { return w.drop_target == shown; },
                                mfd::test::kOnScreenWait))
          << ViewWidget(tree).value_or(WidgetView{}).drop_target;
    }
    auto view = ViewWidget(tree);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->selection, 2);  // Device stays selected
  });
}

TEST_F(WxControlsTest, ClicksReachTheModel) {
  WithDialog(kRows, [](HWND dialog, ControlsDialog& shown) {
    auto c = Controls(dialog, {kView, kTabs});
    // A row of the list view (below its header) becomes the selection.
    const WidgetView view = Shown(c[kView].first);
    auto rows = WaitForWidget(c[kView].first, [](const WidgetView& w) { return w.row_height > 0; },
                              mfd::test::kOnScreenWait);
    ASSERT_TRUE(rows);
    // Aims at the middle of the third row: with rows from y 24 and 20 high, 24 + 40 + 10 = 74. An
    // x of 40 is inside the first column, which is 70 wide.
    ClickAt(view, 40, rows->first_row_y + rows->row_height * 2 + rows->row_height / 2);
    EXPECT_TRUE(Eventually([&] {
      auto selected = automation::GetSelection(dialog, kView);
      return selected.ok() && *selected == 2;
    }));
    // A click on the second column's header reaches LVN_COLUMNCLICK.
    ClickAt(view, 70 + 20, rows->first_row_y / 2);
    // The click at x 90 falls in the second column, which runs from 70 to 130, at half the height
    // of the header. Its index is 1, which the initial -1 cannot be mistaken for.
    EXPECT_TRUE(Eventually([&] { return shown.column_clicks == 1; }));
    // A tab picked becomes the tab control's selection.
    const WidgetView tabs = Shown(c[kTabs].first);
    ClickAt(tabs, 20, 10);
    EXPECT_TRUE(Eventually([&] {
      auto selected = automation::GetSelection(dialog, kTabs);
      return selected.ok() && *selected == 0;
    }));
  });
}

// A thumbnail view: an icon view of ten pages with large pictures.
constexpr UINT kThumbsTemplateId = 4210;
constexpr int kThumbs = 220;
constexpr int kThumbWidth = 60, kThumbHeight = 80;

class ThumbnailsDialog : public CDialog {
 public:
  explicit ThumbnailsDialog(const DialogResource* res) : CDialog(res) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    images_.Create(kThumbWidth, kThumbHeight, ILC_COLOR24, 10, 0);
    CBitmap page;
    page.CreateBitmap(kThumbWidth, kThumbHeight);
    auto* view = static_cast<CListCtrl*>(GetDlgItem(kThumbs));
    // The list is attached while still empty. In the loop, picture i is added before the item that
    // refers to it.
    view->SetImageList(&images_, LVSIL_NORMAL);
    for (int i = 0; i < 10; ++i) {
      images_.Add(&page, CLR_NONE);
      view->InsertItem(i, "Page " + std::to_string(i + 1), i);
    }
    return TRUE;
  }

 private:
  CImageList images_;
};

// The pages of a thumbnail view wrap in rows across the view, as the
// platform's icon view sets them out, and the wheel scrolls down to the
// last.
TEST_F(WxControlsTest, ThumbnailsWrapInRows) {
  DialogTemplateBuilder b(kThumbsTemplateId, "Thumbnails", 260, 160);
  b.Add(kThumbs, "SysListView32", "", 7, 7, 246, 100, WS_VISIBLE | WS_TABSTOP | LVS_ICON | LVS_SHOWSELALWAYS)
      .Add(IDCANCEL, "Button", "Cancel", 203, 140, 50, 14, WS_VISIBLE | WS_TABSTOP);
  const DialogResource* res = b.get();
  DriveShownDialog<ThumbnailsDialog>(kThumbsTemplateId, [](HWND dialog, ThumbnailsDialog&) {
    HWND view = Controls(dialog, {kThumbs})[kThumbs].first;
    Shown(view);
    auto placed = WaitForWidget(view, [](const WidgetView& v) { return v.item_y.size() == 10; },
                                mfd::test::kOnScreenWait);
    ASSERT_TRUE(placed);
    // Distinct y positions are the rows: 5, 5, 5, 105, 105 would reduce to 5 and 105, so two rows.
    // unique drops only neighbouring duplicates, hence the sort on a copy; item_y itself stays in
    // page order for the checks below.
    std::vector<int> rows = placed->item_y;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    EXPECT_GT(rows.size(), 1u) << "every page in one row, at y " << placed->item_y.front();
    const int first_row = std::count(placed->item_y.begin(), placed->item_y.end(), placed->item_y.front());
    EXPECT_GT(first_row, 1) << "one page a row";
    for (std::size_t i = 1; i < placed->item_x.size(); ++i) {
      EXPECT_LT(placed->item_x[i], placed->width) << "page " << i + 1 << " lies past the view's right edge";
    }
    // The last page must start out below the view's lower edge, or the final wait would succeed
    // without any scrolling.
    ASSERT_GT(placed->item_y.back() + placed->row_height, placed->height) << "all ten fit: nothing to scroll";
    // Button 5 is the wheel turned down one notch. The pointer is put in the middle of the view,
    // since the wheel acts on what lies under it.
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "--sync", std::to_string(placed->x + placed->width / 2),
                                  std::to_string(placed->y + placed->height / 2), "click", "--repeat", "10", "5"})
                  .exit_code,
              0);
    // Item positions are relative to the view and move as it scrolls. In a view 200 high, a last
    // row 100 high at y 230 must come up to y 100 or less.
    EXPECT_TRUE(WaitForWidget(view, [](const WidgetView& v) { return v.item_y.back() + v.row_height <= v.height; },
                              mfd::test::kOnScreenWait))
        << "the wheel did not bring the last page into the view";
  }, res);
}

}  // namespace wx_controls_test
}  // namespace mfd::ui::wx
