// The byte-wise splitter: quoting, records over several lines and pieces,
// where each layout ends a record, and its format errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/viewer/bookfiles/csv_splitter.h"

namespace mfd::bookview {
namespace {

using Columns = std::vector<std::string>;
using Records = std::vector<Columns>;

// When ok is false, open still holds its default, because SplitPieces returns before it asks the
// splitter. Records handed over before the error remain in the list.
struct Split {
  Records records;
  bool ok = true;
  bool open = false;  // a record left open at the end
};

// One splitter takes the pieces in order, so quotes, a field or a record begun in one piece carry
// on into the next. The first error ends the run, and the failed splitter gets no further piece.
Split SplitPieces(CsvLayout layout, const std::vector<std::string>& pieces) {
  CsvSplitter splitter(layout);
  Split out;
  for (const std::string& piece : pieces) {
    Result<int> ended = splitter.Split(piece, [&](const CsvRecord& record) {
      out.records.push_back(record.columns);
      // True asks for the next record; SinkStopsTheSplit covers what false does.
      return true;
    });
    if (!ended.ok()) {
      out.ok = false;
      return out;
    }
  }
  // Asked only after the last piece, since a record may rightly be open between two pieces.
  out.open = splitter.HasOpenRecord();
  return out;
}

// A contact line of the full layout with `n` fields, field i holding "f<i>".
std::string FieldsLine(int n, std::string_view first = "") {
  // The first field is written as given, so the default yields a line that starts with a comma: n
  // = 3 gives ",f2,f3" and the LF, three fields but two separators. Passing "G" makes it a group
  // line.
  std::string line(first);
  for (int i = 2; i <= n; ++i) line += ",f" + std::to_string(i);
  return line + "\n";
}

// The columns expected from FieldsLine with the same arguments; n = 3 gives "", "f2", "f3". Change
// the two together, or the comparisons in WhereRecordsEnd lose their meaning.
Columns FieldsColumns(int n, std::string_view first = "") {
  Columns columns{std::string(first)};
  for (int i = 2; i <= n; ++i) columns.push_back("f" + std::to_string(i));
  return columns;
}

TEST(CsvSplitterTest, Quoting) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    Records records;
  } cases[] = {
      {"doubled quotes in a quoted value", {"\"a,\"\"b\"\"\",x\n"}, {{"a,\"b\"", "x"}}},
      {"two quotes are the empty value", {"\"\",x\n"}, {{"", "x"}}},
      {"a quote opens quotes mid-field", {"ab\"x,y\"z,w\n"}, {{"abx,yz", "w"}}},
      {"a quoted line break stays in the value", {"\"a\n", "b\",c\n"}, {{"a\nb", "c"}}},
      {"a lone CR ends the record", {"a,b\rc,d\n"}, {{"a", "b"}, {"c", "d"}}},
      {"a line in several pieces splits as one", {"ab,c", "d,e", "f\n"}, {{"ab", "cd", "ef"}}},
      // The pair of quotes is looked for within the piece: a quote at the end
      // of one piece closes the quotes, the next opens them again.
      {"a doubled quote across pieces", {"\"a\"", "\"b\",c\n"}, {{"ab", "c"}}},
      {"Shift-JIS bytes pass unchanged", {"\x83\x5C\x83\x74\x83\x67,\x81\x40\n"},
       {{"\x83\x5C\x83\x74\x83\x67", "\x81\x40"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Under kFull a line without separators ends no record, so each case closes its records on
    // lines that hold a comma.
    const Split split = SplitPieces(CsvLayout::kFull, c.pieces);
    ASSERT_TRUE(split.ok);
    EXPECT_EQ(split.records, c.records);
    EXPECT_FALSE(split.open);
  }
}

TEST(CsvSplitterTest, WhereRecordsEnd) {
  // Expected for 35 fields: the 34th column goes as well as the 35th, which leaves 33.
  Columns first33 = FieldsColumns(33);
  // Four columns, "G" to "f4", in spite of the name; the full and the counted group cases share
  // it.
  Columns group34 = FieldsColumns(4, "G");
  std::string counted34 = FieldsLine(34);
  // FieldsLine(34) holds 33 separators. The insertion lands just before the LF and adds the 34th,
  // after "f34".
  counted34.insert(counted34.size() - 1, ",");  // every field followed by a separator
  struct Case {
    const char* name;
    CsvLayout layout;
    std::vector<std::string> pieces;
    bool ok;
    Records records;
    // Only the cases that expect an open record name this member; the others rely on the default.
    bool open = false;
  } cases[] = {
      {"full: an empty line ends nothing", CsvLayout::kFull, {"\n", "a,b\n", "\n"}, true,
       {{"a", "b"}}},
      {"full: a line without separators continues", CsvLayout::kFull, {"ab\n", "c,d\n"}, true,
       {{"abc", "d"}}},
      {"full: text left at the end is an open record", CsvLayout::kFull, {"a,b\n", "c\n"}, true,
       {{"a", "b"}}, true},
      {"full: 34 fields keep SubAddress", CsvLayout::kFull, {FieldsLine(34)}, true,
       {FieldsColumns(34)}},
      {"full: 35 fields lose SubAddress", CsvLayout::kFull, {FieldsLine(35)}, true, {first33}},
      {"full: a four-field group record", CsvLayout::kFull, {"G,f2,f3,f4\n"}, true, {group34}},
      {"counted: 34 separators complete a contact", CsvLayout::kCounted,
       {counted34}, true, {FieldsColumns(34)}},
      {"counted: a group of four separators, the rest ignored", CsvLayout::kCounted,
       {"G,f2,f3,f4,dropped\n"}, true, {group34}},
      {"counted: 33 separators fail", CsvLayout::kCounted, {FieldsLine(33)}, false, {}},
      {"counted: four separators in a contact fail", CsvLayout::kCounted, {",1,a,b,\n"}, false,
       {}},
      {"counted: an empty line ends nothing", CsvLayout::kCounted, {"\n"}, true, {}},
      {"short: every line end is a record", CsvLayout::kShort, {"\n", "a,b\n"}, true,
       {{""}, {"a", "b"}}},
      {"short: a seventh field drops the department", CsvLayout::kShort,
       {"a,b,c,d,e,f,g\n"}, true, {{"a", "b", "c", "d", "e"}}},
      {"short: six fields keep it", CsvLayout::kShort, {"a,b,c,d,e,f\n"}, true,
       {{"a", "b", "c", "d", "e", "f"}}},
      {"short with furigana: six fields keep the department", CsvLayout::kShortWithFurigana,
       {"a,b,c,d,e,f\n"}, true, {{"a", "b", "c", "d", "e", "f"}}},
      {"short: a seventh separator fails", CsvLayout::kShortWithFurigana, {"a,b,c,d,e,f,g,h\n"},
       false, {}},
      {"an open quote at the end is an open record", CsvLayout::kShort, {"\"a\n"}, true, {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Split split = SplitPieces(c.layout, c.pieces);
    EXPECT_EQ(split.ok, c.ok);
    // After an expected error neither the records nor the open state is compared, so the empty
    // lists in those cases claim nothing.
    if (!c.ok) continue;
    EXPECT_EQ(split.records, c.records);
    EXPECT_EQ(split.open, c.open);
  }
}

TEST(CsvSplitterTest, FieldLimitHoldsInsideQuotes) {
  const std::string at_limit(kCsvFieldLimit, 'x');
  // A field of exactly kCsvFieldLimit bytes passes both bare and quoted; the enclosing quotes do
  // not count towards the limit.
  Split split = SplitPieces(CsvLayout::kFull, {at_limit + ",\"" + at_limit + "\"\n"});
  ASSERT_TRUE(split.ok);
  EXPECT_EQ(split.records, (Records{{at_limit, at_limit}}));
  EXPECT_FALSE(SplitPieces(CsvLayout::kFull, {at_limit + "y,a\n"}).ok);
  // The first piece fills the quoted field to the limit and the second adds one byte, so the count
  // has to survive the change of piece.
  EXPECT_FALSE(SplitPieces(CsvLayout::kFull, {"a,\"" + at_limit, "y\"\n"}).ok);
}

TEST(CsvSplitterTest, SinkStopsTheSplit) {
  CsvSplitter splitter(CsvLayout::kShort);
  int seen = 0;
  // In the short layout these are three records. The sink returns true at the first and false at
  // the second, so "c" is never delivered, yet the result of 2 includes the record at which the
  // sink stopped.
  Result<int> ended = splitter.Split("a\nb\nc\n", [&](const CsvRecord&) { return ++seen < 2; });
  ASSERT_TRUE(ended.ok());
  EXPECT_EQ(*ended, 2);
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace mfd::bookview
