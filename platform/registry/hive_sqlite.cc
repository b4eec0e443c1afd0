// The hive store on SQLite.
//
// One database file per hive (HKEY_CURRENT_USER.db, HKEY_LOCAL_MACHINE.db in
// the registry root), one connection per hive and process, opened on first
// use and reopened in a forked child (a fork handler counts forks, so the
// check on each call is one atomic load, not a system call). The connection and its prepared
// statements are guarded by the hive's mutex. WAL mode lets readers run
// beside a writer; writers of all processes queue on SQLite's lock with a
// busy time-out. Every change runs in BEGIN IMMEDIATE ... COMMIT so that it
// sees the newest state and lands whole or not at all.
//
// Schema (user_version 1):
//   keys(id, parent, name, fold)  the root is id 1; ids are never reused, so
//                                 a handle to a deleted key cannot reach a
//                                 new one; fold is Fold(name), the sort key
//   vals(key, name, fold, type, data)  data as RegQueryValueEx returns it
//   stamps(key, written)          each key's last write (FILETIME ticks);
//                                 row 0 holds the hive's latest, so that a
//                                 new stamp always lies after every older
//                                 one, even across a key deleted and made
//                                 again. A table of its own rather than a
//                                 column, so hives of schema 1 keep working
//                                 with programs that do not know it.
//
// The folder and files are checked and held before SQLite opens them, and
// checked again once it has (hive_files.h): a hive another user could reach
// or redirect is refused with ERROR_ACCESS_DENIED.
//
// An enumeration step asks whether the hive changed since its page was read
// without a system call: it compares the WAL-index header at the start of
// the -shm file, which every commit of every connection rewrites (SQLite's
// documented WAL format), through the mapping SQLite keeps of it. That
// mapping lives while the connection is open in WAL mode, and no other
// connection can leave WAL mode or remove -shm while this one is open (it
// holds a shared lock on the database file all that time).

#include <pthread.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <algorithm>
#include <array>
#include <vector>

#include "platform/registry/hive.h"
#include "platform/registry/hive_files.h"
#include "platform/registry/registry.h"
#include "platform/win32/ascii.h"
#include "platform/win32/system_time.h"
#include "platform/win32/trace.h"

namespace mfd::registry {

namespace {

// An environment value that names an absolute path; a relative one would
// depend on the working folder, which another user may choose for us.
std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::string HomeFolder() {
  if (std::string home = AbsoluteFromEnvironment("HOME"); !home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

std::optional<std::string> RelativeRootProblem() {
  const char* root = std::getenv("REGISTRY_ROOT");
  if (root == nullptr || root[0] == '\0' || root[0] == '/') return std::nullopt;
  return std::string("REGISTRY_ROOT must be an absolute path, not '") + root + "'";
}

}  // namespace

std::optional<std::string> RegistryRootProblem() {
  if (std::optional<std::string> problem = RelativeRootProblem()) return problem;
  // The same check the hives pass before they open: what would refuse them
  // later, as a bare status, is said here in words.
  const Result<void> checked = internal::HiveFiles::CheckFolder(RegistryRoot());
  if (!checked) return "the registry folder cannot be used: " + checked.error().message;
  return std::nullopt;
}

std::string RegistryRoot() {
  // A relative root names no registry: falling back to the default would
  // write into the user's real one when a scratch one was meant.
  if (RelativeRootProblem()) return {};
  if (std::string root = AbsoluteFromEnvironment("REGISTRY_ROOT"); !root.empty()) return root;
  std::string config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  if (config.empty()) config = HomeFolder() + "/.config";
  return config + "/mfdclient/registry";
}

namespace internal {

std::string Fold(std::string_view name) { return win32::LowerAscii(name); }

namespace {

// Forks of this process so far, as seen in the child: a connection opened
// at another count was inherited and belongs to an ancestor.
std::atomic<unsigned> g_forks{0};

// Only counted once ForkCount has been asked, as it is before a connection
// is opened.
unsigned ForksCounted() { return g_forks.load(std::memory_order_relaxed); }

unsigned ForkCount() {
  static const bool registered = [] {
    pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1, std::memory_order_relaxed); });
    return true;
  }();
  (void)registered;
  return ForksCounted();
}

// Serials of this process's connections, so that an enumeration cursor read
// on one never passes for current on another.
std::uint64_t NextConnectionSerial() {
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

constexpr int kBusyTimeoutMs = 10000;
constexpr int kSchemaVersion = 1;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  fold TEXT NOT NULL,"
    "  UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  fold TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key, fold)) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, 0, '', '');";

const char* const kStampSchema =
    "CREATE TABLE IF NOT EXISTS stamps("
    "  key INTEGER PRIMARY KEY,"
    "  written INTEGER NOT NULL);";

LONG MapError(int rc, bool writing) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return ERROR_SUCCESS;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_SCHEMA:
      return ERROR_BADDB;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
  }
}

// A cached prepared statement in use: reset and unbound when it goes out of
// scope, so the next user starts clean.
class Use {
 public:
  explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Use() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  Use& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Use& Bind(int i, std::string_view v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()),
                      SQLITE_STATIC);
    return *this;
  }
  Use& BindBlob(int i, std::string_view v) {
    sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()),
                      SQLITE_STATIC);
    return *this;
  }
  int Step() { return sqlite3_step(stmt_); }
  std::int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) {
    std::string text;
    TextInto(column, &text);
    return text;
  }
  // Appends the column's bytes to `out`; returns its new size. The value
  // is read once (the connection runs without SQLite's mutex, where a
  // column's value may be read directly): an enumeration's page reads one
  // a name.
  std::size_t AppendTo(int column, std::string* out) {
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    const void* p = sqlite3_value_blob(value);
    if (p != nullptr) out->append(static_cast<const char*>(p), sqlite3_value_bytes(value));
    return out->size();
  }
  void TextInto(int column, std::string* out) {
    const void* p = sqlite3_column_blob(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    if (p == nullptr) {
      out->clear();
    } else {
      out->assign(static_cast<const char*>(p), n);
    }
  }

 private:
  sqlite3_stmt* stmt_;
};

enum Statement {
  kFindChild,
  kInsertKey,
  kKeyExists,
  kGetValue,
  kSetValue,
  kDeleteValue,
  kChildCount,
  kDeleteTreeValues,
  kDeleteTreeKeys,
  kDeleteChildValues,
  kDeleteChildKeys,
  kEnumKey,
  kEnumValue,
  kEnumKeyAfter,
  kEnumValueAfter,
  kBeginRead,
  kDataVersion,
  kKeyInfo,
  kValueInfo,
  kParentOf,
  kStamp,
  kKeyStamp,
  kTreeStamp,
  kDeleteTreeStamps,
  kDeleteChildStamps,
  kBegin,
  kCommit,
  kRollback,
  kStatementCount
};

const char* const kStatementText[kStatementCount] = {
    "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2",
    "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)",
    "SELECT 1 FROM keys WHERE id = ?1",
    "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2",
    // Inserts nothing when the key is gone: no check of its own.
    "INSERT INTO vals(key, name, fold, type, data) SELECT ?1, ?2, ?3, ?4, ?5"
    " FROM keys WHERE id = ?1"
    " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type,"
    " data = excluded.data",
    "DELETE FROM vals WHERE key = ?1 AND fold = ?2",
    "SELECT count(*) FROM keys WHERE parent = ?1",
    "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL"
    " SELECT k.id FROM keys k JOIN t ON k.parent = t.id)"
    " DELETE FROM vals WHERE key IN t",
    "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL"
    " SELECT k.id FROM keys k JOIN t ON k.parent = t.id)"
    " DELETE FROM keys WHERE id IN t",
    "WITH RECURSIVE t(id) AS (SELECT id FROM keys WHERE parent = ?1 UNION ALL"
    " SELECT k.id FROM keys k JOIN t ON k.parent = t.id)"
    " DELETE FROM vals WHERE key IN t OR key = ?1",
    "WITH RECURSIVE t(id) AS (SELECT id FROM keys WHERE parent = ?1 UNION ALL"
    " SELECT k.id FROM keys k JOIN t ON k.parent = t.id)"
    " DELETE FROM keys WHERE id IN t",
    // A page of an enumeration reads no more than it answers: every column
    // costs a step of SQLite's on each row. The next page starts after the
    // fold of the last name, which is Fold(name) as every row is written.
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold LIMIT ?3 OFFSET ?2",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY fold LIMIT ?3 OFFSET ?2",
    "SELECT name FROM keys WHERE parent = ?1 AND fold > ?2 ORDER BY fold LIMIT ?3",
    "SELECT name, type, data FROM vals WHERE key = ?1 AND fold > ?2 ORDER BY fold LIMIT ?3",
    "BEGIN",
    "PRAGMA data_version",
    "SELECT count(*), ifnull(max(length(CAST(name AS BLOB))), 0) FROM keys"
    " WHERE parent = ?1",
    "SELECT count(*), ifnull(max(length(CAST(name AS BLOB))), 0),"
    " ifnull(max(length(data)), 0) FROM vals WHERE key = ?1",
    "SELECT parent FROM keys WHERE id = ?1",
    // Stamps key ?1 with the clock's ?2, or just after the hive's latest
    // (row 0) when that is not later. Run for row 0 last, every key of a
    // write gets the stamp row 0 gets.
    "INSERT INTO stamps(key, written)"
    " VALUES(?1, max(?2, ifnull((SELECT written FROM stamps WHERE key = 0), 0) + 1))"
" ON CONFLICT(key) DO UPDATE SET written = excluded.written",
    "SELECT ifnull(max(written), 0) FROM stamps WHERE key = ?1",
    "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL"
    " SELECT k.id FROM keys k JOIN t ON k.parent = t.id)"
    " SELECT ifnull(max(written), 0) FROM stamps WHERE key IN t",
    "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL"
    " SELECT k.id FROM keys k JOIN t ON k.parent = t.id)"
    " DELETE FROM stamps WHERE key IN t",
    "WITH RECURSIVE t(id) AS (SELECT id FROM keys WHERE parent = ?1 UNION ALL"
    " SELECT k.id FROM keys k JOIN t ON k.parent = t.id)"
    " DELETE FROM stamps WHERE key IN t",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// The WAL-index header: two copies of 48 bytes. A writer writes the second
// copy, then the first; read in the other order, equal copies are one whole
// header, unequal ones a commit under way. Read in 64-bit words (the mapping
// is page-aligned): half the loads of an enumeration step's look.
constexpr std::size_t kWalIndexHeaderWords = 6;
constexpr int kWalIndexRegionSize = 32768;  // what SQLite maps the -shm file in

// Rows an enumeration reads at once: few for its first look-up, eight
// times more for each page while it goes on. Each page is a read
// transaction of its own (locks taken and released in the kernel), so a
// long enumeration reads large pages.
constexpr std::size_t kFirstEnumPage = 8;
constexpr std::size_t kEnumPageGrowth = 8;
constexpr std::size_t kLargestEnumPage = 8192;

class SqliteHive final : public Hive {
 public:
  SqliteHive(std::string path) : path_(std::move(path)) {}
  ~SqliteHive() override { Close(); }

  // Opens the database when this process has not yet (or forked since).
  // Caller holds mutex_.
  LONG EnsureOpen() {
    // Every call asks; the answer is nearly always yes.
    if (db_ != nullptr && forks_ == ForksCounted()) [[likely]] return ERROR_SUCCESS;
    return Reopen();
  }

  std::mutex& mutex() { return mutex_; }

  // Closes the connection unless a call is using it; the next call opens
  // it again.
  void CloseIfIdle() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock || db_ == nullptr) return;
    if (forks_ != ForkCount()) {
      ForgetInherited();
    } else {
      Close();
    }
  }

  LONG FindKey(KeyId parent, const std::vector<std::string_view>& parts,
               KeyId* id) override {
    std::lock_guard lock(mutex_);
    if (LONG s = EnsureOpen()) return s;
    return FindLocked(parent, parts, id);
  }

  LONG CreateKey(KeyId parent, const std::vector<std::string_view>& parts,
                 KeyId* id, bool* created) override {
    std::lock_guard lock(mutex_);
    if (LONG s = EnsureOpen()) return s;
    // Most creates find an existing key: try without the write lock first.
    LONG status = FindLocked(parent, parts, id);
    if (status == ERROR_SUCCESS) {
      *created = false;
      return status;
    }
    if (status != ERROR_FILE_NOT_FOUND) return status;
    return Write([&]() -> LONG {
      KeyId current = parent;
      if (!ExistsLocked(current)) return ERROR_KEY_DELETED;
      *created = false;
      std::vector<KeyId> written;  // the keys to stamp
      for (std::string_view part : parts) {
        std::string fold = Fold(part);
        Use find(stmt(kFindChild));
        find.Bind(1, current).Bind(2, fold);
        int rc = find.Step();
        if (rc == SQLITE_ROW) {
          current = find.Int(0);
          continue;
        }
        if (rc != SQLITE_DONE) return Fail(rc, true);
        Use insert(stmt(kInsertKey));
        insert.Bind(1, current).Bind(2, part).Bind(3, fold);
        rc = insert.Step();
        if (rc != SQLITE_DONE) return Fail(rc, true);
        // The parent of the first new key sees a subkey added.
        if (!*created) written.push_back(current);
        current = sqlite3_last_insert_rowid(db_);
        written.push_back(current);
        *created = true;
      }
      *id = current;
      return *created ? Stamp(written) : ERROR_SUCCESS;
    });
  }

  LONG GetValue(KeyId key, std::string_view name, ValueData* value) override {
    std::lock_guard lock(mutex_);
    if (LONG s = EnsureOpen()) return s;
    std::string fold = Fold(name);
    Use get(stmt(kGetValue));
    get.Bind(1, key).Bind(2, fold);
    int rc = get.Step();
    if (rc == SQLITE_ROW) {
      value->type = static_cast<DWORD>(get.Int(0));
      get.TextInto(1, &value->data);  // reuses the caller's buffer
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return Fail(rc, false);
    return MissingOr(key, ERROR_FILE_NOT_FOUND);
  }

  LONG SetValue(KeyId key, std::string_view name,
                const ValueData& value) override {
    std::lock_guard lock(mutex_);
    if (LONG s = EnsureOpen()) return s;
    return Write([&]() -> LONG {
      std::string fold = Fold(name);
      Use set(stmt(kSetValue));
      set.Bind(1, key).Bind(2, name).Bind(3, fold).Bind(4, value.type);
      set.BindBlob(5, value.data);
      const int rc = set.Step();
      if (rc != SQLITE_DONE) return Fail(rc, true);
      return sqlite3_changes(db_) > 0 ? Stamp(key) : ERROR_KEY_DELETED;
    });
  }

  LONG DeleteValue(KeyId key, std::string_view name) override {
    std::lock_guard lock(mutex_);
    if (LONG s = EnsureOpen()) return s;
    return Write([&]() -> LONG {
      std::string fold = Fold(name);
      Use del(stmt(kDeleteValue));
      del.Bind(1, key).Bind(2, fold);
      int rc = del.Step();
      if (rc != SQLITE_DONE) return Fail(rc, true);
      // Nothing deleted: the value or the key itself is missing.
      return sqlite3_changes(db_) > 0 ? Stamp(key) : MissingOr(key, ERROR_FILE_NOT_FOUND);
    });
  }

  LONG DeleteKey(KeyId key, bool tree, bool keep_key) override {
    std::lock_guard lock(mutex_);
    if (LONG s = EnsureOpen()) return s;
    return Write([&]() -> LONG {
      if (!ExistsLocked(key)) return ERROR_KEY_DELETED;
      if (keep_key) {
        for (Statement s : {kDeleteChildStamps, kDeleteChildValues, kDeleteChildKeys}) {
          Use del(stmt(s));
          del.Bind(1, key);
          int rc = del.Step();
          if (rc != SQLITE_DONE) return Fail(rc, true);
        }
        return Stamp(key);
      }
      if (key == kRootKey) return ERROR_ACCESS_DENIED;
      if (!tree) {
        Use count(stmt(kChildCount));
        count.Bind(1, key);
        int rc = count.Step();
        if (rc != SQLITE_ROW) return Fail(rc, true);
        if (count.Int(0) > 0) return ERROR_ACCESS_DENIED;
      }
      KeyId parent = 0;
      if (LONG s = ParentOf(key, &parent)) return s;
      for (Statement s : {kDeleteTreeStamps, kDeleteTreeValues, kDeleteTreeKeys}) {
        Use del(stmt(s));
        del.Bind(1, key);
        int rc = del.Step();
        if (rc != SQLITE_DONE) return Fail(rc, true);
      }
      return Stamp(parent);
    });
  }

  LONG EnumKey(KeyId key, DWORD index, EnumCursor* cursor, EnumSink& sink) override {
    return Enum(key, index, cursor, kEnumKey, kEnumKeyAfter, sink);
  }

  LONG EnumValue(KeyId key, DWORD index, EnumCursor* cursor, EnumSink& sink) override {
    return Enum(key, index, cursor, kEnumValue, kEnumValueAfter, sink);
  }

  LONG QueryInfo(KeyId key, KeyInfo* info) override {
    std::lock_guard lock(mutex_);
    if (LONG s = EnsureOpen()) return s;
    // One read transaction so that both counts come from one state.
    int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, false);
    LONG status = [&]() -> LONG {
      if (!ExistsLocked(key)) return ERROR_KEY_DELETED;
      {
        Use k(stmt(kKeyInfo));
        k.Bind(1, key);
        int rc = k.Step();
        if (rc != SQLITE_ROW) return Fail(rc, false);
        info->sub_keys = static_cast<DWORD>(k.Int(0));
        info->max_sub_key_length = static_cast<DWORD>(k.Int(1));
      }
      Use v(stmt(kValueInfo));
      v.Bind(1, key);
      int rc = v.Step();
      if (rc != SQLITE_ROW) return Fail(rc, false);
      info->values = static_cast<DWORD>(v.Int(0));
      info->max_value_name_length = static_cast<DWORD>(v.Int(1));
      info->max_value_length = static_cast<DWORD>(v.Int(2));
      return StampOf(key, kKeyStamp, &info->last_write);
    }();
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return status;
  }

  LONG WriteStamp(KeyId key, bool subtree, std::uint64_t* stamp) override {
    std::lock_guard lock(mutex_);
    if (LONG s = EnsureOpen()) return s;
    int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, false);
    LONG status = ExistsLocked(key) ? StampOf(key, subtree ? kTreeStamp : kKeyStamp, stamp)
                                    : ERROR_KEY_DELETED;
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return status;
  }

 private:
  sqlite3_stmt* stmt(Statement s) { return statements_[s]; }

  LONG Reopen() {
    const unsigned forks = ForkCount();
    if (db_ != nullptr) ForgetInherited();
    forks_ = forks;
    LONG status = Open();
    if (status != ERROR_SUCCESS) Close();
    if (status == ERROR_SUCCESS) connection_ = NextConnectionSerial();
    return status;
  }

  LONG Fail(int rc, bool writing) {
    LONG status = MapError(rc, writing);
    mfd::Trace("registry: %s: %s (SQLite %d)", path_.c_str(),
               db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc), rc);
    return status;
  }

  // The hive's state as this connection sees it now; a state with
  // connection 0 when it cannot be told (a commit is under way). No system
  // call where the WAL index is mapped.
  LONG CurrentState(EnumCursor::State* state) {
    if (wal_index_ != nullptr) {
      *state = {connection_, writes_, {}, 0};
      if (!ReadWalIndexHeader(&state->wal_index)) state->connection = 0;
      return ERROR_SUCCESS;
    }
    return DataVersionState(state);
  }

  // Whether the hive is still in `state` as far as the WAL index tells,
  // without building a state of now; false where it is not mapped. Both
  // copies of the header must equal the page's: no commit since, and none
  // writing it. One branch for all the words: a walk asks once a name.
  bool Unchanged(const EnumCursor::State& state) const {
    if (wal_index_ == nullptr || state.connection != connection_ || state.writes != writes_) {
      return false;
    }
    return [&]<std::size_t... i>(std::index_sequence<i...>) {
      return (((WalIndexWord(i) ^ state.wal_index[i]) |
               (WalIndexWord(kWalIndexHeaderWords + i) ^ state.wal_index[i])) |
              ...) == 0;
    }(std::make_index_sequence<kWalIndexHeaderWords>());
  }

  std::uint64_t WalIndexWord(std::size_t i) const {
    return std::atomic_ref(wal_index_[i]).load(std::memory_order_acquire);
  }

  // The state of the snapshot of the read transaction under way, which this
  // fixes; `before` is CurrentState() from before the transaction began.
  LONG SnapshotState(const EnumCursor::State& before, EnumCursor::State* state) {
    if (LONG s = DataVersionState(state)) return s;
    if (wal_index_ == nullptr) return ERROR_SUCCESS;
    // The snapshot is of some moment between the two reads: unless nothing
    // was committed in between, which one is unknown.
    if (before.connection == 0 || !ReadWalIndexHeader(&state->wal_index) ||
        state->wal_index != before.wal_index) {
      state->connection = 0;
    }
    state->data_version = 0;
    return ERROR_SUCCESS;
  }

  // PRAGMA data_version: a read transaction of its own when none is open.
  LONG DataVersionState(EnumCursor::State* state) {
    Use version(stmt(kDataVersion));
    const int rc = version.Step();
    if (rc != SQLITE_ROW) return Fail(rc, false);
    *state = {connection_, writes_, {}, version.Int(0)};
    return ERROR_SUCCESS;
  }

  // Copies the WAL-index header; false while a commit is writing it.
  bool ReadWalIndexHeader(std::array<std::uint64_t, kWalIndexHeaderWords>* header) const {
    std::array<std::uint64_t, kWalIndexHeaderWords> second;
    for (std::size_t i = 0; i < kWalIndexHeaderWords; ++i) (*header)[i] = WalIndexWord(i);
    for (std::size_t i = 0; i < kWalIndexHeaderWords; ++i) {
      second[i] = WalIndexWord(kWalIndexHeaderWords + i);
    }
    return *header == second;
  }

  // Finds SQLite's mapping of the -shm file once the connection is in WAL
  // mode and has read (which maps it); stays null otherwise, and steps then
  // ask PRAGMA data_version.
  void MapWalIndex() {
    wal_index_ = nullptr;
    std::string mode;
    sqlite3_exec(
        db_, "PRAGMA journal_mode",
        [](void* out, int, char** values, char**) {
          if (values[0] != nullptr) *static_cast<std::string*>(out) = values[0];
          return 0;
        },
        &mode, nullptr);
    if (mode != "wal") return;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr || file->pMethods->iVersion < 2 ||
        file->pMethods->xShmMap == nullptr) {
      return;
    }
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kWalIndexRegionSize, 0, &region) != SQLITE_OK) return;
    wal_index_ = static_cast<std::uint64_t*>(const_cast<void*>(region));
  }

  LONG Enum(KeyId key, DWORD index, EnumCursor* cursor, Statement by_index, Statement after,
            EnumSink& sink) {
    // Built only when needed: a cursor is large, and most steps come with one.
    if (cursor == nullptr) {
      EnumCursor single_use;
      return Enum(key, index, &single_use, by_index, after, sink);
    }
    std::lock_guard lock(mutex_);
    if (LONG s = EnsureOpen()) return s;
    // Most steps of a walk: the page holds the answer.
    if (cursor->key == key && index >= cursor->first &&
        index - cursor->first < cursor->rows.size() && Unchanged(cursor->state)) [[likely]] {
      return sink.Take(cursor->Entry(index - cursor->first));
    }
    std::size_t row = 0;
    if (LONG s = EnumLocked(key, index, cursor, by_index, after, &row)) return s;
    return sink.Take(cursor->Entry(row));
  }

  // One step of an enumeration by index that the cursor's page did not
  // answer at a look (Enum answers from the page while the hive is in the
  // state the page was read in). Still answered from the page when the
  // hive's state tells nothing changed; otherwise a new page is read in one
  // read transaction: right after the page's last name when the index
  // follows it, else by counting from the first name. Pages grow while an
  // enumeration goes on, so a single look-up reads little. `*row` is the
  // answer's row in `cursor`.
  [[gnu::noinline]] LONG EnumLocked(KeyId key, DWORD index, EnumCursor* cursor,
                                    Statement by_index, Statement after, std::size_t* row) {
    EnumCursor::State now;
    if (LONG s = CurrentState(&now)) return s;
    const bool same = now.connection != 0 && cursor->state == now && cursor->key == key;
    const std::size_t page_end = cursor->first + cursor->rows.size();
    if (same && index >= cursor->first && index < page_end) {
      *row = index - cursor->first;
      return ERROR_SUCCESS;
    }
    if (same && cursor->last_page && index == page_end) return ERROR_NO_MORE_ITEMS;
    {
      Use begin(stmt(kBeginRead));
      if (const int rc = begin.Step(); rc != SQLITE_DONE) return Fail(rc, false);
    }
    const LONG status = [&]() -> LONG {
      EnumCursor::State state;
      if (LONG s = SnapshotState(now, &state)) return s;
      const bool follows = state.connection != 0 && cursor->state == state &&
                           cursor->key == key && !cursor->rows.empty() && !cursor->last_page &&
                           index == page_end;
      const std::size_t size =
          follows ? std::min(cursor->rows.size() * kEnumPageGrowth, kLargestEnumPage)
                  : kFirstEnumPage;
      // Taken before the page is read into the same storage.
      const std::string after_fold =
          follows ? Fold(cursor->Entry(cursor->rows.size() - 1).name) : std::string();
      cursor->state = {};
      Use e(stmt(follows ? after : by_index));
      e.Bind(1, key);
      if (follows) {
        e.Bind(2, after_fold);
      } else {
        e.Bind(2, static_cast<std::int64_t>(index));
      }
      e.Bind(3, static_cast<std::int64_t>(size));
      if (LONG s = ReadPage(e, by_index == kEnumValue, cursor)) return s;
      if (cursor->rows.empty()) return MissingOr(key, ERROR_NO_MORE_ITEMS);
      cursor->last_page = cursor->rows.size() < size;
      cursor->first = index;
      cursor->key = key;
      cursor->state = state;
      *row = 0;
      return ERROR_SUCCESS;
    }();
    Use commit(stmt(kCommit));
    commit.Step();
    return status;
  }

  // Reads the rows of `select` (name[, type, data]) into `cursor`'s page,
  // into the storage of the page before.
  LONG ReadPage(Use& select, bool values, EnumCursor* cursor) {
    std::string& text = cursor->text;
    text.clear();
    cursor->rows.clear();
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) {
      EnumCursor::Row row;
      row.name_end = row.data_end = select.AppendTo(0, &text);
      if (values) {
        row.type = static_cast<DWORD>(select.Int(1));
        row.data_end = select.AppendTo(2, &text);
      }
      cursor->rows.push_back(row);
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : Fail(rc, false);
  }

  // The latest stamp of `key` (kKeyStamp) or of it and everything below it
  // (kTreeStamp); 0 for keys never written since stamps were kept.
  LONG StampOf(KeyId key, Statement which, std::uint64_t* stamp) {
    Use get(stmt(which));
    get.Bind(1, key);
    const int rc = get.Step();
    if (rc != SQLITE_ROW) return Fail(rc, false);
    *stamp = static_cast<std::uint64_t>(get.Int(0));
    return ERROR_SUCCESS;
  }

  // Marks `keys` written now, in the write under way. The stamp is the
  // clock's time, moved after the hive's latest stamp when the clock is
  // behind it (or a write came within the same tick), so stamps never
  // repeat or go back; the keys and the hive's latest (stamped last) get
  // the same one.
  LONG Stamp(std::span<const KeyId> keys) {
    SYSTEMTIME now_time;
    GetSystemTime(&now_time);
    FILETIME now{};
    SystemTimeToFileTime(&now_time, &now);
    const auto ticks = static_cast<std::int64_t>(win32::FileTimeTicks(now));
    for (const KeyId key : keys) {
      if (LONG s = StampOne(key, ticks)) return s;
    }
    return StampOne(0, ticks);
  }
  LONG Stamp(KeyId key) { return Stamp(std::span(&key, 1)); }

  LONG StampOne(KeyId key, std::int64_t ticks) {
    Use set(stmt(kStamp));
    set.Bind(1, key).Bind(2, ticks);
    const int rc = set.Step();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : Fail(rc, true);
  }

  LONG ParentOf(KeyId key, KeyId* parent) {
    Use get(stmt(kParentOf));
    get.Bind(1, key);
    const int rc = get.Step();
    if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW) return Fail(rc, true);
    *parent = get.Int(0);
    return ERROR_SUCCESS;
  }

  bool ExistsLocked(KeyId key) {
    Use e(stmt(kKeyExists));
    e.Bind(1, key);
    return e.Step() == SQLITE_ROW;
  }

  // `status` when `key` still exists, ERROR_KEY_DELETED when it does not.
  LONG MissingOr(KeyId key, LONG status) {
    return ExistsLocked(key) ? status : ERROR_KEY_DELETED;
  }

  LONG FindLocked(KeyId parent, const std::vector<std::string_view>& parts,
                  KeyId* id) {
    KeyId current = parent;
    for (std::string_view part : parts) {
      std::string fold = Fold(part);
      Use find(stmt(kFindChild));
      find.Bind(1, current).Bind(2, fold);
      int rc = find.Step();
      if (rc == SQLITE_DONE) {
        return MissingOr(parent, ERROR_FILE_NOT_FOUND);
      }
      if (rc != SQLITE_ROW) return Fail(rc, false);
      current = find.Int(0);
    }
    if (parts.empty() && !ExistsLocked(current)) return ERROR_KEY_DELETED;
    *id = current;
    return ERROR_SUCCESS;
  }

  // Runs `body` in a write transaction; commits on ERROR_SUCCESS.
  template <typename Body>
  LONG Write(Body body) {
    ++writes_;  // ends every enumeration cursor's run
    int rc;
    {
      Use begin(stmt(kBegin));
      rc = begin.Step();
    }
    if (rc != SQLITE_DONE) return Fail(rc, true);
    LONG status = body();
    if (status == ERROR_SUCCESS) {
      Use commit(stmt(kCommit));
      rc = commit.Step();
      if (rc == SQLITE_DONE) return ERROR_SUCCESS;
      status = Fail(rc, true);
    }
    if (!sqlite3_get_autocommit(db_)) {
      Use rollback(stmt(kRollback));
      rollback.Step();
    }
    return status;
  }

  LONG Open() {
    auto files = HiveFiles::Check(path_);
    if (!files) return Refuse(files.error());
    files_.emplace(std::move(*files));
    int rc = sqlite3_open_v2(files_->sqlite_path().c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                 SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                             PinnedVfs());
    if (rc != SQLITE_OK) {
      mfd::Trace("registry: cannot open %s: %s", path_.c_str(),
                 sqlite3_errstr(rc));
      return ERROR_CANTOPEN;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Switching to WAL takes a lock the busy handler does not wait for.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(kBusyTimeoutMs);
    while (true) {
      rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr,
                        nullptr);
      if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) break;
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (rc != SQLITE_OK && (rc & 0xFF) != SQLITE_READONLY) return Fail(rc, false);
    // Before anything is read from the hive: -wal and -shm exist by now.
    if (auto verified = files_->VerifyOpened(); !verified) return Refuse(verified.error());
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);

    int version = 0;
    rc = sqlite3_exec(
        db_, "PRAGMA user_version",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
          return 0;
        },
        &version, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, false);
    if (version != 0 && version != kSchemaVersion) {
      mfd::Trace("registry: %s has unknown schema version %d", path_.c_str(),
                 version);
      return ERROR_BADDB;
    }
    if (version == 0) {
      rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return Fail(rc, true);
      rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kStampSchema, nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db_, "PRAGMA user_version=1", nullptr, nullptr,
                          nullptr);
      }
      if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
      }
      if (rc != SQLITE_OK) {
        LONG status = Fail(rc, true);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return status;
      }
    }
    if (LONG s = EnsureStampTable()) return s;
    for (int i = 0; i < kStatementCount; ++i) {
      rc = sqlite3_prepare_v3(db_, kStatementText[i], -1,
                              SQLITE_PREPARE_PERSISTENT, &statements_[i],
                              nullptr);
      // A database of ours with a missing or foreign table lands here.
      if (rc != SQLITE_OK) {
        LONG status = Fail(rc, false);
        return status == ERROR_CANTREAD ? ERROR_BADDB : status;
      }
    }
    MapWalIndex();
    return ERROR_SUCCESS;
  }

  // A hive made before stamps were kept gains their table on first open.
  LONG EnsureStampTable() {
    bool present = false;
    int rc = sqlite3_exec(
        db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'stamps'",
        [](void* out, int, char**, char**) {
          *static_cast<bool*>(out) = true;
          return 0;
        },
        &present, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, false);
    if (present) return ERROR_SUCCESS;
    rc = sqlite3_exec(db_, kStampSchema, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? ERROR_SUCCESS : Fail(rc, true);
  }

  // Inherited over fork: the parent's connection must not be used or
  // closed here.
  void ForgetInherited() {
    db_ = nullptr;
    wal_index_ = nullptr;
    for (auto& s : statements_) s = nullptr;
    files_.reset();  // this process's copy of the folder's descriptor
  }

  // Every call comes back here while the hive is refused: say why once.
  LONG Refuse(const Error& error) {
    if (!refusal_traced_) {
      mfd::Trace("registry: %s refused: %s", path_.c_str(), error.message.c_str());
      refusal_traced_ = true;
    }
    return error.kind == ErrorKind::kInvalidArgument ? ERROR_ACCESS_DENIED : ERROR_CANTOPEN;
  }

  void Close() {
    for (auto& s : statements_) {
      if (s != nullptr) sqlite3_finalize(s);
      s = nullptr;
    }
    wal_index_ = nullptr;  // SQLite unmaps it when it closes
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
    files_.reset();  // after SQLite, which may remove -wal and -shm through it
  }

  std::mutex mutex_;
  std::string path_;
  std::optional<HiveFiles> files_;  // checked and held while db_ is open
  sqlite3* db_ = nullptr;
  unsigned forks_ = 0;
  bool refusal_traced_ = false;
  std::uint64_t connection_ = 0;  // serial of the open connection (enumeration cursors)
  std::uint64_t writes_ = 0;      // writes through it
  // SQLite's mapping of the -shm file's first region, null when not in WAL
  // mode; valid while db_ is open.
  std::uint64_t* wal_index_ = nullptr;
  sqlite3_stmt* statements_[kStatementCount] = {};
};

// Only one root is in use at a time (tests move REGISTRY_ROOT for every
// test and remove the last one): the hives of the others let go of their
// files, or the process would hold the descriptors of every root it ever
// used. A hive used again opens afresh.
void CloseHivesOutside(const std::string& root,
                       const std::map<std::string, SqliteHive*>& hives) {
  const std::string folder = root + "/";
  for (const auto& [path, hive] : hives) {
    if (hive != nullptr && !path.starts_with(folder)) hive->CloseIfIdle();
  }
}

}  // namespace

LONG Hive::Get(HiveId id, Hive** hive) {
  // Keyed by file so that a process that changes REGISTRY_ROOT (tests do)
  // gets the hive it now names. Never destroyed: threads may still use a
  // hive while the process exits.
  static std::mutex mutex;
  static auto* hives = new std::map<std::string, SqliteHive*>();
  const std::string root = RegistryRoot();
  if (root.empty()) {
    static std::atomic<bool> traced{false};
    if (!traced.exchange(true)) {
      mfd::Trace("registry refused: %s", RelativeRootProblem().value_or("no folder").c_str());
    }
    return ERROR_BAD_PATHNAME;
  }
  std::string path =
      root + (id == HiveId::kCurrentUser ? "/HKEY_CURRENT_USER.db"
                                         : "/HKEY_LOCAL_MACHINE.db");
  SqliteHive* h;
  {
    std::lock_guard lock(mutex);
    SqliteHive*& slot = (*hives)[path];
    if (slot == nullptr) {
      CloseHivesOutside(root, *hives);
      slot = new SqliteHive(path);
    }
    h = slot;
  }
  std::lock_guard lock(h->mutex());
  LONG status = h->EnsureOpen();
  if (status == ERROR_SUCCESS) *hive = h;
  return status;
}

}  // namespace internal
}  // namespace mfd::registry
