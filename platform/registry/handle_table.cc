#include "platform/registry/handle_table.h"

namespace mfd::registry::internal {
namespace {

// The handle this thread last found open, and the table's removals then.
struct LastFound {
  HKEY__* key = nullptr;
  std::uint64_t removals = 0;
};
thread_local LastFound last_found;

}  // namespace

HandleTable& HandleTable::Get() {
  static auto* table = new HandleTable();
  return *table;
}

void HandleTable::Add(HKEY__* key) {
  std::lock_guard lock(mutex_);
  open_.insert(key);
}

bool HandleTable::Remove(HKEY__* key) {
  std::lock_guard lock(mutex_);
  if (open_.erase(key) == 0) return false;
  removals_.fetch_add(1, std::memory_order_release);
  return true;
}

bool HandleTable::IsOpen(HKEY__* key) {
  if (key == nullptr) return false;
  if (key == last_found.key &&
      removals_.load(std::memory_order_acquire) == last_found.removals) {
    return true;
  }
  std::lock_guard lock(mutex_);
  if (open_.count(key) == 0) return false;
  last_found = {key, removals_.load(std::memory_order_relaxed)};
  return true;
}

}  // namespace mfd::registry::internal
