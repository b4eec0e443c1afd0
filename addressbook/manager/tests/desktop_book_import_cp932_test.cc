// GetAddressBook for the desktop books under the Japanese code page 932:
// Shift-JIS vCards through both bridges, and names of double-byte blanks.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "addressbook/manager/tests/desktop_import_fixture.h"

namespace bookmgr_test {
namespace {

// The code page is read once per process, before the first test touches it.
const bool kCodePageSet = setenv("ANSI_CODEPAGE", "932", 1) == 0;

const std::string kTaro = "\x91\xBE\x98\x59";    // Taro in Shift-JIS
const std::string kYamada = "\x8E\x52\x93\x63";  // Yamada
const std::string kHanako = "\x89\xD4\x8E\x71";  // Hanako
const std::string kSuzuki = "\x97\xE9\x96\xD8";  // Suzuki

// Yamada Taro in 2.1 quoted-printable Shift-JIS (with a soft line break),
// a card whose first name is two ideographic spaces, both as Shift-JIS bytes
// and as UTF-8, then Suzuki Hanako in 8-bit Shift-JIS.
const std::string kShiftJis21 =
    "BEGIN:VCARD\r\nVERSION:2.1\r\n"
    "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8ER=93c;=\r\n=91=BE=98Y\r\n"
    "ORG;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8ER=93c\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\n"
    "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8ER=93c;=81@=81@\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Tanaka;\xE3\x80\x80\xE3\x80\x80;;;\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:" + kSuzuki + ";" + kHanako + "\r\n"
    "END:VCARD\r\n";

class DesktopBookImport932Test : public DesktopBookImportTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kCodePageSet);
    DesktopBookImportTest::SetUp();
  }
};

struct BridgeCase {
  const char* bridge;
  UINT book;       // text naming the book for GetAddressBook
  UINT copy;       // text naming its copy
  const char* setting;
  bool folder;     // the setting names the folder, not the file
};

TEST_F(DesktopBookImport932Test, ShiftJisCardsIntoBothCopiesAndBlankNamesSkipped) {
  const BridgeCase cases[] = {
      {"KVMAPI", 61, 152, "MAPI vCard Folder", true},
      {"KVWAB", 62, 154, "WAB vCard File", false},
  };
  Write("book.vcf", kShiftJis21);
  for (const BridgeCase& c : cases) {
    SCOPED_TRACE(c.bridge);
    Configure(c.setting, c.folder ? folder_ : folder_ / "book.vcf");
    EXPECT_TRUE(Import(c.book));
    EXPECT_TRUE(NoExchangeFileLeft());
    Books books;
    const std::string copy = AnsiText(c.copy);
    const ContactEntry taro = books.Read(copy, 1);
    EXPECT_EQ(std::string(taro.first_name), kTaro);
    EXPECT_EQ(std::string(taro.last_name), kYamada);
    EXPECT_EQ(std::string(taro.company_name), kYamada);
    EXPECT_EQ(std::string(taro.display_name), kYamada + " " + kTaro) << "last name first";
    // Both cards of ideographic spaces were skipped.
    const ContactEntry hanako = books.Read(copy, 2);
    EXPECT_EQ(std::string(hanako.first_name), kHanako);
    EXPECT_EQ(std::string(hanako.display_name), kSuzuki + " " + kHanako);
    EXPECT_STREQ(books.Read(copy, 3).display_name, "");
  }
}

}  // namespace
}  // namespace bookmgr_test
