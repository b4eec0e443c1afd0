// ShellExecute("open") through a recording opener put first in PATH: the
// text arrives as one argument whatever it holds, and the opener's failure
// is the call's failure.

#include "platform/win32/shell_execute.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/process.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// The call returns its status in a handle type; as an integer it can be compared with 32, above
// which lies success.
std::intptr_t Result(HINSTANCE value) { return reinterpret_cast<std::intptr_t>(value); }

class ShellExecuteTest : public testing::Test {
 protected:
  // The PATH change affects the whole process, so TearDown must put the old value back. Placing
  // the folder first makes the script win over an installed xdg-open.
  void SetUp() override {
    dir_ = mfd::test::SandboxDir() / "opener";
    fs::create_directories(dir_);
    record_ = dir_ / "opened";
    // Writes the number of its arguments, then each on a line of its own.
    std::ofstream(dir_ / "xdg-open") << "#!/bin/sh\n"
                                     << "printf '%s\\n' \"$#\" \"$@\" > '" << record_.string()
                                     << "'\nexit \"${OPENER_EXIT:-0}\"\n";
    // A file made by a stream has no execute permission, and the script could not be run without
    // it.
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    old_path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("OPENER_EXIT");
  }
  // Gives an empty string when the opener never ran, since a missing file yields no text; the
  // comparison with the expected record then fails.
  std::string Recorded() const {
    std::ifstream in(record_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  fs::path record_;
  std::string old_path_;
};

TEST_F(ShellExecuteTest, TheTextReachesTheOpenerAsOneArgument) {
  const char* const texts[] = {
      "http://10.0.0.7:8080",
      "http://name with blanks",
      "http://a;rm -rf x",
      "http://q\"uo\"te",
      "trail\\",
      "back\\\\\"slash",
      "$(echo no) `echo no` 'single'",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Without this, the record of the previous text could pass for one made by this call.
    fs::remove(record_);
    EXPECT_GT(Result(ShellExecute(nullptr, "open", text, nullptr, nullptr, 1)), 32);
    EXPECT_EQ(Recorded(), std::string("1\n") + text + "\n");
    // Quoting and splitting must undo each other; the x stands where a program name would.
    EXPECT_EQ(mfd::win32::SplitCommandLine("x " + mfd::win32::QuoteArgument(text)),
              (std::vector<std::string>{"x", text}));
  }
}

TEST_F(ShellExecuteTest, FailuresAreThirtyTwoOrLess) {
  setenv("OPENER_EXIT", "3", 1);
  // The opener's exit status 3 is not passed on but becomes SE_ERR_NOASSOC.
  EXPECT_EQ(Result(ShellExecute(nullptr, "open", "http://x", nullptr, nullptr, 1)), SE_ERR_NOASSOC);
  unsetenv("OPENER_EXIT");
  EXPECT_EQ(Result(ShellExecute(nullptr, "open", "", nullptr, nullptr, 1)), 87);
  EXPECT_EQ(Result(ShellExecute(nullptr, "print", "http://x", nullptr, nullptr, 1)), 87);
  // A null verb is accepted and works as "open", unlike "print" above.
  EXPECT_GT(Result(ShellExecute(nullptr, nullptr, "http://x", nullptr, nullptr, 1)), 32);
  // PATH shrinks to the test folder before the script is removed, so an installed xdg-open cannot
  // be found either.
  setenv("PATH", dir_.string().c_str(), 1);
  fs::remove(dir_ / "xdg-open");
  EXPECT_EQ(Result(ShellExecute(nullptr, "open", "http://x", nullptr, nullptr, 1)), 2)
      << "no opener at all";
}

}  // namespace
