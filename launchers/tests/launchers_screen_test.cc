// boxlaunch on a virtual display with a window manager, as a person sees
// it: a minimised browser comes back on the desktop, restored and active,
// when the person starts boxlaunch again.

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

// The window manager's state of the X window: "Normal" or "Iconic".
std::string WindowState(unsigned long window) {
  const mfd::test::ToolRun run = mfd::test::RunTool({"xprop", "-id", std::to_string(window), "WM_STATE"});
  const std::string marker = "window state: ";
  const std::size_t at = run.output.find(marker);
  if (at == std::string::npos) return "";
  const std::size_t end = run.output.find('\n', at);
  return run.output.substr(at + marker.size(), end - at - marker.size());
}

bool WaitForState(unsigned long window, const std::string& state) {
  return mfd::test::WaitUntil([&] { return WindowState(window) == state; }, seconds(10),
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

  // Minimised by its program: the rendering backend does not yet pass a
  // minimise made on the desktop back to the window.
  HWND window = FindWindow(nullptr, title.c_str());
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(WaitForState(browser, "Iconic"));

  const mfd::test::ProgramRun second = mfd::test::RunProgram(mfd::test::ProgramDir() / "boxlaunch", {});
  EXPECT_TRUE(second.ended);
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_TRUE(WaitForState(browser, "Normal")) << "the browser stayed minimised";
  EXPECT_TRUE(mfd::test::WaitUntilActive(title));

  ASSERT_TRUE(mfd::test::SendCloseRequest(browser));
  ASSERT_TRUE(first.WaitEnded(seconds(20)));
  EXPECT_EQ(first.ExitCode(), 1u);
}

}  // namespace launchers_screen_test
