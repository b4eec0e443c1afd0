// Internal: the open key handles of this process. A handle is a pointer to
// its HKEY__, so a call follows one only after finding it here: a closed or
// made-up handle gives ERROR_INVALID_HANDLE instead of a crash.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_set>

struct HKEY__;

namespace mfd::registry::internal {

class HandleTable {
 public:
  // The process's table; never destroyed, as threads may use handles while
  // the process exits.
  static HandleTable& Get() {
    static auto* table = new HandleTable();
    return *table;
  }

  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  void Add(HKEY__* key);
  // False when `key` was not open. Afterwards no thread finds it open.
  bool Remove(HKEY__* key);
  // Whether `key` is open. A thread remembers the handle it last found open
  // and answers for it again without the table's lock while no handle has
  // been removed since: a walk through a key's names asks once a name.
  bool IsOpen(HKEY__* key) {
    if (key != nullptr && key == last_found_.key &&
        removals_.load(std::memory_order_acquire) == last_found_.removals) {
      return true;
    }
    return LookUp(key);
  }
  // Runs `change(*key)` under the table's lock when `key` is open (so that
  // it cannot be removed meanwhile); false when it is not.
  template <typename Change>
  bool IfOpen(HKEY__* key, Change change) {
    std::lock_guard lock(mutex_);
    if (open_.count(key) == 0) return false;
    change(*key);
    return true;
  }

 private:
  // The handle a thread last found open, and the table's removals then.
  struct LastFound {
    HKEY__* key;
    std::uint64_t removals;
  };

  HandleTable() = default;
  bool LookUp(HKEY__* key);

  static inline thread_local LastFound last_found_{};

  std::mutex mutex_;
  std::unordered_set<HKEY__*> open_;
  // Handles removed so far: a handle a thread found open is still open
  // while this has not moved.
  std::atomic<std::uint64_t> removals_{0};
};

}  // namespace mfd::registry::internal
