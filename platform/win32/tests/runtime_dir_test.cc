// The private runtime folder: where it is, and that nothing another user
// made or can make takes its place.

#include "platform/win32/runtime_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/other_user.h"
#include "tests/support/test_env.h"

namespace mfd::win32 {
namespace {

namespace fs = std::filesystem;

class RuntimeDirTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = test::SandboxDir() / "home";
    xdg_ = test::SandboxDir() / "xdg";
    fs::create_directories(xdg_);
    ::chmod(xdg_.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", xdg_.c_str(), 1);
  }
  std::string FallbackPrefix() const { return (home_ / ".mfd-run-").string(); }

  fs::path home_, xdg_;
};

TEST_F(RuntimeDirTest, UsesXdgRuntimeDirOnlyWhenItIsPrivateElseTheProfileFolder) {
  struct Case {
    const char* what;
    const char* value;  // nullptr: unset; "" : the test's folder
    mode_t mode;
    bool uses_xdg;
  };
  const Case cases[] = {
      {"private folder", "", 0700, true},
      {"unset", nullptr, 0700, false},
      {"relative path", "run", 0700, false},
      {"readable by others", "", 0755, false},  // not what the login manager makes
      {"missing", "/nonexistent/run", 0700, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chmod(xdg_.c_str(), c.mode), 0);
    if (c.value == nullptr) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", *c.value == '\0' ? xdg_.c_str() : c.value, 1);
    }
    auto folder = PrivateRuntimeFolder("sub");
    ASSERT_TRUE(folder) << folder.error().message;
    if (c.uses_xdg) {
      EXPECT_EQ(*folder, (xdg_ / "mfd" / "sub").string());
    } else {
      EXPECT_EQ(folder->rfind(FallbackPrefix(), 0), 0u) << *folder;
    }
    struct stat info {};
    ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
  }
}

// A folder above XDG_RUNTIME_DIR or the profile folder that others may
// write without the sticky bit lets them rename the folder away and put
// their own in its place: neither is used below such a folder.
TEST_F(RuntimeDirTest, AFolderAboveWritableByOthersIsRefusedAsAParent) {
  const fs::path open = test::SandboxDir() / "open-above";
  fs::create_directories(open / "xdg");
  fs::create_directories(open / "home");
  ::chmod(open.c_str(), 0777);
  ::chmod((open / "xdg").c_str(), 0700);
  ::chmod((open / "home").c_str(), 0700);
  // XDG_RUNTIME_DIR below it: the profile folder is used instead.
  ::setenv("XDG_RUNTIME_DIR", (open / "xdg").c_str(), 1);
  auto folder = PrivateRuntimeFolder("sub");
  ASSERT_TRUE(folder) << folder.error().message;
  EXPECT_EQ(folder->rfind(FallbackPrefix(), 0), 0u) << *folder;
  // The profile folder below it too: refused, with the folder named.
  const char* home = std::getenv("HOME");
  const std::string saved_home = home != nullptr ? home : "";
  const char* profile = std::getenv("USERPROFILE");
  const std::optional<std::string> saved_profile =
      profile != nullptr ? std::optional<std::string>(profile) : std::nullopt;
  ::setenv("HOME", (open / "home").c_str(), 1);
  ::setenv("USERPROFILE", (open / "home").c_str(), 1);
  auto refused = PrivateRuntimeFolder("sub");
  ::setenv("HOME", saved_home.c_str(), 1);
  if (saved_profile) {
    ::setenv("USERPROFILE", saved_profile->c_str(), 1);
  } else {
    ::unsetenv("USERPROFILE");
  }
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::kInvalidArgument);
  EXPECT_NE(refused.error().message.find("writable by other users"), std::string::npos)
      << refused.error().message;
  // Sticky, as /tmp: both are fine.
  ::chmod(open.c_str(), 01777);
  auto sticky = PrivateRuntimeFolder("sub");
  ASSERT_TRUE(sticky) << sticky.error().message;
  EXPECT_EQ(*sticky, (open / "xdg" / "mfd" / "sub").string());
  ::chmod(open.c_str(), 0700);
}

TEST_F(RuntimeDirTest, AFolderOpenToOthersOrALinkAtTheNameIsRefusedNotUsed) {
  fs::create_directories(xdg_ / "mfd" / "open");
  ::chmod((xdg_ / "mfd").c_str(), 0700);
  ::chmod((xdg_ / "mfd" / "open").c_str(), 0777);
  fs::create_directories(test::SandboxDir() / "elsewhere");
  fs::create_directory_symlink(test::SandboxDir() / "elsewhere", xdg_ / "mfd" / "link");
  for (const char* name : {"open", "link"}) {
    SCOPED_TRACE(name);
    auto folder = PrivateRuntimeFolder(name);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().kind, ErrorKind::kInvalidArgument);
  }
  for (const char* bad : {"", ".", "..", "a/b"}) {
    EXPECT_FALSE(PrivateRuntimeFolder(bad)) << bad;
  }
}

// Another local user can neither make the folder first (both places are in
// folders only this user may write) nor have one of theirs accepted.
TEST_F(RuntimeDirTest, AnotherUserCannotTakeTheFolderFirst) {
  auto other = test::MakeOtherUser();
  if (!other) GTEST_SKIP() << "needs root to act as a second user";
  ::chmod(test::SandboxDir().c_str(), 0755);  // let them look, not write
  ::chmod(home_.c_str(), 0755);
  for (bool xdg : {true, false}) {
    SCOPED_TRACE(xdg ? "XDG_RUNTIME_DIR" : "profile folder");
    if (!xdg) ::unsetenv("XDG_RUNTIME_DIR");
    auto made = PrivateRuntimeFolder();
    ASSERT_TRUE(made) << made.error().message;
    const fs::path expected = *made;
    fs::remove_all(expected);
    EXPECT_EQ(test::RunAsOtherUser(*other, [&] {
                return ::mkdir(expected.c_str(), 0777) == 0 ? 1 : 0;
              }),
              0)
        << "the other user made " << expected;
    // One of theirs, put there by someone who could, is refused.
    ASSERT_EQ(::mkdir(expected.c_str(), 0700), 0);
    ASSERT_EQ(::chown(expected.c_str(), other->uid, other->gid), 0);
    auto refused = PrivateRuntimeFolder("objects");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::kInvalidArgument);
    EXPECT_FALSE(fs::exists(expected / "objects"));
    fs::remove(expected);
  }
}

// What `win32_test_helper runtime objects` wrote to its standard error and
// its exit status, run as `user` with TRACE set and `environment` applied
// (a null value unsets the variable). A fresh process: the refusal is
// traced once per process, and this one may have traced one already.
struct HelperRun {
  int status = -1;
  std::string trace;
};
// The helper and its library copied where the other user may run them: the
// build folder may lie in a folder closed to others (a private clone).
std::string HelperForOtherUser() {
  const fs::path folder = test::SandboxDir() / "helper";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  for (const char* name : {"win32_test_helper", "libplatform_win32.so"}) {
    fs::copy_file(test::ProgramDir() / name, folder / name,
                  fs::copy_options::overwrite_existing);
    fs::permissions(folder / name, fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
  }
  return (folder / "win32_test_helper").string();
}

HelperRun OpenAsOtherUser(const test::OtherUser& user,
                          const std::vector<std::pair<const char*, const char*>>& environment) {
  HelperRun run;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return run;
  const std::string helper = HelperForOtherUser();
  run.status = test::RunAsOtherUser(user, [&] {
    for (const auto& [name, value] : environment) {
      if (value == nullptr) {
        ::unsetenv(name);
      } else {
        ::setenv(name, value, 1);
      }
    }
    ::setenv("TRACE", "1", 1);
    if (::dup2(ends[1], STDERR_FILENO) < 0) return 125;
    ::execl(helper.c_str(), helper.c_str(), "runtime", "objects", static_cast<char*>(nullptr));
    return 127;
  });
  ::close(ends[1]);
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) {
    run.trace.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  return run;
}

// A folder of this user's in the other user's place, closed to them, cannot
// even be opened for a look: they refuse it as another user's all the same,
// and trace why, wherever the runtime folder is looked for.
TEST_F(RuntimeDirTest, AClosedFolderOfAnotherUserIsRefusedWithItsReason) {
  auto other = test::MakeOtherUser();
  if (!other) GTEST_SKIP() << "needs root to act as a second user";
  ::unsetenv("XDG_RUNTIME_DIR");
  auto fallback = PrivateRuntimeFolder();
  ASSERT_TRUE(fallback) << fallback.error().message;
  const std::string fallback_name = fs::path(*fallback).filename().string();
  auto own_folder = [](const fs::path& path, uid_t uid, gid_t gid) {
    fs::create_directories(path);
    return ::chown(path.c_str(), uid, gid) == 0 && ::chmod(path.c_str(), 0700) == 0;
  };
  // Their runtime and profile folder, with one of this user's inside.
  const fs::path theirs = test::SandboxDir() / "peer";
  ASSERT_TRUE(own_folder(theirs, other->uid, other->gid));
  ASSERT_TRUE(own_folder(theirs / "mfd", ::getuid(), ::getgid()));
  ASSERT_TRUE(own_folder(theirs / fallback_name, ::getuid(), ::getgid()));
  // A profile folder that is this user's altogether.
  const fs::path mine = test::SandboxDir() / "mine";
  ASSERT_TRUE(own_folder(mine, ::getuid(), ::getgid()));

  struct Case {
    const char* what;
    const char* xdg;  // null: unset
    fs::path home;
    fs::path refused;
  };
  const Case cases[] = {
      {"XDG_RUNTIME_DIR/mfd", theirs.c_str(), theirs, theirs / "mfd"},
      {"the folder in the profile folder", nullptr, theirs, theirs / fallback_name},
      {"the profile folder itself", nullptr, mine, mine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HelperRun run =
        OpenAsOtherUser(*other, {{"XDG_RUNTIME_DIR", c.xdg}, {"HOME", c.home.c_str()}});
    EXPECT_EQ(run.status, 1) << "not refused: " << run.trace;
    EXPECT_NE(run.trace.find("runtime folder refused: " + c.refused.string() +
                             " belongs to another user"),
              std::string::npos)
        << run.trace;
    EXPECT_FALSE(fs::exists(c.refused / "objects"));
  }
}

}  // namespace
}  // namespace mfd::win32
