// printassist.so loaded as a driver loads it, with its exports by name.
#pragma once

#include <gtest/gtest.h>

#include "platform/win32/module.h"

namespace mfd::printassist::test {

class LibraryTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library_) << win32::LastLoadError(); }

  template <typename F>
  F Get(const char* name) {
    F function = library_.Get<F>(name);
    EXPECT_NE(function, nullptr) << name;
    return function;
  }

  win32::Library library_{"printassist.dll"};
};

}  // namespace mfd::printassist::test
