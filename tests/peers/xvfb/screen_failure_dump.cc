#include "tests/peers/xvfb/screen_failure_dump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/ui/wx/toolkit_view.h"
#include "tests/peers/xvfb/xvfb_display.h"

namespace mfd::test {
namespace {

// The X server's windows that have a name, with their places: the windows
// of programs the test started are there too.
std::string NamedXWindows() {
  const ToolRun tree = RunTool({"xwininfo", "-root", "-tree"}, std::chrono::seconds(5));
  if (tree.exit_code != 0) return "(xwininfo did not answer)\n";
  std::istringstream lines(tree.output);
  std::ostringstream named;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" \"") != std::string::npos && line.find("(has no name)") == std::string::npos) {
      named << line << '\n';
    }
  }
  return named.str();
}

class ScreenFailureDump : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { dumped_ = false; }

  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed() || dumped_) return;
    dumped_ = true;
    // Short limits: the failure may have been raised on the GUI thread.
    const std::optional<std::string> toolkit =
        mfd::ui::wx::DescribeToolkitWindows(std::chrono::seconds(2));
    std::cerr << "--- windows at the first failure\n"
              << "toolkit windows of this process:\n"
              << toolkit.value_or("(the GUI thread did not answer, or no rendering backend)\n")
              << "named windows of the display:\n"
              << NamedXWindows() << "---" << std::endl;
  }

  bool dumped_ = false;
};

}  // namespace

void InstallScreenFailureDump() {
  static const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ScreenFailureDump);
    return true;
  }();
  (void)installed;
}

}  // namespace mfd::test
