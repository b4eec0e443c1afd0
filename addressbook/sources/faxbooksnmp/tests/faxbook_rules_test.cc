// Rules of the reader that need no device: cells into rows, rows into
// exchange-file lines, the device family, the log line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "addressbook/sources/faxbooksnmp/device_family.h"
#include "addressbook/sources/faxbooksnmp/device_rows.h"
#include "addressbook/sources/faxbooksnmp/exchange_files.h"
#include "addressbook/sources/faxbooksnmp/reader_settings.h"
#include "common/abfiles/device_book_files.h"
#include "platform/registry/registry.h"
#include "platform/win32/folders.h"

namespace mfd::faxbooksnmp {
namespace {

// UCS-2 bytes, low byte first, of a UTF-16 text.
std::vector<std::uint8_t> Ucs2(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    // U+5C71 becomes the bytes 71 5C. The order is fixed here by hand, so it does not depend on
    // the byte order of the machine running the test.
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

const ColumnSpec& ContactColumn(int column) {
  for (const ColumnSpec& spec : ContactColumns()) {
    if (spec.column == column) return spec;
  }
  // ASSERT macros cannot be used in a function that returns a value. The failure is recorded
  // instead, and the first column is returned so that the reference stays valid.
  ADD_FAILURE() << "no contact column " << column;
  return ContactColumns()[0];
}

// Each case converts one cell value and compares the stored bytes. The cuts count bytes of the
// target code page, not characters, which is why the double-byte cases matter.
TEST(DeviceCellTest, ConvertedTextsAreCutToTheirWidthAtACharacterBoundary) {
  struct Case {
    const char* why;
    UINT code_page;
    int column;
    std::vector<std::uint8_t> value;
    std::string stored;
  } cases[] = {
      {"Latin text through the Western table", 1252, 3, Ucs2(u"Jos\u00e9 M\u00fcller"),
       "Jos\xe9 M\xfcller"},
      {"Japanese name in Shift_JIS", 932, 10, Ucs2(u"\u5c71\u7530"), "\x8e\x52\x93\x63"},
      // 33 Japanese characters are 66 bytes; the last name keeps 32, which
      // is exactly 16 characters.
      {"even cut", 932, 10, Ucs2(std::u16string(33, u'\u5c71')),
       [] {
         std::string s;
         for (int i = 0; i < 16; ++i) s += "\x8e\x52";
         return s;
       }()},
      // "a" then Japanese: the 32nd byte would be a lead byte, so the field
      // ends after 31 bytes instead of holding half a character.
      {"odd cut", 932, 10, Ucs2(u"a" + std::u16string(20, u'\u5c71')),
       [] {
         std::string s = "a";
         for (int i = 0; i < 15; ++i) s += "\x8e\x52";
         return s;
       }()},
      {"text up to its first zero unit", 1252, 3, Ucs2(std::u16string(u"ab\0cd", 5)), "ab"},
      {"empty value stays empty", 932, 3, {}, ""},
      {"plain column keeps the device's bytes", 932, 4, Bytes("+81 3 1234"), "+81 3 1234"},
      {"plain column cut to 20", 1252, 6, Bytes(std::string(40, '7')), std::string(20, '7')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh zeroed row for each case, so no bytes of an earlier, longer text can show up behind
    // a shorter one.
    DeviceContactRow row{};
    const ColumnSpec& spec = ContactColumn(c.column);
    StoreTextCell(spec, c.value, c.code_page, &row);
    // The column's offset locates the field inside the row, so one loop can check any text column
    // without naming its member.
    const char* field = reinterpret_cast<const char*>(&row) + spec.offset;
    EXPECT_EQ(std::string(field), c.stored);
  }
}

// Column 37 arrives as an integer but is stored as text, while columns 26 and 8 stay integers. The
// calls share one row, so each store to column 37 must replace the text of the one before.
TEST(DeviceCellTest, IntegersAndOneTouchNumbers) {
  DeviceContactRow row{};
  StoreIntegerCell(ContactColumn(37), 12, &row);
  EXPECT_STREQ(row.one_touch_id, "12");
  StoreIntegerCell(ContactColumn(37), 0, &row);
  EXPECT_STREQ(row.one_touch_id, "0");
  StoreIntegerCell(ContactColumn(37), -9999, &row);
  EXPECT_STREQ(row.one_touch_id, "-9999");
  // The field still holds "-9999" from the call above, so the empty result shows that a number
  // that does not fit clears the field. It is neither cut to "10000" nor left at its old value.
  StoreIntegerCell(ContactColumn(37), 100000, &row);  // no room in 5 bytes
  EXPECT_STREQ(row.one_touch_id, "");
  StoreIntegerCell(ContactColumn(26), 140, &row);
  EXPECT_EQ(row.options[kPageWidth], 140);
  StoreIntegerCell(ContactColumn(8), -1, &row);
  EXPECT_EQ(row.device_entry_id, -1);
}

// A zeroed row must still give every field: 17 empty texts, 13 options of 0, three empty texts and
// two zeros make 35. A reader that counts separators finds the same layout whether or not the row
// was read.
TEST(ExchangeLineTest, EmptyRowsAreFullLines) {
  DeviceContactRow contact{};
  std::string empty = std::string(17 * 3, ' ');
  std::string expected;
  for (int i = 0; i < 17; ++i) expected += "/*/";
  for (int i = 0; i < 13; ++i) expected += "0/*/";
  expected += "/*//*//*/0/*/0/*/\n";
  EXPECT_EQ(ContactLine(contact, 1252), expected);
  contact.row_read = 1;
  EXPECT_EQ(ContactLine(contact, 1252).substr(expected.size() - 5), "1/*/\n");

  DeviceGroupRow group{};
  EXPECT_EQ(GroupLine(group, 1252), "0/*//*/0/*//*//*/0/*/0/*/0/*//*/\n");
}

// Nearly every member gets a value of its own, so two fields written in the wrong order change the
// line. The two empty fields after the notes belong to no member set here.
TEST(ExchangeLineTest, FieldsInFileOrder) {
  DeviceContactRow c{};
  std::strcpy(c.furigana, "F");
  std::strcpy(c.first_name, "Ada");
  std::strcpy(c.last_name, "Lovelace");
  std::strcpy(c.company, "Engines");
  std::strcpy(c.department, "R&D");
  std::strcpy(c.fax1, "111");
  std::strcpy(c.fax2, "222");
  std::strcpy(c.email, "ada@example.com");
  std::strcpy(c.notes, "n");
  std::strcpy(c.display_name, "Ada L");
  std::strcpy(c.one_touch_id, "7");
  std::strcpy(c.SubAddress, "sa");
  std::strcpy(c.SenderIdentification, "sid");
  std::strcpy(c.SEP, "sep");
  std::strcpy(c.Password, "pw");
  // Option i holds i - 1, so the slots run from -1 to 11 and a swapped pair shows. The type slot
  // is set to 0 instead, which is why the expected line has 0 where 8 would stand.
  for (int i = 0; i < kOptionCount; ++i) c.options[i] = i == kOptionType ? 0 : i - 1;
  std::strcpy(c.security1, "s1");
  std::strcpy(c.security2, "s2");
  std::strcpy(c.security3, "s3");
  c.device_entry_id = 42;
  c.row_read = 1;
  EXPECT_EQ(ContactLine(c, 1252),
            "F/*/Ada/*/Lovelace/*/Engines/*/R&D/*/111/*/222/*/ada@example.com/*/n/*//*//*/"
            "Ada L/*/7/*/sa/*/sid/*/sep/*/pw/*/"
            "-1/*/0/*/1/*/2/*/3/*/4/*/5/*/6/*/7/*/0/*/9/*/10/*/11/*/"
            "s1/*/s2/*/s3/*/42/*/1/*/\n");

  // The initialiser is positional, so it depends on the order in which the row's members are
  // declared. Here that is also the order of the fields in the line.
  DeviceGroupRow g{3, "Sales", 5, "six", "seven", 42, 2, 7, "sa"};
  EXPECT_EQ(GroupLine(g, 1252), "3/*/Sales/*/5/*/six/*/seven/*/42/*/2/*/7/*/sa/*/\n");
}

// Each text is checked twice: by itself against the exact replacement, and inside a full contact
// line, where the separator count and the line end must not change.
TEST(ExchangeLineTest, DeviceTextsCannotShiftOrSplitFields) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"a/*/b", "a/ /b"},
      {"/*/*/", "/ / /"},
      {"ends with /*", "ends with / "},  // would join the separator after it
      {"*/ starts", "*/ starts"},        // harmless after a separator
      {"a/b*c", "a/b*c"},
      {"line\r\nbreak\n", "line  break "},
      {"\x8e\x52/*/", "\x8e\x52/ /"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SanitizeFieldText(c.text), c.written);
    DeviceContactRow row{};
    // Two fields of the same row carry the text, so the line is checked with the text in front of
    // an empty field and in front of a filled or empty one further on.
    std::strcpy(row.notes, c.text);
    std::strcpy(row.display_name, c.text);
    std::string line = ContactLine(row, 932);
    // A separator left in a text would raise this count above 35.
    EXPECT_EQ(abfiles::CountDeviceFieldSeparators(line), 35u);
    // The first line feed found must be the last character, which proves both that the line ends
    // in one and that no other stands before it.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(line.find('\r'), std::string::npos);
  }
}

TEST(ExchangeFileTest, WrittenOwnerOnlyAndReplaced) {
  std::string path = *abfiles::DeviceContactFilePath("10.1.2.3");
  {
    std::ofstream old(path);
    old << "old content that is longer than the new one\n";
  }
  ::chmod(path.c_str(), 0644);
  std::vector<DeviceContactRow> rows(2);
  rows[0].row_read = 1;
  ASSERT_EQ(WriteDeviceContactFile("10.1.2.3", rows, 1252), kFileWritten);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The file existed with mode 0644 before the call, so 0600 shows that the restriction also holds
  // for a file that was already there, not just for a new one.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  // The second row has row_read 0 and still gets its line, so the file holds one line per row in
  // the order of the span.
  EXPECT_EQ(content.str(), ContactLine(rows[0], 1252) + ContactLine(rows[1], 1252));

  // No rows is a success, not an error: the file is created and stays empty.
  ASSERT_EQ(WriteDeviceGroupFile("10.1.2.3", {}, 1252), kFileWritten);
  EXPECT_EQ(std::filesystem::file_size(*abfiles::DeviceGroupFilePath("10.1.2.3")), 0u);

  // An address that would lead out of the folder is refused as a file name. The next case has a
  // valid address, but a directory already occupies the path, so opening the file fails. Both give
  // the same result code.
  EXPECT_EQ(WriteDeviceContactFile("../10.1.2.3", rows, 1252), kFileNotCreated);
  std::filesystem::create_directory(*abfiles::DeviceGroupFilePath("10.1.2.4"));
  EXPECT_EQ(WriteDeviceGroupFile("10.1.2.4", {}, 1252), kFileNotCreated);
}

// The prefix must end at a dot or at the end of the text: "17" and "17.4.2" match, while "170.1"
// and "17x" do not. One leading dot is accepted, but the prefix may not start later in the text.
TEST(DeviceFamilyTest, MatchesWholeArcsUnderTheLinePrefixes) {
  struct Case {
    const char* object_id;
    DeviceFamily family;
  } cases[] = {
      {"1.3.6.1.4.1.99473.2.3.17", kFamilyFaxBook},
      {"1.3.6.1.4.1.99473.2.3.17.4.2", kFamilyFaxBook},
      {".1.3.6.1.4.1.99473.2.3.17.1", kFamilyFaxBook},
      {"1.3.6.1.4.1.99473.2.3.14.2", kFamilyOtherLine},
      {"1.3.6.1.4.1.99473.2.3.15", kFamilyOtherLine},
      {"1.3.6.1.4.1.99473.2.3.16.9", kFamilyOtherLine},
      {"1.3.6.1.4.1.99473.2.3.170.1", kFamilyUnknown},  // 170 is not 17
      {"1.3.6.1.4.1.99473.2.3.1", kFamilyUnknown},      // above the prefix
      {"1.3.6.1.4.1.99473.2.3.150", kFamilyUnknown},
      {"9.1.3.6.1.4.1.99473.2.3.17", kFamilyUnknown},   // not at the root
      {"1.3.6.1.4.1.99473.2.3.17x", kFamilyUnknown},
      {"1.3.6.1.4.1.59999.1.7.3", kFamilyUnknown},
      {"", kFamilyUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object_id);
    EXPECT_EQ(FamilyOfObjectId(std::string_view(c.object_id)), c.family);
  }
  // An absent object ID is a separate input from an empty text and also counts as unknown.
  EXPECT_EQ(FamilyOfObjectId(std::nullopt), kFamilyUnknown);
}

// The steps depend on their order and on a registry that holds neither key at the start, because
// each call is checked first without its key and then with it.
TEST(ReaderSettingsTest, DefaultsWrittenBackAndLogSwitch) {
  RequestSettings settings = ReadRequestSettings();
  EXPECT_EQ(settings.timeout, 10000u);
  EXPECT_EQ(settings.retry, 5u);
  EXPECT_EQ(settings.retry_interval_ms, 5000u);
  auto client = registry::Key::Open(HKEY_CURRENT_USER,
                                    "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client");
  ASSERT_TRUE(client);
  // Read back through a key opened separately, so the defaults are shown to be in the registry and
  // not just in the returned struct.
  EXPECT_EQ(client.GetDword("TimeOut"), 10000u);
  EXPECT_EQ(client.GetDword("Retry"), 5u);
  EXPECT_EQ(client.GetDword("RetryInterval"), 5000u);

  EXPECT_TRUE(LogEnabled());  // no key
  // This has to run before the key is created below, since the call succeeds once the key exists.
  EXPECT_FALSE(ClearXj3030());  // the key is not created
  auto viewer = registry::Key::Create(HKEY_CURRENT_USER,
                                      "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility");
  EXPECT_TRUE(LogEnabled());  // no value
  viewer.SetDword("EnableLog", 0);
  EXPECT_FALSE(LogEnabled());
  viewer.SetDword("EnableLog", 1);
  EXPECT_TRUE(LogEnabled());
  // Set to 1 first, so that the 0 read at the end can only come from ClearXj3030.
  viewer.SetDword("XJ3030", 1);
  EXPECT_TRUE(ClearXj3030());
  EXPECT_EQ(viewer.GetDword("XJ3030"), 0u);
}

}  // namespace
}  // namespace mfd::faxbooksnmp
