// The library's dialogs in real windows (the rendering backend on a virtual
// display, under a window manager), used as a person uses them: the test
// waits for a window to be the active one and for the focus to be where it
// types, then types, tabs and clicks through the toolkit.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/ui/wx/tests/wx_test_support.h"
#include "printassist/tests/library_fixture.h"
#include "printassist/tests/ui_driver.h"
#include "tests/support/focus_wait.h"

namespace mfd::printassist::test {

class WindowTest : public LibraryTest {
 protected:
  void SetUp() override {
    ui::wx::test_support::UseVirtualDisplay();
    if (HasFatalFailure()) return;
    LibraryTest::SetUp();
  }
};

// Runs an export whose dialogs a person answers in `driver`, with room for
// a loaded machine.
inline int RunOnScreen(std::function<int()> call, std::function<void()> driver) {
  return mfd::ui::test::RunUi<int>(std::move(call), std::move(driver), std::chrono::seconds(40));
}

// Dialog `id` once shown and active, as a person sees it before typing;
// null (with a failure) otherwise.
inline HWND WaitForActiveDialog(UINT id) {
  auto dialog = automation::WaitForDialog(id, std::chrono::seconds(20));
  EXPECT_TRUE(dialog) << "dialog " << id << " did not open";
  if (!dialog) return nullptr;
  const ui::wx::WidgetView top = ui::wx::test_support::Shown(*dialog);
  EXPECT_TRUE(mfd::test::WaitUntilActive(top.text, std::chrono::seconds(20)))
      << top.text << " is not the active window";
  return *dialog;
}

// The handle of control `id` of `dialog`.
inline HWND ControlOf(HWND dialog, int id) {
  return ui::wx::test_support::Controls(dialog, {id})[id].first;
}

using mfd::test::WaitForFocus;

// A message box titled `caption` answered with Return once it is active;
// its text.
inline std::string AnswerMessageOnScreen(const std::string& caption) {
  auto box = automation::WaitForMessageBox(std::chrono::seconds(20));
  EXPECT_TRUE(box) << "no message box";
  if (!box) return {};
  EXPECT_EQ(box->caption, caption);
  EXPECT_TRUE(mfd::test::WaitUntilActive(caption, std::chrono::seconds(20))) << "the message box is not active";
  EXPECT_TRUE(mfd::test::PressKeys({"Return"}));
  EXPECT_TRUE(automation::WaitForWindowGone(box->hwnd, std::chrono::seconds(20))) << "Return left the box open";
  return box->text;
}

}  // namespace mfd::printassist::test
