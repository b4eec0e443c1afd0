// The viewer on the virtual display for one test: a browse-mode window
// shown and active, its tree shown, opened before the test and closed
// after it. Books the test stores live as long as the window.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/xvfb/window_facts.h"

namespace bookview_test {

class ViewerScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    mfd::ui::wx::test_support::UseVirtualDisplay();
    if (HasFatalFailure()) return;
    viewer_.emplace(false);
    window_ = viewer_->get();
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(mfd::test::WaitUntilActive(mfd::ui::wx::test_support::Shown(window_).text));
    tree_ = Control(kIdTree);
    ASSERT_NE(tree_, nullptr);
    mfd::ui::wx::test_support::Shown(tree_);
  }

  // The window's control `id`, or null.
  HWND Control(int id) const { return mfd::ui::wx::test_support::Controls(window_, {id})[id].first; }

  Books books_;                         // outlives the window that reads it
  std::optional<ViewerWindow> viewer_;  // once the display is up
  HWND window_ = nullptr;
  HWND tree_ = nullptr;
};

}  // namespace bookview_test
