// The vCard import into the import book and the export of one contact,
// read back by python3-vobject.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "addressbook/viewer/bookfiles/tests/book_access.h"
#include "addressbook/viewer/bookfiles/vcard_files.h"

namespace mfd::bookview::test {
namespace {

const BookFileNames kImportBook{kImportContacts, kImportGroups};

// One path is both the import's source and the export's target. ExportFailuresLeaveNoFile expects
// it to be absent, so that test must not write a card first.
std::filesystem::path CardFile() { return BookFolder().parent_path() / "card.vcf"; }

// Each call writes the card anew before importing it, so the cases of a loop can share the path.
VCardResult ImportText(const std::string& text) {
  WriteBytes(CardFile(), text);
  return ImportVCardFile(CardFile(), kImportBook);
}

// Fills both halves of the import book, a contact and a group, so a test can tell whether an
// import replaced them or left them alone. Returning an AssertionResult lets the caller's
// ASSERT_TRUE print which step failed.
testing::AssertionResult StoreOldImportBook() {
  ContactEntry old = Person("Old", "Book");
  if (StoreContact(kImportContacts, old) != kContactDbOk) {
    return testing::AssertionFailure() << "the old contact is not stored";
  }
  if (CreateGroup(kImportGroups, "Old group") != 1) {
    return testing::AssertionFailure() << "the old group is not made";
  }
  return testing::AssertionSuccess();
}

TEST(VCardFilesTest, ImportsEachVersionAsTheOnlyContact) {
  struct Case {
    const char* name;
    std::string text;
    const char* first;
    const char* display;
    const char* fax;
    const char* email;
  } cases[] = {
      {"3.0 with folded lines",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;;Mr.;Jr.\r\nFN:John\r\n  Smith\r\n"
       "ORG:Acme;Sales\r\nTEL;TYPE=FAX,WORK:+1 555\r\n 0100\r\nTEL;TYPE=FAX,HOME:0101\r\n"
       "NOTE:not taken\r\nEND:VCARD\r\n",
       "John", "John Smith", "+1 5550100", ""},
      {"4.0",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
       "EMAIL:ann@mail-host.example.com\r\nEND:VCARD\r\n",
       "Ann", "Ann Lee", "", "ann@mail-host.example.com"},
      {"2.1 quoted-printable in ISO-8859-1",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=\r\n"
       "=FCrgen\r\nTEL;WORK;FAX:0311\r\nEND:VCARD\r\n",
       "J\xFCrgen", "", "0311", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old contact and group are stored again in each round. An import that merely added its
    // card would leave more than one contact, and one that skipped the groups would leave "Old
    // group".
    ASSERT_TRUE(StoreOldImportBook());
    const VCardResult result = ImportText(c.text);
    EXPECT_TRUE(result.done);
    // What the import does not take, such as the NOTE and the "Sales" part of ORG, is dropped
    // without a message.
    EXPECT_TRUE(result.messages.empty());
    const std::vector<ContactEntry> contacts = Contacts(kImportContacts);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_STREQ(contacts[0].first_name, c.first);
    // Unfolding removes the line break and one blank. The 3.0 card's FN has two blanks there and
    // keeps one, "John Smith"; its number has a single blank and closes up to "+1 5550100".
    EXPECT_STREQ(contacts[0].display_name, c.display);
    // The 3.0 card also carries a HOME fax, 0101; the WORK number is the one expected in this
    // field.
    EXPECT_STREQ(contacts[0].fax_number, c.fax);
    EXPECT_STREQ(contacts[0].email_address, c.email);
    EXPECT_STREQ(contacts[0].department_name, "");  // neither read nor written
    EXPECT_STREQ(contacts[0].notes, "");
    EXPECT_TRUE(Groups(kImportGroups).empty());
  }
  // Runs after the loop and so sees the book left by the last case, the 2.1 card. A case added
  // behind that one would break the check on "Müller".
  const ContactEntry first = Contacts(kImportContacts)[0];
  EXPECT_STREQ(first.last_name, "M\xFCller");
}

// A file of several cards imports the first and says how many were left.
TEST(VCardFilesTest, CardsAfterTheFirstAreCountedAsLeftOut) {
  // Only the given name varies, so it alone tells which card was imported.
  auto card = [](const std::string& first) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;" + first + ";;;\r\nFN:" + first +
           " Lee\r\nTEL;TYPE=FAX,WORK:0311\r\nEND:VCARD\r\n";
  };
  struct Case {
    std::string text;
    BookFileMessages messages;
  } cases[] = {
      {card("Ann"), {}},
      {card("Ann") + card("Bob") + card("Cy"), {{kMsgVCardCardsLeft, MessageKind::kWarning, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const VCardResult result = ImportText(c.text);
    EXPECT_TRUE(result.done);
    // Three cards give a count of 2: the imported one is not included. A single card gives no
    // message at all.
    EXPECT_EQ(result.messages, c.messages);
    const std::vector<ContactEntry> contacts = Contacts(kImportContacts);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_STREQ(contacts[0].first_name, "Ann");
  }
}

// A name the book's code page 1252 cannot hold is stored with question
// marks, and the import names the contact.
TEST(VCardFilesTest, NamesTheCodePageCannotHoldAreReported) {
  const VCardResult result = ImportText(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:日本;太郎;;;\r\nFN:太郎\r\nTEL;TYPE=FAX,WORK:03\r\nEND:VCARD\r\n");
  EXPECT_TRUE(result.done);
  // The text comes from N, given name before family name; FN holds only the given name here. The
  // import still counts as done, since this is a warning.
  EXPECT_EQ(result.messages, (BookFileMessages{{kMsgUnstorableNames, MessageKind::kWarning, 1, "太郎 日本"}}))
      << "names the contact as the card spells it";
  const std::vector<ContactEntry> contacts = Contacts(kImportContacts);
  ASSERT_EQ(contacts.size(), 1u);
  // One question mark for each character, not for each byte: the two characters take six bytes in
  // UTF-8.
  EXPECT_STREQ(contacts[0].first_name, "??");
}

TEST(VCardFilesTest, RefusedCardsKeepTheOldBook) {
  // Stored once, before the loop, because each refused import has to leave the book as it found it
  // for the next round.
  ASSERT_TRUE(StoreOldImportBook());
  // The first card has no given name, and the second has neither a fax number nor an e-mail
  // address. The last two texts hold no card. All four give the same message.
  const std::string cases[] = {
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;;;;\r\nFN:Lee\r\nTEL;TYPE=FAX,WORK:03\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann\r\nORG:Acme\r\nEND:VCARD\r\n",
      "",
      "not a card",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const VCardResult result = ImportText(text);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.messages,
              (BookFileMessages{{kMsgVCardIncomplete, MessageKind::kWarning}}));
    ASSERT_EQ(Contacts(kImportContacts).size(), 1u);
    EXPECT_STREQ(Contacts(kImportContacts)[0].first_name, "Old");
    EXPECT_EQ(Groups(kImportGroups).size(), 1u);
  }
  // A file that cannot be read has its own message, apart from the one for an incomplete card.
  EXPECT_EQ(ImportVCardFile(BookFolder() / "missing.vcf", kImportBook).messages,
            (BookFileMessages{{kMsgVCardRead, MessageKind::kWarning}}));
  // A FIFO is unreadable at once, not waited on.
  const std::filesystem::path fifo = BookFolder() / "fifo.vcf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ImportVCardFile(fifo, kImportBook).messages,
            (BookFileMessages{{kMsgVCardRead, MessageKind::kWarning}}));
}

// Uses EXPECT_EQ because a fatal ASSERT needs a function returning void, and this one returns the
// id.
int StoreToExport(const std::string& display, const std::string& email) {
  ContactEntry entry = Person("Ann", "Lee", "0311", email);
  std::strcpy(entry.display_name, display.c_str());
  std::strcpy(entry.prefix, "Dr");
  std::strcpy(entry.company_name, "Acme");
  // The department and the notes are filled so that the export has something to leave out: the
  // read-back expects "Acme" alone as the organisation and no note.
  std::strcpy(entry.department_name, "Sales");
  std::strcpy(entry.fax_number2, "0312");
  std::strcpy(entry.notes, "not written");
  EXPECT_EQ(StoreContact(kPrivateContacts, entry), kContactDbOk);
  return entry.contact_id;
}

// Splits at CR LF only: a bare LF stays within its line, and text after the last CR LF is dropped.
// "a", CR LF, "b" gives just "a".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(VCardFilesTest, ExportReadsBackThroughVobject) {
  const int id = StoreToExport("Ann Lee (Sales)", "ann@mail-host.example.com");
  const VCardResult result = ExportVCardFile(CardFile(), kPrivateContacts, id);
  ASSERT_TRUE(result.done);
  EXPECT_TRUE(result.messages.empty());
  const std::vector<std::string> lines = Lines(ReadBytes(CardFile()));
  // Guards the index 2 below; two lines come before FN in the exported card.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "FN:Ann Lee (Sales)");
  struct stat info {};
  ASSERT_EQ(stat(CardFile().c_str(), &info), 0);
  // The mask removes the file type bits, leaving the permissions: the owner may read and write the
  // card, and nobody else may open it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The whole map is compared, so an unexpected extra field fails as surely as a missing one. The
  // first fax number returns as WORK, fax_number2 as HOME.
  const std::map<std::string, std::string> expected = {
      {"fn", "Ann Lee (Sales)"}, {"given", "Ann"}, {"family", "Lee"}, {"prefix", "Dr"},
      {"suffix", ""}, {"org", "Acme"}, {"email", "ann@mail-host.example.com"},
      {"tel FAX,WORK", "0311"}, {"tel FAX,HOME", "0312"}};
  EXPECT_EQ(PythonVobjectFields(CardFile()), expected);
}

TEST(VCardFilesTest, ExportLeavesOutAFailingAddressAndSaysSo) {
  const int id = StoreToExport("", "ann@under_score.example.com");
  const VCardResult result = ExportVCardFile(CardFile(), kPrivateContacts, id);
  // An address that fails the check costs the card its EMAIL line, not the export: the result is
  // done, with a warning.
  ASSERT_TRUE(result.done);
  EXPECT_EQ(result.messages,
            (BookFileMessages{{kMsgVCardEmailLeftOut, MessageKind::kWarning}}));
  const std::string text = ReadBytes(CardFile());
  // The FN line is written even when there is no name to put in it.
  EXPECT_EQ(Lines(text)[2], "FN:");  // an empty display name
  EXPECT_EQ(text.find("EMAIL"), std::string::npos);
}

TEST(VCardFilesTest, ExportFailuresLeaveNoFile) {
  const int id = StoreToExport("Ann", "");
  // The folder "missing" is never created, so the card cannot be written there.
  const std::filesystem::path nowhere = BookFolder().parent_path() / "missing" / "card.vcf";
  EXPECT_EQ(ExportVCardFile(nowhere, kPrivateContacts, id).messages,
            (BookFileMessages{{kMsgVCardWrite, MessageKind::kWarning}}));
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  // The contact is stored, but the id asked for is 0. The failure to read it must show before a
  // card appears at the target path.
  EXPECT_EQ(ExportVCardFile(CardFile(), kPrivateContacts, 0).messages,
            (BookFileMessages{{kMsgReadContact, MessageKind::kWarning}}));
  EXPECT_FALSE(std::filesystem::exists(CardFile()));
}

// The cases call for exactly one "@" with text on both sides. The domain may have hyphens and
// needs no dot; the local part takes dots and "+" but not an apostrophe or "=".
TEST(VCardFilesTest, EmailCheck) {
  struct Case {
    const char* address;
    bool passes;
  } cases[] = {
      {"a@example.com", true},
      {"first.last+tag@mail-host.example.co.jp", true},  // hyphens in the domain are fine
      {"a@b", true},
      {"a@under_score.com", false},  // an underscore in the domain
      {"a@b@c", false},              // a second "@"
      {"@example.com", false},
      {"a@", false},
      {"example.com", false},
      {"o'neil@example.com", false},  // an apostrophe in the local part
      {"a=b@example.com", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(PassesVCardEmailCheck(c.address), c.passes);
  }
}

}  // namespace
}  // namespace mfd::bookview::test
