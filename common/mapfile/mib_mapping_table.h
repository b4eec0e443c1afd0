// The management servers' reader of the map files: the same grammar and
// record rules as the element provider's schema (map_file.h), but no tree.
// Records stay in file order and every one of them can be found by its
// element id, the first record with an id winning (the provider's tree
// cannot reach records before its root record or without a tree path).
// Read-only once loaded; load errors are not reported beyond the answer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/mapfile/schema.h"

namespace mfd::snmpelem {

class MIBMappingEntry {
 public:
  explicit MIBMappingEntry(SchemaRecord record) : record_(std::move(record)) {}

  const SchemaRecord& record() const { return record_; }
  int element_id() const { return record_.element_id; }

  // Longest OID text the servers' request buffers take.
  static constexpr std::size_t kMaxOidText = 79;

  // The OID as dotted text, with the arc 0 of a scalar instance; empty when
  // the text would be longer than kMaxOidText (a cut OID names another
  // object).
  std::string GetOidText() const;

 private:
  SchemaRecord record_;
};

class MIBMappingTable {
 public:
  MIBMappingTable() { entries_.reserve(200); }

  // Reads the files in order and stops at the first that cannot be opened
  // or has a bad line; the records read until then stay. True when every
  // file was read completely.
  bool LoadFiles(const std::vector<std::string>& paths);
  bool LoadFile(const std::string& path);

  // The first record in file order with that element id, or null.
  const MIBMappingEntry* FindElement(int element_id) const;

  std::size_t size() const { return entries_.size(); }

 private:
  // All records parsed so far: a record's table membership depends on the
  // records before it, across files.
  SchemaTable schema_;
  std::vector<MIBMappingEntry> entries_;
};

}  // namespace mfd::snmpelem
