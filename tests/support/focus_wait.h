// Waiting for the keyboard focus to reach a control: in the model (any
// backend) and on the screen (the rendering backend's widget).
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "platform/ui/automation.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/toolkit_view.h"
#include "tests/support/wait.h"

namespace mfd::test {

// The id of the control that holds the focus in `window`'s thread once it
// is `wanted`, or the last one seen when it is not within 5 s (0: none, or
// the window's thread could not be asked). Tests compare it with `wanted`,
// so a failure names the control that kept the focus.
inline int WaitForFocus(HWND window, int wanted) {
  int focused = 0;
  WaitUntil(
      [&] {
        const auto read = ui::automation::OnWindowThread(window, [&](CWnd&) {
          CWnd* focus = CWnd::GetFocus();
          focused = focus != nullptr ? focus->GetDlgCtrlID() : 0;
        });
        return !read.ok() || focused == wanted;
      },
      std::chrono::seconds(5));
  return focused;
}

// Whether the widget of `control` has the keyboard focus on the screen,
// within the time a loaded machine needs.
inline testing::AssertionResult WaitForFocus(HWND control) {
  if (ui::wx::WaitForWidget(control, [](const ui::wx::WidgetView& v) { return v.focused; }, kOnScreenWait)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the control's widget has no focus on the screen";
}

}  // namespace mfd::test
