/*
 * Checks folder removal on real trees on disk: links go as links, subfolders survive the
 * files-only mode, bad names are refused, and the descent stops at a depth limit. Each test builds
 * its tree under root_, calls RemoveFolder, and then looks both at what is left there and at
 * outside_, which SetUp fills before each test. Where a link itself must be gone, the check goes
 * through symlink_status, because a plain exists follows the link and would report a dangling one
 * as absent.
 */
#include "platform/win32/folder_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/planted_link.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using mfd::test::PlaceFile;
using mfd::test::ReadFileBytes;
using mfd::ErrorKind;
using mfd::win32::FolderContents;
using mfd::win32::RemoveFolder;

constexpr char kSentinelText[] = "outside the tree\n";

// A folder with a sentinel file beside the trees, which links point into.
class FolderTreeTest : public testing::Test {
 protected:
  // Two sentinels, one at the top and one a folder down, so that links to outside_ and to its
  // subfolder each lead to a file whose loss would show.
  void SetUp() override {
    PlaceFile(outside_ / "sentinel", kSentinelText);
    PlaceFile(outside_ / "sub" / "inner", kSentinelText);
  }
  // Compares contents, so a sentinel that was emptied or rewritten counts as touched, not only a
  // deleted one.
  bool OutsideUntouched() const {
    return ReadFileBytes(outside_ / "sentinel") == kSentinelText &&
           ReadFileBytes(outside_ / "sub" / "inner") == kSentinelText;
  }

  // The two folders are siblings, so a removal that starts at a tree under root_ has no way down
  // into outside_ except through a link.
  const fs::path root_ = mfd::test::SandboxDir() / "trees";
  const fs::path outside_ = mfd::test::SandboxDir() / "outside";
};

TEST_F(FolderTreeTest, RemovesAWholeTreeWithoutFollowingItsLinks) {
  const fs::path tree = root_ / "tree";
  PlaceFile(tree / "a.txt", "a");
  PlaceFile(tree / "sub" / "b.txt", "b");
  PlaceFile(tree / "sub" / "deeper" / "c.txt", "c");
  fs::create_directories(tree / "sub" / "empty");
  fs::create_directory_symlink(outside_, tree / "to_outside");
  fs::create_directory_symlink(outside_ / "sub", tree / "sub" / "deeper" / "to_sub");
  fs::create_symlink(outside_ / "sentinel", tree / "to_sentinel");
  // The target does not exist. A removal that looked through the link would find nothing to
  // delete, and the entry would then keep the folder from being removed.
  fs::create_symlink(root_ / "nowhere", tree / "dangling");

  auto removed = RemoveFolder(tree.string(), FolderContents::kEverything);
  EXPECT_TRUE(removed) << removed.error().message;
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(root_));
  EXPECT_TRUE(OutsideUntouched());
}

TEST_F(FolderTreeTest, FilesOnlyKeepsSubfoldersAndTheFolderHoldingThem) {
  const fs::path tree = root_ / "tree";
  PlaceFile(tree / "a.txt", "a");
  PlaceFile(tree / "sub" / "b.txt", "b");
  fs::create_directory_symlink(outside_, tree / "to_outside");

  auto kept = RemoveFolder(tree.string(), FolderContents::kFilesOnly);
  ASSERT_FALSE(kept);
  // A partial result counts as a failure: the files and the link are gone, but "sub" remains, so
  // the folder itself cannot be removed.
  EXPECT_EQ(kept.error().kind, ErrorKind::kIo);
  EXPECT_FALSE(fs::exists(tree / "a.txt"));
  // A link to a folder is not a subfolder: removed as a link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree / "to_outside")));
  EXPECT_EQ(ReadFileBytes(tree / "sub" / "b.txt"), "b");
  EXPECT_TRUE(OutsideUntouched());

  // With "sub" out of the way the same mode can remove the folder too. The trailing slash must not
  // change which folder is meant.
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
    // The name given to RemoveFolder. In the bad-name rows it differs from the place where the
    // file is planted.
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
    // Clears what a refused row left behind, since creating a link fails when the name is taken. A
    // link is removed here without following it.
    fs::remove(path);
    std::optional<mfd::test::PlantedLink> planted_file;
    if (c.planted == kFolderLink) fs::create_directory_symlink(outside_, path);
    if (c.planted == kFileLink) planted_file.emplace(path);
    // Bad names get a file at the target as well, so a name wrongly taken for root_ would cost
    // that file and show below.
    if (c.planted == kRegularFile || c.planted == kBadName) PlaceFile(path, "mine");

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
      EXPECT_EQ(ReadFileBytes(path), "mine");
    }
    EXPECT_TRUE(fs::is_directory(root_));
    EXPECT_TRUE(OutsideUntouched());
  }
}

TEST_F(FolderTreeTest, StopsBelowTheDepthLimitAndKeepsWhatLiesDeeper) {
  fs::path deepest = root_ / "tree";
  // The loop runs one time more than the limit: with a limit of 3 the file would lie in
  // tree/d/d/d/d.
  for (int level = 0; level <= mfd::win32::kMaxFolderDepth; ++level) deepest /= "d";
  PlaceFile(deepest / "file", "deep");
  PlaceFile(root_ / "tree" / "top", "top");

  auto result = RemoveFolder((root_ / "tree").string(), FolderContents::kEverything);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ErrorKind::kIo);
  // Reaching the limit does not undo or prevent the work higher up: the file at the top is gone
  // although the call failed.
  EXPECT_FALSE(fs::exists(root_ / "tree" / "top"));
  EXPECT_EQ(ReadFileBytes(deepest / "file"), "deep");
}

}  // namespace
