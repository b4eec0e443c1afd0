// The RFC 4180 reading of the FTP import's CSV files and the contact
// layout's columns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/manager/imports/ftp_csv.h"

namespace {

using mfd::bookmgr::CsvRecordReader;

// Checks how the CSV text becomes records and how a contact record becomes a ContactEntry. Records
// collects what CsvRecordReader yields until Next returns false, so the reading rules can be
// compared as nested lists. The contact test skips the reader and hands ParseFtpContact a
// hand-built list of columns, which separates column errors from reading errors.
std::vector<std::vector<std::string>> Records(std::string_view text) {
  CsvRecordReader reader(text);
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  while (reader.Next(&fields)) records.push_back(fields);
  return records;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(FtpCsvTest, RecordsFollowRfc4180) {
  struct Case {
    const char* what;
    std::string text;
    Rows records;
  };
  // A quoted field may hold commas and line breaks, and two quotes inside it stand for one, so
  // four quotes in a row read as a single quote. An empty line still yields a record with one
  // empty field, whereas empty text yields no record.
  const Case cases[] = {
      {"plain and quoted fields", "1,\"a\",b\r\n2,\"c\",d\r\n", {{"1", "a", "b"}, {"2", "c", "d"}}},
      {"comma inside quotes", "\"Berg, Anna\",1\n", {{"Berg, Anna", "1"}}},
      {"doubled quotes read as one", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{"say \"hi\"", "\""}}},
      {"line breaks inside quotes", "\"a\r\nb\nc\",2\r\n3\n", {{"a\r\nb\nc", "2"}, {"3"}}},
      {"empty fields and an empty line", ",,\n\n\"\"\n", {{"", "", ""}, {""}, {""}}},
      {"no line end after the last record", "x,y", {{"x", "y"}}},
      {"bare CR ends a record", "a\rb\r", {{"a"}, {"b"}}},
      // A quote left open runs to the end instead of reading past it.
      {"open quote", "\"abc,\ndef", {{"abc,\ndef"}}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Records(c.text), c.records);
  }
}

TEST(FtpCsvTest, NumericColumnsReadLeadingDecimalsOrZero) {
  const std::pair<const char*, int> cases[] = {
      {"17", 17}, {" 42", 42}, {"-3", -3}, {"+5", 5}, {"12abc", 12},
      {"", 0},    {"abc", 0},  {"99999999999", 0} /* out of range */,
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(mfd::bookmgr::NumericColumn(text), value);
  }
}

std::vector<std::string> ContactFields() {
  // 35 is the full column count of a contact record; the last test step drops one column and
  // expects a refusal.
  std::vector<std::string> f(35);
  f[1] = "17";
  f[2] = std::string(64, 'k');
  f[3] = "Berg";
  f[4] = "Anna";
  f[21] = "2";
  f[24] = "1";
  // 258 is 0x102, so oversea_calls ends up as 2.
  f[11] = "258";  // a byte field takes the low byte
  f[34] = "000123";  // 6 bytes: too long for the one-touch id
  return f;
}

TEST(FtpCsvTest, ContactColumnsFillTheEntryWithoutReCoding) {
  ContactEntry entry{};
  const auto id = mfd::bookmgr::ParseFtpContact(ContactFields(), &entry);
  ASSERT_TRUE(id);
  // The result is the id in the file, taken from column 1.
  EXPECT_EQ(*id, 17);
  EXPECT_EQ(std::string(entry.furigana), std::string(64, 'k')) << "64 bytes fit";
  EXPECT_STREQ(entry.last_name, "Berg");
  EXPECT_STREQ(entry.first_name, "Anna");
  EXPECT_EQ(entry.resolution, 2u);
  EXPECT_EQ(entry.fax_mode, 1);
  EXPECT_EQ(entry.oversea_calls, 2);
  EXPECT_STREQ(entry.one_touch_id, "");
  EXPECT_EQ(entry.use_device_settings, 1);

  std::vector<std::string> f = ContactFields();
  // One byte over the limit leaves the furigana empty instead of cut short, and the record is
  // still accepted.
  f[2] = std::string(65, 'k');
  f[34] = "12";
  ContactEntry limited{};
  ASSERT_TRUE(mfd::bookmgr::ParseFtpContact(f, &limited));
  EXPECT_STREQ(limited.furigana, "") << "65 bytes do not fit";
  EXPECT_STREQ(limited.last_name, "Berg") << "the rest of the line is stored";
  EXPECT_STREQ(limited.one_touch_id, "12");

  // Removes column 34, the one-touch id, which is the last column.
  f.resize(34);
  ContactEntry shorter{};
  EXPECT_FALSE(mfd::bookmgr::ParseFtpContact(f, &shorter)) << "a record lacking columns is skipped";
}

}  // namespace
