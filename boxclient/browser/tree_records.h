// The records behind the browser tree's items. An item's data holds a plain
// pointer to its record (item_data.h); the records themselves live here,
// each until its item is deleted, and all of them at the latest until the
// browser goes.
#pragma once

#include <memory>
#include <new>
#include <unordered_map>

#include "boxclient/browser/browser_state.h"

class TreeRecords {
 public:
  TreeRecords() = default;
  TreeRecords(const TreeRecords&) = delete;
  TreeRecords& operator=(const TreeRecords&) = delete;

  // A new record holding `value`; NULL when memory ran out.
  SHLIB_TREE_ITEM* Add(const SHLIB_TREE_ITEM& value) noexcept {
    try {
      auto record = std::make_unique<SHLIB_TREE_ITEM>(value);
      SHLIB_TREE_ITEM* kept = record.get();
      records_.emplace(kept, std::move(record));
      return kept;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  // Frees a record Add gave (NULL or an unknown pointer: nothing).
  void Remove(const SHLIB_TREE_ITEM* record) { records_.erase(record); }

 private:
  std::unordered_map<const SHLIB_TREE_ITEM*, std::unique_ptr<SHLIB_TREE_ITEM>> records_;
};
