/*
 * Feeds map-file text to the parser in growing units: single lines, whole texts, then files in a
 * folder. The line tests pin field values and rejected input. The text tests check what a record's
 * neighbours do to its OID, its table membership and its place in the tree. The last tests check
 * what remains in the table after a failure and where the failure is reported. The helpers build
 * the lines, so each case shows just the fields it is about.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/mapfile/map_file.h"
#include "common/mapfile/schema.h"
#include "tests/support/test_env.h"

namespace mfd::snmpelem {
namespace {

// A record line from its fields joined by tabs.
std::string Line(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) {
    // The tab depends on text being there already, so the first field must not be empty: {"", "5"}
    // would give "5" with no tab. Empty fields after the first keep their tabs.
    if (!line.empty()) line += '\t';
    line += field;
  }
  return line;
}

std::string Record(const std::string& name, const std::string& id, const std::string& oid,
                   const std::string& path, const std::string& syntax,
                   const std::string& access, const std::string& kind,
                   const std::string& indexes = "") {
  // Writes the 11 fields up to the kind. The name doubles as the display name, both columns are
  // "0" and the default value is empty.
  std::string line = Line({name, id, oid, path, name, "0", "0", syntax, access, "", kind});
  // `indexes` may hold several parts with their own tabs: "1\t2" adds two fields and makes 13.
  if (!indexes.empty()) line += "\t" + indexes;
  return line;
}

// The cases expect a comment when a pair of hyphens stands before the first tab, or anywhere in a
// line without tabs. Hyphens in later fields must not turn a record into a comment.
TEST(MapFile, CommentRule) {
  struct Case {
    const char* line;
    bool comment;
  } cases[] = {
      {"-- a comment", true},
      {"no tab but -- hyphens", true},
      {"name\t1--2", false},  // the first tab comes before the hyphens
      {"-", false},           // one character: no pair
      {"-\t-", false},
      {"a-b-c", false},
      {"ends with --", true},  // the last pair is the last two characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(IsCommentLine(c.line), c.comment);
  }
}

TEST(MapFile, FieldsOfARecord) {
  // The line has 14 fields: the 11 fixed ones and three index parts. The keywords are in capitals
  // to show that case does not matter.
  Result<SchemaRecord> record = ParseMapLine(
      Line({"sysName", " +1006x", "1.3.6.1.2.1.1.5", "1.1.5", "Name", "7", "-3", "STRING",
            "READ-WRITE", "abc", "static", "1051", "0", "12"}));
  // An assertion, because the lines below dereference the result and must not run without a
  // record.
  ASSERT_TRUE(record) << record.error().message;
  EXPECT_EQ(record->name, "sysName");
  EXPECT_EQ(record->element_id, 1006);  // atoi: blanks and sign, stops at "x"
  EXPECT_EQ(record->oid, (std::vector<std::uint32_t>{1, 3, 6, 1, 2, 1, 1, 5}));
  EXPECT_EQ(record->tree_path.size(), 3u);
  EXPECT_EQ(record->display_name, u"Name");
  EXPECT_EQ(record->column1, 7);
  EXPECT_EQ(record->column2, -3);
  EXPECT_EQ(record->syntax, kSyntaxString);
  EXPECT_EQ(record->access, kAccessReadWrite);
  EXPECT_EQ(record->default_value, "ab");  // the last character is dropped
  EXPECT_EQ(record->kind, kKindStatic);
  EXPECT_EQ(record->index_ids[0], 1051);
  EXPECT_EQ(record->index_ids[1], -1);  // 0 leaves the part unset
  EXPECT_EQ(record->index_ids[2], 12);
  // The unset second part ends the count, although the third part holds 12.
  EXPECT_EQ(record->IndexCount(), 1);
}

// Each row checks three independent keyword fields at once. An unknown or empty access word gives
// not-accessible, an unknown or empty kind gives a row, and an unknown syntax gives -1; none of
// them rejects the line.
TEST(MapFile, Keywords) {
  struct Case {
    const char* syntax;
    const char* access;
    const char* kind;
    int want_syntax, want_access, want_kind;
  } cases[] = {
      {"counter", "read-only", "dynamic", kSyntaxCounter32, kAccessReadOnly, kKindDynamic},
      {"COUNTER32", "Read-Create", "FIXED", kSyntaxCounter32, kAccessReadCreate, kKindFixed},
      {"gauge", "not-accessible", "table", kSyntaxGauge32, kAccessNotAccessible, kKindTable},
      {"ipaddress", "write-only", "root-oid", kSyntaxIpAddress, kAccessNotAccessible, kKindRootOid},
      {"dateandtime", "read-write", "group", kSyntaxDateAndTime, kAccessReadWrite, kKindRow},
      {"Integer32", "", "", kSyntaxInteger, kAccessNotAccessible, kKindRow},
      {"unsigned32", "read-only", "row", kSyntaxUnsigned32, kAccessReadOnly, kKindRow},
      {"sequence", "read-only", "static", -1, kAccessReadOnly, kKindStatic},  // unknown: -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.syntax);
    Result<SchemaRecord> record =
        ParseMapLine(Line({"x", "5", "", "", "x", "0", "0", c.syntax, c.access, "", c.kind}));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->syntax, c.want_syntax);
    EXPECT_EQ(record->access, c.want_access);
    EXPECT_EQ(record->kind, c.want_kind);
  }
}

// Each case spoils one thing, so a line that is wrongly accepted points at one check. The arc
// 4294967296 is one more than 32 bits hold. The last two cases test the field count: 10 is one
// fewer than Record writes, and 16 is its 11 plus five index parts, one more than kMaxIndexParts.
TEST(MapFile, BadLines) {
  struct Case {
    std::string line;
    const char* why;
  } cases[] = {
      {Record("a", "0", "1.3", "1", "integer", "read-only", "static"), "element id 0"},
      {Record("a", "abc", "1.3", "1", "integer", "read-only", "static"), "element id without digits"},
      {Record("a", "99999999999", "1.3", "1", "integer", "read-only", "static"), "id beyond 32 bits"},
      {Record("a", "5", ".1.3", "1", "integer", "read-only", "static"), "leading dot in the OID"},
      {Record("a", "5", "1..3", "1", "integer", "read-only", "static"), "doubled dot"},
      {Record("a", "5", "1.3.x", "1", "integer", "read-only", "static"), "letter in the OID"},
      {Record("a", "5", "1.4294967296", "1", "integer", "read-only", "static"), "arc beyond 32 bits"},
      {Record("a", "5", "1.3", "1.", "integer", "read-only", "static"), "trailing dot in the path"},
      {Line({"a", "5", "1.3", "1", "a", "0", "0", "integer", "read-only", ""}), "10 fields"},
      {Record("a", "5", "1.3", "1", "integer", "read-only", "static", "1\t2\t3\t4\t5"), "16 fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(ParseMapLine(c.line));
  }
}

// The order of the lines is the point of this text, because ownership is found by walking
// backwards. "outside" follows the table but has another OID prefix; "shielded" has the table's
// prefix but comes after a second root. Two of the lines end in \r\n, so both line endings occur
// in one text.
TEST(MapFile, ScalarInstancesAndTableMembers) {
  const std::string text =
      Record("root", "1", "1.3.6.1", "1", "none", "not-accessible", "root-OID") + "\n" +
      Record("sysName", "2", "1.3.6.1.2.1.1.5", "1.1", "string", "read-write", "static") + "\n" +
      Record("group", "3", "1.3.6.1.2.1.1", "1.2", "none", "not-accessible", "group") + "\n" +
      Record("tab", "4", "1.3.6.1.9", "1.3", "none", "not-accessible", "table", "6") + "\r\n" +
      Record("row", "5", "1.3.6.1.9.1", "1.3.1", "none", "not-accessible", "row") + "\r\n" +
      Record("col", "6", "1.3.6.1.9.1.1", "1.3.1.1", "integer", "read-only", "dynamic") + "\n" +
      Record("outside", "7", "1.3.6.1.8.1", "1.4", "integer", "read-only", "dynamic") + "\n" +
      Record("root2", "8", "1.3.6.2", "1.5", "none", "not-accessible", "root-OID") + "\n" +
      Record("shielded", "9", "1.3.6.1.9.1.2", "1.6", "integer", "read-only", "dynamic") + "\n";
  SchemaTable table;
  // Membership and instance arcs are already settled when ParseMapText returns; the test makes no
  // classifying call of its own.
  ASSERT_TRUE(ParseMapText(text, table));
  ASSERT_EQ(table.size(), 9u);
  EXPECT_EQ(table[1].FormatOid(), "1.3.6.1.2.1.1.5.0");  // scalar instance 0
  EXPECT_EQ(table[2].FormatOid(), "1.3.6.1.2.1.1");      // not accessible: as written
  // Records 3 to 5 are the table itself, its row and its column. The table is included because its
  // OID is a prefix of itself.
  for (std::size_t i : {3u, 4u, 5u}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(table[i].table_member);
  }
  EXPECT_EQ(table[5].FormatOid(), "1.3.6.1.9.1.1");
  EXPECT_FALSE(table[6].table_member);  // the nearest table does not own its OID
  // The walk from "outside" meets the table 1.3.6.1.9, which is no prefix of 1.3.6.1.8.1. The
  // record is readable, so it becomes instance 0.
  EXPECT_EQ(table[6].FormatOid(), "1.3.6.1.8.1.0");
  // The second root-OID record shields the column from the table before it.
  EXPECT_FALSE(table[8].table_member);
  // With -1 the search first finds record 5 by its OID, then walks back over the row to the table,
  // element 4.
  EXPECT_EQ(table.FindTableRecord(table[5].oid, -1)->element_id, 4);
  // The OID lies below the table's prefix, but no record has it, so the walk has no starting
  // point.
  EXPECT_EQ(table.FindTableRecord({1, 3, 6, 1, 9, 1, 1, 7}, -1), nullptr);  // no such record
}

// Path lengths alone shape this tree. "a" has the path 7.7.7, which shares no arc with 1.1, yet
// its length of 3 puts it below "g1". "b" climbs from "a" to "g1" and becomes its second child;
// "g2", with length 2, climbs on to the root. Elements "a" and "c" share id 3 to test the search
// order.
TEST(MapFile, TreeFollowsPathLengths) {
  const std::string text =
      Record("before", "50", "1.2", "9", "integer", "read-only", "static") + "\n" +
      Record("root", "1", "1.3.6.1", "1", "none", "not-accessible", "root-OID") + "\n" +
      Record("g1", "2", "1.3.6.1.1", "1.1", "none", "not-accessible", "group") + "\n" +
      Record("a", "3", "1.3.6.1.1.1", "7.7.7", "integer", "read-only", "static") + "\n" +
      Record("nopath", "4", "1.3.6.1.1.2", "", "integer", "read-only", "static") + "\n" +
      Record("b", "5", "1.3.6.1.1.3", "1.1.2", "integer", "read-only", "static") + "\n" +
      Record("g2", "6", "1.3.6.1.2", "1.2", "none", "not-accessible", "group") + "\n" +
      Record("c", "3", "1.3.6.1.2.1", "1.2.1", "integer", "read-only", "static") + "\n";
  SchemaTable table;
  ASSERT_TRUE(ParseMapText(text, table));
  std::unique_ptr<SchemaNode> root = BuildSchemaTree(table);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->record().element_id, 1);
  ASSERT_EQ(root->children().size(), 2u);
  EXPECT_EQ(root->children()[0]->children().size(), 2u);  // a and b; "nopath" is skipped
  EXPECT_EQ(root->Find(50), nullptr);  // before the root: not in the tree
  EXPECT_EQ(root->Find(4), nullptr);
  EXPECT_EQ(root->Find(3)->record().name, "a");  // pre-order: the first match wins
  // Clones "g2", which has a parent in the tree, so the null parent of the copy is a real check.
  // The child must point to the copied node, not to the original.
  std::unique_ptr<SchemaNode> copy = root->children()[1]->Clone();
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->children()[0]->parent(), copy.get());
}

// The first record is a plain group, so the builder falls back to it as the root. The text also
// ends without a line break.
TEST(MapFile, WithoutRootOidTheFirstRecordIsTheRoot) {
  SchemaTable table;
  ASSERT_TRUE(ParseMapText(Record("first", "10", "1.3", "1", "none", "not-accessible", "group") +
                               "\n" + Record("x", "11", "1.3.1", "1.1", "integer", "read-only", "static"),
                           table));
  EXPECT_EQ(BuildSchemaTree(table)->record().element_id, 10);
}

// The bad line stands between two good ones, so the table size shows both that the earlier record
// stays and that the later one is not read.
TEST(MapFile, BadLineStopsTheFileAndSaysWhere) {
  const std::string good = Record("a", "5", "1.3", "1", "integer", "read-only", "static");
  struct Case {
    std::string bad;
    const char* reason;
  } cases[] = {
      {Record("b", "0", "1.3", "1", "integer", "read-only", "static"), "element id 0"},
      // Over-long lines are reported instead of cutting them and losing
      // the rest of the file.
      {Record(std::string(250, 'n'), "6", "1.3", "1", "integer", "read-only", "static"),
       "longer than 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SchemaTable table;
    const std::string text = good + "\n\n" + c.bad + "\n" + good + "\n";
    Result<void> parsed = ParseMapText(text, table);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().message.find("line 3"), std::string::npos) << parsed.error().message;
    EXPECT_NE(parsed.error().message.find(c.reason), std::string::npos) << parsed.error().message;
    EXPECT_EQ(parsed.error().offset, good.size() + 2);
    EXPECT_EQ(table.size(), 1u);  // records before the bad line stay
  }
}

TEST(MapFile, LoadFailureIsReportedToTheEventLog) {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "maps";
  std::filesystem::create_directories(folder);
  const std::filesystem::path log = mfd::test::SandboxDir() / "events.log";
  // Set before LoadSchema runs, so that the failure is written to a file this test can read back.
  setenv("EVENTLOG_FILE", log.c_str(), 1);
  for (const std::string& name : MapFileNames()) {
    // The temporary stream closes at the end of the statement, so each file is complete before it
    // is loaded. Each file gets one record, and the id 0 makes VolqMap.txt the one that fails.
    std::ofstream(folder / name) << Record("a", name == "VolqMap.txt" ? "0" : "5", "1.3", "1",
                                           "integer", "read-only", "static")
                                 << "\n";
  }
  SchemaTable table;
  Result<void> loaded = LoadSchema(folder.string(), table);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(table.size(), 2u);  // HRMap and PrintMap were read
  std::ifstream in(log);
  std::string events((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(events.find("VolqMap.txt: line 1"), std::string::npos) << events;

  // Serves two checks: the path is missing for the first call, and it is free for mkfifo, which
  // fails on an existing name.
  std::filesystem::remove(folder / "VolqNMap.txt");
  SchemaTable second;
  EXPECT_EQ(ParseMapFile((folder / "VolqNMap.txt").string(), second).error().kind,
            ErrorKind::kNotFound);
  // Opening a FIFO for reading normally blocks until a writer opens it, and this test has none, so
  // a plain open would hang here.
  ASSERT_EQ(::mkfifo((folder / "VolqNMap.txt").c_str(), 0600), 0);
  EXPECT_EQ(ParseMapFile((folder / "VolqNMap.txt").string(), second).error().kind,
            ErrorKind::kInvalidArgument)
      << "a FIFO is refused without waiting for a writer";
}

}  // namespace
}  // namespace mfd::snmpelem
