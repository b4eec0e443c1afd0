// Registry value reads and writes per second through the Windows-shaped
// calls: one open key, the same value queried or set again and again; beside
// them the same read and write on bare SQLite (one connection to the same
// hive file, the same pragmas, prepared statements): a point SELECT, and an
// upsert in its own BEGIN IMMEDIATE ... COMMIT. A write of ours also dates
// the key and the hive (rows of the stamps table, another page of the file
// each commit): write/sqlite_stamped is bare SQLite writing those rows too,
// the least such a write can cost. Then a whole enumeration of
// a key with 10,000 and with 100,000 subkeys by index (RegEnumKeyEx 0, 1,
// 2, ... until ERROR_NO_MORE_ITEMS; ours/wide: RegEnumKeyExW), beside one
// ordered SELECT of the same names. The 100,000 subkeys are made on the
// first run (some seconds).
//
//   build/default/bin/registry_bench

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <type_traits>

#include "bench/side_by_side.h"
#include "platform/registry/registry.h"

namespace {

// A registry of its own under the temporary folder, removed at exit.
class Sandbox {
 public:
  Sandbox() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "registry_bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    setenv("REGISTRY_ROOT", dir_.c_str(), 1);
  }
  ~Sandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string HivePath() const { return (dir_ / "HKEY_CURRENT_USER.db").string(); }

 private:
  std::filesystem::path dir_;
};

Sandbox& TheSandbox() {
  static Sandbox sandbox;
  return sandbox;
}

HKEY OpenBenchKey() {
  TheSandbox();
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Bench", 0, nullptr, 0,
                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}

const char kPortText[] = "\\\\server\\printer";

void BM_RegistryRead(benchmark::State& state) {
  HKEY key = OpenBenchKey();
  RegSetValueEx(key, "Port", 0, REG_SZ, reinterpret_cast<const BYTE*>(kPortText),
                sizeof kPortText);
  for (auto _ : state) {
    BYTE buffer[256];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    if (RegQueryValueEx(key, "Port", nullptr, &type, buffer, &size) !=
        ERROR_SUCCESS) {
      state.SkipWithError("query failed");
      break;
    }
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations());
  RegCloseKey(key);
}
BENCHMARK(BM_RegistryRead)->Name("read/ours");

void BM_RegistryWrite(benchmark::State& state) {
  HKEY key = OpenBenchKey();
  DWORD value = 0;
  for (auto _ : state) {
    ++value;
    if (RegSetValueEx(key, "Counter", 0, REG_DWORD,
                      reinterpret_cast<const BYTE*>(&value),
                      sizeof value) != ERROR_SUCCESS) {
      state.SkipWithError("set failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  RegCloseKey(key);
}
BENCHMARK(BM_RegistryWrite)->Name("write/ours");

// The hive file on a connection of its own, set up as the layer sets up its
// own, with the bench key's id.
class BareHive {
 public:
  BareHive() {
    HKEY key = OpenBenchKey();
    RegSetValueEx(key, "Port", 0, REG_SZ, reinterpret_cast<const BYTE*>(kPortText),
                  sizeof kPortText);
    RegCloseKey(key);
    sqlite3_open_v2(TheSandbox().HivePath().c_str(), &db_,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* find = Prepare(
        "SELECT k.id FROM keys k JOIN keys s ON k.parent = s.id"
        " WHERE s.parent = 1 AND s.fold = 'software' AND k.fold = 'bench'");
    if (sqlite3_step(find) == SQLITE_ROW) key_ = sqlite3_column_int64(find, 0);
    sqlite3_finalize(find);
  }
  ~BareHive() { sqlite3_close_v2(db_); }
  BareHive(const BareHive&) = delete;
  BareHive& operator=(const BareHive&) = delete;

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    return stmt;
  }
  sqlite3_int64 key() const { return key_; }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_int64 key_ = 0;
};

void BM_SqliteRead(benchmark::State& state) {
  BareHive hive;
  sqlite3_stmt* get = hive.Prepare("SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
  for (auto _ : state) {
    BYTE buffer[256];
    sqlite3_bind_int64(get, 1, hive.key());
    sqlite3_bind_text(get, 2, "port", 4, SQLITE_STATIC);
    if (sqlite3_step(get) != SQLITE_ROW) {
      state.SkipWithError("select failed");
      break;
    }
    DWORD type = static_cast<DWORD>(sqlite3_column_int64(get, 0));
    const void* data = sqlite3_column_blob(get, 1);
    const int size = sqlite3_column_bytes(get, 1);
    if (size > static_cast<int>(sizeof buffer)) break;
    std::memcpy(buffer, data, size);
    sqlite3_reset(get);
    benchmark::DoNotOptimize(type);
    benchmark::DoNotOptimize(buffer);
  }
  sqlite3_finalize(get);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteRead)->Name("read/sqlite");

// Sets the Counter value, each in its own BEGIN IMMEDIATE ... COMMIT; with
// `stamped`, also writes the key's and the hive's rows of the stamps table.
void SqliteWrites(benchmark::State& state, bool stamped) {
  BareHive hive;
  sqlite3_stmt* begin = hive.Prepare("BEGIN IMMEDIATE");
  sqlite3_stmt* commit = hive.Prepare("COMMIT");
  sqlite3_stmt* set = hive.Prepare(
      "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
      " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  sqlite3_stmt* stamp = hive.Prepare(
      "INSERT INTO stamps(key, written) VALUES(?1, ?2)"
      " ON CONFLICT(key) DO UPDATE SET written = excluded.written");
  DWORD value = 0;
  for (auto _ : state) {
    ++value;
    sqlite3_step(begin);
    sqlite3_reset(begin);
    sqlite3_bind_int64(set, 1, hive.key());
    sqlite3_bind_text(set, 2, "Counter", 7, SQLITE_STATIC);
    sqlite3_bind_text(set, 3, "counter", 7, SQLITE_STATIC);
    sqlite3_bind_int64(set, 4, REG_DWORD);
    sqlite3_bind_blob(set, 5, &value, sizeof value, SQLITE_STATIC);
    int rc = sqlite3_step(set);
    sqlite3_reset(set);
    for (const sqlite3_int64 key : {hive.key(), sqlite3_int64{0}}) {
      if (!stamped || rc != SQLITE_DONE) break;
      sqlite3_bind_int64(stamp, 1, key);
      sqlite3_bind_int64(stamp, 2, value);
      rc = sqlite3_step(stamp);
      sqlite3_reset(stamp);
    }
    if (rc != SQLITE_DONE || sqlite3_step(commit) != SQLITE_DONE) {
      state.SkipWithError("upsert failed");
      break;
    }
    sqlite3_reset(commit);
  }
  for (sqlite3_stmt* stmt : {begin, commit, set, stamp}) sqlite3_finalize(stmt);
  state.SetItemsProcessed(state.iterations());
}

void BM_SqliteWrite(benchmark::State& state) { SqliteWrites(state, false); }
BENCHMARK(BM_SqliteWrite)->Name("write/sqlite");

void BM_SqliteStampedWrite(benchmark::State& state) { SqliteWrites(state, true); }
BENCHMARK(BM_SqliteStampedWrite)->Name("write/sqlite_stamped");

// A key with `count` subkeys, made once.
HKEY OpenEnumKey(int count) {
  TheSandbox();
  const std::string path = "Software\\BenchEnum" + std::to_string(count);
  HKEY key = nullptr;
  DWORD disposition = 0;
  RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                 &disposition);
  if (disposition == REG_CREATED_NEW_KEY) {
    for (int i = 0; i < count; ++i) {
      HKEY child = nullptr;
      const std::string name = "Printer " + std::to_string(i);
      RegCreateKeyEx(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr);
      RegCloseKey(child);
    }
  }
  return key;
}

// RegEnumKeyEx from index 0 until ERROR_NO_MORE_ITEMS; with char16_t the
// wide form, names in UTF-16.
template <typename Char>
void EnumerateByIndex(benchmark::State& state, int count) {
  HKEY key = OpenEnumKey(count);
  for (auto _ : state) {
    Char name[256];
    DWORD index = 0;
    for (;; ++index) {
      DWORD size = std::size(name);
      LONG status;
      if constexpr (std::is_same_v<Char, char16_t>) {
        status = RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
      } else {
        status = RegEnumKeyEx(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
      }
      if (status != ERROR_SUCCESS) break;
      benchmark::DoNotOptimize(name);
    }
    if (index != static_cast<DWORD>(count)) {
      state.SkipWithError("enumeration incomplete");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  RegCloseKey(key);
}

void BM_RegistryEnumerate(benchmark::State& state, int count, bool wide) {
  if (wide) {
    EnumerateByIndex<char16_t>(state, count);
  } else {
    EnumerateByIndex<char>(state, count);
  }
}
BENCHMARK_CAPTURE(BM_RegistryEnumerate, 10k, 10000, false)
    ->Name("enumerate10k/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegistryEnumerate, 100k, 100000, false)
    ->Name("enumerate100k/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegistryEnumerate, 10k_wide, 10000, true)
    ->Name("enumerate10k/ours/wide")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegistryEnumerate, 100k_wide, 100000, true)
    ->Name("enumerate100k/ours/wide")
    ->Unit(benchmark::kMillisecond);

void BM_SqliteEnumerate(benchmark::State& state, int count) {
  RegCloseKey(OpenEnumKey(count));
  BareHive hive;
  sqlite3_stmt* find = hive.Prepare(
      "SELECT k.id FROM keys k JOIN keys s ON k.parent = s.id"
      " WHERE s.parent = 1 AND s.fold = 'software' AND k.fold = ?1");
  const std::string fold = "benchenum" + std::to_string(count);
  sqlite3_bind_text(find, 1, fold.c_str(), -1, SQLITE_STATIC);
  sqlite3_int64 parent = 0;
  if (sqlite3_step(find) == SQLITE_ROW) parent = sqlite3_column_int64(find, 0);
  sqlite3_finalize(find);
  sqlite3_stmt* names = hive.Prepare("SELECT name FROM keys WHERE parent = ?1 ORDER BY fold");
  for (auto _ : state) {
    char name[256];
    int found = 0;
    sqlite3_bind_int64(names, 1, parent);
    while (sqlite3_step(names) == SQLITE_ROW) {
      const int size = sqlite3_column_bytes(names, 0);
      if (size >= static_cast<int>(sizeof name)) break;
      std::memcpy(name, sqlite3_column_text(names, 0), size + 1);
      benchmark::DoNotOptimize(name);
      ++found;
    }
    sqlite3_reset(names);
    if (found != count) {
      state.SkipWithError("enumeration incomplete");
      break;
    }
  }
  sqlite3_finalize(names);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK_CAPTURE(BM_SqliteEnumerate, 10k, 10000)
    ->Name("enumerate10k/sqlite")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SqliteEnumerate, 100k, 100000)
    ->Name("enumerate100k/sqlite")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunSideBySide(argc, argv); }
