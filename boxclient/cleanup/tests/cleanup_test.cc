#include "boxclient/cleanup/shlib_cleanup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/win32/runtime_dir.h"
#include "platform/win32/sync.h"
#include "tests/support/other_user.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/wait.h"

namespace {

namespace fs = std::filesystem;
using mfd::test::PlaceFile;
using mfd::test::ReadFileBytes;
using Clock = std::chrono::steady_clock;
using mfd::registry::Key;
using mfd::win32::ScopedHandle;

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr char kSentinelText[] = "not the browser's\n";
constexpr char kGuidA[] = "0f8b6c52-3d1e-4a7b-9c2d-1e2f3a4b5c6d";
constexpr char kGuidB[] = "a1b2c3d4-e5f6-4789-8abc-def012345678";
constexpr char kGuidC[] = "11111111-2222-4333-8444-555555555555";
constexpr char kGuidD[] = "99999999-8888-4777-b666-555555555555";
constexpr char kGuidE[] = "abcdefab-cdef-4abc-9def-abcdefabcdef";
constexpr char kGuidF[] = "00000000-0000-4000-8000-000000000001";

fs::path TempDir() { return mfd::test::SandboxDir() / "tmp"; }
fs::path Probe() { return mfd::test::ProgramDir() / "boxlib_cleanup_probe"; }

Key TempKey() { return Key::Create(HKEY_CURRENT_USER, kCleanupTempKey); }

// The instance, gone at the end of the test as with the browser's end.
using CleanupPtr = std::shared_ptr<CSHLIBCleanup>;

// The browser folders in the temporary folder.
std::set<std::string> BrowserFolders() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(TempDir())) {
    if (IsTempFolderName(entry.path().filename().string())) names.insert(entry.path().filename());
  }
  return names;
}

// One sweep on a thread of its own, given up after `limit`: a sweep that
// hangs fails the test instead of hanging it (the thread is then left to
// the process's end, its run flag cleared).
std::optional<SweepOutcome> SweepWithin(std::chrono::seconds limit) {
  struct Shared {
    std::atomic<bool> run{true};
    std::atomic<bool> done{false};
    SweepOutcome outcome = SweepOutcome::kDone;
  };
  auto shared = std::make_shared<Shared>();
  std::thread sweep([shared] {
    shared->outcome = SweepLeftovers(shared->run);
    shared->done.store(true);
  });
  if (!mfd::test::WaitUntil([&] { return shared->done.load(); }, limit)) {
    shared->run.store(false);
    sweep.detach();
    return std::nullopt;
  }
  sweep.join();
  return shared->outcome;
}

// A process that holds "FDMUTEX" until it is killed.
class MutexHolder {
 public:
  MutexHolder() {
    ScopedHandle held(CreateEvent(nullptr, TRUE, FALSE, "cleanup_test.held"));
    process_ = std::make_unique<mfd::test::ProgramProcess>(Probe(), "hold cleanup_test.held");
    holding_ = WaitForSingleObject(held.get(), 20000) == WAIT_OBJECT_0;
  }
  bool holding() const { return holding_; }
  void Kill() { process_.reset(); }

 private:
  std::unique_ptr<mfd::test::ProgramProcess> process_;
  bool holding_ = false;
};

TEST(CleanupNameTest, OnlyFolderAndLowerCaseGuidText) {
  const std::string folder = "Folder";
  struct Case {
    std::string name;
    bool ours;
  } cases[] = {
      {folder + kGuidA, true},
      {folder + kGuidB, true},
      {folder + "0F8B6C52-3D1E-4A7B-9C2D-1E2F3A4B5C6D", false},  // upper case
      {folder + "{" + kGuidA + "}", false},                     // braces
      {folder + std::string(kGuidA).substr(1), false},          // 35 characters
      {folder + kGuidA + "0", false},                           // 37 characters
      {folder + kGuidA + "/../x", false},                       // a path, not a name
      {folder + "0f8b6c52+3d1e-4a7b-9c2d-1e2f3a4b5c6d", false},  // no hyphen
      {folder + "0f8b6c52-3d1e-4a7b-9c2d-1e2f3a4b5c6g", false},  // not hexadecimal
      {folder + "0f8b6c523-d1e-4a7b-9c2d-1e2f3a4b5c6d", false},  // hyphen moved
      {"folder" + std::string(kGuidA), false},
      {"..\\victim", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsTempFolderName(c.name), c.ours);
  }
}

TEST(TemporaryFolderTest, OneFolderPerProcessPrivateAndDifferent) {
  mfd::test::ProgramProcess first(Probe(), "keep");
  mfd::test::ProgramProcess second(Probe(), "keep");
  ASSERT_TRUE(mfd::test::WaitUntil([] { return BrowserFolders().size() == 2; }, kDeadline));
  for (const std::string& name : BrowserFolders()) {
    SCOPED_TRACE(name);
    struct stat info {};
    ASSERT_EQ(::lstat((TempDir() / name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
  }

  // Within a process: one instance, one folder however often asked.
  CleanupPtr cleanup(GetCleanup());
  ASSERT_NE(cleanup, nullptr);
  EXPECT_EQ(GetCleanup(), cleanup);
  std::string path = "poison";
  ASSERT_EQ(cleanup->GetTempFolder(path), 1);
  std::string again;
  ASSERT_EQ(cleanup->GetTempFolder(again), 1);
  EXPECT_EQ(again, path);
  EXPECT_EQ(fs::path(path).parent_path(), TempDir());
  EXPECT_TRUE(IsTempFolderName(fs::path(path).filename().string()));
  EXPECT_EQ(BrowserFolders().size(), 3u);
}

// A temporary folder in which, or above which, another user could rename
// the browser folder and put his own in its place is not used: the folder
// is made in the private runtime folder instead, and why is traced. The
// browser folder still works and goes at close.
TEST(TemporaryFolderTest, OneOthersCouldRenameInGivesWayToTheRuntimeFolder) {
  const fs::path sandbox = mfd::test::SandboxDir();
  const std::string fallback = mfd::win32::PrivateRuntimeFolder("tmp").value();
  struct Case {
    const char* what;
    mode_t above;  // of the folder holding the temporary folder
    mode_t temp;   // of the temporary folder
    bool other_users;
    bool used;
    const char* traced;
  } cases[] = {
      {"closed to others", 0755, 0700, false, true, nullptr},
      {"sticky and world-writable, like /tmp", 0755, 01777, false, true, nullptr},
      {"world-writable", 0755, 0777, false, false, "is writable by other users and not sticky"},
      {"below a group-writable folder", 0775, 0755, false, false,
       "is writable by other users and not sticky"},
      {"another user's", 0755, 0755, true, false, "belongs to another user"},
  };
  const auto other = mfd::test::MakeOtherUser();
  ::setenv("TRACE", "1", 1);
  // The refusal is traced once per process, so only this process's first
  // fallback shows it: a repeated run of this test (--gtest_repeat) finds it
  // traced already.
  static bool traced = false;
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.other_users && !other) {
      std::cout << "[  SKIPPED ] " << c.what << ": needs root to act as a second user\n";
      continue;
    }
    const fs::path above = sandbox / ("above" + std::to_string(row++));
    const fs::path temp = above / "tmp";
    fs::create_directories(temp);
    ASSERT_EQ(::chmod(above.c_str(), c.above), 0);
    ASSERT_EQ(::chmod(temp.c_str(), c.temp), 0);
    if (c.other_users) {
      ASSERT_EQ(::chown(temp.c_str(), other->uid, other->gid), 0);
    }
    ::setenv("TMPDIR", temp.c_str(), 1);
    // Until the sweep thread, which opens the temporary folder too, has ended.
    testing::internal::CaptureStderr();
    CleanupPtr cleanup(GetCleanup());
    std::string path;
    const int made = cleanup ? cleanup->GetTempFolder(path) : -1;
    const bool temp_untouched = fs::is_empty(temp);
    std::string written;
    int removed = 0;
    if (made == 1) {
      // Reached through its descriptor, the folder is the one made.
      PlaceFile(fs::path(cleanup->held_path()) / "Dummy1.bmp", "bitmap");
      written = ReadFileBytes(fs::path(path) / "Dummy1.bmp");
      cleanup->StopSweep();
      removed = cleanup->RemoveTempFolder();
    }
    cleanup.reset();
    const std::string trace = testing::internal::GetCapturedStderr();
    ASSERT_EQ(made, 1) << trace;
    EXPECT_EQ(fs::path(path).parent_path(), c.used ? temp : fs::path(fallback));
    EXPECT_EQ(temp_untouched, !c.used);
    EXPECT_EQ(written, "bitmap");
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(fs::exists(path));
    // By the first row that falls back.
    if (c.traced != nullptr && !traced) {
      EXPECT_NE(trace.find(temp.string()), std::string::npos) << trace;
      EXPECT_NE(trace.find(c.traced), std::string::npos) << trace;
      traced = true;
    }
  }
  ::unsetenv("TRACE");
}

TEST(TemporaryFolderTest, RemovedAtCloseOrRecordedWhenItCannotBe) {
  PlaceFile(mfd::test::SandboxDir() / "outside" / "sentinel", kSentinelText);
  enum Inside { kEmpty, kFilesAndLinks, kSubfolder };
  struct Case {
    const char* what;
    Inside inside;
    int removed;
  } cases[] = {
      {"empty", kEmpty, 1},
      {"files and links", kFilesAndLinks, 1},
      // Subfolders are never descended into: the folder stays, recorded.
      {"a subfolder", kSubfolder, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CleanupPtr cleanup(GetCleanup());
    ASSERT_NE(cleanup, nullptr);
    std::string path;
    ASSERT_EQ(cleanup->GetTempFolder(path), 1);
    const std::string name = fs::path(path).filename();
    if (c.inside == kFilesAndLinks) {
      PlaceFile(fs::path(path) / "Dummy0.bmp", "bitmap");
      fs::create_symlink(mfd::test::SandboxDir() / "outside" / "sentinel", fs::path(path) / "file_link");
      fs::create_directory_symlink(mfd::test::SandboxDir() / "outside", fs::path(path) / "folder_link");
    }
    if (c.inside == kSubfolder) PlaceFile(fs::path(path) / "sub" / "page.bmp", "page");

    cleanup->StopSweep();
    EXPECT_EQ(cleanup->RemoveTempFolder(), c.removed);
    cleanup.reset();
    EXPECT_EQ(fs::exists(path), c.removed == 0);
    EXPECT_EQ(TempKey().GetDword(name), c.removed == 0 ? std::optional<DWORD>(0) : std::nullopt);
    EXPECT_EQ(ReadFileBytes(mfd::test::SandboxDir() / "outside" / "sentinel"), kSentinelText);
  }
}

TEST(TemporaryFolderTest, WithNoFolderMadeNothingIsTouched) {
  PlaceFile(TempDir() / "someone_elses.txt", kSentinelText);
  {
    CleanupPtr cleanup(GetCleanup());
    ASSERT_NE(cleanup, nullptr);
    EXPECT_EQ(cleanup->RemoveTempFolder(), 1);
  }
  // A temporary folder that is missing: no folder can be made.
  const std::string missing = (mfd::test::SandboxDir() / "no_such_tmp").string();
  ::setenv("TMPDIR", missing.c_str(), 1);
  {
    CleanupPtr cleanup(GetCleanup());
    ASSERT_NE(cleanup, nullptr);
    std::string path = "poison";
    EXPECT_EQ(cleanup->GetTempFolder(path), 0);
    EXPECT_EQ(path, "");
    EXPECT_EQ(cleanup->RemoveTempFolder(), 1);
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(ReadFileBytes(TempDir() / "someone_elses.txt"), kSentinelText);
  EXPECT_TRUE(TempKey().ValueNames().empty());
}

TEST(TemporaryFolderTest, NoInstanceWithoutItsRegistryKey) {
  // A relative registry folder is refused: the Temp key cannot be made.
  ::setenv("REGISTRY_ROOT", "relative/registry", 1);
  EXPECT_EQ(GetCleanup(), nullptr);
  EXPECT_EQ(RecordLeftover((std::string("Folder") + kGuidA).c_str(), 0), 0);
  EXPECT_EQ(RecordLeftover(nullptr, 0), 0);
  std::atomic<bool> run{true};
  EXPECT_EQ(SweepLeftovers(run), SweepOutcome::kNoKey);
  EXPECT_EQ(DeleteFolderFiles(nullptr), 0);
}

TEST(SweepTest, ActsOnlyOnItsOwnFoldersAndNeverThroughALink) {
  const fs::path temp = TempDir();
  const fs::path sandbox = mfd::test::SandboxDir();
  const std::string folder = "Folder";
  // What lies where, and what the sweep must leave.
  PlaceFile(sandbox / "victim" / "sentinel", kSentinelText);         // temp + "../victim"
  PlaceFile(temp / "..\\victim" / "sentinel", kSentinelText);        // a name with a backslash
  PlaceFile(temp / "x" / "sentinel", kSentinelText);                 // temp + "Folder<guid>/../x"
  PlaceFile(temp / (folder + kGuidA) / "sentinel", kSentinelText);   // reached only by bad names
  PlaceFile(sandbox / "linked" / "sentinel", kSentinelText);         // behind planted links
  PlaceFile(temp / (folder + "0F8B6C52-3D1E-4A7B-9C2D-1E2F3A4B5C6D") / "sentinel", kSentinelText);
  fs::create_directory_symlink(sandbox / "linked", temp / (folder + kGuidB));
  PlaceFile(temp / (folder + kGuidC) / "Dummy1.bmp", "bitmap");
  fs::create_directory_symlink(sandbox / "linked", temp / (folder + kGuidC) / "inner_link");
  fs::create_symlink(sandbox / "linked" / "sentinel", temp / (folder + kGuidC) / "file_link");
  PlaceFile(temp / (folder + kGuidD) / "sub" / "page.bmp", "page");
  // kGuidE: a leftover that vanished.

  struct Value {
    std::string name;
    DWORD type;
    DWORD dword;
    bool stays;  // the value after the sweep
  } values[] = {
      {"../victim", REG_DWORD, 0, true},
      {"..\\victim", REG_DWORD, 0, true},
      {folder + kGuidA + "/../x", REG_DWORD, 0, true},
      {folder + "0F8B6C52-3D1E-4A7B-9C2D-1E2F3A4B5C6D", REG_DWORD, 0, true},
      {folder + kGuidA, REG_SZ, 0, true},      // not a REG_DWORD
      {folder + kGuidF, REG_DWORD, 1, true},   // not 0
      {folder + kGuidB, REG_DWORD, 0, false},  // a link: removed as a link
      {folder + kGuidC, REG_DWORD, 0, false},  // links inside: removed as links
      {folder + kGuidD, REG_DWORD, 0, true},   // a subfolder inside: kept
      {folder + kGuidE, REG_DWORD, 0, false},  // gone already: value dropped
  };
  {
    Key key = TempKey();
    for (const Value& v : values) {
      LONG status = v.type == REG_SZ ? key.SetString(v.name, "0") : key.SetDword(v.name, v.dword);
      ASSERT_EQ(status, ERROR_SUCCESS) << v.name;
    }
  }
  PlaceFile(temp / (folder + kGuidF) / "sentinel", kSentinelText);

  // A cleared run flag does nothing at all.
  std::atomic<bool> stopped{false};
  EXPECT_EQ(SweepLeftovers(stopped), SweepOutcome::kStopped);
  EXPECT_TRUE(fs::exists(fs::symlink_status(temp / (folder + kGuidB))));

  std::atomic<bool> run{true};
  EXPECT_EQ(SweepLeftovers(run), SweepOutcome::kDone);
  Key key = TempKey();
  for (const Value& v : values) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(key.GetType(v.name).has_value(), v.stays);
  }
  for (const fs::path& sentinel :
       {sandbox / "victim" / "sentinel", temp / "..\\victim" / "sentinel", temp / "x" / "sentinel",
        temp / (folder + kGuidA) / "sentinel", sandbox / "linked" / "sentinel",
        temp / (folder + "0F8B6C52-3D1E-4A7B-9C2D-1E2F3A4B5C6D") / "sentinel",
        temp / (folder + kGuidF) / "sentinel"}) {
    SCOPED_TRACE(sentinel);
    EXPECT_EQ(ReadFileBytes(sentinel), kSentinelText);
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / (folder + kGuidB))));
  EXPECT_FALSE(fs::exists(temp / (folder + kGuidC)));
  EXPECT_EQ(ReadFileBytes(temp / (folder + kGuidD) / "sub" / "page.bmp"), "page");

  // Once its subfolder is gone, the kept leftover goes with the next sweep.
  fs::remove_all(temp / (folder + kGuidD) / "sub");
  EXPECT_EQ(SweepLeftovers(run), SweepOutcome::kDone);
  EXPECT_FALSE(fs::exists(temp / (folder + kGuidD)));
  EXPECT_FALSE(TempKey().GetType(folder + kGuidD).has_value());
}

TEST(SweepTest, AnotherProcessHoldingTheMutexForEverDelaysNothingLong) {
  const std::string leftover = std::string("Folder") + kGuidA;
  PlaceFile(TempDir() / leftover / "Dummy0.bmp", "bitmap");
  ASSERT_EQ(TempKey().SetDword(leftover, 0), ERROR_SUCCESS);
  MutexHolder holder;
  ASSERT_TRUE(holder.holding());

  // The sweep gives up after its bounded wait and leaves everything.
  auto start = Clock::now();
  EXPECT_EQ(SweepWithin(std::chrono::seconds(20)), SweepOutcome::kMutexBusy);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(kFdMutexWaitMs));
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_TRUE(fs::exists(TempDir() / leftover / "Dummy0.bmp"));

  // A browser that starts and closes meanwhile, its folder stuck: the close
  // ends in time and its folder is still recorded.
  start = Clock::now();
  mfd::test::ProgramRun closed = mfd::test::RunProgram(Probe(), {"close", "stuck"});
  EXPECT_TRUE(closed.ended);
  EXPECT_EQ(closed.exit_code, 0) << closed.errors;
  EXPECT_EQ(closed.output, "removed=0\n");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(BrowserFolders().size(), 2u);
  EXPECT_EQ(TempKey().ValueNames().size(), 2u);
}

TEST(SweepTest, MutexOfAKilledHolderLetsTheNextSweepRun) {
  const std::string leftover = std::string("Folder") + kGuidB;
  PlaceFile(TempDir() / leftover / "Dummy0.bmp", "bitmap");
  ASSERT_EQ(TempKey().SetDword(leftover, 0), ERROR_SUCCESS);
  MutexHolder holder;
  ASSERT_TRUE(holder.holding());
  holder.Kill();

  // The browser's own sweep thread takes the abandoned mutex.
  CleanupPtr cleanup(GetCleanup());
  ASSERT_NE(cleanup, nullptr);
  EXPECT_TRUE(mfd::test::WaitUntil(
      [&] { return !TempKey().GetType(leftover).has_value(); }, kDeadline));
  EXPECT_FALSE(fs::exists(TempDir() / leftover));
}

}  // namespace
