// The login request, its length prefix and the reply rule.

#include "printassist/device_login.h"

#include <gtest/gtest.h>

#include <string>

namespace mfd::printassist {
namespace {

TEST(DeviceLogin, RequestTextsAndPrefix) {
  const std::string plain = LoginRequest(0, "abcdefghi", "secret");
  EXPECT_EQ(plain,
            "<Request>ValidateUser</Request><UserName>abcdefghi</UserName>"
            "<Password>secret</Password>");
  // The text is 31 characters of request, 30 of user name and 27 of password, 88 in all; the NUL
  // makes 89, written as eight digits with leading zeros.
  EXPECT_EQ(LengthPrefix(plain), "00000089") << "89 bytes with the NUL";
  // Mode 2 asks ValidateUserPriveledge where 0 and 1 ask ValidateUser; an empty password still
  // sends its element.
  EXPECT_EQ(LoginRequest(2, "admin", ""),
            "<Request>ValidateUserPriveledge</Request><UserName>admin</UserName>"
            "<Password></Password>");
  EXPECT_EQ(LoginRequest(1, "a&b", "<x>\"'"),
            "<Request>ValidateUser</Request><UserName>a&amp;b</UserName>"
            "<Password>&lt;x&gt;&quot;&apos;</Password>")
      << "the texts cannot change the request";
}

TEST(DeviceLogin, ReplyRule) {
  struct Row {
    const char* reply;
    int expected;
  };
  // The value has to be exactly 1, not just begin with it, so 11 gives 0; a stray closing tag
  // ahead of a complete element gives 0 too.
  const Row rows[] = {
      {"<ReturnValue>1</ReturnValue>", 1},
      {"xx<Reply><ReturnValue>1</ReturnValue></Reply>yy", 1},
      {"<ReturnValue>0</ReturnValue>", 0},
      {"<ReturnValue>11</ReturnValue>", 0},
      {"<ReturnValue></ReturnValue>", 0},
      {"<ReturnValue>1", 0},
      {"1</ReturnValue>", 0},
      {"</ReturnValue><ReturnValue>1</ReturnValue>", 0},
      {"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply);
    EXPECT_EQ(ParseUserReply(row.reply), row.expected);
  }
}

}  // namespace
}  // namespace mfd::printassist
