// Finding the Java runtime and judging its version.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/java/java_runtime.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using mfd::java::RuntimeCheck;

TEST(JavaRuntimeTest, VersionsCompareAsNumbers) {
  struct Case {
    const char* version;
    // nullopt is distinct from false here: the text held no leading number, as against a version
    // that is too old.
    std::optional<bool> accepted;
  };
  const Case cases[] = {
      {"1.3.1", false},
      {"1.4", false},     // micro version 0
      {"1.4.1", false},
      {"1.4.2", true},
      {"1.4.2_03", true},
      {"1.5.0", true},
      {"1.10", true},     // byte-wise it would sort before "1.4"
      {"17", true},
      {"17.0.9", true},
      {"0.9", false},
      {"", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(mfd::java::VersionAccepted(c.version), c.accepted);
  }
}

// A runtime folder with a release file and an executable bin/java.
fs::path MakeRuntime(const std::string& name, const std::string& release) {
  const fs::path home = mfd::test::SandboxDir() / name;
  fs::create_directories(home / "bin");
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before its mode changes.
  std::ofstream(home / "bin" / "java") << "#!/bin/sh\nexit 0\n";
  ::chmod((home / "bin" / "java").c_str(), 0755);
  // An empty `release` writes no file at all, which gives a runtime whose version cannot be read.
  if (!release.empty()) std::ofstream(home / "release") << release;
  return home;
}

// Puts PATH and JAVA_HOME back when the test ends.
class EnvironmentKept {
 public:
  EnvironmentKept() {
    for (const char* name : {"PATH", "JAVA_HOME"}) {
      const char* value = std::getenv(name);
      // The value is copied because a later setenv may invalidate the pointer getenv returned. A
      // variable that was not set is kept as nullopt, so the destructor can remove it instead of
      // leaving it empty.
      saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~EnvironmentKept() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(JavaRuntimeTest, RuntimeComesFromJavaHomeElsePath) {
  // Must come before the first setenv, since it saves the values it finds when constructed.
  const EnvironmentKept kept;
  // The version sits on the second line, so the reader has to pass over a line with another key.
  const fs::path old_home = MakeRuntime("old", "IMPLEMENTOR=\"x\"\nJAVA_VERSION=\"1.4.1\"\n");
  // The carriage return before the line feed stays in the line getline returns, and has to be
  // stripped before the closing quote is recognised.
  const fs::path new_home = MakeRuntime("new", "JAVA_VERSION=\"17.0.9\"\r\n");
  const fs::path bare = MakeRuntime("bare", "");

  setenv("JAVA_HOME", old_home.c_str(), 1);
  EXPECT_EQ(mfd::java::JavaProgram(), (old_home / "bin" / "java").string());
  EXPECT_EQ(mfd::java::CheckRuntime(), RuntimeCheck::kMissingOrOld);
  // The folder exists but has no release file, so the check gets past the directory test and stops
  // at the version.
  setenv("JAVA_HOME", bare.c_str(), 1);
  EXPECT_EQ(mfd::java::CheckRuntime(), RuntimeCheck::kUnreadable);
  setenv("JAVA_HOME", (mfd::test::SandboxDir() / "none").c_str(), 1);
  EXPECT_EQ(mfd::java::CheckRuntime(), RuntimeCheck::kMissingOrOld);

  // JAVA_HOME wins over PATH whenever it is set, so it has to go before the PATH lookup can be
  // tested.
  unsetenv("JAVA_HOME");
  // The missing first folder shows that the walk goes on after a miss. The new runtime stands
  // before the old one, so kAccepted below also proves that the first match wins: picking 1.4.1
  // would give kMissingOrOld.
  const std::string path = std::string("/nonexistent:") + (new_home / "bin").string() + ":" +
                           (old_home / "bin").string();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(mfd::java::JavaProgram(), (new_home / "bin" / "java").string());
  EXPECT_EQ(mfd::java::CheckRuntime(), RuntimeCheck::kAccepted);
  // With no java on PATH there is no home folder either, so the check reports a missing runtime
  // and not an unreadable one.
  setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(mfd::java::JavaProgram(), std::nullopt);
  EXPECT_EQ(mfd::java::CheckRuntime(), RuntimeCheck::kMissingOrOld);
}

}  // namespace
