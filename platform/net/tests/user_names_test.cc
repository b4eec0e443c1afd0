// GetUserName and GetComputerName: the names, and their two size rules.

#include "platform/net/user_names.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/win32/error.h"

namespace {

TEST(UserNames, UserNameIsTheEffectiveUsersLoginNameCountedWithItsTerminator) {
  const passwd* entry = ::getpwuid(::geteuid());
  ASSERT_NE(entry, nullptr);
  // Copied because getpwuid returns storage that a later call may overwrite.
  const std::string expected = entry->pw_name;
  ASSERT_EQ(mfd::net::UserName(), expected);

  char buffer[300];
  std::memset(buffer, 'x', sizeof buffer);
  // Goes in as the capacity and comes back as the count: a name of 4 characters gives 5.
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetUserName(buffer, &size));
  EXPECT_EQ(size, expected.size() + 1) << "with the terminator";
  EXPECT_STREQ(buffer, expected.c_str());
  // The terminator is at index expected.size(), so this is the first byte after it.
  EXPECT_EQ(buffer[expected.size() + 1], 'x') << "nothing written past the terminator";

  // One byte short of the terminator: nothing written, the size needed.
  std::memset(buffer, 'x', sizeof buffer);
  size = static_cast<DWORD>(expected.size());
  EXPECT_FALSE(GetUserName(buffer, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, expected.size() + 1);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(UserNames, ComputerNameIsTheShortHostNameCountedWithoutItsTerminator) {
  char host[256] = {};
  // The size passed leaves out the last byte, which stays zero, so even a name that was cut off is
  // terminated.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  std::string expected(host);
  // Cuts at the first dot, so "host.example" becomes "host"; without a dot, find gives npos and
  // the whole name is kept. The length limit applies after that.
  expected = expected.substr(0, expected.find('.')).substr(0, MAX_COMPUTERNAME_LENGTH);
  ASSERT_EQ(mfd::net::ComputerName(), expected);

  // Four bytes more than the call is told about, so that a write past its limit shows.
  char buffer[MAX_COMPUTERNAME_LENGTH + 1 + 4];
  std::memset(buffer, 'x', sizeof buffer);
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerName(buffer, &size));
  EXPECT_EQ(size, expected.size()) << "without the terminator";
  EXPECT_STREQ(buffer, expected.c_str());
  EXPECT_EQ(buffer[MAX_COMPUTERNAME_LENGTH + 1], 'x');

  std::memset(buffer, 'x', sizeof buffer);
  // Room for the characters but not the terminator. The count differs between the outcomes: a name
  // of 4 gives 4 on success, but 5, the size needed, on failure. The error also differs from
  // GetUserName's.
  size = static_cast<DWORD>(expected.size());
  EXPECT_FALSE(GetComputerName(buffer, &size));
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, expected.size() + 1);
  EXPECT_EQ(buffer[0], 'x');
}

// Each function gets a different null, one the buffer and the other the size.
TEST(UserNames, NullArgumentsAreRefused) {
  char buffer[8];
  DWORD size = sizeof buffer;
  EXPECT_FALSE(GetUserName(nullptr, &size));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetComputerName(buffer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
