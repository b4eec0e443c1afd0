// The vCard import and export under the Japanese code page 932: Shift-JIS
// cards in, the book's Shift-JIS text out as UTF-8.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <map>
#include <string>

#include "addressbook/viewer/bookfiles/tests/book_access.h"
#include "addressbook/viewer/bookfiles/vcard_files.h"

namespace mfd::bookview::test {
namespace {

// Before any code page is read: the process's ANSI code page is 932.
const bool kCodePageSet = setenv("ANSI_CODEPAGE", "932", 1) == 0;

// Tanaka Taro in Shift-JIS and in UTF-8.
constexpr char kTanakaSjis[] = "\x93\x63\x92\x86";
// The last trail byte, 0x59, is also the ASCII letter Y, so the name shows whether double-byte
// characters are kept together.
constexpr char kTaroSjis[] = "\x91\xBE\x98\x59";
constexpr char kTanakaUtf8[] = "\xE7\x94\xB0\xE4\xB8\xAD";
constexpr char kTaroUtf8[] = "\xE5\xA4\xAA\xE9\x83\x8E";

// The card gives the same name twice, as quoted-printable in N and as raw Shift-JIS bytes in FN.
// Both ways have to reach the book as the same bytes.
TEST(VCardFilesCp932Test, QuotedPrintableShiftJisCardImports) {
  ASSERT_TRUE(kCodePageSet);
  const std::filesystem::path file = BookFolder().parent_path() / "card.vcf";
  WriteBytes(file,
             "BEGIN:VCARD\r\nVERSION:2.1\r\n"
             "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=93=63=92=86;=91=BE=98=59\r\n"
             "FN;CHARSET=SHIFT_JIS:\x93\x63\x92\x86 \x91\xBE\x98\x59\r\n"
             "EMAIL;INTERNET:taro@example.jp\r\nEND:VCARD\r\n");
  const VCardResult result = ImportVCardFile(file, {kImportContacts, kImportGroups});
  ASSERT_TRUE(result.done);
  const auto contacts = Contacts(kImportContacts);
  ASSERT_EQ(contacts.size(), 1u);
  // N lists the family name first, so the part after the semicolon is the first name.
  EXPECT_STREQ(contacts[0].first_name, kTaroSjis);
  EXPECT_STREQ(contacts[0].last_name, kTanakaSjis);
  EXPECT_EQ(std::string(contacts[0].display_name), std::string(kTanakaSjis) + " " + kTaroSjis);
  EXPECT_STREQ(contacts[0].email_address, "taro@example.jp");
}

TEST(VCardFilesCp932Test, JapaneseNameExportsAsUtf8) {
  ASSERT_TRUE(kCodePageSet);
  ContactEntry entry = Person(kTaroSjis, kTanakaSjis, "03", "taro@mail-gw.example.jp");
  // The display name is set separately from the two name fields, so the "fn" check below tests its
  // conversion by itself.
  std::strcpy(entry.display_name, (std::string(kTanakaSjis) + " " + kTaroSjis).c_str());
  ASSERT_EQ(StoreContact(kPrivateContacts, entry), kContactDbOk);
  const std::filesystem::path file = BookFolder().parent_path() / "out.vcf";
  // The id is read from the entry only after StoreContact has succeeded.
  ASSERT_TRUE(ExportVCardFile(file, kPrivateContacts, entry.contact_id).done);
  const std::map<std::string, std::string> fields = PythonVobjectFields(file);
  // The streamed text is evaluated only if the check fails; the map then holds at least "error",
  // so begin() can be dereferenced.
  EXPECT_EQ(fields.count("error"), 0u) << fields.begin()->second;
  // at() throws on a missing key, so a field the export left out fails the test, where operator[]
  // would quietly supply an empty string.
  EXPECT_EQ(fields.at("fn"), std::string(kTanakaUtf8) + " " + kTaroUtf8);
  EXPECT_EQ(fields.at("given"), kTaroUtf8);
  EXPECT_EQ(fields.at("family"), kTanakaUtf8);
  EXPECT_EQ(fields.at("email"), "taro@mail-gw.example.jp");
}

}  // namespace
}  // namespace mfd::bookview::test
