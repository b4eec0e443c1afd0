// boxlaunch on a virtual display with a window manager, as a person sees
// it: a browser the person minimised comes back on the desktop, restored
// and active, when the person starts boxlaunch again.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "launchers/tests/office_device.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/wnd.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/peers/xvfb/desktop_input.h"
#include "tests/peers/xvfb/window_facts.h"
#include "tests/peers/xvfb/window_manager.h"
#include "tests/peers/xvfb/xvfb_display.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace launchers_screen_test {

using std::chrono::seconds;

std::string BrowserTitle() {
  mfd::win32::Library language("QXLang.dll");
  return mfd::win32::LoadStringText(language.get(), 6).value_or("");
}

bool WaitForMinimized(unsigned long window, bool minimized) {
  return mfd::test::WaitUntil([&] { return mfd::test::Minimized(window) == minimized; }, seconds(10),
                              std::chrono::milliseconds(50));
}

TEST(BoxLaunchScreen, AMinimisedBrowserIsRestoredByASecondStart) {
  mfd::test::XvfbDisplay display;
  mfd::test::WindowManager manager;
  ASSERT_TRUE(display.Start() && manager.Start());
  launchers_test::OfficeDevice device;
  ASSERT_TRUE(device.running());

  mfd::test::ProgramProcess first(mfd::test::ProgramDir() / "boxlaunch", "");
  ASSERT_TRUE(first.started());
  const std::string title = BrowserTitle();
  const unsigned long browser = mfd::test::FindXWindow(title, seconds(30));
  ASSERT_NE(browser, 0u) << "the browser did not show";
  ASSERT_TRUE(mfd::test::WaitUntilActive(title));

  // Minimised by the person (again while the end of its start-up brings it
  // back on a slow machine): the browser's window knows it is.
  HWND window = FindWindow(nullptr, title.c_str());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(mfd::test::WaitUntil(
      [&] {
        if (mfd::test::Minimized(browser) == false) {
          (void)mfd::test::RunTool({"xdotool", "windowminimize", std::to_string(browser)});
        }
        return mfd::test::Minimized(browser) == true && IsIconic(window) != FALSE;
      },
      seconds(20), std::chrono::milliseconds(200)))
      << "the browser's window did not learn it was minimised";

  const mfd::test::ProgramRun second = mfd::test::RunProgram(mfd::test::ProgramDir() / "boxlaunch", {});
  EXPECT_TRUE(second.ended);
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_TRUE(WaitForMinimized(browser, false)) << "the browser stayed minimised";
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(mfd::test::WaitUntilActive(title));

  ASSERT_TRUE(mfd::test::SendCloseRequest(browser));
  ASSERT_TRUE(first.WaitEnded(seconds(20)));
  EXPECT_EQ(first.ExitCode(), 1u);
}

}  // namespace launchers_screen_test
