#include "platform/registry/handle_table.h"

namespace mfd::registry::internal {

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

bool HandleTable::LookUp(HKEY__* key) {
  std::lock_guard lock(mutex_);
  if (key == nullptr || open_.count(key) == 0) return false;
  last_found_ = {key, removals_.load(std::memory_order_relaxed)};
  return true;
}

}  // namespace mfd::registry::internal
