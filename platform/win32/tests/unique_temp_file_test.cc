// Scratch files under fresh names: whatever already lies at a drawn name (a
// file, a link to a victim's file, a dangling link, a folder, a FIFO) is
// passed over untouched, the new file is the user's own (0600 whatever the
// umask), and it is gone once its owner is.

#include "platform/win32/unique_temp_file.h"
#include "platform/win32/private_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/planted_link.h"
#include "tests/support/test_env.h"

namespace mfd::win32 {
namespace {

namespace fs = std::filesystem;

// Hands out `names` in order, then "fresh".
UniqueTempFile::NameDraw Draws(std::vector<std::string> names) {
  return [names, next = std::size_t{0}]() mutable {
    return next < names.size() ? names[next++] : std::string("fresh");
  };
}

class UniqueTempFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::SandboxDir() / "scratch";
    fs::create_directories(dir_);
    old_umask_ = ::umask(0);
  }
  void TearDown() override { ::umask(old_umask_); }

  fs::path dir_;
  mode_t old_umask_ = 0;
};

TEST_F(UniqueTempFileTest, TakenNamesArePassedOverUntouched) {
  { std::ofstream(dir_ / "Tfile") << "someone's"; }
  test::PlantedLink link(dir_ / "Tlink");
  fs::create_symlink(dir_ / "nowhere", dir_ / "Tdangling");
  fs::create_directory(dir_ / "Tfolder");
  ASSERT_EQ(::mkfifo((dir_ / "Tfifo").c_str(), 0600), 0);

  auto made = UniqueTempFile::CreateIn(dir_.string(), "T",
                                       Draws({"file", "link", "dangling", "folder", "fifo"}));
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->path(), (dir_ / "Tfresh").string());
  EXPECT_TRUE(link.VictimUntouched());
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  std::ifstream kept(dir_ / "Tfile");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone's");

  struct stat info {};
  ASSERT_EQ(::lstat(made->path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_size, 0);
  ASSERT_EQ(::write(made->file().get(), "x", 1), 1);
}

TEST_F(UniqueTempFileTest, GivesUpWhenEveryDrawnNameIsTaken) {
  test::PlantedLink link(dir_ / "Tsame");
  auto made = UniqueTempFile::CreateIn(dir_.string(), "T", [] { return std::string("same"); });
  ASSERT_FALSE(made);
  EXPECT_TRUE(link.VictimUntouched());

  auto missing = UniqueTempFile::CreateIn((dir_ / "missing").string(), "T");
  EXPECT_FALSE(missing);
}

TEST_F(UniqueTempFileTest, FileGoesWithItsOwnerAndMovesKeepIt) {
  std::string path;
  {
    auto made = UniqueTempFile::CreateIn(dir_.string(), "T");
    ASSERT_TRUE(made);
    path = made->path();
    UniqueTempFile moved = std::move(*made);
    EXPECT_TRUE(fs::exists(path));  // the moved-from owner removed nothing
    EXPECT_EQ(moved.path(), path);
    auto other = UniqueTempFile::CreateIn(dir_.string(), "T");
    ASSERT_TRUE(other);
    const std::string other_path = other->path();
    moved = std::move(*other);  // the old file goes, the new one stays
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(other_path));
    path = other_path;
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(UniqueTempFileTest, ARenamedFileStaysUnderItsNewNameAndReplacesALinkThere) {
  const test::PlantedLink link(dir_ / "target");
  std::string path;
  {
    auto made = UniqueTempFile::CreateIn(dir_.string(), ".target.");
    ASSERT_TRUE(made);
    path = made->path();
    ASSERT_TRUE(WriteAll(made->file(), "pages"));
    ASSERT_TRUE(made->RenameOver(link.at().string()));
    EXPECT_TRUE(made->path().empty());
    // A second rename has no file to move.
    EXPECT_FALSE(made->RenameOver((dir_ / "again").string()));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(link.VictimUntouched());
  EXPECT_TRUE(link.ReplacedByPrivateFile());
  std::ifstream in(link.at());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "pages");
}

TEST_F(UniqueTempFileTest, DrawsDifferAndTheTemporaryFolderIsUsed) {
  std::set<std::string> suffixes;
  for (int i = 0; i < 1000; ++i) suffixes.insert(RandomNameSuffix());
  EXPECT_EQ(suffixes.size(), 1000u);
  EXPECT_EQ(suffixes.begin()->size(), 16u);

  setenv("TMPDIR", dir_.c_str(), 1);
  auto made = UniqueTempFile::Create("PJLTemp");
  unsetenv("TMPDIR");
  ASSERT_TRUE(made);
  EXPECT_EQ(fs::path(made->path()).parent_path(), dir_);
  EXPECT_EQ(fs::path(made->path()).filename().string().rfind("PJLTemp", 0), 0u);
}

// A file made in a folder the caller holds keeps that folder by a
// descriptor of its own: the caller's may close at once, and the folder
// may be moved and a link put at its old path; the rename and the removal
// still act in it.
TEST_F(UniqueTempFileTest, AFileMadeInAHeldFolderStaysInItWhereverItGoes) {
  fs::create_directories(dir_ / "held");
  fs::create_directories(dir_ / "elsewhere");
  for (const bool renamed : {true, false}) {
    SCOPED_TRACE(renamed ? "renamed" : "dropped");
    std::string name;
    {
      std::optional<UniqueTempFile> made;
      {
        UniqueFd caller(::open((dir_ / "held").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(caller);
        auto created = UniqueTempFile::CreateAt(caller, ".doc.");
        ASSERT_TRUE(created) << created.error().message;
        made.emplace(std::move(*created));
      }
      name = made->name();
      ASSERT_TRUE(WriteAll(made->file(), "pages"));
      fs::rename(dir_ / "held", dir_ / "moved");
      fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "held");
      if (renamed) {
        ASSERT_TRUE(made->RenameOverName("doc.pdf"));
      }
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_ / "moved")) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, renamed ? std::vector<std::string>{"doc.pdf"} : std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
    fs::remove(dir_ / "held");
    fs::remove_all(dir_ / "moved");
    fs::create_directories(dir_ / "held");
  }
  UniqueFd caller(::open((dir_ / "held").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  auto made = UniqueTempFile::CreateAt(caller, ".doc.");
  ASSERT_TRUE(made);
  EXPECT_FALSE(made->RenameOverName("sub/doc.pdf"));
}

}  // namespace
}  // namespace mfd::win32
