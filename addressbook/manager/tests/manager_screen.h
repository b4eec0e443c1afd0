// The manager's dialogs on the virtual display: their controls found among
// the pages under a tab, pressed with the mouse and typed into.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/assert_ok.h"
#include "tests/support/focus_wait.h"
#include "tests/support/wait.h"

namespace bookmgr_test {

// Control `id` among `window`'s descendants (the pages' fields lie in the
// page under the tab), the visible one when several share the id.
inline HWND Descendant(HWND window, int id) {
  HWND found = nullptr;
  EXPECT_OK(mfd::ui::automation::OnWindowThread(window, [&](CWnd& top) {
    std::vector<CWnd*> stack = top.GetChildren();
    while (!stack.empty() && found == nullptr) {
      CWnd* w = stack.back();
      stack.pop_back();
      if (w->GetDlgCtrlID() == id && w->IsWindowVisible()) found = w->m_hWnd;
      for (CWnd* child : w->GetChildren()) stack.push_back(child);
    }
  }));
  EXPECT_NE(found, nullptr) << "no visible control " << id;
  return found;
}

// Clicks control `id` of `window` in its middle, once it is on the screen.
inline testing::AssertionResult ClickControl(HWND window, int id) {
  const HWND control = Descendant(window, id);
  if (control == nullptr) return testing::AssertionFailure() << "no control " << id;
  mfd::ui::wx::test_support::ClickAt(mfd::ui::wx::test_support::Shown(control));
  return testing::AssertionSuccess();
}

// Clicks the middle of a shown top-level window's title bar (between its
// frame's top and its client area), where a person clicks to make it active;
// nothing when the window manager gave it no title bar.
inline void ClickTitleBar(const mfd::ui::wx::WidgetView& top) {
  if (top.client_y - top.y < 6) return;
  mfd::test::ClickAt(top.client_x + top.client_width / 2, (top.y + top.client_y) / 2);
}

// Waits until `window` is on the screen and is the active window, as the
// window manager shows it: a sheet may show before it has its title, and
// hide and show again while it settles. The window manager may leave a new
// window inactive (one mapped on a busy machine long after the last key
// seems to steal the focus): after a few seconds it is clicked, as a person
// does. Generous, as the first window of a process comes slowly on a loaded
// machine.
inline bool ShownAndActive(HWND window) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kClickAfter = std::chrono::seconds(5);
  auto next_click = Clock::now() + kClickAfter;
  return mfd::test::WaitUntil(
      [&] {
        auto view = mfd::ui::wx::ViewWidget(window);
        if (!view || !view->shown || view->text.empty()) return false;
        if (view->active && mfd::test::ActiveWindowTitle() == view->text) return true;
        if (Clock::now() >= next_click) {
          ClickTitleBar(*view);
          next_click = Clock::now() + kClickAfter;
        }
        return false;
      },
      std::chrono::seconds(60));
}

// The text of control `id` of `window` ("?" when it cannot be read).
inline std::string TextOf(HWND window, int id) {
  auto text = mfd::ui::automation::GetText(window, id);
  return text.ok() ? *text : "?";
}


// Clicks into edit box `id` of the shown page and types `text` over what it
// held, as a person does (Ctrl+A first).
inline testing::AssertionResult ClickAndType(HWND window, int id, const std::string& text) {
  const HWND edit = Descendant(window, id);
  if (edit == nullptr) return testing::AssertionFailure() << "no control " << id;
  mfd::ui::wx::test_support::ClickAt(mfd::ui::wx::test_support::Shown(edit));
  if (!mfd::test::WaitForFocus(edit)) {
    return testing::AssertionFailure() << "the click did not focus control " << id;
  }
  if (!mfd::test::PressKeys({"ctrl+a"}) || !mfd::test::TypeText(text)) {
    return testing::AssertionFailure() << "the keys for control " << id << " are not typed";
  }
  if (!mfd::ui::wx::test_support::Eventually([&] { return TextOf(window, id) == text; })) {
    return testing::AssertionFailure() << "control " << id << " holds " << TextOf(window, id);
  }
  return testing::AssertionSuccess();
}

}  // namespace bookmgr_test
