#include "platform/win32/folder_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/planted_link.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using mfd::ErrorKind;
using mfd::win32::FolderContents;
using mfd::win32::RemoveFolder;

constexpr char kSentinelText[] = "outside the tree\n";

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder with a sentinel file beside the trees, which links point into.
class FolderTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile(outside_ / "sentinel", kSentinelText);
    WriteFile(outside_ / "sub" / "inner", kSentinelText);
  }
  bool OutsideUntouched() const {
    return ReadFile(outside_ / "sentinel") == kSentinelText &&
           ReadFile(outside_ / "sub" / "inner") == kSentinelText;
  }

  const fs::path root_ = mfd::test::SandboxDir() / "trees";
  const fs::path outside_ = mfd::test::SandboxDir() / "outside";
};

TEST_F(FolderTreeTest, RemovesAWholeTreeWithoutFollowingItsLinks) {
  const fs::path tree = root_ / "tree";
  WriteFile(tree / "a.txt", "a");
  WriteFile(tree / "sub" / "b.txt", "b");
  WriteFile(tree / "sub" / "deeper" / "c.txt", "c");
  fs::create_directories(tree / "sub" / "empty");
  fs::create_directory_symlink(outside_, tree / "to_outside");
  fs::create_directory_symlink(outside_ / "sub", tree / "sub" / "deeper" / "to_sub");
  fs::create_symlink(outside_ / "sentinel", tree / "to_sentinel");
  fs::create_symlink(root_ / "nowhere", tree / "dangling");

  auto removed = RemoveFolder(tree.string(), FolderContents::kEverything);
  EXPECT_TRUE(removed) << removed.error().message;
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(root_));
  EXPECT_TRUE(OutsideUntouched());
}

TEST_F(FolderTreeTest, FilesOnlyKeepsSubfoldersAndTheFolderHoldingThem) {
  const fs::path tree = root_ / "tree";
  WriteFile(tree / "a.txt", "a");
  WriteFile(tree / "sub" / "b.txt", "b");
  fs::create_directory_symlink(outside_, tree / "to_outside");

  auto kept = RemoveFolder(tree.string(), FolderContents::kFilesOnly);
  ASSERT_FALSE(kept);
  EXPECT_EQ(kept.error().kind, ErrorKind::kIo);
  EXPECT_FALSE(fs::exists(tree / "a.txt"));
  // A link to a folder is not a subfolder: removed as a link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree / "to_outside")));
  EXPECT_EQ(ReadFile(tree / "sub" / "b.txt"), "b");
  EXPECT_TRUE(OutsideUntouched());

  fs::remove_all(tree / "sub");
  auto removed = RemoveFolder(tree.string() + "/", FolderContents::kFilesOnly);
  EXPECT_TRUE(removed) << removed.error().message;
  EXPECT_FALSE(fs::exists(tree));
}

TEST_F(FolderTreeTest, WhatLiesAtTheNameItself) {
  fs::create_directories(root_);
  const fs::path path = root_ / "target";
  enum Planted { kNothing, kFolderLink, kFileLink, kRegularFile, kBadName };
  struct Case {
    const char* what;
    Planted planted;
    std::string path;
    bool removed;
    ErrorKind error;
  } cases[] = {
      // A link is removed as a link, its target left alone.
      {"link to a folder", kFolderLink, path.string(), true, {}},
      {"link to a file", kFileLink, path.string(), true, {}},
      {"nothing there", kNothing, path.string(), false, ErrorKind::kNotFound},
      // Not a folder: refused, left as it is.
      {"regular file", kRegularFile, path.string(), false, ErrorKind::kInvalidArgument},
      // Names of no entry of their own: never their parent.
      {"empty", kBadName, "", false, ErrorKind::kInvalidArgument},
      {"root", kBadName, "/", false, ErrorKind::kInvalidArgument},
      {"dot-dot", kBadName, (root_ / "target" / "..").string(), false, ErrorKind::kInvalidArgument},
      {"dot", kBadName, root_.string() + "/.", false, ErrorKind::kInvalidArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    std::optional<mfd::test::PlantedLink> planted_file;
    if (c.planted == kFolderLink) fs::create_directory_symlink(outside_, path);
    if (c.planted == kFileLink) planted_file.emplace(path);
    if (c.planted == kRegularFile || c.planted == kBadName) WriteFile(path, "mine");

    auto result = RemoveFolder(c.path, FolderContents::kEverything);
    EXPECT_EQ(static_cast<bool>(result), c.removed);
    if (!result) {
      EXPECT_EQ(result.error().kind, c.error) << result.error().message;
    }
    if (c.removed) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    }
    if (planted_file) {
      EXPECT_TRUE(planted_file->VictimUntouched());
    }
    if (c.planted == kRegularFile || c.planted == kBadName) {
      EXPECT_EQ(ReadFile(path), "mine");
    }
    EXPECT_TRUE(fs::is_directory(root_));
    EXPECT_TRUE(OutsideUntouched());
  }
}

TEST_F(FolderTreeTest, StopsBelowTheDepthLimitAndKeepsWhatLiesDeeper) {
  fs::path deepest = root_ / "tree";
  for (int level = 0; level <= mfd::win32::kMaxFolderDepth; ++level) deepest /= "d";
  WriteFile(deepest / "file", "deep");
  WriteFile(root_ / "tree" / "top", "top");

  auto result = RemoveFolder((root_ / "tree").string(), FolderContents::kEverything);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ErrorKind::kIo);
  EXPECT_FALSE(fs::exists(root_ / "tree" / "top"));
  EXPECT_EQ(ReadFile(deepest / "file"), "deep");
}

}  // namespace
