// The servers' map-file reader: file order, lookups of every record, and
// OID texts.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/mapfile/map_file.h"
#include "common/mapfile/mib_mapping_table.h"
#include "tests/support/test_env.h"

namespace mfd::snmpelem {
namespace {

// A record line: name, id, OID, tree path, display name, two columns,
// syntax, access, default, kind.
std::string Record(const std::string& id, const std::string& oid, const std::string& path,
                   const std::string& access, const std::string& kind) {
  // The name and the display name are both "e" plus the id, and the default value is empty. The
  // closing line break lets records be joined with + into a file.
  return "e" + id + "\t" + id + "\t" + oid + "\t" + path + "\te" + id + "\t0\t0\tinteger\t" +
         access + "\t\t" + kind + "\n";
}

// Not accessible, so its OID gets no instance arc; as a root-OID record it also ends the backward
// search for a table.
std::string RootRecord() { return Record("1", "1.3.6.1", "1", "not-accessible", "root-OID"); }

std::string WriteMap(const std::string& name, const std::string& text) {
  const std::string path = (mfd::test::SandboxDir() / name).string();
  // Binary mode keeps the line breaks as given. The temporary stream closes with the statement, so
  // the file is complete when the path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Element 500 stands in both files with different OIDs, so the returned text tells which record
// was found. The size of 4 counts the root, both records 500 and 501: a duplicate is stored, and
// the lookup returns the earlier one.
TEST(MIBMappingTable, FindsTheFirstRecordOfAnIdInFileOrder) {
  const std::string early = WriteMap("early.txt", RootRecord() +
      Record("500", "1.3.6.1.2.1.1.5", "1.1", "read-only", "dynamic"));
  const std::string late = WriteMap("late.txt",
      Record("500", "1.3.6.1.4.1.77.1", "1.2", "read-only", "dynamic") +
      Record("501", "1.3.6.1.4.1.77.2", "1.3", "read-only", "dynamic"));
  MIBMappingTable table;
  ASSERT_TRUE(table.LoadFiles({early, late}));
  EXPECT_EQ(table.size(), 4u);
  ASSERT_NE(table.FindElement(500), nullptr);
  EXPECT_EQ(table.FindElement(500)->GetOidText(), "1.3.6.1.2.1.1.5.0");
  ASSERT_NE(table.FindElement(501), nullptr);
  EXPECT_EQ(table.FindElement(502), nullptr);
}

TEST(MIBMappingTable, FindsRecordsTheProviderTreeCannotReach) {
  const std::string text = Record("600", "1.3.6.1.2.1.1.1", "", "read-only", "dynamic") +
                           RootRecord() +
                           Record("601", "1.3.6.1.2.1.1.2", "", "read-only", "dynamic");
  MIBMappingTable table;
  ASSERT_TRUE(table.LoadFile(WriteMap("before_root.txt", text)));
  EXPECT_NE(table.FindElement(600), nullptr) << "before the root record";
  EXPECT_NE(table.FindElement(601), nullptr) << "without a tree path";

  // The same text goes through the tree builder for contrast. It starts at the root record, which
  // leaves out 600, and skips empty tree paths, which leaves out 601.
  SchemaTable schema;
  ASSERT_TRUE(ParseMapText(text, schema));
  std::unique_ptr<SchemaNode> root = BuildSchemaTree(schema);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Find(600), nullptr);
  EXPECT_EQ(root->Find(601), nullptr);
}

TEST(MIBMappingTable, OidTexts) {
  // The text has 79 characters: 12 for "1.3.6.1.4.1.", 66 for six arcs of ten digits with their
  // dots, and 1 for the last arc. With ".0" it would have 81, so record 704 gives an empty text
  // instead of a cut one.
  const std::string long_oid = "1.3.6.1.4.1.4294967295.4294967295.4294967295.4294967295."
                               "4294967295.4294967295.1";
  const std::string text =
      RootRecord() +
      Record("700", "1.3.6.1.2.1.1.5", "1.1", "read-only", "dynamic") +
      Record("701", "1.3.6.1.2.1.25.3.2", "1.2", "not-accessible", "table") +
      Record("702", "1.3.6.1.2.1.25.3.2.1.3", "1.2.1", "read-only", "dynamic") +
      Record("703", "1.3.6.1.2.1.1", "1.3", "not-accessible", "static") +
      Record("704", long_oid, "1.4", "read-write", "dynamic");
  MIBMappingTable table;
  ASSERT_TRUE(table.LoadFile(WriteMap("oids.txt", text)));
  struct Row {
    int id;
    const char* expected;
    const char* reason;
  } rows[] = {
      {700, "1.3.6.1.2.1.1.5.0", "a readable scalar outside tables is its instance 0"},
      {701, "1.3.6.1.2.1.25.3.2", "a table has no instance"},
      {702, "1.3.6.1.2.1.25.3.2.1.3", "a column of a table has no instance 0"},
      {703, "1.3.6.1.2.1.1", "a record that cannot be read has no instance"},
      {704, "", "longer than 79 characters with its instance"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    // Checked before use, because an empty OID text for 704 must come from a record that exists.
    ASSERT_NE(table.FindElement(row.id), nullptr);
    EXPECT_EQ(table.FindElement(row.id)->GetOidText(), row.expected);
  }
  EXPECT_EQ(long_oid.size(), MIBMappingEntry::kMaxOidText) << "fits without its instance";
}

TEST(MIBMappingTable, LoadingStopsAtAMissingFileOrABadLine) {
  const std::string good = WriteMap("good.txt", RootRecord());
  const std::string bad = WriteMap("bad.txt",
      Record("800", "1.3.6.1.2.1.1.5", "1.1", "read-only", "dynamic") +
      Record("0", "1.3.6.1.2.1.1.6", "1.2", "read-only", "dynamic") +
      Record("801", "1.3.6.1.2.1.1.7", "1.3", "read-only", "dynamic"));
  const std::string missing = (mfd::test::SandboxDir() / "missing.txt").string();

  MIBMappingTable table;
  // `bad` comes after the missing file and starts with a good record, so a size above 1 would show
  // that loading went on.
  EXPECT_FALSE(table.LoadFiles({good, missing, bad}));
  EXPECT_EQ(table.size(), 1u) << "the files after a missing one are not read";

  // A fresh table, so that 800 can only come from this load. The id 0 in the second line of `bad`
  // stops the file before 801.
  MIBMappingTable partial;
  EXPECT_FALSE(partial.LoadFiles({good, bad}));
  EXPECT_NE(partial.FindElement(800), nullptr) << "records before the bad line stay";
  EXPECT_EQ(partial.FindElement(801), nullptr);
}

}  // namespace
}  // namespace mfd::snmpelem
