// The main job as scripts/run runs it: every bundled simulated device is
// listed with its name, model, status and location.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "tests/support/test_env.h"

namespace {

// The script's standard error is folded into the text the checks search, so a failure message also
// shows what the program complained about.
TEST(MainJobTest, ListsEachSimulatedDevice) {
  const std::string command = "timeout 120 " + (mfd::test::SourceDir() / "scripts/main-job").string() +
                              " " + mfd::test::ProgramDir().string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string output;
  char buffer[4096];
  // Reading goes on until fread returns 0, so the script cannot stall on a full pipe and pclose
  // collects a finished process.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  // timeout exits with 124 when its deadline passes, so a hung run fails here as well.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

  struct Row {
    const char* address;
    const char* name;
    const char* model;
    const char* location;
  };
  const Row rows[] = {
      {"127.0.8.1", "KORALT2860-3F", "1.3.6.1.4.1.99473.2.3.14.2", "3rd floor, copy room"},
      {"127.0.8.2", "KORALT3860-HQ", "1.3.6.1.4.1.99473.2.3.15.3", "Head office, print centre"},
      {"127.0.8.3", "QV3100-SALES", "QV-3100", "Sales, 1st floor"},
      {"127.0.8.4", "xj3040-design", "XJ-3040", "Design studio"},
      {"127.0.8.5", "C250-RECEPTION", "1.3.6.1.4.1.99473.2.3.17.2.1", "Reception"},
      {"127.0.8.6", "LX4100-2F", "1.3.6.1.4.1.59999.1.7.3", "2nd floor, north corridor"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.address);
    // The device's row of the table: a line that starts with its address.
    std::size_t at = output.find("\n" + std::string(row.address) + " ");
    ASSERT_NE(std::string::npos, at) << output;
    // Steps over the matched newline; left on it, the next search for a line end would stop at
    // once and give an empty row.
    ++at;
    const std::string line = output.substr(at, output.find('\n', at) - at);
    // Each field may stand anywhere in the row, so column order and widths are free to change.
    for (const char* field : {row.name, row.model, "idle", row.location}) {
      EXPECT_NE(std::string::npos, line.find(field)) << line;
    }
  }
  EXPECT_NE(std::string::npos, output.find("6 device(s) found")) << output;
}

}  // namespace
