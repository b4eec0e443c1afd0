// What a test of windows on the virtual display names over and over: the
// backend tests' helpers, a person's keys, the widget waits, the automation
// queries and a fixture that starts the display. A test file takes them all
// with `using namespace ui::wx::on_screen;`.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/automation.h"
#include "platform/ui/wx/toolkit_view.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/xvfb/desktop_input.h"

namespace mfd::ui::wx::on_screen {

namespace automation = mfd::ui::automation;
using mfd::test::PressKeys;
using mfd::test::TypeText;
using mfd::test::WaitUntilActive;
using ui::wx::WaitForWidget;
using ui::wx::WidgetView;
using namespace ui::wx::test_support;  // NOLINT: the backend tests' helpers

// A test whose windows are shown on the process's virtual display.
class OnScreenTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

}  // namespace mfd::ui::wx::on_screen
