// printer_sheets as a person runs it on a desktop (a virtual display with a
// window manager): the fax printer's document and device sheets open in
// real windows and close with Cancel; the program says how they closed.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "faxui/tests/fax_printer.h"
#include "tests/peers/xvfb/desktop_input.h"
#include "tests/peers/xvfb/window_manager.h"
#include "tests/peers/xvfb/xvfb_display.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"

namespace printer_sheets_screen_test {

using std::chrono::seconds;

class PrinterSheetsScreenTest : public fax_printer::FaxPrinterTest {};

TEST_F(PrinterSheetsScreenTest, TheFaxSheetsOpenAndCloseWithCancel) {
  mfd::test::XvfbDisplay display;
  mfd::test::WindowManager manager;
  ASSERT_TRUE(display.Start() && manager.Start());
  struct Case {
    const char* sheet;
    const char* title;
  };
  const Case cases[] = {{"document", "Fax Document Properties"}, {"device", "Fax Properties"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    std::future<mfd::test::ProgramRun> program = std::async(std::launch::async, [&] {
      return mfd::test::RunProgram(mfd::test::ProgramDir() / "printer_sheets",
                                   {fax_printer::kPrinter, c.sheet}, seconds(60));
    });
    ASSERT_NE(mfd::test::FindXWindow(c.title, seconds(30)), 0u) << "the sheet did not show";
    ASSERT_TRUE(mfd::test::WaitUntilActive(c.title, seconds(20)));
    ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
    const mfd::test::ProgramRun run = program.get();
    EXPECT_TRUE(run.ended) << "the sheet stayed open";
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, "Cancel\n");
  }
}

// Where no display opens, the sheet is not run where nobody sees it.
TEST_F(PrinterSheetsScreenTest, WithoutADisplayOneLineAndAnEnd) {
  const mfd::test::ProgramRun run = mfd::test::RunProgram(
      "/usr/bin/env",
      {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "UI_BACKEND",
       (mfd::test::ProgramDir() / "printer_sheets").string(), fax_printer::kPrinter, "document"},
      seconds(30));
  ASSERT_TRUE(run.ended) << "it waited for a sheet nobody sees";
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors, "printer_sheets: no display could be opened (DISPLAY is not set)\n");
}

// Without a printer of that name nothing opens and the reason is given.
TEST_F(PrinterSheetsScreenTest, AnUnknownPrinterIsNamed) {
  // Windows in memory: nothing is shown either way.
  const mfd::test::ProgramRun run = mfd::test::RunProgram(
      "/usr/bin/env",
      {"UI_BACKEND=headless", (mfd::test::ProgramDir() / "printer_sheets").string(),
       "No Such Printer", "document"},
      seconds(30));
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.errors.find("printer_sheets: no printer named \"No Such Printer\""),
            std::string::npos)
      << run.errors;
}

}  // namespace printer_sheets_screen_test
