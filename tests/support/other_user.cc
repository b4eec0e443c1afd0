/*
 * Finds or creates a second system user and runs jobs under its ids in a forked child. The ids
 * come from the password database, so a user left by an earlier run is used again.
 */
#include "tests/support/other_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "tests/support/wait.h"

namespace mfd::test {
namespace {

constexpr char kName[] = "mfdpeer";

std::optional<OtherUser> Find() {
  passwd* entry = ::getpwnam(kName);
  if (entry == nullptr) return std::nullopt;
  return OtherUser{entry->pw_uid, entry->pw_gid};
}

}  // namespace

std::optional<OtherUser> MakeOtherUser() {
  if (::geteuid() != 0) return std::nullopt;
  // Tests running in parallel may race for the password file's lock.
  WaitUntil(
      [] {
        // The lookup comes first on each try: a test that lost the race finds the user the winner
        // made.
        return Find() || std::system("useradd --system --no-create-home --shell /usr/sbin/nologin mfdpeer "
                                     ">/dev/null 2>&1") == 0;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(100));
  return Find();
}

int RunAsOtherUser(const OtherUser& user, const std::function<int()>& job) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The order matters: once setuid has given up root, the groups could no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) {
      ::_exit(126);
    }
    ::_exit(job());
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    // A signal may interrupt the wait; only other errors give up.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace mfd::test
