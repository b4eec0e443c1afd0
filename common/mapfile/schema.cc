/*
 * Marks records as table members or scalar instances and copies them into the element tree.
 * ClassifyRecord looks backwards from a record for its table, so the records before it must
 * already be in place. BuildSchemaTree copies records into nodes, so a record must be classified
 * first for its node to show the result. Each node owns its children; the parent pointer is a
 * plain back reference.
 */
#include "common/mapfile/schema.h"

#include <algorithm>

namespace mfd::snmpelem {

bool SchemaRecord::IsNumeric() const {
  switch (syntax) {
    case kSyntaxInteger:
    case kSyntaxBits:
    case kSyntaxCounter32:
    case kSyntaxGauge32:
    case kSyntaxTimeTicks:
    case kSyntaxCounter64:
    case kSyntaxUnsigned32:
      return true;
    default:
      return false;
  }
}

int SchemaRecord::IndexCount() const {
  // {1051, -1, 12, -1} counts 1, although HasIndexPart still finds 12.
  int count = 0;
  while (count < kMaxIndexParts && index_ids[count] != -1) ++count;
  return count;
}

bool SchemaRecord::HasIndexPart(int id) const {
  return std::find(index_ids, index_ids + kMaxIndexParts, id) != index_ids + kMaxIndexParts;
}

std::string SchemaRecord::FormatArcs(const std::vector<std::uint32_t>& arcs) {
  std::string text;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    if (i != 0) text += '.';
    text += std::to_string(arcs[i]);
  }
  return text;
}

const SchemaRecord* SchemaTable::FindTableRecord(const std::vector<std::uint32_t>& oid,
                                                 long n) const {
  long start = n;
  if (n == -1) {
    auto it = std::find_if(records_.begin(), records_.end(),
                           [&](const SchemaRecord& r) { return r.oid == oid; });
    if (it == records_.end()) return nullptr;
    start = it - records_.begin();
  }
  if (start < 0 || static_cast<std::size_t>(start) >= records_.size()) return nullptr;
  // The walk starts at the record itself, so a table record finds itself and counts as its own
  // member.
  for (long i = start; i >= 0; --i) {
    const SchemaRecord& record = records_[i];
    if (record.IsRootOid()) return nullptr;
    if (!record.IsTable()) continue;
    // The nearest table decides alone; no earlier one is tried. The size test comes first because
    // std::equal would otherwise read past a shorter `oid`.
    const bool prefix = record.oid.size() <= oid.size() &&
                        std::equal(record.oid.begin(), record.oid.end(), oid.begin());
    return prefix ? &record : nullptr;
  }
  return nullptr;
}

void SchemaTable::ClassifyRecord(std::size_t n) {
  SchemaRecord& record = records_[n];
  if (FindTableRecord(record.oid, static_cast<long>(n)) != nullptr) {
    record.table_member = true;
  } else if (record.IsAccessible() && !record.oid.empty()) {
    record.oid.push_back(0);
  }
}

SchemaNode* SchemaNode::AddChild(SchemaRecord record) {
  children_.push_back(std::make_unique<SchemaNode>(std::move(record), this));
  return children_.back().get();
}

const SchemaNode* SchemaNode::Find(int element_id) const {
  if (record_.element_id == element_id) return this;
  for (const auto& child : children_) {
    if (const SchemaNode* found = child->Find(element_id)) return found;
  }
  return nullptr;
}

std::unique_ptr<SchemaNode> SchemaNode::Clone() const {
  auto copy = std::make_unique<SchemaNode>(record_);
  for (const auto& child : children_) {
    std::unique_ptr<SchemaNode> sub = child->Clone();
    // The recursive call returns a node without a parent, so the link into the copy is set here.
    sub->parent_ = copy.get();
    copy->children_.push_back(std::move(sub));
  }
  return copy;
}

std::unique_ptr<SchemaNode> BuildSchemaTree(const SchemaTable& table) {
  if (table.size() == 0) return nullptr;
  const auto& records = table.records();
  auto root_it = std::find_if(records.begin(), records.end(),
                              [](const SchemaRecord& r) { return r.IsRootOid(); });
  if (root_it == records.end()) root_it = records.begin();
  auto root = std::make_unique<SchemaNode>(*root_it);
  SchemaNode* last = root.get();
  for (auto it = root_it + 1; it != records.end(); ++it) {
    if (it->tree_path.empty()) continue;
    SchemaNode* at = last;
    // Only path lengths count, not arcs: after 1.1.2, a record at 1.2 climbs past lengths 3 and 2
    // to the root. The climb ends at the root even when its path is no shorter.
    while (at->record().tree_path.size() >= it->tree_path.size() && at->parent() != nullptr) {
      at = at->parent();
    }
    last = at->AddChild(*it);
  }
  return root;
}

}  // namespace mfd::snmpelem
