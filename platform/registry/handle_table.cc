#include "platform/registry/handle_table.h"

#include <utility>

namespace mfd::registry::internal {

HKEY__* HandleTable::Add(std::shared_ptr<HKEY__> key) {
  HKEY__* handle = key.get();
  std::lock_guard lock(mutex_);
  open_.emplace(handle, std::move(key));
  return handle;
}

std::shared_ptr<HKEY__> HandleTable::Remove(HKEY__* key) {
  std::lock_guard lock(mutex_);
  auto found = open_.find(key);
  if (found == open_.end()) return nullptr;
  std::shared_ptr<HKEY__> removed = std::move(found->second);
  open_.erase(found);
  removals_.fetch_add(1, std::memory_order_release);
  return removed;
}

HKEY__* HandleTable::LookUp(HKEY__* key) {
  // The key found before is let go outside the lock: it may be the last
  // share of a closed key.
  LastFound before = std::move(last_found_);
  last_found_ = {};
  if (key == nullptr) return nullptr;
  std::lock_guard lock(mutex_);
  auto found = open_.find(key);
  if (found == open_.end()) return nullptr;
  last_found_ = {found->second, removals_.load(std::memory_order_relaxed)};
  return key;
}

}  // namespace mfd::registry::internal
