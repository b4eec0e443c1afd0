// Helpers of the rendering backend's tests: one virtual display per test
// process, the model's controls, their widgets, and a person's mouse.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/ui_backend.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/toolkit_view.h"
#include "tests/peers/xvfb/desktop_input.h"
#include "tests/peers/xvfb/window_manager.h"
#include "tests/peers/xvfb/xvfb_display.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace mfd::ui::wx::test_support {

// Starts the display, with a window manager on it, before the process's
// first window; the backend must then be the rendering one. Windows are
// activated and focused as on a person's desktop (desktop_input.h drives
// them); a window manager that comes once windows exist would leave later
// ones unmapped, so every test of a process has it, of one size.
inline void UseVirtualDisplay(int width = 1024, int height = 768) {
  static mfd::test::XvfbDisplay display;  // stopped at exit, after the GUI thread
  static mfd::test::WindowManager manager;
  static const bool started = display.Start(width, height) && manager.Start();
  ASSERT_TRUE(started) << "Xvfb or its window manager did not start";
  ASSERT_EQ(Backend().Name(), "wx");
}

// Control handles and model rectangles, read on the dialog's thread.
inline std::map<int, std::pair<HWND, RECT>> Controls(HWND dialog, const std::vector<int>& ids) {
  std::map<int, std::pair<HWND, RECT>> out;
  EXPECT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
    for (int id : ids) {
      CWnd* c = w.GetDlgItem(id);
      if (c == nullptr) continue;
      RECT r;
      c->GetWindowRect(&r);
      out[id] = {c->m_hWnd, r};
    }
  }).ok());
  return out;
}

// The widget once shown; a window of its own once the window manager has
// placed and mapped it (it may move it until then).
// Generous limits: a loaded machine running sanitizer builds side by side
// takes well over five seconds to show a dialog.
inline WidgetView Shown(HWND hwnd) {
  auto view = WaitForWidget(hwnd, [](const WidgetView& v) { return v.shown; }, std::chrono::seconds(20));
  EXPECT_TRUE(view) << "the widget was not shown";
  if (!view || !view->top_level) return view.value_or(WidgetView{});
  EXPECT_NE(mfd::test::FindXWindow(view->text, std::chrono::seconds(20)), 0u)
      << "the window manager did not map " << view->text;
  // Once mapped, the toolkit may still move the frame by its decorations
  // (known only then): the place counts once it holds still.
  view = ViewWidget(hwnd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (view && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto again = ViewWidget(hwnd);
    if (!again) break;
    const bool still = again->client_x == view->client_x && again->client_y == view->client_y;
    view = again;
    if (still) break;
  }
  return view.value_or(WidgetView{});
}

// Clicks a point of the widget (its middle by default) with the mouse.
inline void ClickAt(const WidgetView& v, int dx = -1, int dy = -1) {
  const int x = v.x + (dx >= 0 ? dx : v.width / 2), y = v.y + (dy >= 0 ? dy : v.height / 2);
  // By the screen's corner, without waiting there (the pointer may rest
  // there): a synchronous move to where the pointer already is would wait
  // for ever.
  ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "0", "0", "mousemove", "--sync",
                                std::to_string(x), std::to_string(y), "click", "1"})
                .exit_code,
            0);
}

// The colours (0xRRGGBB) of the screen's pixels in a rectangle, rows from
// the top; empty when the screen could not be read.
inline std::vector<std::uint32_t> ScreenPixels(int x, int y, int width, int height) {
  return mfd::test::ReadScreen(x, y, width, height);
}

// Whether a rectangle of the screen shows dark text on a list's white
// ground: most of its pixels white, some dark (each of red, green and blue
// below half). The desktop behind a window not drawn yet is all dark.
inline bool TextOnWhiteOnScreen(int x, int y, int width, int height) {
  const std::vector<std::uint32_t> pixels = ScreenPixels(x, y, width, height);
  const auto white = std::count(pixels.begin(), pixels.end(), 0xFFFFFFu);
  const auto dark = std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) {
    return ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
  });
  return dark > 0 && 2 * white > static_cast<std::ptrdiff_t>(pixels.size());
}

inline std::uint32_t ScreenPixel(int x, int y) {
  const std::vector<std::uint32_t> one = ScreenPixels(x, y, 1, 1);
  return one.empty() ? 0xFFFFFFFF : one.front();
}

// Where a person presses on a list view's row (30 pixels in from the left
// edge of its column, halfway down; in an icon grid, 20 pixels into its
// cell) or on a tree view's node (the middle of its label; `node` in walk
// order, as WidgetView::items), on the screen; (-1, -1) when not shown.
// Rows of the List and Small Icons views lie where the toolkit placed
// them, measured from the first row's.
inline POINT ScreenPointOfRow(HWND view, int row) {
  const auto at = static_cast<std::size_t>(row);
  auto rows = WaitForWidget(
      view, [at](const WidgetView& w) { return w.row_height > 0 && (!w.icon_grid || at < w.item_x.size()); },
      mfd::test::kOnScreenWait);
  if (!rows) return POINT{-1, -1};
  if (rows->icon_grid) {  // cells across: 20 pixels into the cell, halfway down
    return POINT{rows->x + rows->item_x[at] + 20, rows->y + rows->item_y[at] + rows->row_height / 2};
  }
  int across = 0, down = rows->row_height * row;  // rows past the first 100 read: one column
  if (at < rows->item_x.size() && rows->item_x[at] >= 0 && rows->item_x[0] >= 0) {
    across = rows->item_x[at] - rows->item_x[0];
    down = rows->item_y[at] - rows->item_y[0];
  }
  return POINT{rows->x + 30 + across, rows->y + rows->first_row_y + down + rows->row_height / 2};
}

inline POINT ScreenPointOfNode(HWND tree, int node) {
  const auto at = static_cast<std::size_t>(node);
  auto nodes = WaitForWidget(tree, [at](const WidgetView& w) { return at < w.item_y.size() && w.item_y[at] >= 0; },
                             mfd::test::kOnScreenWait);
  if (!nodes) return POINT{-1, -1};
  return POINT{nodes->x + nodes->item_x[at], nodes->y + nodes->item_y[at]};
}

// Generous: the toolkit's events lag on a loaded machine.
inline bool Eventually(const std::function<bool()>& holds) {
  return mfd::test::WaitUntil(holds, std::chrono::seconds(20));
}

// Text shows on screen below a list's first row: the later rows are drawn,
// not hidden under scroll bars or clipped.
inline bool RowsBelowTheFirstShow(const WidgetView& list) {
  const int below_first = list.first_row_y + list.row_height;
  return Eventually([&] {
    return TextOnWhiteOnScreen(list.x, list.y + below_first, list.width,
                               list.height - below_first);
  });
}

// The id of the model's focused control of `dialog` (0: none).
inline int FocusedId(HWND dialog) {
  int id = 0;
  EXPECT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
    CWnd* focus = CWnd::GetFocus();
    id = focus != nullptr && w.IsChild(focus) ? focus->GetDlgCtrlID() : 0;
  }).ok());
  return id;
}

// The model has focused control `id` of `dialog` and its widget holds the
// toolkit's focus.
inline void ExpectFocusOn(HWND dialog, int id) {
  EXPECT_TRUE(Eventually([&] { return FocusedId(dialog) == id; }))
      << "the model's focus is on " << FocusedId(dialog) << ", not " << id;
  EXPECT_TRUE(WaitForWidget(Controls(dialog, {id})[id].first, [](const WidgetView& v) { return v.focused; },
                            std::chrono::seconds(20)))
      << "control " << id << " has no keyboard focus on the screen";
}

// Every control's widget lies where the model's rectangle says, within two
// pixels (`own_height`: controls whose toolkit widget keeps its own height).
inline void ExpectPlacedAsTheModel(HWND dialog, const std::vector<int>& ids,
                                   const std::vector<int>& own_height = {}) {
  const WidgetView top = Shown(dialog);
  for (const auto& [id, control] : Controls(dialog, ids)) {
    SCOPED_TRACE("control " + std::to_string(id));
    const auto& [hwnd, r] = control;
    const WidgetView v = Shown(hwnd);
    EXPECT_NEAR(v.x, top.client_x + r.left, 2);
    EXPECT_NEAR(v.y, top.client_y + r.top, 2);
    EXPECT_NEAR(v.width, r.right - r.left, 2);
    if (std::find(own_height.begin(), own_height.end(), id) == own_height.end()) {
      EXPECT_NEAR(v.height, r.bottom - r.top, 2);
    }
  }
}

// Whether two widgets share no pixel of the screen.
inline bool Apart(const WidgetView& a, const WidgetView& b) {
  return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
}

// No two of the controls' widgets cover each other on the screen.
inline void ExpectNoOverlaps(HWND dialog, const std::vector<int>& ids) {
  Shown(dialog);  // placed for good
  std::vector<std::pair<int, WidgetView>> shown;
  for (const auto& [id, control] : Controls(dialog, ids)) shown.emplace_back(id, Shown(control.first));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const WidgetView& a = shown[i].second;
      const WidgetView& b = shown[j].second;
      EXPECT_TRUE(Apart(a, b)) << "controls " << shown[i].first << " (" << a.x << "," << a.y << " " << a.width << "x"
                         << a.height << ") and " << shown[j].first << " (" << b.x << "," << b.y << " " << b.width
                         << "x" << b.height << ") overlap";
    }
  }
}

// No shown combo box of the dialog covers another of its shown controls on
// the screen (group boxes, which hold them, aside).
inline void ExpectCombosCoverNothing(HWND dialog) {
  struct Child {
    HWND hwnd;
    bool combo;
  };
  std::vector<Child> children;
  EXPECT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
    for (CWnd* c : w.GetChildren()) {
      const std::string kind = c->GetClassName();
      const bool group = kind == "Button" && (c->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX;
      if (c->IsWindowVisible() && !group) children.push_back({c->m_hWnd, kind == "ComboBox"});
    }
  }).ok());
  for (const Child& combo : children) {
    if (!combo.combo) continue;
    const WidgetView a = Shown(combo.hwnd);
    for (const Child& other : children) {
      if (other.hwnd == combo.hwnd) continue;
      const WidgetView b = Shown(other.hwnd);
      EXPECT_TRUE(Apart(a, b)) << "the combo box at " << a.x << "," << a.y << " (" << a.width << "x" << a.height
                         << ", showing \"" << a.text << "\") covers \"" << b.text << "\" at " << b.x << "," << b.y
                         << " (" << b.width << "x" << b.height << ")";
    }
  }
}

// Runs a `Dialog` made from `args` modally on a UI thread of its own; once
// dialog `template_id` shows on the screen, `driver` gets its window and the
// dialog, and Cancel is clicked afterwards.
template <typename Dialog, typename... Args>
void DriveShownDialog(UINT template_id, const std::function<void(HWND, Dialog&)>& driver,
                      const Args&... args) {
  std::atomic<Dialog*> shown{nullptr};
  mfd::ui::test::RunUi<INT_PTR>(
      [&] {
        Dialog d(args...);
        shown = &d;
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(template_id, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        Shown(*dialog);
        driver(*dialog, *shown.load());
        ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
      });
}

}  // namespace mfd::ui::wx::test_support
