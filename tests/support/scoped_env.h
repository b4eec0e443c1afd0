// An environment variable set for a scope (a test, a fixture, one case of a
// table) and put back as it was, or unset again, when the scope ends,
// however it ends: an assertion's early return from a helper or a lambda
// included, so that one failure does not change the code page, a time-out
// or a port for the steps after it. (test_main.cc also puts the whole
// environment back after each test.)
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace mfd::test {

class ScopedEnv {
 public:
  // Sets `name` to `value`, or unsets it for a null `value`.
  ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* before = ::getenv(name_.c_str())) before_ = before;
    Set(value);
  }
  ~ScopedEnv() { Set(before_ ? before_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // Another value for the rest of the scope.
  void Set(const char* value) {
    if (value != nullptr) {
      ::setenv(name_.c_str(), value, 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace mfd::test
