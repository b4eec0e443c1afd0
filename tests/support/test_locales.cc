/*
 * Points LC_ALL and LOCPATH at one compiled locale and unsets both in the destructor. The
 * constructor reports a missing locale through error_, which ok() turns into a test result.
 */
#include "tests/support/test_locales.h"

#include <stdlib.h>

#include <filesystem>

#include "tests/support/test_env.h"

namespace mfd::test {

ScopedLocale::ScopedLocale(const std::string& name) {
  if (name == "C") {
    ::unsetenv("LOCPATH");
    ::setenv("LC_ALL", "C", 1);
    return;
  }
  const std::filesystem::path folder = ProgramDir().parent_path() / "test-locales";
  // Checked before any setenv, so a missing locale leaves the environment as it was.
  if (!std::filesystem::exists(folder / name / "LC_TIME")) {
    error_ = "locale " + name + " not compiled into " + folder.string() +
             " (build the target test_locales)";
    return;
  }
  ::setenv("LOCPATH", folder.c_str(), 1);
  ::setenv("LC_ALL", name.c_str(), 1);
}

ScopedLocale::~ScopedLocale() {
  ::unsetenv("LC_ALL");
  ::unsetenv("LOCPATH");
}

testing::AssertionResult ScopedLocale::ok() const {
  if (error_.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << error_;
}

}  // namespace mfd::test
