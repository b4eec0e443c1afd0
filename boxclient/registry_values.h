// Registry values the box client writes in lists and reads one at a time
// (under HKEY_CURRENT_USER).
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

// One value: kind 0 a REG_DWORD (`dword`), kind 1 a REG_SZ (`text`).
struct RegValueEntry {
  static constexpr int kDword = 0;
  static constexpr int kText = 1;

  std::string name;
  DWORD dword = 0;
  std::string text;
  int kind = kDword;
};

// Entries waiting to be written, in order; the entries belong to the
// callers, who keep them alive until WriteRegValues empties the list.
class RegValueList {
 public:
  void Insert(RegValueEntry* entry) { entries_.push_back(entry); }
  const std::vector<RegValueEntry*>& entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<RegValueEntry*> entries_;
};
