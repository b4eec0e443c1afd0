/*
 * Checks that a Result gives back either the value or the error it was built from, with kind,
 * offset and message intact, for a value type and for void.
 */
#include "platform/base/result.h"

#include <gtest/gtest.h>

#include <string>

namespace mfd {
namespace {

Result<int> ParseDigit(char c) {
  // The fixed offset 3 is what the first test expects back.
  if (c < '0' || c > '9') return MakeError(ErrorKind::kMalformed, "not a digit", 3);
  return c - '0';
}

TEST(ResultTest, CarriesValueOrErrorWithOffset) {
  Result<int> good = ParseDigit('7');
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 7);

  Result<int> bad = ParseDigit('x');
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, ErrorKind::kMalformed);
  EXPECT_EQ(bad.error().offset, 3u);
}

TEST(ResultTest, VoidResult) {
  Result<void> fine;
  EXPECT_TRUE(fine.ok());
  Result<void> failed = MakeError(ErrorKind::kIo, "disk");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "disk");
}

}  // namespace
}  // namespace mfd
