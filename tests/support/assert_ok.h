// Checks of a Result in tests (automation calls, parsers, layer calls): the
// failure shows the expression and the error's message.
#pragma once

#include <gtest/gtest.h>

// Checks that a Result succeeded, showing its message when not.
#define ASSERT_OK(expr)                                                     \
  do {                                                                      \
    auto&& result_ = (expr);                                                \
    ASSERT_TRUE(result_.ok()) << #expr << ": " << result_.error().message; \
  } while (0)
#define EXPECT_OK(expr)                                                     \
  do {                                                                      \
    auto&& result_ = (expr);                                                \
    EXPECT_TRUE(result_.ok()) << #expr << ": " << result_.error().message; \
  } while (0)

// In a helper that answers testing::AssertionResult (so that the caller's
// ASSERT names the caller's line): returns a failure showing the expression
// and the error's message when the Result failed.
#define RETURN_FAILURE_IF_NOT_OK(expr)                                                           \
  do {                                                                                           \
    auto&& result_ = (expr);                                                                     \
    if (!result_.ok()) return ::testing::AssertionFailure() << #expr << ": " << result_.error().message; \
  } while (0)
