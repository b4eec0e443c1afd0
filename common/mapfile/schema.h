// The element schema of the SNMP element provider: one record per map-file
// line (map_file.h), the table of all records in reading order, and the tree
// that gives every element its type and children.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mfd::snmpelem {

// Syntax codes: the SNMP value tags, plus 79 for DateAndTime.
inline constexpr int kSyntaxInteger = 2;
inline constexpr int kSyntaxBits = 3;
inline constexpr int kSyntaxString = 4;
inline constexpr int kSyntaxOid = 6;
inline constexpr int kSyntaxIpAddress = 64;
inline constexpr int kSyntaxCounter32 = 65;
inline constexpr int kSyntaxGauge32 = 66;
inline constexpr int kSyntaxTimeTicks = 67;
inline constexpr int kSyntaxOpaque = 68;
inline constexpr int kSyntaxCounter64 = 70;
inline constexpr int kSyntaxUnsigned32 = 71;
inline constexpr int kSyntaxDateAndTime = 79;

inline constexpr int kAccessReadOnly = 0;
inline constexpr int kAccessReadWrite = 1;
inline constexpr int kAccessReadCreate = 2;
inline constexpr int kAccessNotAccessible = 3;

inline constexpr int kKindDynamic = 0;
inline constexpr int kKindStatic = 1;
inline constexpr int kKindFixed = 2;
inline constexpr int kKindTable = 3;
inline constexpr int kKindRow = 4;
inline constexpr int kKindRootOid = 5;

inline constexpr int kMaxIndexParts = 4;

// One element of the schema.
struct SchemaRecord {
  std::string name;
  std::vector<std::uint32_t> oid;   // with a trailing 0 for a scalar instance
  std::vector<std::uint32_t> tree_path;
  int element_id = 0;
  std::u16string display_name;
  int column1 = -1;
  int column2 = -1;
  int syntax = -1;
  int access = kAccessNotAccessible;
  int kind = kKindRow;
  std::string default_value;        // string syntax only
  int index_ids[kMaxIndexParts] = {-1, -1, -1, -1};
  bool table_member = false;

  bool IsTable() const { return kind == kKindTable; }
  bool IsRootOid() const { return kind == kKindRootOid; }
  bool IsReadWrite() const { return access == kAccessReadWrite; }
  bool IsAccessible() const { return access >= kAccessReadOnly && access <= kAccessReadCreate; }
  bool IsString() const { return syntax == kSyntaxString; }
  bool IsNumeric() const;
  // Index element ids before the first unset one (0 to 4).
  int IndexCount() const;
  int IndexElementId(int n) const { return n >= 0 && n < kMaxIndexParts ? index_ids[n] : -1; }
  bool HasIndexPart(int element_id) const;

  // The OID as dotted text ("%u" arcs joined by ".").
  std::string FormatOid() const { return FormatArcs(oid); }
  static std::string FormatArcs(const std::vector<std::uint32_t>& arcs);
};

// The records of all map files in reading order. Owns its records.
class SchemaTable {
 public:
  SchemaTable() { records_.reserve(200); }

  void Append(SchemaRecord record) { records_.push_back(std::move(record)); }
  std::size_t size() const { return records_.size(); }
  const SchemaRecord& operator[](std::size_t i) const { return records_[i]; }
  SchemaRecord& operator[](std::size_t i) { return records_[i]; }
  const std::vector<SchemaRecord>& records() const { return records_; }

  // The table record that owns `oid` as a member, or null. With n = -1 the
  // search starts at the first record whose OID equals `oid`; otherwise at
  // record n. It walks backwards over records that are neither tables nor
  // root-OID records: a table whose OID is a prefix of `oid` owns it; a
  // root-OID record (or the start of the table) ends the walk with none.
  const SchemaRecord* FindTableRecord(const std::vector<std::uint32_t>& oid, long n) const;

  // Sets the table-member mark of record n, or turns it into the instance 0
  // of a scalar object (appends arc 0) when no table owns it and it is
  // accessible.
  void ClassifyRecord(std::size_t n);

 private:
  std::vector<SchemaRecord> records_;
};

// A node of the schema tree: owns a copy of its record and its children.
class SchemaNode {
 public:
  explicit SchemaNode(SchemaRecord record, SchemaNode* parent = nullptr)
      : record_(std::move(record)), parent_(parent) {}
  SchemaNode(const SchemaNode&) = delete;
  SchemaNode& operator=(const SchemaNode&) = delete;

  const SchemaRecord& record() const { return record_; }
  SchemaNode* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SchemaNode>>& children() const { return children_; }
  SchemaNode* AddChild(SchemaRecord record);

  // Depth-first, pre-order search below and including this node.
  const SchemaNode* Find(int element_id) const;
  // Deep copy of this node and its subtree, without a parent.
  std::unique_ptr<SchemaNode> Clone() const;

 private:
  SchemaRecord record_;
  SchemaNode* parent_;
  std::vector<std::unique_ptr<SchemaNode>> children_;
};

// Builds the tree: the root is the first root-OID record (or the first
// record); each later record with a tree path goes below the nearest
// preceding node whose tree path is shorter. Null for an empty table.
std::unique_ptr<SchemaNode> BuildSchemaTree(const SchemaTable& table);

}  // namespace mfd::snmpelem
