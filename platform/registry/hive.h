// Internal: one hive's store. The Windows-shaped surface (registry.cc) turns
// handles, paths and buffers into calls on this; hive_sqlite.cc keeps the
// keys and values in one SQLite database per hive.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/win32/types.h"

namespace mfd::registry::internal {

using KeyId = std::int64_t;
inline constexpr KeyId kRootKey = 1;

enum class HiveId { kCurrentUser, kLocalMachine };

// Names compare case-insensitively in ASCII; `fold` gives the stored key.
std::string Fold(std::string_view name);

struct ValueData {
  DWORD type = REG_NONE;
  std::string data;  // as RegQueryValueEx returns it (strings terminated)
};

struct KeyInfo {
  DWORD sub_keys = 0;
  DWORD max_sub_key_length = 0;
  DWORD values = 0;
  DWORD max_value_name_length = 0;
  DWORD max_value_length = 0;
  std::uint64_t last_write = 0;  // FILETIME ticks of the key's last write
};

// One entry of an enumeration as the hive holds it; valid only while the
// EnumSink it is given to runs.
struct EnumEntry {
  std::string_view name;
  DWORD type = REG_NONE;   // values only
  std::string_view data;   // values only
};

// Takes an enumeration step's entry while the hive still holds it, so that
// the name and data go straight into the caller's buffers. Runs under the
// hive's lock: it must not call into the registry.
class EnumSink {
 public:
  virtual LONG Take(const EnumEntry& entry) = 0;

 protected:
  ~EnumSink() = default;
};

// Where an enumeration by index stands on one open key: a page of the names
// (and values) from index `first` on, read in one state of the hive. While
// nothing has been written since (by any handle or process), the next
// indexes are answered from the page, and the next page continues after its
// last name instead of counting from the first; after a write the index is
// looked up afresh, as Windows' enumeration sees writes. Only the hive reads
// and changes it, under its lock.
struct EnumCursor {
  struct State {
    std::uint64_t connection = 0;  // 0: the cursor holds nothing
    std::uint64_t writes = 0;      // this connection's writes
    // Every connection's commits: the WAL-index header as the hive's -shm
    // mapping holds it, or where that is not mapped, PRAGMA data_version.
    std::array<std::uint64_t, 6> wal_index{};
    std::int64_t data_version = 0;
    bool operator==(const State&) const = default;
  };
  // Where a row's name and data end in `text`; each row starts where the
  // row before ended.
  struct Row {
    std::size_t name_end = 0;
    std::size_t data_end = 0;  // name_end for subkeys
    DWORD type = 0;            // values only
  };
  // The page's names (and values' data) one after another: a page is read
  // into the storage of the one before, without an allocation per name.
  std::string text;
  std::vector<Row> rows;
  KeyId key = 0;
  DWORD first = 0;         // the index of rows[0]
  bool last_page = false;  // the page ends with the key's last name
  State state;

  EnumEntry Entry(std::size_t row) const {
    const std::size_t start = row == 0 ? 0 : rows[row - 1].data_end;
    const Row& r = rows[row];
    return {{text.data() + start, r.name_end - start},
            r.type,
            {text.data() + r.name_end, r.data_end - r.name_end}};
  }
};

// All functions return a Windows status. Each is safe to call from any
// thread; each write is one transaction.
class Hive {
 public:
  // The process's store for `id`, opened on first use (and again in a child
  // after fork). Fails with ERROR_CANTOPEN or ERROR_BADDB; never null on
  // success.
  static LONG Get(HiveId id, Hive** hive);

  virtual ~Hive() = default;

  // Follows `parts` below `parent`. ERROR_FILE_NOT_FOUND when one is missing,
  // ERROR_KEY_DELETED when `parent` itself is gone.
  virtual LONG FindKey(KeyId parent, const std::vector<std::string_view>& parts,
                       KeyId* id) = 0;
  virtual LONG CreateKey(KeyId parent,
                         const std::vector<std::string_view>& parts, KeyId* id,
                         bool* created) = 0;
  virtual LONG GetValue(KeyId key, std::string_view name, ValueData* value) = 0;
  virtual LONG SetValue(KeyId key, std::string_view name,
                        const ValueData& value) = 0;
  virtual LONG DeleteValue(KeyId key, std::string_view name) = 0;
  // Deletes `key`: only when it has no subkeys unless `tree`; with
  // `keep_key`, only what is below it (values and subkeys).
  virtual LONG DeleteKey(KeyId key, bool tree, bool keep_key) = 0;
  // Gives the subkey or value at `index` in name order to `sink` and
  // returns what it returns. `cursor` (may be null) belongs to the handle
  // enumerating and makes a walk through the indexes linear.
  virtual LONG EnumKey(KeyId key, DWORD index, EnumCursor* cursor, EnumSink& sink) = 0;
  virtual LONG EnumValue(KeyId key, DWORD index, EnumCursor* cursor, EnumSink& sink) = 0;
  virtual LONG QueryInfo(KeyId key, KeyInfo* info) = 0;
  // The stamp of `key`'s last write (with `subtree`, the latest of it and
  // every key below it). Every value set or deleted in a key, subkey made
  // or deleted below it, stamps it anew, later than any stamp before in
  // the hive. ERROR_KEY_DELETED once `key` is gone.
  virtual LONG WriteStamp(KeyId key, bool subtree, std::uint64_t* stamp) = 0;
};

// Helpers of the Windows-shaped surface shared by its narrow and wide forms
// (registry.cc).
std::string NormalizeData(DWORD type, const BYTE* data, DWORD size);
LONG QueryValue(HKEY__* key, std::string_view name, ValueData* value);
// Step `index` of `key`'s subkeys or values, given to `sink`.
LONG EnumKeyInto(HKEY__* key, DWORD index, EnumSink& sink);
LONG EnumValueInto(HKEY__* key, DWORD index, EnumSink& sink);
// The same, copied out for our own code.
LONG EnumKeyName(HKEY__* key, DWORD index, std::string* name);
LONG EnumValueEntry(HKEY__* key, DWORD index, std::string* name,
                    ValueData* value);
LONG CopyData(std::string_view data, BYTE* out, DWORD* size);
// Classes do not exist here: "".
template <typename Char>
void ClearClass(Char* class_name, DWORD* class_size) {
  if (class_name != nullptr && class_size != nullptr && *class_size > 0) {
    class_name[0] = Char();
  }
  if (class_size != nullptr) *class_size = 0;
}
// The write stamp of the key `key` names itself (HKEY_CLASSES_ROOT's
// stand-in included), with `subtree` the latest below it too.
LONG KeyWriteStamp(HKEY__* key, bool subtree, std::uint64_t* stamp);
// Sets `*closed` when `key` is closed; false for a handle that is not open.
bool AddWatch(HKEY__* key, std::shared_ptr<std::atomic<bool>> closed);
// A stored (UTF-8) name under the RegEnumKeyEx rules, as the narrow or the
// wide form returns it.
LONG CopyName(std::string_view name, char* out, DWORD* size);
LONG CopyName(std::string_view name, char16_t* out, DWORD* size);
// Stored data as the wide functions return it: text as UTF-16 (registry_wide.cc).
std::string WideData(DWORD type, std::string_view data);
// RegEnumKeyEx and RegEnumValue for both forms: Char is char for the narrow
// one and char16_t for the wide one, whose names and text data are UTF-16.
template <typename Char>
LONG EnumKeyAs(HKEY__* key, DWORD index, Char* name, DWORD* name_size, Char* class_name,
               DWORD* class_size, FILETIME* last_write_time);
template <typename Char>
LONG EnumValueAs(HKEY__* key, DWORD index, Char* name, DWORD* name_size, DWORD* type,
                 BYTE* data, DWORD* data_size);

}  // namespace mfd::registry::internal
