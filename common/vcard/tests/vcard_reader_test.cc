/*
 * Feeds literal card texts to ReadCards and checks the fields FieldsFromCard makes of them, so a
 * failure can lie in the parsing or in the mapping from properties to fields. OnlyCard serves the
 * tests that need just one card's fields; tests that also look at the version, a dropped property
 * or the card count call ReadCards directly. Expected texts are spelled as UTF-8 bytes, since that
 * is what the reader returns whatever charset went in. The last test leaves the reader out and
 * checks only the conversion to a code page.
 */
#include "common/vcard/vcard_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/vcard/contact_fields.h"

namespace mfd::vcard {
namespace {

ContactFields OnlyCard(std::string_view text) {
  std::vector<Card> cards = ReadCards(text);
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The code
  // therefore runs on after a wrong count, and the empty() check below keeps front() off an empty
  // vector.
  EXPECT_EQ(cards.size(), 1u);
  return cards.empty() ? ContactFields{} : FieldsFromCard(cards.front());
}

TEST(VcardReaderTest, Version21QuotedPrintableAndCharsets) {
  // "Tanaka Tarou" in Shift_JIS, quoted-printable with a soft line break.
  const char kShiftJis[] =
      "BEGIN:VCARD\r\nVERSION:2.1\r\n"
      "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=93=63=92=86;=91=BE=\r\n"
      "=98=59\r\n"
      "TEL;WORK;FAX:03-1111-2222\r\n"
      "TEL;HOME;FAX:03-3333-4444\r\n"
      "NOTE;QUOTED-PRINTABLE:line one=0D=0Aline two\r\n"
      "END:VCARD\r\n";
  // The '=' that ends the N line joins it to the next one, so the given name is decoded from
  // "=91=BE=98=59": four bytes, two characters. N puts the family name first, so component 0 is
  // last_name.
  ContactFields sjis = OnlyCard(kShiftJis);
  EXPECT_EQ(sjis.last_name, "\xE7\x94\xB0\xE4\xB8\xAD");   // 田中
  EXPECT_EQ(sjis.first_name, "\xE5\xA4\xAA\xE9\x83\x8E");  // 太郎
  EXPECT_EQ(sjis.fax_number, "03-1111-2222");
  EXPECT_EQ(sjis.fax_number2, "03-3333-4444");
  // =0D=0A is decoded only after the text has been split into lines, so this break stays inside
  // the value and arrives as CR LF.
  EXPECT_EQ(sjis.notes, "line one\r\nline two");

  // "Müller" in ISO-8859-1 as raw 8-bit text, and a 2.1 AGENT card skipped.
  const char kLatin1[] =
      "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1:M\xFCller;J\xFCrgen\n"
      "AGENT:\nBEGIN:VCARD\nN:Agent;Other\nEND:VCARD\n"
      "ORG;CHARSET=ISO-8859-1:B\xFCro AG;Verkauf\nEND:VCARD\n";
  // The ORG line stands after the embedded card's END on purpose: it is found only if that END
  // closes the inner card and leaves the outer one open.
  ContactFields latin1 = OnlyCard(kLatin1);
  EXPECT_EQ(latin1.last_name, "M\xC3\xBCller");
  EXPECT_EQ(latin1.first_name, "J\xC3\xBCrgen");
  EXPECT_EQ(latin1.company_name, "B\xC3\xBCro AG");
  EXPECT_EQ(latin1.department_name, "Verkauf");
}

TEST(VcardReaderTest, ShiftJisTrailBackslashIsNotAnEscape) {
  // ソ is 0x83 0x5C: its trail byte is '\' and must not start an escape.
  ContactFields fields =
      OnlyCard("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=Shift_JIS:\x83\x5C;\x83\x5C\x83\x5C\r\nEND:VCARD\r\n");
  // Were escapes undone on the raw bytes, the 0x5C before ';' would swallow the separator and both
  // names would end up in one component.
  EXPECT_EQ(fields.last_name, "\xE3\x82\xBD");
  EXPECT_EQ(fields.first_name, "\xE3\x82\xBD\xE3\x82\xBD");
}

TEST(VcardReaderTest, Version30And40) {
  const char kText[] =
      "BEGIN:VCARD\r\nVERSION:3.0\r\n"
      "item1.N:Smith;John;;Dr.;Jr.\r\n"
      "FN:John Smith\\, the ele\r\n phant\r\n"
      "ORG:Acme\\; Sons;Sales\r\n"
      "TEL;TYPE=\"fax,work\":+1 555 0100\r\n"
      "TEL;TYPE=fax:+1 555 0199\r\n"
      "EMAIL;TYPE=INTERNET:first@example.com\r\n"
      "EMAIL:second@example.com\r\n"
      "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n"
      "NOTE:a /*/ b\\nc\\\\d\r\n"
      "END:VCARD\r\n"
      "BEGIN:VCARD\nVERSION:4.0\nN:Doe;Jane;;;\nTEL;TYPE=fax,home;VALUE=uri:tel:+44-20-0000\n"
      "END:VCARD\n";
  // The quoted "fax,work" must give two types, and the space after the line break in "ele / phant"
  // belongs to the fold and not to the name. The second card uses bare LF line ends and lower-case
  // types.
  std::vector<Card> cards = ReadCards(kText);
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].version, "3.0");
  EXPECT_EQ(cards[0].Find("PHOTO"), nullptr);  // binary values are not text
  ContactFields first = FieldsFromCard(cards[0]);
  EXPECT_EQ(first.last_name, "Smith");
  EXPECT_EQ(first.first_name, "John");
  EXPECT_EQ(first.prefix, "Dr.");
  EXPECT_EQ(first.suffix, "Jr.");
  EXPECT_EQ(first.display_name, "John Smith, the elephant");
  EXPECT_EQ(first.company_name, "Acme; Sons");
  EXPECT_EQ(first.department_name, "Sales");
  EXPECT_EQ(first.fax_number, "+1 555 0100");
  EXPECT_EQ(first.fax_number2, "");  // FAX without HOME is neither fax 2 nor a second fax 1
  EXPECT_EQ(first.email_address, "first@example.com");
  EXPECT_EQ(first.notes, "a /*/ b\nc\\d");
  ContactFields second = FieldsFromCard(cards[1]);
  EXPECT_EQ(second.last_name, "Doe");
  // The first colon outside quotes ends the parameters, so the value here still starts with
  // "tel:"; FieldsFromCard takes that off.
  EXPECT_EQ(second.fax_number2, "+44-20-0000");
}

TEST(VcardReaderTest, DefaultCharsetAndDamagedInput) {
  struct Case {
    const char* why;
    std::string text;
    std::size_t cards;
    std::string last_name;
  };
  // The second case holds only where the process's ANSI code page is 1252; on another page the
  // byte 0xFC would decode differently. In the quoted-printable case the empty line after "=4="
  // completes the soft break, so END on the following line is still seen as a line of its own.
  const Case kCases[] = {
      {"8-bit text without CHARSET that is UTF-8 stays UTF-8",
       "BEGIN:VCARD\nN:M\xC3\xBCller\nEND:VCARD\n", 1, "M\xC3\xBCller"},
      {"8-bit text that is not UTF-8 is read in the ANSI page (1252 here)",
       "BEGIN:VCARD\nN:M\xFCller\nEND:VCARD\n", 1, "M\xC3\xBCller"},
      {"bad UTF-8 under CHARSET=UTF-8 becomes U+FFFD",
       "BEGIN:VCARD\nN;CHARSET=UTF-8:A\xFF\nEND:VCARD\n", 1, "A\xEF\xBF\xBD"},
      {"a card cut off by the end keeps what it holds", "BEGIN:VCARD\nN:Cut", 1, "Cut"},
      {"lines outside a card and lines without ':' are skipped",
       "N:Outside\nBEGIN:VCARD\nno colon\nN:In\nEND:VCARD\nEND:VCARD\n", 1, "In"},
      {"a quoted-printable '=' that is no escape stays, a last '=' goes",
       "BEGIN:VCARD\nN;ENCODING=QUOTED-PRINTABLE:a=zz=4=\n\nEND:VCARD\n", 1, "a=zz=4"},
      {"nothing", "", 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    std::vector<Card> cards = ReadCards(c.text);
    // Fatal, so that a wrong count stops the test before cards[0] is used. The "nothing" case
    // expects no card and skips the field check.
    ASSERT_EQ(cards.size(), c.cards);
    if (!cards.empty()) {
      EXPECT_EQ(FieldsFromCard(cards[0]).last_name, c.last_name);
    }
  }
}

TEST(VcardReaderTest, CardsAsDesktopAddressBooksWriteThem) {
  struct Case {
    const char* why;
    const char* text;
    ContactFields fields;
  };
  // Designated initializers must follow the declaration order of ContactFields; fields not named
  // stay empty.
  const Case kCases[] = {
      {"a mail client's 3.0 card whose only number is a bare FAX: the business fax",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Weber;Anna;;;\r\nFN:Anna Weber\r\n"
       "TEL;TYPE=FAX:+49 30 5550100\r\nTEL;TYPE=CELL:+49 170 5550101\r\nEND:VCARD\r\n",
       {.first_name = "Anna", .last_name = "Weber", .fax_number = "+49 30 5550100",
        .display_name = "Anna Weber"}},
      {"a WORK fax wins over a bare FAX written before it; HOME stays fax 2",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Weber;Anna;;;\r\nTEL;TYPE=FAX:+49 30 1\r\n"
       "TEL;TYPE=HOME,FAX:+49 30 2\r\nTEL;TYPE=WORK,FAX:+49 30 3\r\nEND:VCARD\r\n",
       {.first_name = "Anna", .last_name = "Weber", .fax_number = "+49 30 3",
        .fax_number2 = "+49 30 2"}},
      {"only the first bare FAX is taken; a bare FAX never becomes fax 2",
       "BEGIN:VCARD\nVERSION:3.0\nN:Weber;Anna\nTEL;TYPE=fax,voice:1\nTEL;TYPE=fax:2\n"
       "END:VCARD\n",
       {.first_name = "Anna", .last_name = "Weber", .fax_number = "1"}},
      {"a desktop book's 3.0 card: grouped lines, type lists, two ORG lines, escaped quotes",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Appleseed;John;;Mr.;\r\nFN:John Appleseed\r\n"
       "ORG:Apfel \\\"Gro\xC3\x9F\\\" GmbH;Einkauf\r\nORG:Second Company;Other\r\n"
       "item1.TEL;type=FAX;type=WORK;type=pref:+49 89 1234\r\n"
       "item1.X-ABLabel:_$!<WorkFax>!$_\r\nEMAIL;type=INTERNET;type=WORK:john@example.com\r\n"
       "NOTE:said \\\"hello\\\"\\, then left\\; a\\:b\\n\r\nEND:VCARD\r\n",
       {.first_name = "John", .last_name = "Appleseed", .company_name = "Apfel \"Gro\xC3\x9F\" GmbH",
        .department_name = "Einkauf", .fax_number = "+49 89 1234",
        .email_address = "john@example.com", .notes = "said \"hello\", then left; a:b\n",
        .prefix = "Mr.", .display_name = "John Appleseed"}},
      {"an office suite's 2.1 card: bare type names, quoted-printable, two ORG lines",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Dupont;Marie\r\nFN:Marie Dupont\r\n"
       "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Soci=C3=A9t=C3=A9 G=C3=A9n=C3=A9rale;Ventes\r\n"
       "ORG:Other;Dept\r\nTEL;HOME;FAX:+33 1 0002\r\nTEL;FAX:+33 1 0001\r\n"
       "EMAIL;PREF;INTERNET:marie@example.fr\r\nEND:VCARD\r\n",
       {.first_name = "Marie", .last_name = "Dupont", .company_name = "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale",
        .department_name = "Ventes", .fax_number = "+33 1 0001", .fax_number2 = "+33 1 0002",
        .email_address = "marie@example.fr", .display_name = "Marie Dupont"}},
      {"a backslash at the very end stays",
       "BEGIN:VCARD\nVERSION:3.0\nN:Back\\\nEND:VCARD\n", {.last_name = "Back\\"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // Compares all twelve fields, so a value that lands where it should not also fails: the CELL
    // number of the first case, for example, must turn up nowhere.
    EXPECT_EQ(OnlyCard(c.text), c.fields);
  }
}

TEST(VcardReaderTest, NeverReadsPastTheView) {
  // The view ends inside a longer buffer: the rest must not be seen.
  std::string buffer = "BEGIN:VCARD\nN:Short;\nEND:VCARD\nBEGIN:VCARD\nN:Hidden\n";
  // "Short" starts at byte 14, so the view is 19 bytes long and ends just before the ';'. Reading
  // on would bring in the second BEGIN and give two cards.
  std::string_view view(buffer.data(), buffer.find("Short") + 5);
  std::vector<Card> cards = ReadCards(view);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(FieldsFromCard(cards[0]).last_name, "Short");
  EXPECT_EQ(FieldsFromCard(cards[0]).first_name, "");
}

TEST(ContactFieldsTest, ToCodePageCutsAtCharacterBoundaries) {
  ContactFields utf8;
  // kFirstName is 32 bytes wide: 31 letters and a two-byte character make 33. The whole character
  // has to go, which leaves 31 bytes and not 32 with half a pair at the end.
  utf8.first_name = std::string(31, 'a') + "\xE7\x94\xB0";  // 31 + a double-byte char under 932
  utf8.last_name = "\xE7\x94\xB0\xE4\xB8\xAD";
  utf8.notes = std::string(300, 'n');
  utf8.prefix = "Dr.";
  ContactFields sjis = ToCodePageFields(utf8, 932);
  EXPECT_EQ(sjis.first_name, std::string(31, 'a'));  // the pair would pass 32 bytes
  EXPECT_EQ(sjis.last_name, "\x93\x63\x92\x86");
  EXPECT_EQ(sjis.notes.size(), 256u);
  EXPECT_EQ(sjis.prefix, "Dr.");
  // One character that 1252 has and one it lacks: U+00FC becomes the single byte 0xFC, the kanji
  // becomes "?".
  ContactFields western = ToCodePageFields({.first_name = "J\xC3\xBCrgen", .last_name = "\xE7\x94\xB0"}, 1252);
  EXPECT_EQ(western.first_name, "J\xFCrgen");
  EXPECT_EQ(western.last_name, "?");
}

}  // namespace
}  // namespace mfd::vcard
