// Files and folders of the user's own: whatever another program left at a
// path (a link, a folder, a FIFO, a file of another user), nothing is written
// through it, and what is made is closed to others whatever the umask.

#include "platform/win32/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <thread>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/other_user.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace mfd::win32 {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class PrivateFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::SandboxDir() / "files";
    fs::create_directories(dir_);
    old_umask_ = ::umask(022);
    std::ofstream(target_) << "victim";
  }
  void TearDown() override { ::umask(old_umask_); }

  fs::path dir_;
  fs::path target_ = test::SandboxDir() / "victim.txt";
  mode_t old_umask_ = 0;
};

// What sits at the path before the call.
enum class Planted { kNothing, kOwnFile, kLinkToFile, kDanglingLink, kFolder, kFifo };

TEST_F(PrivateFileTest, NothingIsWrittenThroughWhatWasPlantedAtThePath) {
  struct Case {
    Planted planted;
    bool write_ok;   // WritePrivateFile replaces what was there
    bool append_ok;  // OpenAppendLog
    bool update_ok;  // OpenPrivateFile for update, creating
  };
  const Case cases[] = {
      {Planted::kNothing, true, true, true},
      {Planted::kOwnFile, true, true, true},
      // A link is replaced by the writer and refused by the openers.
      {Planted::kLinkToFile, true, false, false},
      {Planted::kDanglingLink, true, false, false},
      // A folder cannot be renamed over; the openers refuse it.
      {Planted::kFolder, false, false, false},
      // A FIFO would block or feed a reader: not a regular file.
      {Planted::kFifo, true, false, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row);
    const fs::path path = dir_ / ("f" + std::to_string(row++));
    switch (c.planted) {
      case Planted::kNothing: break;
      case Planted::kOwnFile: std::ofstream(path) << "old"; break;
      case Planted::kLinkToFile: fs::create_symlink(target_, path); break;
      case Planted::kDanglingLink: fs::create_symlink(dir_ / "missing", path); break;
      case Planted::kFolder: fs::create_directory(path); break;
      case Planted::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); break;
    }
    {
      auto log = OpenAppendLog(path);
      EXPECT_EQ(log.ok(), c.append_ok);
      if (log) {
        EXPECT_TRUE(WriteAll(*log, "line\n"));
      }
    }
    {
      auto file = OpenPrivateFile(path, OpenFor::kUpdate, IfMissing::kCreate);
      EXPECT_EQ(file.ok(), c.update_ok);
      if (!file) {
        EXPECT_EQ(file.error().kind, ErrorKind::kInvalidArgument) << file.error().message;
      }
    }
    EXPECT_EQ(WritePrivateFile(path.string(), "new").ok(), c.write_ok);
    if (c.write_ok) {
      EXPECT_EQ(mfd::test::ReadFileBytes(path), "new");
      EXPECT_FALSE(fs::is_symlink(path));
      EXPECT_EQ(ModeOf(path), 0600u);
    }
    EXPECT_EQ(mfd::test::ReadFileBytes(target_), "victim");
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
  }
  // No temporary file is left behind by a failed replace.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".XXXXXX"), std::string::npos);
    EXPECT_EQ(entry.path().filename().string().size(), 2u) << entry.path();
  }
}

TEST_F(PrivateFileTest, NewFilesAndFoldersAreClosedToOthersUnderAnOpenUmask) {
  const fs::path log = dir_ / "log", data = dir_ / "data", written = dir_ / "written";
  ASSERT_TRUE(OpenAppendLog(log.string()));
  ASSERT_TRUE(OpenPrivateFile(data.string(), OpenFor::kUpdate, IfMissing::kCreate));
  ASSERT_TRUE(WritePrivateFile(written.string(), "x"));
  ASSERT_TRUE(EnsureOwnFolder((dir_ / "folder").string(), FolderAccess::kOwnerOnly));
  EXPECT_EQ(ModeOf(log), 0600u);
  EXPECT_EQ(ModeOf(data), 0600u);
  EXPECT_EQ(ModeOf(written), 0600u);
  EXPECT_EQ(ModeOf(dir_ / "folder"), 0700u);
  // A missing file is not made unless asked.
  auto missing = OpenPrivateFile((dir_ / "none").string(), OpenFor::kReading, IfMissing::kFail);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::kNotFound);
}

TEST_F(PrivateFileTest, FoldersAreAcceptedOnlyWhenTheyAreTheUsersOwnAndClosedEnough) {
  struct Case {
    const char* what;
    mode_t mode;  // 0: a link to an own folder instead
    bool owner_only_ok;
    bool no_writers_ok;
    bool closed_ok;  // kClosedToOthers, which takes the bits others may lose
  };
  const Case cases[] = {
      {"private", 0700, true, true, true},
      {"readable by others", 0755, false, true, true},   // runtime folders refuse any bit
      {"writable by group", 0770, false, false, false},  // others could plant files
      {"writable by all", 0777, false, false, false},
      {"link to an own folder", 0, false, false, false},  // not a folder itself
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir_ / ("d" + std::to_string(row++));
    if (c.mode == 0) {
      fs::create_directory(dir_ / "real");
      fs::create_directory_symlink(dir_ / "real", path);
    } else {
      fs::create_directory(path);
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    }
    EXPECT_EQ(EnsureOwnFolder(path.string(), FolderAccess::kOwnerOnly).ok(), c.owner_only_ok);
    EXPECT_EQ(EnsureOwnFolder(path.string(), FolderAccess::kNoOthersWriting).ok(), c.no_writers_ok);
    const mode_t before = ModeOf(path);
    EXPECT_EQ(EnsureOwnFolder(path.string(), FolderAccess::kClosedToOthers).ok(), c.closed_ok);
    EXPECT_EQ(ModeOf(path), c.closed_ok ? 0700u : before);
  }
}

TEST_F(PrivateFileTest, FilesAndFoldersOfAnotherUserAreRefused) {
  auto other = test::MakeOtherUser();
  if (!other) GTEST_SKIP() << "needs root to act as a second user";
  const fs::path file = dir_ / "theirs", folder = dir_ / "their-folder";
  std::ofstream(file) << "theirs";
  fs::create_directory(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  ASSERT_EQ(::chown(file.c_str(), other->uid, other->gid), 0);
  ASSERT_EQ(::chown(folder.c_str(), other->uid, other->gid), 0);
  EXPECT_FALSE(OpenAppendLog(file.string()));
  EXPECT_FALSE(OpenPrivateFile(file.string(), OpenFor::kReading, IfMissing::kFail));
  EXPECT_FALSE(EnsureOwnFolder(folder.string(), FolderAccess::kOwnerOnly));
  EXPECT_FALSE(EnsureOwnFolder(folder.string(), FolderAccess::kNoOthersWriting));
  EXPECT_FALSE(EnsureOwnFolder(folder.string(), FolderAccess::kClosedToOthers));
  EXPECT_EQ(mfd::test::ReadFileBytes(file), "theirs");
}

TEST_F(PrivateFileTest, PositionedReadsAndWritesStopOnlyAtTheEnd) {
  auto file = OpenPrivateFile((dir_ / "rw").string(), OpenFor::kUpdate, IfMissing::kCreate);
  ASSERT_TRUE(file);
  const std::uint8_t data[] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(WriteAt(*file, 10, data));
  EXPECT_EQ(*FileSize(*file), 15u);
  std::uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  auto got = ReadAt(*file, 12, out);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 3u);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[2], 5);
  EXPECT_EQ(out[3], 9) << "bytes past the end stay untouched";
}

// A stamp changes with every change a reader could miss: a write that keeps
// the size, a file replaced by one of the same size and time, a time set
// back; a link is stamped itself, and a missing path is kNotFound.
TEST_F(PrivateFileTest, StampsTellEveryChangeOfAFile) {
  const fs::path path = dir_ / "stamped";
  const timespec long_ago[2] = {{1'000'000'000, 5}, {1'000'000'000, 5}};
  const auto write = [&](const fs::path& where, const char* text) {
    std::ofstream(where, std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(::utimensat(AT_FDCWD, where.c_str(), long_ago, 0), 0);
  };
  write(path, "first");
  const Result<FileStamp> first = StampOf(path.string());
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->size, 5u);
  EXPECT_EQ(first->modified_ns, 1'000'000'000'000'000'005);
  ASSERT_TRUE(StampOf(path.string()).ok());
  EXPECT_EQ(*StampOf(path.string()), *first) << "an untouched file keeps its stamp";

  const struct {
    const char* change;
    std::function<void()> apply;
  } kChanges[] = {
      {"rewritten, same size and time", [&] { write(path, "other"); }},
      {"replaced, same size and time", [&] {
         write(dir_ / "fresh", "third");
         fs::rename(dir_ / "fresh", path);
       }},
      {"only its time set", [&] { EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0); }},
  };
  // Waits until the file system's clock has moved past `changed_ns`, so
  // that a change made now cannot share the tick of the one before.
  const auto tick_past = [&](std::int64_t changed_ns) {
    const fs::path probe = dir_ / "probe";
    for (int tries = 0; tries < 500; ++tries) {
      std::ofstream(probe) << tries;
      const Result<FileStamp> now = StampOf(probe.string());
      if (now.ok() && now->changed_ns > changed_ns) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the file system's clock did not move";
  };
  Result<FileStamp> before = first;
  for (const auto& row : kChanges) {
    SCOPED_TRACE(row.change);
    tick_past(before->changed_ns);
    row.apply();
    const Result<FileStamp> after = StampOf(path.string());
    ASSERT_TRUE(after.ok());
    EXPECT_NE(*after, *before);
    before = after;
  }

  fs::create_symlink(path, dir_ / "link");
  const Result<FileStamp> link = StampOf((dir_ / "link").string());
  ASSERT_TRUE(link.ok());
  EXPECT_NE(link->inode, before->inode);
  EXPECT_EQ(StampOf((dir_ / "missing").string()).error().kind, ErrorKind::kNotFound);
}

TEST_F(PrivateFileTest, CallerNamedFilesAreReadOnlyWhenRegularAndWithinTheLimit) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link = dir_ / "link";
  fs::create_symlink(target_, link);
  struct Case {
    fs::path path;
    std::size_t limit;
    std::optional<ErrorKind> refusal;  // none when read
  } cases[] = {
      {target_, 6, std::nullopt},
      {link, 6, std::nullopt},  // a link is followed: the caller named it
      {target_, 5, ErrorKind::kTooLarge},
      {fifo, 100, ErrorKind::kInvalidArgument},  // no writer: must not block
      {dir_, 100, ErrorKind::kInvalidArgument},
      {"/dev/zero", 100, ErrorKind::kInvalidArgument},
      {dir_ / "missing", 100, ErrorKind::kNotFound},
  };
  for (const Case& c : cases) {
    auto read = ReadRegularFile(c.path.string(), c.limit);
    if (!c.refusal) {
      ASSERT_TRUE(read) << c.path << ": " << read.error().message;
      EXPECT_EQ(*read, "victim");
    } else {
      ASSERT_FALSE(read) << c.path;
      EXPECT_EQ(read.error().kind, c.refusal) << c.path << ": " << read.error().message;
    }
  }
}

}  // namespace
}  // namespace mfd::win32
