// A second local user for tests of what another user on the machine can do
// to this user's files and sockets. Only root can make one and act as it;
// tests skip themselves otherwise.
#pragma once

#include <functional>
#include <optional>
#include <sys/types.h>

namespace mfd::test {

struct OtherUser {
  uid_t uid;
  gid_t gid;
};

// The test user "mfdpeer", made with useradd when missing (no home, no
// login); nullopt when not running as root or when it cannot be made.
std::optional<OtherUser> MakeOtherUser();

// Runs `job` in a child process as `user` and returns its exit status (the
// job's return value), or -1 when the child could not run or was killed.
int RunAsOtherUser(const OtherUser& user, const std::function<int()>& job);

}  // namespace mfd::test
