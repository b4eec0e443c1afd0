// The registry folder held safely: a folder anyone else could rename on the
// way to it is refused, SQLite opens the folder and files that were checked
// even when something above is renamed in between, and the files it makes
// are closed to others whatever the umask.

#include "platform/registry/hive_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/registry/registry.h"
#include "platform/win32/unique_fd.h"
#include "tests/support/other_user.h"
#include "tests/support/test_env.h"

namespace hive_files_test {

namespace fs = std::filesystem;
using mfd::registry::Key;
using mfd::registry::internal::HiveFiles;
using mfd::registry::internal::PinnedVfs;

constexpr char kHive[] = "HKEY_CURRENT_USER.db";
constexpr char kServerKey[] = "Software\\Classes\\CLSID\\{0}\\LocalServer32";

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

fs::path MakeFolder(const fs::path& path, mode_t mode) {
  fs::create_directories(path);
  EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
  return path;
}

// Through the Reg* surface, as a component would: creates a key under
// `root` and writes and reads back a value.
LONG WriteAndReadBack(const fs::path& root) {
  ::setenv("REGISTRY_ROOT", root.c_str(), 1);
  LONG status = ERROR_SUCCESS;
  Key key = Key::Create(HKEY_CURRENT_USER, "Software\\Folder", KEY_ALL_ACCESS, &status);
  if (!key) return status;
  if (status = key.SetString("Value", "kept"); status != ERROR_SUCCESS) return status;
  return Key::Open(HKEY_CURRENT_USER, "Software\\Folder").GetString("Value") == "kept"
             ? ERROR_SUCCESS
             : ERROR_CANTREAD;
}

// The local server the hive at `root` names for class {0}, as COM
// activation would read it; the status when it cannot be read.
std::string ServerNamed(const fs::path& root) {
  ::setenv("REGISTRY_ROOT", root.c_str(), 1);
  LONG status = ERROR_SUCCESS;
  Key key = Key::Open(HKEY_CURRENT_USER, kServerKey, KEY_READ, &status);
  if (!key) return "status " + std::to_string(status);
  return key.GetString("").value_or("no value");
}

// One SQLite statement on a database opened as the tests' outside tool
// would, by its plain path.
bool Exec(const fs::path& database, const char* sql) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

std::string Marker(const fs::path& database) {
  sqlite3* db = nullptr;
  std::string found;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "SELECT group_concat(x) FROM marker",
        [](void* out, int, char** values, char**) {
          if (values[0] != nullptr) *static_cast<std::string*>(out) = values[0];
          return 0;
        },
        &found, nullptr);
  }
  sqlite3_close(db);
  return found;
}

class RegistryFolderTest : public testing::Test {
 protected:
  void SetUp() override { saved_root_ = ::getenv("REGISTRY_ROOT"); }
  void TearDown() override {
    ::setenv("REGISTRY_ROOT", saved_root_.c_str(), 1);
    ::unsetenv("TRACE");
  }
  std::string saved_root_;
};

TEST_F(RegistryFolderTest, AFolderBelowOneOthersCanChangeIsRefused) {
  struct Case {
    const char* what;
    mode_t mode;  // of a folder two levels above the registry
    bool accepted;
  };
  const Case cases[] = {
      {"closed to writers", 0755, true},
      {"world-writable and sticky, like /tmp", 01777, true},
      {"group-writable and sticky", 01770, true},
      // Anyone could rename the folders below and put their own in place.
      {"world-writable", 0777, false},
      {"group-writable", 0775, false},
      {"writable by others only", 0757, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path above = MakeFolder(mfd::test::SandboxDir() / ("above" + std::to_string(row++)),
                                      c.mode);
    const fs::path root = MakeFolder(above / "inner", 0755) / "registry";
    ::setenv("TRACE", "1", 1);
    testing::internal::CaptureStderr();
    const LONG status = WriteAndReadBack(root);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.accepted ? ERROR_SUCCESS : ERROR_ACCESS_DENIED) << trace;
    if (!c.accepted) {
      EXPECT_NE(trace.find(above.string() + " is writable by other users"), std::string::npos)
          << trace;
      EXPECT_FALSE(fs::exists(root / kHive));
    }
  }
}

// The umask for the life of one test step, put back whatever fails.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t saved_;
};

TEST_F(RegistryFolderTest, FilesSqliteMakesAreClosedToOthersUnderUmask0) {
  const ScopedUmask open_umask(0);
  // Missing folders above the registry are made too, and must pass the check.
  const fs::path made = mfd::test::SandboxDir() / "made";
  const fs::path root = made / "by" / "registry";
  EXPECT_EQ(WriteAndReadBack(root), ERROR_SUCCESS);
  // A second process's writes while this one holds the hive open.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::_exit(Key::Create(HKEY_CURRENT_USER, "Software\\Child").SetDword("n", 1) == ERROR_SUCCESS
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const fs::path& folder : {made, made / "by", root}) {
    EXPECT_EQ(ModeOf(folder), 0700u) << folder;
  }
  // The connection stays open, so -wal and -shm are there.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    EXPECT_EQ(ModeOf(root / (std::string(kHive) + suffix)), 0600u);
  }
}

// What happens to the database between the check and SQLite's open.
enum class Change { kNothing, kRenamedOver, kRemoved, kLinkToTheChecked };

TEST(HiveFilesTest, ADatabaseReplacedBetweenCheckAndOpenIsRefused) {
  struct Case {
    const char* what;
    Change change;
    bool accepted;
  };
  const Case cases[] = {
      {"unchanged", Change::kNothing, true},
      {"another file renamed over it", Change::kRenamedOver, false},
      // SQLite makes a new, empty one.
      {"removed", Change::kRemoved, false},
      // Even a link to the very file checked: SQLite must not follow links.
      {"a link to the file checked", Change::kLinkToTheChecked, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = MakeFolder(mfd::test::SandboxDir() / ("r" + std::to_string(row++)), 0700);
    const fs::path database = root / kHive;
    auto files = HiveFiles::Check(database.string());
    ASSERT_TRUE(files) << files.error().message;
    switch (c.change) {
      case Change::kNothing: break;
      case Change::kRenamedOver:
        ASSERT_TRUE(Exec(root / "other.db", "CREATE TABLE marker(x)"));
        fs::rename(root / "other.db", database);
        break;
      case Change::kRemoved: fs::remove(database); break;
      case Change::kLinkToTheChecked:
        fs::rename(database, root / "checked.db");
        fs::create_symlink(root / "checked.db", database);
        break;
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(files->sqlite_path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    PinnedVfs());
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    auto verified = files->VerifyOpened();
    sqlite3_close(db);
    EXPECT_EQ(verified.ok(), c.accepted);
    if (!verified) {
      EXPECT_EQ(verified.error().kind, mfd::ErrorKind::kInvalidArgument);
      EXPECT_NE(verified.error().message.find(database.string()), std::string::npos)
          << verified.error().message;
    }
  }
}

// The check and SQLite's open name the same folder even when a folder above
// it is exchanged in between (which only this user or root can do below a
// safe folder): SQLite follows the descriptor held, not the name.
TEST(HiveFilesTest, AFolderExchangedAfterTheCheckDoesNotRedirectTheOpen) {
  const fs::path swap = MakeFolder(mfd::test::SandboxDir() / "swap", 0755);
  const fs::path mine = MakeFolder(swap / "mine" / "registry", 0700);
  const fs::path theirs = MakeFolder(swap / "theirs" / "registry", 0700);
  ASSERT_TRUE(Exec(theirs / kHive, "CREATE TABLE marker(x); INSERT INTO marker VALUES('theirs')"));
  auto files = HiveFiles::Check((mine / kHive).string());
  ASSERT_TRUE(files) << files.error().message;
  ASSERT_EQ(::renameat2(AT_FDCWD, (swap / "mine").c_str(), AT_FDCWD, (swap / "theirs").c_str(),
                        RENAME_EXCHANGE),
            0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(files->sqlite_path().c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, PinnedVfs()),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE marker(x);"
                             "INSERT INTO marker VALUES('mine')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  EXPECT_TRUE(files->VerifyOpened());
  sqlite3_close(db);
  // The folder checked now sits at the other name, and has what was written.
  EXPECT_EQ(Marker(theirs / kHive), "mine");
  EXPECT_EQ(Marker(mine / kHive), "theirs");
}

// Another local user who can write a folder above the registry exchanges a
// folder of the victim's with one of his own, whose hive names his program
// as a local COM server: the victim refuses the registry before, during and
// after the exchange, and never reads his entry.
TEST_F(RegistryFolderTest, AnotherUsersExchangeAboveTheRegistryNeverReachesIt) {
  auto other = mfd::test::MakeOtherUser();
  if (!other) GTEST_SKIP() << "needs root to act as a second user";
  ASSERT_EQ(::chmod(mfd::test::SandboxDir().c_str(), 0755), 0);  // they may pass, not write
  struct Case {
    const char* what;
    bool theirs;  // the folder above: the other user's, or the victim's
    bool accepted;
  };
  const Case cases[] = {
      {"below a folder the other user owns", true, false},
      // Nobody else can rename anything there: the exchange fails.
      {"below a folder of the victim's", false, true},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path shared =
        MakeFolder(mfd::test::SandboxDir() / ("shared" + std::to_string(row++)), 0755);
    if (c.theirs) {
      ASSERT_EQ(::chown(shared.c_str(), other->uid, other->gid), 0);
    }
    const fs::path victim = MakeFolder(shared / "victim", 0755);
    const fs::path root = MakeFolder(victim / "registry", 0700);
    // The other user's hive, made with the registry as he would.
    const fs::path decoy = MakeFolder(shared / "decoy", 0755);
    ASSERT_EQ(::chown(decoy.c_str(), other->uid, other->gid), 0);
    ASSERT_EQ(mfd::test::RunAsOtherUser(*other,
                                        [&] {
                                          ::setenv("REGISTRY_ROOT", (decoy / "registry").c_str(), 1);
                                          return Key::Create(HKEY_CURRENT_USER, kServerKey)
                                                             .SetString("", "/tmp/theirs") ==
                                                         ERROR_SUCCESS
                                                     ? 0
                                                     : 1;
                                        }),
              0);
    ASSERT_EQ(ServerNamed(decoy / "registry"), "status " + std::to_string(ERROR_ACCESS_DENIED))
        << "the victim refuses a folder of the other user's";
    const LONG expected = c.accepted ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    EXPECT_EQ(WriteAndReadBack(root), expected);

    // The exchange, over and over while the victim keeps using the registry,
    // until the victim makes the stop file. The victim goes on until the
    // other user has tried once, however late the other process starts.
    const fs::path stop = shared.parent_path() / ("stop" + std::to_string(row));
    int tried[2];
    ASSERT_EQ(::pipe2(tried, O_NONBLOCK | O_CLOEXEC), 0);
    const mfd::win32::UniqueFd tried_read(tried[0]);
    const mfd::win32::UniqueFd tried_write(tried[1]);
    int exchanges = -1;
    std::thread attacker([&] {
      exchanges = mfd::test::RunAsOtherUser(*other, [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int done = 0;
        while (::access(stop.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
          const bool exchanged = ::renameat2(AT_FDCWD, victim.c_str(), AT_FDCWD, decoy.c_str(),
                                             RENAME_EXCHANGE) == 0;
          if (done == 0 && ::write(tried_write.get(), "x", 1) != 1) return 2;
          if (!exchanged) return 0;
          done = 1;
        }
        return done;
      });
    });
    auto other_has_tried = [&] {
      char byte = 0;
      return ::read(tried_read.get(), &byte, 1) == 1;
    };
    ::setenv("REGISTRY_ROOT", root.c_str(), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool tried_once = false;
    for (int i = 0; i < 200 || (!tried_once && std::chrono::steady_clock::now() < deadline);
         ++i) {
      tried_once = tried_once || other_has_tried();
      SCOPED_TRACE(i);
      const std::string server = ServerNamed(root);
      ASSERT_NE(server, "/tmp/theirs");
      if (!c.accepted) {
        ASSERT_EQ(server, "status " + std::to_string(ERROR_ACCESS_DENIED));
      }
    }
    std::ofstream(stop).put('x');
    attacker.join();
    EXPECT_EQ(exchanges, c.theirs ? 1 : 0) << "whether the exchange could be made";
    if (c.accepted) {
      EXPECT_EQ(WriteAndReadBack(root), ERROR_SUCCESS);
    }
  }
}

}  // namespace hive_files_test
