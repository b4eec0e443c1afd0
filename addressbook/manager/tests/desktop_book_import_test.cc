// GetAddressBook for the desktop books through bookmgr.so and the real
// KVMAPI.so / KVWAB.so stand-ins over vCard files (code page 1252).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "addressbook/manager/tests/desktop_import_fixture.h"

namespace bookmgr_test {
namespace {

// Writes vCards into a folder, points a bridge's registry setting at them, runs the export for
// text 61 or 62, and reads the copy named by text 152 or 154 back by position. Entries are
// numbered from 1 in the order stored, so a wrongly skipped or added card shifts those behind it.
// The failure test depends on its order: the first two calls need both settings still absent, and
// later steps set them one after another.
const char kFolded30[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nFN:Jane\r\n  Doe\r\n"
    "TEL;TYPE=FAX,WORK:0311112222\r\nNOTE:keep /*/ this\r\nEND:VCARD\r\n";
// In the first card, =FC is the same Latin-1 u umlaut as the raw byte in the name, and the
// semicolon in ORG parts company from department. The last card has a filled FN but an empty N,
// and is still expected to be skipped.
const char kLatin21[] =
    "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1:M\xfcller;J\xfcrgen\n"
    "ORG;ENCODING=QUOTED-PRINTABLE:B=FCro;Verkauf\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:2.1\nN:Smith;;;;\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:2.1\nN:;;;;\nFN:Nobody\nEND:VCARD\n";

TEST_F(DesktopBookImportTest, MapiFolderOfVcardsIntoItsCopy) {
  Write("a.vcf", kFolded30);
  // The upper-case extension has to match too: entries 2 and 3 come from this file.
  Write("b.VCF", kLatin21);
  Write("empty.vcf", "no cards here\n");
  Write("c.txt", kFolded30);  // not a vCard export
  Configure("MAPI vCard Folder", folder_);
  EXPECT_TRUE(Import(61));
  EXPECT_TRUE(NoExchangeFileLeft());
  Books books;
  const std::string book = AnsiText(152);
  const ContactEntry jane = books.Read(book, 1);
  // Unfolding drops the line break and one blank after it; the second blank stays and separates
  // the names.
  EXPECT_STREQ(jane.display_name, "Jane Doe");
  EXPECT_STREQ(jane.notes, "keep /*/ this");
  EXPECT_STREQ(jane.fax_number, "0311112222");
  const ContactEntry juergen = books.Read(book, 2);
  EXPECT_STREQ(juergen.last_name, "M\xfcller");
  EXPECT_STREQ(juergen.company_name, "B\xfcro");
  EXPECT_STREQ(juergen.department_name, "Verkauf");
  EXPECT_STREQ(juergen.display_name, "J\xfcrgen M\xfcller");
  // First name, blank, last name: an empty first name leaves the leading blank.
  EXPECT_STREQ(books.Read(book, 3).display_name, " Smith");
  // The card without names was skipped.
  EXPECT_STREQ(books.Read(book, 4).display_name, "");
}

TEST_F(DesktopBookImportTest, WabFileIntoItsCopy) {
  Write("book.vcf", std::string(kFolded30) + kLatin21);
  Configure("WAB vCard File", folder_ / "book.vcf");
  EXPECT_TRUE(Import(62));
  EXPECT_TRUE(NoExchangeFileLeft());
  Books books;
  EXPECT_STREQ(books.Read(AnsiText(154), 1).first_name, "Jane");
  EXPECT_STREQ(books.Read(AnsiText(154), 3).display_name, " Smith");
}

TEST_F(DesktopBookImportTest, BridgeFailuresAndSilence) {
  std::string box;
  EXPECT_FALSE(Import(61, &box));
  EXPECT_EQ(box, Text(214));  // not configured: says how to set it
  box.clear();
  EXPECT_FALSE(Import(62, &box));
  EXPECT_EQ(box, Text(214));

  Configure("WAB vCard File", folder_ / "missing.vcf");
  box.clear();
  EXPECT_FALSE(Import(62, &box));
  EXPECT_EQ(box, Text(333));

  // A FIFO is refused at once, as unreadable, not waited on.
  const fs::path fifo = mfd::test::SandboxDir() / "tmp" / "book.vcf";
  // Opening a FIFO to read normally blocks until a writer comes, and none does here. It lies
  // outside folder_, so the empty-folder step below does not meet it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Configure("WAB vCard File", fifo);
  box.clear();
  EXPECT_FALSE(Import(62, &box));
  EXPECT_EQ(box, Text(333));

  // A folder without cards: -606, no message.
  Write("empty.vcf", "");
  Configure("MAPI vCard Folder", folder_);
  // Import without a box pointer would not look for a message, so this driver waits 300 ms and
  // expects none.
  EXPECT_FALSE(RunExport<bool>(
      [&] { return get_address_book_(AnsiText(61).c_str(), 0); },
      [] { EXPECT_FALSE(automation::AnswerMessageBox(IDOK, std::chrono::milliseconds(300)).ok()); }));
  EXPECT_TRUE(NoExchangeFileLeft());
}

TEST_F(DesktopBookImportTest, TheBookLimitEndsWithTrueAndNoFileLeft) {
  std::string cards;
  for (int i = 0; i < 2001; ++i) {
    cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Name" + std::to_string(i) + ";P;;;\r\nEND:VCARD\r\n";
  }
  Write("many.vcf", cards);
  Write("zz_more.vcf", kFolded30);
  Configure("MAPI vCard Folder", folder_);
  // Two thousand stores take a while under the sanitizers on a busy machine.
  const std::string name = AnsiText(61);
  std::string box;
  EXPECT_TRUE(mfd::ui::test::RunUi<bool>(
      [&] { return get_address_book_(name.c_str(), 0); },
      [&] {
        // This wait ends before the 270 seconds of the whole run, so a box that never comes leaves
        // `box` empty and fails the comparison below.
        auto shown = automation::AnswerMessageBox(IDOK, std::chrono::seconds(240));
        if (shown.ok()) box = shown->text;
      },
      std::chrono::seconds(270)));
  EXPECT_EQ(box, Text(209));
  EXPECT_TRUE(NoExchangeFileLeft());
}

}  // namespace
}  // namespace bookmgr_test
