/*
 * Pins the byte layout of the destination list file and the errors its reader gives. Mail() and
 * Fax() build records with known texts; the tests pass them through WriteDestinationListFile and
 * back from disk, or through EncodeDestinationList and DecodeDestinationList in memory. Raw bytes
 * are compared with Utf16Field at fixed offsets. The layout is two 32-bit counts, then mail
 * records of 1268 bytes, then fax records of 1308 bytes, so a change to any field width moves
 * every later offset.
 */
#include "common/abfiles/destination_list_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/abfiles/tests/utf16_field.h"
#include "tests/support/assert_ok.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace mfd::abfiles {
namespace {

// Builds the value from its highest byte down, so the bytes 02 00 00 00 give 2 whatever the host's
// byte order. The cast keeps a byte of 0x80 or more from being sign-extended over the upper bits
// where char is signed. All four bytes must lie inside the string.
std::uint32_t Uint32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

// The text is given without terminator. Since the comparison takes the full size, the bytes behind
// a short text are checked as well.
struct ExpectedField {
  const char* name;
  std::size_t offset;  // in the file
  std::size_t size;    // in bytes
  std::u16string text;
};

// The empty display name sits between filled fields, so a writer that skipped it would shift the
// ones that follow.
EmailDestination Mail() {
  EmailDestination mail;
  mail.prefix = "Dr.";
  mail.first_name = "Ren\xE9";  // e acute in code page 1252
  mail.last_name = "Aubert";
  mail.suffix = "Jr.";
  mail.display_name = "";  // a contact without a stored display name
  mail.company_name = "Aubert SA";
  mail.department_name = "Ventes";
  mail.email_address = "rene@example.fr";
  mail.group_name = "Clients";
  mail.furigana = "aubert";
  mail.use_device_settings = 1;
  return mail;
}

// Only the first name, the number and the device flag vary, so these are the fields that tell two
// fax records apart.
FaxDestination Fax(std::string first, std::string number, std::uint32_t device_settings) {
  FaxDestination fax;
  fax.prefix = "Ms.";
  fax.first_name = std::move(first);
  fax.last_name = "Berg";
  fax.suffix = "";
  fax.display_name = "Berg Office";
  fax.company_name = "Berg GmbH";
  fax.department_name = "Einkauf";
  fax.fax_number = std::move(number);
  fax.sub_address = "12";
  fax.sender_identification = "34";
  fax.sep = "56";
  fax.password = "secret";
  fax.group_name = "";
  fax.furigana = "berg";
  fax.use_device_settings = device_settings;
  return fax;
}

TEST(DestinationListFileTest, OneMailAndTwoFaxesLieWhereTheFaxUserInterfaceReadsThem) {
  const std::filesystem::path path = test::SandboxDir() / "dest.dat";
  const DestinationList list{{Mail()}, {Fax("Anna", "+49 30 1234", 0), Fax("Karl", "0301", 1)}};
  ASSERT_OK(WriteDestinationListFile(path.string(), list));

  const std::string bytes = mfd::test::ReadFileBytes(path);
  // 8 header bytes + 1268 + 2 * 1308 = 3892. A wrong size ends the test here, because the offsets
  // below rely on it.
  ASSERT_EQ(bytes.size(), 3892u);
  EXPECT_EQ(Uint32At(bytes, 0), 1u);
  EXPECT_EQ(Uint32At(bytes, 4), 2u);

  // The first fax record starts at 1276 and the second at 2584.
  constexpr std::size_t kMail = 8, kFax1 = 8 + 1268, kFax2 = 8 + 1268 + 1308;
  // Within a record each offset is the one before plus that field's size, without padding: 618 +
  // 386 = 1004 for the mail group, 618 + 258 = 876 for the fax sub-address.
  const ExpectedField fields[] = {
      {"mail prefix", kMail + 0, 12, u"Dr."},
      {"mail first name", kMail + 12, 66, u"Ren\u00E9"},
      {"mail last name", kMail + 78, 66, u"Aubert"},
      {"mail suffix", kMail + 144, 12, u"Jr."},
      {"mail display name", kMail + 156, 202, u""},
      {"mail company", kMail + 358, 130, u"Aubert SA"},
      {"mail department", kMail + 488, 130, u"Ventes"},
      {"mail address", kMail + 618, 386, u"rene@example.fr"},
      {"mail group", kMail + 1004, 130, u"Clients"},
      {"mail furigana", kMail + 1134, 130, u"aubert"},
      {"fax 1 prefix", kFax1 + 0, 12, u"Ms."},
      {"fax 1 first name", kFax1 + 12, 66, u"Anna"},
      {"fax 1 last name", kFax1 + 78, 66, u"Berg"},
      {"fax 1 suffix", kFax1 + 144, 12, u""},
      {"fax 1 display name", kFax1 + 156, 202, u"Berg Office"},
      {"fax 1 company", kFax1 + 358, 130, u"Berg GmbH"},
      {"fax 1 department", kFax1 + 488, 130, u"Einkauf"},
      {"fax 1 number", kFax1 + 618, 258, u"+49 30 1234"},
      {"fax 1 sub-address", kFax1 + 876, 42, u"12"},
      {"fax 1 sender id", kFax1 + 918, 42, u"34"},
      {"fax 1 SEP", kFax1 + 960, 42, u"56"},
      {"fax 1 password", kFax1 + 1002, 42, u"secret"},
      {"fax 1 group", kFax1 + 1044, 130, u""},
      {"fax 1 furigana", kFax1 + 1174, 130, u"berg"},
      {"fax 2 first name", kFax2 + 12, 66, u"Karl"},
      {"fax 2 number", kFax2 + 618, 258, u"0301"},
      {"fax 2 furigana", kFax2 + 1174, 130, u"berg"},
  };
  for (const ExpectedField& field : fields) {
    SCOPED_TRACE(field.name);
    EXPECT_EQ(bytes.substr(field.offset, field.size), Utf16Field(field.text, field.size));
  }
  // The device flag fills the last four bytes of a record: 1264 + 4 = 1268 for mail, 1304 + 4 =
  // 1308 for fax.
  EXPECT_EQ(Uint32At(bytes, kMail + 1264), 1u);
  EXPECT_EQ(Uint32At(bytes, kFax1 + 1304), 0u);
  EXPECT_EQ(Uint32At(bytes, kFax2 + 1304), 1u);

  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries, leaving read and write for the
  // owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds fax passwords";

  const Result<DestinationList> read = ReadDestinationListFile(path.string());
  ASSERT_OK(read);
  ASSERT_EQ(read->email.size(), 1u);
  ASSERT_EQ(read->fax.size(), 2u);
  // The UTF-16 unit U+00E9 has to come back as the single code page byte E9.
  EXPECT_EQ(read->email[0].first_name, "Ren\xE9");
  EXPECT_EQ(read->email[0].use_device_settings, 1u);
  EXPECT_EQ(read->fax[0].password, "secret");
  EXPECT_EQ(read->fax[1].fax_number, "0301");
  EXPECT_EQ(read->fax[1].use_device_settings, 1u);
}

TEST(DestinationListFileTest, AnEmptyListIsTwoZeroCountsAndReplacesTheOldFile) {
  const std::filesystem::path path = test::SandboxDir() / "dest.dat";
  ASSERT_OK(WriteDestinationListFile(path.string(), {{Mail()}, {}}));
  // The file held 1276 bytes before this call. Exactly 8 may remain, so a write that did not
  // shorten the file would fail here.
  ASSERT_OK(WriteDestinationListFile(path.string(), {}));
  EXPECT_EQ(mfd::test::ReadFileBytes(path), std::string(8, '\0'));
  const Result<DestinationList> read = ReadDestinationListFile(path.string());
  ASSERT_OK(read);
  EXPECT_TRUE(read->email.empty());
  EXPECT_TRUE(read->fax.empty());
}

// The number field has 258 / 2 = 129 units, so 128 of the 300 nines stay before the terminator.
// The password field has 42 / 2 = 21 units and keeps 20 characters.
TEST(DestinationListFileTest, TextLongerThanItsFieldKeepsWhatFitsWithItsTerminator) {
  FaxDestination fax = Fax("Anna", std::string(300, '9'), 0);
  fax.password = "a-password-of-thirty-characters";
  const std::string bytes = EncodeDestinationList({{}, {fax}});
  ASSERT_EQ(bytes.size(), 8u + 1308u);
  EXPECT_EQ(bytes.substr(8 + 618, 258), Utf16Field(std::u16string(128, u'9'), 258));
  EXPECT_EQ(bytes.substr(8 + 1002, 42), Utf16Field(u"a-password-of-thirty", 42));
}

TEST(DestinationListFileTest, ShortOrInconsistentFilesAreRefused) {
  const std::string whole = EncodeDestinationList({{Mail()}, {Fax("Anna", "1", 0)}});
  std::string unterminated = whole;
  // Sets the low byte of all six units of the prefix field. That alone makes each unit nonzero, so
  // no terminator is left inside the field.
  for (std::size_t i = 0; i < 12; i += 2) unterminated[8 + i] = 'x';  // mail prefix, 6 units
  std::string counts_too_large = whole;
  // Byte 7 is the top byte of the fax count, which becomes 0x7F000001. Multiplied by 1308 this no
  // longer fits in 32 bits, so a size computed in that width would wrap.
  counts_too_large[7] = '\x7F';
  struct Case {
    const char* name;
    std::string bytes;
    ErrorKind kind;
  };
  // Fewer bytes than the counts call for is kTruncated; surplus bytes or a bad field is
  // kMalformed.
  const Case cases[] = {
      {"empty file", "", ErrorKind::kTruncated},
      {"half a header", std::string(4, '\0'), ErrorKind::kTruncated},
      {"last record cut by one byte", whole.substr(0, whole.size() - 1), ErrorKind::kTruncated},
      {"a byte beyond the records", whole + '\0', ErrorKind::kMalformed},
      {"counts far beyond the file", counts_too_large, ErrorKind::kTruncated},
      {"text field without terminator", unterminated, ErrorKind::kMalformed},
  };
  const std::filesystem::path path = test::SandboxDir() / "dest.dat";
  // The decoder and the file reader must report the same kind for the same bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DestinationList> decoded = DecodeDestinationList(c.bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().kind, c.kind);
    mfd::test::WriteFileBytes(path, c.bytes);
    const Result<DestinationList> read = ReadDestinationListFile(path.string());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, c.kind);
  }
  // A missing file is told apart from an empty one, which is kTruncated.
  EXPECT_EQ(ReadDestinationListFile((test::SandboxDir() / "missing.dat").string()).error().kind,
            ErrorKind::kNotFound);
}

}  // namespace
}  // namespace mfd::abfiles
