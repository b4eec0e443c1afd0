// Folders and files made inside a target folder from names that come from
// outside: a link planted anywhere below the target, or a name that climbs
// out of it, never lets anything be made or written outside.

#include "platform/win32/contained_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/other_user.h"
#include "tests/support/planted_link.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace mfd::win32::contained_files_test {

namespace fs = std::filesystem;

class ContainedFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(target_);
    mfd::test::PlantSentinel(outside_);
  }

  // Whether the folder outside the target holds only its sentinel, unchanged.
  bool OutsideUntouched() const { return mfd::test::OnlySentinelIn(outside_); }

  std::string root() const { return target_.string(); }

  fs::path target_ = mfd::test::SandboxDir() / "target";
  fs::path outside_ = mfd::test::SandboxDir() / "outside";
};

TEST_F(ContainedFilesTest, FoldersAndANewFileAreMadeInsideTheTarget) {
  ASSERT_TRUE(MakeContainedFolders(root(), "Scans/2026 12"));
  // Making them again keeps what is there.
  ASSERT_TRUE(MakeContainedFolders(root(), "Scans/2026 12"));
  auto file = CreateContainedFile(root(), "Scans/2026 12/doc-P1.tif");
  ASSERT_TRUE(file) << file.error().message;
  ASSERT_TRUE(WriteAll(*file, "page"));
  EXPECT_EQ(mfd::test::ReadFileBytes(target_ / "Scans/2026 12/doc-P1.tif"), "page");
  EXPECT_TRUE(ContainedEntryExists(root(), "Scans/2026 12/doc-P1.tif"));
  EXPECT_FALSE(ContainedEntryExists(root(), "Scans/2026 12/doc-P2.tif"));

  // A name already taken is never opened again: the old file stays.
  auto again = CreateContainedFile(root(), "Scans/2026 12/doc-P1.tif");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, ErrorKind::kBusy);
  EXPECT_EQ(mfd::test::ReadFileBytes(target_ / "Scans/2026 12/doc-P1.tif"), "page");

  ASSERT_TRUE(RemoveContainedFile(root(), "Scans/2026 12/doc-P1.tif"));
  EXPECT_FALSE(fs::exists(target_ / "Scans/2026 12/doc-P1.tif"));
  auto gone = RemoveContainedFile(root(), "Scans/2026 12/doc-P1.tif");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, ErrorKind::kNotFound);
}

TEST_F(ContainedFilesTest, NamesThatClimbOutOrNameNothingAreRefusedBeforeAnythingIsMade) {
  // Each name would reach outside the target, or names no entry.
  const char* const names[] = {
      "",             // nothing
      ".",            // the target itself
      "..",           // its parent
      "../outside",   // a sibling of the target
      "a/../../outside",
      "/abs",         // an absolute path: an empty first component
      "a//b",         // an empty component
      "a/",           // an empty last component
      "a/./b",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto folders = MakeContainedFolders(root(), name);
    ASSERT_FALSE(folders);
    EXPECT_EQ(folders.error().kind, ErrorKind::kInvalidArgument);
    auto file = CreateContainedFile(root(), name);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, ErrorKind::kInvalidArgument);
    EXPECT_FALSE(ContainedEntryExists(root(), name));
    EXPECT_FALSE(RemoveContainedFile(root(), name));
  }
  EXPECT_TRUE(fs::is_empty(target_));
  EXPECT_TRUE(OutsideUntouched());
}

TEST_F(ContainedFilesTest, ALinkPlantedAtAFolderStepIsRefusedAndNeverFollowed) {
  // The device's folder "Scans" already exists as a link to a folder outside.
  fs::create_directory_symlink(outside_, target_ / "Scans");
  // And a link to a file where a folder step should be.
  fs::create_symlink(outside_ / "sentinel", target_ / "Notes");

  for (const char* folder : {"Scans", "Scans/sub", "Notes", "Notes/sub"}) {
    SCOPED_TRACE(folder);
    auto made = MakeContainedFolders(root(), folder);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind, ErrorKind::kInvalidArgument) << made.error().message;
  }
  for (const char* file : {"Scans/doc.pdf", "Notes/doc.pdf"}) {
    SCOPED_TRACE(file);
    auto created = CreateContainedFile(root(), file);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().kind, ErrorKind::kInvalidArgument) << created.error().message;
    EXPECT_FALSE(ContainedEntryExists(root(), file));
  }
  EXPECT_FALSE(ContainedEntryExists(root(), "Scans/sentinel"));
  EXPECT_FALSE(RemoveContainedFile(root(), "Scans/sentinel"));
  EXPECT_TRUE(OutsideUntouched());
}

TEST_F(ContainedFilesTest, AnOpenedFolderStaysPinnedWhenALinkReplacesItsPath) {
  ASSERT_TRUE(MakeContainedFolders(root(), "Scans"));
  auto root_folder = OpenContainedFolder(root(), "");
  ASSERT_TRUE(root_folder) << root_folder.error().message;
  auto folder = OpenContainedFolder(root(), "Scans");
  ASSERT_TRUE(folder) << folder.error().message;
  // The folder is swapped for a link to the outside after it was opened:
  // names through the descriptor still land in the folder first opened.
  fs::rename(target_ / "Scans", target_ / "Moved");
  fs::create_directory_symlink(outside_, target_ / "Scans");
  const std::string pinned = "/proc/self/fd/" + std::to_string(folder->get()) + "/doc.pdf";
  std::ofstream(pinned) << "page";
  EXPECT_EQ(mfd::test::ReadFileBytes(target_ / "Moved" / "doc.pdf"), "page");
  EXPECT_TRUE(OutsideUntouched());

  for (const char* refused : {"Scans", "..", "Moved/../..", "Missing"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(OpenContainedFolder(root(), refused));
  }
}

TEST_F(ContainedFilesTest, ALinkPlantedAtTheFileNameIsNeitherWrittenNorFollowed) {
  const mfd::test::PlantedLink planted(target_ / "doc.pdf");
  auto created = CreateContainedFile(root(), "doc.pdf");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().kind, ErrorKind::kBusy);
  EXPECT_TRUE(planted.VictimUntouched());
  // It counts as taken, so a unique name is looked for beside it.
  EXPECT_TRUE(ContainedEntryExists(root(), "doc.pdf"));

  // A dangling link: creating through it would make a file where it points.
  fs::create_symlink(outside_ / "made-through-link", target_ / "dangling.pdf");
  auto dangling = CreateContainedFile(root(), "dangling.pdf");
  ASSERT_FALSE(dangling);
  EXPECT_TRUE(ContainedEntryExists(root(), "dangling.pdf"));
  EXPECT_TRUE(OutsideUntouched());

  // Removing the name removes the link alone.
  ASSERT_TRUE(RemoveContainedFile(root(), "doc.pdf"));
  EXPECT_FALSE(fs::is_symlink(target_ / "doc.pdf"));
  EXPECT_TRUE(planted.VictimUntouched());
}

TEST_F(ContainedFilesTest, AFolderIsNotRemovedAsAFileAndAMissingTargetIsReported) {
  ASSERT_TRUE(MakeContainedFolders(root(), "Scans"));
  auto removed = RemoveContainedFile(root(), "Scans");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().kind, ErrorKind::kInvalidArgument);
  EXPECT_TRUE(fs::is_directory(target_ / "Scans"));

  const std::string missing = (mfd::test::SandboxDir() / "no-such-target").string();
  auto made = MakeContainedFolders(missing, "Scans");
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().kind, ErrorKind::kNotFound);
  EXPECT_FALSE(fs::exists(missing));
  // A file missing its folder is not given one.
  auto file = CreateContainedFile(root(), "Other/doc.pdf");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, ErrorKind::kNotFound);
}

TEST_F(ContainedFilesTest, NewFilesAndFoldersTakeTheUsualModesUnderTheUmask) {
  const mode_t old = ::umask(022);
  ASSERT_TRUE(MakeContainedFolders(root(), "Scans"));
  auto file = CreateContainedFile(root(), "Scans/doc.tif");
  ::umask(old);
  ASSERT_TRUE(file);
  struct stat info {};
  ASSERT_EQ(::stat((target_ / "Scans").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  ASSERT_EQ(::stat((target_ / "Scans/doc.tif").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// Steps by name in a held folder act in that folder wherever it has been
// moved, on the entry itself (a link, never its target).
TEST_F(ContainedFilesTest, StepsByNameActInTheHeldFolderWhereverItWent) {
  ASSERT_TRUE(MakeContainedFolders(root(), "Scans"));
  auto folder = OpenContainedFolder(root(), "Scans");
  ASSERT_TRUE(folder) << folder.error().message;
  std::ofstream(target_ / "Scans" / "doc.pdf") << "page";
  fs::create_directory(target_ / "Scans" / "sub");
  fs::rename(target_ / "Scans", target_ / "Moved");
  fs::create_directory_symlink(outside_, target_ / "Scans");
  fs::create_symlink(outside_ / "sentinel", target_ / "Moved" / "link");

  EXPECT_EQ(CurrentPathOf(*folder), fs::canonical(target_ / "Moved").string());
  EXPECT_TRUE(EntryExistsIn(*folder, "doc.pdf"));
  EXPECT_TRUE(EntryExistsIn(*folder, "link"));
  EXPECT_FALSE(EntryExistsIn(*folder, "sentinel"));
  for (const char* refused : {"", ".", "..", "sub/x"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(EntryExistsIn(*folder, refused));
    EXPECT_FALSE(RemoveFileIn(*folder, refused));
  }
  // A folder at the name cannot be replaced by a file; a file of this
  // user's in a folder that is not sticky can.
  EXPECT_TRUE(NameTakenByOthers(*folder, "sub"));
  EXPECT_FALSE(NameTakenByOthers(*folder, "doc.pdf"));
  EXPECT_FALSE(NameTakenByOthers(*folder, "missing"));

  auto folder_removal = RemoveFileIn(*folder, "sub");
  ASSERT_FALSE(folder_removal);
  EXPECT_EQ(folder_removal.error().kind, ErrorKind::kInvalidArgument);
  EXPECT_TRUE(RemoveFileIn(*folder, "link"));
  EXPECT_TRUE(RemoveFileIn(*folder, "doc.pdf"));
  EXPECT_FALSE(fs::exists(target_ / "Moved" / "doc.pdf"));
  EXPECT_TRUE(OutsideUntouched());
  auto missing = RemoveFileIn(*folder, "doc.pdf");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::kNotFound);
}

// In a shared sticky folder another user's entry is taken: a rename of
// this user's file over it would be refused (or, for root, would replace
// what belongs to someone else).
TEST_F(ContainedFilesTest, AnotherUsersEntryInAStickyFolderIsTaken) {
  const auto other = mfd::test::MakeOtherUser();
  if (!other) GTEST_SKIP() << "another user's entry needs root";
  const fs::path shared = target_ / "shared";
  fs::create_directories(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  fs::create_symlink(outside_ / "sentinel", shared / "theirs.pdf");
  ASSERT_EQ(::lchown((shared / "theirs.pdf").c_str(), other->uid, other->gid), 0);
  std::ofstream(shared / "mine.pdf") << "mine";
  auto folder = OpenContainedFolder(root(), "shared");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(NameTakenByOthers(*folder, "theirs.pdf"));
  EXPECT_FALSE(NameTakenByOthers(*folder, "mine.pdf"));
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);  // no longer sticky: replaceable
  EXPECT_FALSE(NameTakenByOthers(*folder, "theirs.pdf"));
}

// A folder its user may write but not list (0300, a 1733 drop folder)
// takes files: search rights suffice to hold it. Run as the second user,
// since root may list any folder.
TEST_F(ContainedFilesTest, AFolderTheUserMayWriteButNotListTakesFiles) {
  const auto user = mfd::test::MakeOtherUser();
  if (!user) GTEST_SKIP() << "a second user needs root";
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "own folder 0300" : "drop folder 1733");
    const fs::path drop = target_ / (own ? "own" : "drop");
    fs::create_directories(drop);
    if (own) {
      ASSERT_EQ(::chown(drop.c_str(), user->uid, user->gid), 0);
    }
    ASSERT_EQ(::chmod(drop.c_str(), own ? 0300 : 01733), 0);
    const std::string root_path = drop.string();
    const int status = mfd::test::RunAsOtherUser(*user, [&] {
      auto folder = OpenContainedFolder(root_path, "");
      if (!folder) return 1;
      auto file = CreateContainedFile("/proc/self/fd/" + std::to_string(folder->get()), "doc.pdf");
      if (!file || !WriteAll(*file, "page")) return 2;
      return EntryExistsIn(*folder, "doc.pdf") ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(mfd::test::ReadFileBytes(drop / "doc.pdf"), "page");
  }
}

}  // namespace mfd::win32::contained_files_test
