// POSIX locales for tests. The machine need not have any installed: the
// build compiles the ones tests use with localedef into a folder of its own
// (build/<preset>/test-locales, target test_locales), and a test points
// LOCPATH there.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace mfd::test {

// The locales compiled for tests.
inline constexpr const char* kTestLocales[] = {"en_US.UTF-8", "de_DE.UTF-8",      "fr_FR.UTF-8",
                                               "ja_JP.UTF-8", "fi_FI.UTF-8", "de_DE.ISO-8859-1"};

// Makes `name` (one of kTestLocales, or "C") the process's locale as its
// environment names it (LC_ALL and LOCPATH) for the object's life; the C
// locale again afterwards. Check ok() before relying on it.
class ScopedLocale {
 public:
  explicit ScopedLocale(const std::string& name);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // Fails, saying why, when the locale was not compiled.
  testing::AssertionResult ok() const;

 private:
  std::string error_;
};

}  // namespace mfd::test
