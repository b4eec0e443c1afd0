// Where windows are put: CWnd::CenterWindow on an owner, a parent or the
// screen's work area, and the first place of a dialog (its template's place
// from the owner's client origin, DS_CENTER, the framework's centring after
// WM_INITDIALOG), always inside the work area; the limits a window's
// WM_GETMINMAXINFO sets to its size.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_map.h"
#include "platform/ui/messages.h"
#include "platform/ui/screen_metrics.h"
#include "platform/ui/wnd.h"
#include "tests/support/ui_test_support.h"

namespace window_placement_test {

namespace automation = mfd::ui::automation;

// The headless screen: 1024 x 768, all of it work area.
constexpr RECT kScreen{0, 0, 1024, 768};

// Gives failure messages a readable form: At(200, 200, 200, 100) prints as (200,200)-(400,300),
// the two corners and not place and size.
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Turns a place and a size into the two corners a RECT holds, so right and bottom lie one past the
// last pixel: At(412, 334, 200, 100) ends at 612, 434.
RECT At(LONG x, LONG y, LONG width, LONG height) { return RECT{x, y, x + width, y + height}; }

// RECT has no operator== of its own, so the tests compare the four edges here and print the
// rectangle through Text when they differ.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT RectOf(const CWnd& w) {
  RECT r;
  w.GetWindowRect(&r);
  return r;
}

// Where a window of `size` stands when centred on `on` and kept inside the
// screen.
RECT CentredOn(const RECT& on, const RECT& size) {
  // Only the size of `size` counts, not where it stands, so a caller can pass the window's present
  // rectangle.
  const LONG w = size.right - size.left, h = size.bottom - size.top;
  // Centre of `on` less half the window: on At(100, 100, 400, 300) a 200 x 100 window gets x = 600
  // / 2 - 100 = 200 and y = 500 / 2 - 50 = 200.
  LONG x = (on.left + on.right) / 2 - w / 2, y = (on.top + on.bottom) / 2 - h / 2;
  // The right edge is limited first and the left edge last, so the left one wins when both cannot
  // hold. A window 1200 wide has 1024 - 1200 = -176 as its rightmost place, and the outer max
  // brings that back to 0, which keeps its top left corner in view.
  x = std::max(kScreen.left, std::min(x, kScreen.right - w));
  y = std::max(kScreen.top, std::min(y, kScreen.bottom - h));
  return At(x, y, w, h);
}

// The other tests compute their expected places from kScreen, so this one ties that constant to
// what the backend reports. If the headless screen changes size, this failure explains the rest.
TEST(WindowPlacement, ScreenIsTheBackends) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), kScreen.right);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), kScreen.bottom);
  // Filled with values no work area has, so a call that reports success without writing the
  // rectangle is noticed.
  RECT area{-1, -1, -1, -1};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_TRUE(Same(area, kScreen)) << Text(area);
  EXPECT_FALSE(SystemParametersInfo(SPI_GETWORKAREA, 0, nullptr, 0));
}

// Each row's expected place is written out as numbers and not taken from CentredOn, so the two
// check the same rule independently. For the owner off the bottom right, the centre is 1100, 800,
// which would put the window at 1000, 750; the screen's edges pull it back to 1024 - 200 = 824 and
// 768 - 100 = 668.
TEST(WindowPlacement, CenterWindowOnOwnerOrScreen) {
  struct Case {
    const char* name;
    // Absent, the owner object below is never created and the window gets a null parent.
    std::optional<RECT> owner;  // none: an unowned window
    DWORD owner_state;          // WS_VISIBLE, WS_MINIMIZE
    RECT window;
    RECT expected;
  };
  const Case cases[] = {
      {"owned", At(100, 100, 400, 300), WS_VISIBLE, At(0, 0, 200, 100), At(200, 200, 200, 100)},
      {"no owner: the work area", std::nullopt, 0, At(0, 0, 200, 100), At(412, 334, 200, 100)},
      // An owner a person cannot see is no place to look for a window.
      {"hidden owner", At(100, 100, 400, 300), 0, At(0, 0, 200, 100), At(412, 334, 200, 100)},
      {"minimised owner", At(100, 100, 400, 300), WS_VISIBLE | WS_MINIMIZE, At(0, 0, 200, 100),
       At(412, 334, 200, 100)},
      // Centred on it the window would hang over the screen's edges.
      {"owner off the bottom right", At(900, 650, 400, 300), WS_VISIBLE, At(0, 0, 200, 100),
       At(824, 668, 200, 100)},
      {"owner off the top left", At(-350, -250, 400, 300), WS_VISIBLE, At(0, 0, 200, 100), At(0, 0, 200, 100)},
      {"larger than the screen", At(100, 100, 400, 300), WS_VISIBLE, At(0, 0, 1200, 900), At(0, 0, 1200, 900)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the window it may own, so it is destroyed after it at the end of each round.
    CWnd owner;
    if (c.owner) {
      ASSERT_TRUE(owner.CreateEx(0, "PlacementOwner", "Owner", WS_POPUP | WS_CAPTION | c.owner_state, *c.owner,
                                 nullptr, 0));
    }
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "PlacementWindow", "Window", WS_POPUP | WS_CAPTION, c.window,
                                c.owner ? &owner : nullptr, 0));
    window.CenterWindow();
    EXPECT_TRUE(Same(RectOf(window), c.expected)) << Text(RectOf(window));
  }
}

TEST(WindowPlacement, CenterWindowOnAnAlternateOwnerOrInTheParent) {
  CWnd owner, other;
  ASSERT_TRUE(owner.CreateEx(0, "PlacementOwner", "Owner", WS_POPUP | WS_VISIBLE, At(0, 0, 300, 200), nullptr, 0));
  ASSERT_TRUE(other.CreateEx(0, "PlacementOwner", "Other", WS_POPUP | WS_VISIBLE, At(500, 400, 300, 200), nullptr, 0));
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, "PlacementWindow", "Window", WS_POPUP, At(0, 0, 100, 50), &owner, 0));
  // The alternate takes the place of the real owner: the centre of `other` is 650, 500, and less
  // half of 100 x 50 that gives 600, 475. On the real owner it would have been 100, 75.
  window.CenterWindow(&other);
  EXPECT_TRUE(Same(RectOf(window), At(600, 475, 100, 50))) << Text(RectOf(window));

  // A child: in its parent's client area, or on a sibling's.
  CWnd* box = CreateOwnedChild(&owner, "Button", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, At(20, 30, 120, 80), 1);
  // A control starts at 0, 0, so neither expected place below can be met by a call that leaves it
  // where it was.
  CWnd* control = CreateOwnedChild(&owner, "Static", "Text", WS_CHILD | WS_VISIBLE, At(0, 0, 60, 20), 2);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(control, nullptr);
  // Without an argument a child goes to the middle of its parent's client area: 300 x 200 has its
  // centre at 150, 100, and less half of 60 x 20 that is 120, 90.
  control->CenterWindow();
  EXPECT_TRUE(Same(RectOf(*control), At(120, 90, 60, 20))) << Text(RectOf(*control));
  // The group box covers 20, 30 to 140, 110, so its centre is 80, 70 and the control lands at 50,
  // 60. The box is a sibling, yet the result is still a place in the common parent.
  control->CenterWindow(box);
  EXPECT_TRUE(Same(RectOf(*control), At(50, 60, 60, 20))) << Text(RectOf(*control));
}

// Rectangles between a window's client area and the model's screen, where
// a top-level window's client area starts: each window moves both corners
// by its own origin, as it moves a point, and back again.
TEST(WindowPlacement, RectanglesBetweenClientAndScreen) {
  CWnd top;
  // Placed away from 0, 0 on purpose: the first row expects the rectangle unchanged, so the
  // window's own 100, 100 must not enter the conversion.
  ASSERT_TRUE(top.CreateEx(0, "PlacementOwner", "Top", WS_POPUP | WS_VISIBLE, At(100, 100, 400, 300), nullptr, 0));
  CWnd* bar = CreateOwnedChild(&top, "Static", "Bar", WS_CHILD | WS_VISIBLE, At(20, 30, 200, 40), 1);
  ASSERT_NE(bar, nullptr);
  CWnd* pane = CreateOwnedChild(bar, "Static", "Pane", WS_CHILD | WS_VISIBLE, At(5, 6, 50, 20), 2);
  ASSERT_NE(pane, nullptr);
  // A child's origin is the sum of the places above it. The bar starts at 20, 30, so 25, 36
  // becomes 5, 6; the pane starts at 20 + 5, 30 + 6, so the same point becomes 0, 0. Points left
  // of or above the window turn negative and are not cut off.
  const struct {
    const char* name;
    const CWnd* window;
    RECT screen;
    RECT client;
  } cases[] = {
      {"top-level: its client origin", &top, At(25, 36, 60, 20), At(25, 36, 60, 20)},
      {"child", bar, At(25, 36, 60, 20), At(5, 6, 60, 20)},
      {"child of a child", pane, At(25, 36, 60, 20), At(0, 0, 60, 20)},
      {"child, left of and above it", bar, At(0, 0, 10, 10), At(-20, -30, 10, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r = c.screen;
    c.window->ScreenToClient(&r);
    EXPECT_TRUE(Same(r, c.client)) << Text(r);
    // The rectangle overload must agree with the point overload applied to each corner, so that
    // callers can mix the two.
    POINT corners[] = {{c.screen.left, c.screen.top}, {c.screen.right, c.screen.bottom}};
    for (POINT& corner : corners) c.window->ScreenToClient(&corner);
    EXPECT_TRUE(Same(r, RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y})) << "as the points";
    // `r` now holds client coordinates, so this way back must end at the rectangle the round began
    // with.
    c.window->ClientToScreen(&r);
    EXPECT_TRUE(Same(r, c.screen)) << Text(r);
  }
  // The cast picks the RECT overload, since a bare nullptr would fit the POINT one as well. A null
  // rectangle must be tolerated; there is no result to compare, the calls just have to return.
  top.ScreenToClient(static_cast<RECT*>(nullptr));
  top.ClientToScreen(static_cast<RECT*>(nullptr));
}

// A dialog that may move itself while it starts.
class PlacedDialog : public CDialog {
 public:
  // Without `move_to` the dialog leaves its place to the framework; with it, it moves during
  // OnInitDialog.
  PlacedDialog(DialogTemplateBuilder& builder, std::optional<POINT> move_to)
      : CDialog(builder.get()), move_to_(move_to) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // SWP_NOSIZE and SWP_NOZORDER make the zero size and the null insert-after window meaningless,
    // so only the place changes.
    if (move_to_) SetWindowPos(nullptr, move_to_->x, move_to_->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }

 private:
  std::optional<POINT> move_to_;
};

TEST(WindowPlacement, DialogsFirstPlace) {
  // Names the rule that should decide the place; the switch below turns it into a rectangle once
  // the dialog's real size is known.
  enum class Expect { kTemplateFromOwner, kOnOwner, kOnScreen, kMovedItself };
  struct Case {
    const char* name;
    std::optional<RECT> owner;
    // Stands for the difference between a modeless and a modal start: CreateIndirect is used for
    // both, and disabling the owner by hand gives the modal situation without running a modal
    // loop.
    bool owner_enabled;  // a modal run disables its owner
    DWORD style;
    short x, y;  // the template's place, in dialog units
    std::optional<POINT> moved_to;
    Expect expect;
  };
  // An enabled owner leaves the dialog at its template's place, a disabled one draws it to its own
  // centre, and DS_CENTER or a missing owner sends it to the middle of the screen. The owner off
  // the right has its centre at x = 1050, beyond the screen, so that dialog must end flush with
  // the right edge whatever its width.
  const Case cases[] = {
      {"modeless beside an enabled owner", At(100, 80, 500, 400), true, 0, 10, 20, std::nullopt,
       Expect::kTemplateFromOwner},
      {"modal: owner disabled", At(100, 80, 500, 400), false, 0, 10, 20, std::nullopt, Expect::kOnOwner},
      {"modal on an owner off the screen's right", At(800, 500, 500, 400), false, 0, 0, 0, std::nullopt,
       Expect::kOnOwner},
      {"no owner", std::nullopt, false, 0, 10, 20, std::nullopt, Expect::kOnScreen},
      {"DS_CENTER beside an enabled owner", At(100, 80, 500, 400), true, DS_CENTER, 10, 20, std::nullopt,
       Expect::kOnScreen},
      // Where WM_INITDIALOG put it, it stays.
      {"moved while starting", At(100, 80, 500, 400), false, 0, 0, 0, POINT{7, 9}, Expect::kMovedItself},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWnd owner;
    if (c.owner) {
      ASSERT_TRUE(owner.CreateEx(0, "PlacementOwner", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, *c.owner,
                                 nullptr, 0));
      owner.EnableWindow(c.owner_enabled ? TRUE : FALSE);
    }
    DialogTemplateBuilder builder(0, "Placed", 120, 60,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | c.style);
    builder.Add(IDOK, "Button", "OK", 35, 40, 50, 14, WS_VISIBLE | WS_TABSTOP);
    // The builder hands out a const template, but the place has to be set per case. This must be
    // done before CreateIndirect, which is given this same object.
    auto* resource = const_cast<DialogResource*>(builder.get());
    resource->x = c.x;
    resource->y = c.y;
    PlacedDialog dialog(builder, c.moved_to);
    ASSERT_TRUE(dialog.CreateIndirect(resource, c.owner ? &owner : nullptr));
    // The template is 120 x 60 in dialog units, so the pixel size is read back from the created
    // dialog. The test thus judges the place alone and does not depend on the font's measures.
    const RECT size = RectOf(dialog);
    // An empty rectangle at the template's place: MapDialogRect turns dialog units into pixels,
    // and just its left and top are used.
    RECT from_template{c.x, c.y, c.x, c.y};
    dialog.MapDialogRect(&from_template);
    RECT expected{};
    switch (c.expect) {
      case Expect::kTemplateFromOwner:
        // The template's place counts from the owner's client origin, which the expectation takes
        // to be the owner's own left and top, with nothing added for its caption.
        expected = At(c.owner->left + from_template.left, c.owner->top + from_template.top,
                      size.right - size.left, size.bottom - size.top);
        break;
      case Expect::kOnOwner: expected = CentredOn(*c.owner, size); break;
      case Expect::kOnScreen: expected = CentredOn(kScreen, size); break;
      case Expect::kMovedItself: expected = At(7, 9, size.right - size.left, size.bottom - size.top); break;
    }
    EXPECT_TRUE(Same(RectOf(dialog), expected)) << Text(RectOf(dialog)) << " expected " << Text(expected);
    dialog.DestroyWindow();
  }
}

TEST(WindowPlacement, TemplatePlaceIsKeptOnTheScreen) {
  CWnd owner;
  // From this corner there are only 124 pixels to the right edge and 68 to the bottom one, too few
  // for the dialog, so it must be pushed back until both of its far edges touch the screen's.
  ASSERT_TRUE(owner.CreateEx(0, "PlacementOwner", "Owner", WS_POPUP | WS_VISIBLE, At(900, 700, 400, 300), nullptr, 0));
  DialogTemplateBuilder builder(0, "Beside", 120, 60);
  CDialog dialog(builder.get());
  ASSERT_TRUE(dialog.CreateIndirect(builder.get(), &owner));  // the owner is enabled: no centring
  const RECT r = RectOf(dialog);
  EXPECT_EQ(r.right, kScreen.right) << Text(r);
  EXPECT_EQ(r.bottom, kScreen.bottom) << Text(r);
  dialog.DestroyWindow();
}

TEST(WindowPlacement, ModalDialogIsCentredOnItsOwner) {
  const RECT owner_at = At(40, 60, 600, 420);
  DialogTemplateBuilder builder(0, "Modal Placed", 120, 60);
  builder.Add(IDOK, "Button", "OK", 35, 40, 50, 14, WS_VISIBLE | WS_TABSTOP);
  // Optional, so a driver that gave up before measuring the dialog is told apart from one that
  // measured an odd rectangle.
  std::optional<RECT> shown;
  RECT owner_shown{};
  // The first function blocks in DoModal until the dialog is answered; the second finds the dialog
  // by its title, measures it and clicks OK, which ends DoModal with IDOK.
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] {
        CWnd owner;
        owner.CreateEx(0, "PlacementOwner", "Modal Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, owner_at, nullptr, 0);
        CDialog dialog(builder.get(), &owner);
        const INT_PTR answer = dialog.DoModal();
        // Read after DoModal but while the owner still exists: centring the dialog must not have
        // moved the owner.
        owner_shown = RectOf(owner);
        return answer;
      },
      [&] {
        auto dialog = automation::WaitForTitle("Modal Placed");
        ASSERT_TRUE(dialog.ok());
        // The rectangle has to be taken before the click, because afterwards the dialog is gone.
        // It is read on the window's own thread.
        ASSERT_TRUE(automation::OnWindowThread(*dialog, [&](CWnd& w) { shown = RectOf(w); }).ok());
        ASSERT_TRUE(automation::Click(*dialog, IDOK).ok());
      });
  EXPECT_EQ(result, IDOK);
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(Same(*shown, CentredOn(owner_at, *shown))) << Text(*shown);
  EXPECT_TRUE(Same(owner_shown, owner_at));
}


// A window that answers WM_GETMINMAXINFO with limits of its own and notes
// the sizes WM_SIZE brings.
class LimitedWindow : public CWnd {
 public:
  // Grows in step with `types`, one entry in each per WM_SIZE, so the same index describes the
  // same message.
  std::vector<SIZE> sizes;
  std::vector<WPARAM> types;  // of each WM_SIZE

 protected:
  const MessageMap* GetMessageMap() const override {
    // Built once on first use and chained to CWnd's map, so messages not named here still reach
    // the base class's handlers.
    static const MessageMap map = MessageMapBuilder<LimitedWindow>(CWnd::GetMessageMap())
                                      .OnMessage(WM_GETMINMAXINFO, &LimitedWindow::OnGetMinMaxInfo)
                                      .OnMessage(WM_SIZE, &LimitedWindow::OnSize);
    return &map;
  }

 private:
  LRESULT OnGetMinMaxInfo(WPARAM, LPARAM lparam) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
    // Only the two tracking limits are written; the other fields keep what the caller put in them.
    info->ptMinTrackSize = POINT{300, 200};
    info->ptMaxTrackSize = POINT{900, 700};
    return 0;
  }
  LRESULT OnSize(WPARAM type, LPARAM size) {
    types.push_back(type);
    // WM_SIZE packs the client width into the low word and the height into the high word.
    sizes.push_back(SIZE{LOWORD(size), HIWORD(size)});
    return 0;
  }
};

// A top-level window with a sizing border, or an overlapped one, is held
// within the limits it answers whichever way it is sized; a fixed popup or
// a child is not asked.
TEST(WindowPlacement, SizeHeldWithinTheWindowsLimits) {
  struct Case {
    const char* name;
    DWORD style;
    bool held;
  };
  const Case cases[] = {
      {"sizing border", WS_POPUP | WS_CAPTION | WS_THICKFRAME, true},
      {"overlapped", WS_OVERLAPPED | WS_CAPTION, true},
      {"fixed popup", WS_POPUP | WS_CAPTION, false},
  };
  // Width and height are limited separately: 250 x 400 is too narrow but tall enough, so it
  // becomes 300 x 400, while 1200 x 900 is cut to 900 x 700 on both sides.
  const struct {
    SIZE asked;
    SIZE held;
  } sizes[] = {
      {{100, 50}, {300, 200}}, {{250, 400}, {300, 400}}, {{500, 100}, {500, 200}},
      {{600, 500}, {600, 500}}, {{1200, 900}, {900, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LimitedWindow window;
    ASSERT_TRUE(window.CreateEx(0, "LimitedWindow", "Limited", c.style, At(0, 0, 400, 300), nullptr, 0));
    for (const auto& size : sizes) {
      SCOPED_TRACE(size.asked.cx);
      const SIZE expected = c.held ? size.held : size.asked;
      // The same size goes through MoveWindow and then SetWindowPos, since both ways must apply
      // the limits. The expectations use one size for the window and for WM_SIZE, so caption and
      // border take nothing from the client area here.
      window.MoveWindow(10, 20, size.asked.cx, size.asked.cy);
      EXPECT_TRUE(Same(RectOf(window), At(10, 20, expected.cx, expected.cy))) << Text(RectOf(window));
      ASSERT_FALSE(window.sizes.empty());
      EXPECT_EQ(window.sizes.back().cx, expected.cx);
      EXPECT_EQ(window.sizes.back().cy, expected.cy);
      // SWP_NOMOVE makes the 0, 0 meaningless; the window must still stand at 10, 20.
      window.SetWindowPos(nullptr, 0, 0, size.asked.cx, size.asked.cy, SWP_NOMOVE);
      EXPECT_TRUE(Same(RectOf(window), At(10, 20, expected.cx, expected.cy))) << Text(RectOf(window));
    }
    window.DestroyWindow();
  }
  // A child keeps whatever size its parent gives it.
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, "LimitedParent", "Parent", WS_POPUP, At(0, 0, 400, 300), nullptr, 0));
  LimitedWindow child;
  ASSERT_TRUE(child.CreateEx(0, "LimitedWindow", "", WS_CHILD | WS_THICKFRAME, At(0, 0, 50, 50), &parent, 1));
  // Far below the 300 x 200 minimum, and the child even has a sizing border, yet the size must be
  // taken as given.
  child.MoveWindow(0, 0, 20, 10);
  EXPECT_TRUE(Same(RectOf(child), At(0, 0, 20, 10))) << Text(RectOf(child));
}

// A person's change on the desktop, step by step: the state bits follow,
// the size is held within the window's limits and kept while minimised,
// its place stays, and WM_SIZE comes with the state's type only when
// something changed.
TEST(WindowPlacement, ADesktopChangeReachesTheWindowAsWindowsReportsIt) {
  LimitedWindow window;
  ASSERT_TRUE(window.CreateEx(0, "LimitedWindow", "Limited", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE,
                              At(10, 20, 400, 300), nullptr, 0));
  // The steps build on one another, so their order matters: "the same size again" is silent only
  // because the step before left 300 x 200, and "minimised" keeps that size although its change
  // carries 0 x 0. Maximising asks for 1000 x 740 and is held to 900 x 700.
  const struct {
    const char* name;
    automation::DesktopState change;
    DWORD state;  // WS_MINIMIZE, WS_MAXIMIZE after it
    SIZE size;    // the client size after it
    std::optional<WPARAM> heard;  // the WM_SIZE type the window hears, if any
  } steps[] = {
      {"dragged wider", {false, false, {500, 350}}, 0, {500, 350}, SIZE_RESTORED},
      {"dragged below the least size", {false, false, {100, 50}}, 0, {300, 200}, SIZE_RESTORED},
      {"the same size again", {false, false, {300, 200}}, 0, {300, 200}, std::nullopt},
      {"minimised", {true, false, {0, 0}}, WS_MINIMIZE, {300, 200}, SIZE_MINIMIZED},
      {"minimised again", {true, false, {0, 0}}, WS_MINIMIZE, {300, 200}, std::nullopt},
      {"restored", {false, false, {300, 200}}, 0, {300, 200}, SIZE_RESTORED},
      {"maximised", {false, true, {1000, 740}}, WS_MAXIMIZE, {900, 700}, SIZE_MAXIMIZED},
      {"restored from maximised", {false, false, {500, 350}}, 0, {500, 350}, SIZE_RESTORED},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Remembered per step, so the checks below see just the messages this change caused, not those
    // from creation or earlier steps.
    const std::size_t heard_before = window.types.size();
    ASSERT_TRUE(automation::ChangeOnDesktop(window.m_hWnd, step.change).ok());
    EXPECT_EQ(window.GetStyle() & (WS_MINIMIZE | WS_MAXIMIZE), step.state);
    EXPECT_EQ(window.IsIconic() != FALSE, (step.state & WS_MINIMIZE) != 0);
    EXPECT_TRUE(Same(RectOf(window), At(10, 20, step.size.cx, step.size.cy))) << Text(RectOf(window));
    // With nothing changed there must be no WM_SIZE at all, and the last recorded size then
    // belongs to an earlier step, so it is not compared.
    if (!step.heard) {
      EXPECT_EQ(window.types.size(), heard_before);
      continue;
    }
    ASSERT_EQ(window.types.size(), heard_before + 1);
    EXPECT_EQ(window.types.back(), *step.heard);
    EXPECT_EQ(window.sizes.back().cx, step.size.cx);
    EXPECT_EQ(window.sizes.back().cy, step.size.cy);
  }

  LimitedWindow child;
  ASSERT_TRUE(child.CreateEx(0, "LimitedWindow", "", WS_CHILD | WS_THICKFRAME, At(0, 0, 50, 50), &window, 1));
  // Only a top-level window can be changed from the desktop; a child is refused with an error and
  // keeps its state.
  const auto refused = automation::ChangeOnDesktop(child.m_hWnd, {true, false, {0, 0}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, mfd::ErrorKind::kInvalidArgument);
  EXPECT_FALSE(child.IsIconic());
  window.DestroyWindow();
}

class PaintedWindow : public CWnd {
 public:
  int paints = 0;

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<PaintedWindow>(CWnd::GetMessageMap()).OnMessage(WM_PAINT, &PaintedWindow::OnPaint);
    return &map;
  }

 private:
  LRESULT OnPaint(WPARAM, LPARAM) {
    // Counted before BeginPaint, so the number tells how often WM_PAINT arrived, whether or not a
    // device context could be had.
    ++paints;
    PAINTSTRUCT paint;
    // BeginPaint clears the update region; without it the window would stay marked for painting
    // and WM_PAINT would come again. EndPaint is paired only with a BeginPaint that succeeded.
    if (BeginPaint(m_hWnd, &paint) != nullptr) EndPaint(m_hWnd, &paint);
    return 0;
  }
};

// A window restored by the program or by the person is painted again, so
// what changed while it was minimised shows.
TEST(WindowPlacement, ARestoredWindowIsPainted) {
  // Lambdas without captures convert to these plain function pointers. A failed ASSERT inside one
  // leaves only that lambda, so the IsIconic checks in the loop also confirm that the change took
  // place.
  const struct {
    const char* name;
    void (*minimise)(CWnd&);
    void (*restore)(CWnd&);
  } ways[] = {
      {"the program", [](CWnd& w) { w.ShowWindow(SW_MINIMIZE); }, [](CWnd& w) { w.ShowWindow(SW_RESTORE); }},
      {"the person",
       [](CWnd& w) { ASSERT_TRUE(automation::ChangeOnDesktop(w.m_hWnd, {true, false, {0, 0}}).ok()); },
       [](CWnd& w) { ASSERT_TRUE(automation::ChangeOnDesktop(w.m_hWnd, {false, false, {400, 300}}).ok()); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    PaintedWindow window;
    ASSERT_TRUE(window.CreateEx(0, "PaintedWindow", "Painted", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                At(10, 20, 400, 300), nullptr, 0));
    way.minimise(window);
    ASSERT_TRUE(window.IsIconic());
    // Uses up any painting still due from creation or minimising, so `before` is a settled count
    // and the later increase belongs to the restore.
    window.UpdateWindow();
    const int before = window.paints;
    way.restore(window);
    ASSERT_FALSE(window.IsIconic());
    // UpdateWindow sends WM_PAINT at once, but only if part of the window is marked for painting.
    // One more paint therefore shows that restoring marked it, with no message loop needed.
    window.UpdateWindow();
    EXPECT_EQ(window.paints, before + 1);
    window.DestroyWindow();
  }
}

}  // namespace window_placement_test
