// Internal: the open key handles of this process. A handle is a pointer to
// its HKEY__, so a call follows one only after finding it here: a closed or
// made-up handle gives ERROR_INVALID_HANDLE instead of a crash.
//
// A key is owned jointly by the table (while it is open) and by the threads
// that last found it open (see Find), so a close on one thread never frees
// a key another thread's call is still using: that call ends normally, and
// the next call on the handle gives ERROR_INVALID_HANDLE.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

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

  // Takes `key` in as open; returns its handle.
  HKEY__* Add(std::shared_ptr<HKEY__> key);
  // Takes `key` out; null when it was not open. Afterwards no thread finds
  // it open; the key itself lives on while a call still uses it.
  std::shared_ptr<HKEY__> Remove(HKEY__* key);
  // `key` when it is open, else null. The key stays valid until this
  // thread's next Find, whoever closes it meanwhile: a call finds its
  // handle once and finds no other before it ends.
  //
  // A thread keeps the key it last found open and answers for it again
  // without the table's lock while no handle has been removed since: a walk
  // through a key's names asks once a name.
  HKEY__* Find(HKEY__* key) {
    if (key != nullptr && key == last_found_.key.get() &&
        removals_.load(std::memory_order_acquire) == last_found_.removals) {
      return key;
    }
    return LookUp(key);
  }
  // Runs `change(*key)` under the table's lock when `key` is open (so that
  // it cannot be removed meanwhile); false when it is not.
  template <typename Change>
  bool IfOpen(HKEY__* key, Change change) {
    std::lock_guard lock(mutex_);
    auto found = open_.find(key);
    if (found == open_.end()) return false;
    change(*found->second);
    return true;
  }

 private:
  // The key a thread last found open (a share of it), and the table's
  // removals then.
  struct LastFound {
    std::shared_ptr<HKEY__> key;
    std::uint64_t removals;
  };

  HandleTable() = default;
  HKEY__* LookUp(HKEY__* key);

  static inline thread_local LastFound last_found_{};

  std::mutex mutex_;
  std::unordered_map<HKEY__*, std::shared_ptr<HKEY__>> open_;
  // Handles removed so far: a handle a thread found open is still open
  // while this has not moved.
  std::atomic<std::uint64_t> removals_{0};
};

}  // namespace mfd::registry::internal
