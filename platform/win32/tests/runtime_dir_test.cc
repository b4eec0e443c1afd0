// The private runtime folder: where it is, and that nothing another user
// made or can make takes its place.

#include "platform/win32/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

}  // namespace
}  // namespace mfd::win32
