// The recipient list files byte for byte against the record layout, what a
// reader makes of damaged files (cut short, "#" first, counts that
// disagree with the records), and the per-user data folder: private modes,
// never written through a planted link, the application's list consumed.

#include "faxui/recipient_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "faxui/tests/fax_printer.h"
#include "faxui/tests/recipients.h"
#include "tests/support/planted_link.h"

namespace recipient_files_test {

namespace fs = std::filesystem;
using mfd::faxui::Recipient;
using mfd::faxui::RecipientList;
namespace faxui = mfd::faxui;
using recipients::Fax;
using recipients::Mail;

// Bytes laid out by hand from the record tables: text at a byte offset.
struct Record {
  std::string bytes;
  // Starting from NULs means that each field a test does not set is expected to be zero, and that
  // Text needs no terminator.
  explicit Record(std::size_t size) : bytes(size, '\0') {}
  Record& Text(std::size_t offset, std::u16string_view text) {
    // Each unit is stored low byte first, so u'9' at offset 900 puts 0x39 there and 0 at 901. The
    // offset and the text must fit in the record, as nothing here checks them.
    for (std::size_t i = 0; i < text.size(); ++i) {
      bytes[offset + 2 * i] = static_cast<char>(text[i] & 0xFF);
      bytes[offset + 2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return *this;
  }
  Record& Dword(std::size_t offset, DWORD value) {
    // memcpy is used because the bytes of a string need not be aligned for a DWORD.
    std::memcpy(&bytes[offset], &value, 4);  // little-endian host
    return *this;
  }
};

// A tag is one UTF-16 unit, so two bytes stand before each record.
std::string Tag(char16_t tag) { return Record(2).Text(0, std::u16string(1, tag)).bytes; }
std::string Counts(DWORD fax, DWORD mail) {
  // The counts take ten bytes in all: the "#" tag, the fax count and then the mail count.
  return Tag(u'#') + Record(8).Dword(0, fax).Dword(4, mail).bytes;
}

class RecipientFilesTest : public fax_printer::FaxUserTest {
 protected:
  void SetUp() override {
    FaxUserTest::SetUp();
    // This only names the folder; it is made by the code under test, so a test can start without
    // one.
    folder_ = profile_ / "CORV/KM6130/Fax";
  }
  fs::path folder_;
};

TEST_F(RecipientFilesTest, FilesMatchTheRecordLayout) {
  // The first entry fills every text field with its own content, so a field written at the wrong
  // offset shows in the comparison.
  Recipient first = Fax(u"+49 30 1234", {.display_name = u"Anna", .use_device_settings = 1});
  first.prefix = u"Dr.";
  first.first_name = u"Anna";
  first.last_name = u"Berg";
  first.suffix = u"Jr";
  first.company = u"Firm";
  first.department = u"Sales";
  first.sub_address = u"12";
  first.sender_id = u"99";
  Recipient mail = Mail(u"a@b.example", 1);
  mail.company = u"Firm";
  const RecipientList list = {first, mail, Fax(u"0301234")};

  // The gaps between offsets give the field widths in characters: the number has (860 - 604) / 2 =
  // 128 and the sub-address (900 - 860) / 2 = 20. The cutting check further down expects the same
  // two limits.
  const std::string fax1 = Record(faxui::kFaxRecordSize)
                               .Text(0, u"Dr.").Text(10, u"Anna").Text(74, u"Berg")
                               .Text(138, u"Jr").Text(148, u"Anna").Text(348, u"Firm")
                               .Text(476, u"Sales").Text(604, u"+49 30 1234").Text(860, u"12")
                               .Text(900, u"99").Dword(1188, 1).bytes;
  // A mail record shares the offsets of a fax record up to 604, but its flag sits at 1156 instead
  // of 1188.
  const std::string mail1 = Record(faxui::kMailRecordSize)
                                .Text(348, u"Firm").Text(604, u"a@b.example").Dword(1156, 1).bytes;
  const std::string fax2 = Record(faxui::kFaxRecordSize).Text(604, u"0301234").bytes;
  const std::string records = Tag(u'0') + fax1 + Tag(u'1') + mail1 + Tag(u'0') + fax2 + Counts(2, 1);

  ASSERT_TRUE(faxui::WriteSenderInfo(list));
  ASSERT_TRUE(faxui::WriteSenderInfoAppl(list));
  EXPECT_EQ(fax_printer::ReadFile(folder_ / "SenderInfo"),
            std::vector<std::uint8_t>(records.begin(), records.end()));
  // The application's file differs from SenderInfo only by a "*" tag after the counts.
  const std::string appl = records + Tag(u'*');
  EXPECT_EQ(fax_printer::ReadFile(folder_ / "SenderInfo_appl"),
            std::vector<std::uint8_t>(appl.begin(), appl.end()));

  // Empty lists: an empty SenderInfo, and SenderInfo_appl holding "*".
  EXPECT_EQ(faxui::EncodeRecipientList({}, false), "");
  // The second argument asks for the closing "*". An empty list gets no counts, so the marker is
  // all that is written.
  EXPECT_EQ(faxui::EncodeRecipientList({}, true), Tag(u'*'));

  // Over-long fields are cut to their width; the rest reads back as written.
  Recipient longer = Fax(std::u16string(200, u'9'));
  longer.sub_address = std::u16string(25, u'5');
  const RecipientList read = faxui::DecodeRecipientList(faxui::EncodeRecipientList(
                                                            {longer, first, mail}, false))
                                 .list;
  ASSERT_EQ(read.size(), 3u);
  // A text cut to 128 characters fills its field with no NUL at the end, so the reader has to stop
  // at the field's width. Otherwise the sub-address would run into the number.
  EXPECT_EQ(read[0].number, std::u16string(128, u'9'));
  EXPECT_EQ(read[0].sub_address, std::u16string(20, u'5'));
  EXPECT_EQ(read[1], first);
  EXPECT_EQ(read[2], mail);
}

TEST_F(RecipientFilesTest, ReadersKeepCompleteRecordsAndCountThemSelves) {
  const std::string fax = Tag(u'0') + Record(faxui::kFaxRecordSize).Text(604, u"111").bytes;
  const std::string mail = Tag(u'1') + Record(faxui::kMailRecordSize).Text(604, u"m@x").bytes;
  const struct {
    const char* reason;
    std::string bytes;
    std::size_t records;
    DWORD fax, mail;
  } rows[] = {
      {"whole list", fax + mail + fax + Counts(2, 1), 3, 2, 1},
      {"counts that disagree are not trusted", fax + mail + Counts(40, 0), 2, 1, 1},
      {"no counts at all", fax + fax, 2, 2, 0},
      {"\"#\" first: nothing", Counts(5, 5) + fax, 0, 0, 0},
      {"second record cut short", fax + mail.substr(0, 700), 1, 1, 0},
      {"cut inside a tag", fax + "0", 1, 1, 0},
      {"unknown tags are skipped", Tag(u'x') + fax + Tag(u'*') + mail + Counts(1, 1), 2, 1, 1},
      {"records after the counts are not read", fax + Counts(1, 0) + fax, 1, 1, 0},
  };
  // The mail record cut at 700 bytes still contains its whole address at 604, yet it is dropped,
  // because a record counts only when all its bytes are there.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reason);
    const faxui::DecodedList decoded = faxui::DecodeRecipientList(row.bytes);
    EXPECT_EQ(decoded.list.size(), row.records);
    // One row has a "*" between two records; there it is skipped like an unknown tag and does not
    // mark the list as empty.
    EXPECT_FALSE(decoded.empty_marker);
    // The counts are taken from the decoded entries, so the row whose file claims 40 faxes and no
    // mail still gives 1 and 1.
    const faxui::RecipientCounts counts = faxui::CountRecipients(decoded.list);
    EXPECT_EQ(counts.fax, row.fax);
    EXPECT_EQ(counts.mail, row.mail);
  }
  EXPECT_TRUE(faxui::DecodeRecipientList(Tag(u'*')).empty_marker);
}

TEST_F(RecipientFilesTest, FolderIsTheUsersOwnAndPrivate) {
  // With the umask at 0 nothing narrows the modes of new files and folders, so the permissions
  // checked below come from the code itself.
  const mode_t old_umask = ::umask(0);
  ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"1")}));
  ::umask(old_umask);
  // The folder is returned with a slash at its end, so a file name can be appended directly.
  EXPECT_EQ(faxui::GetFaxDataFolder(), folder_.string() + "/");
  // Each level of the path has to be private, not just the last folder.
  for (const fs::path& path : {profile_ / "CORV", profile_ / "CORV/KM6130", folder_}) {
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all) << path;
  }
  EXPECT_EQ(fs::status(folder_ / "SenderInfo").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  // A folder others may write is refused, and nothing is written there.
  fs::permissions(folder_, fs::perms::all);
  EXPECT_FALSE(faxui::WriteSenderInfoAppl({Fax(u"1")}));
  EXPECT_FALSE(fs::exists(folder_ / "SenderInfo_appl"));
  // The owner-only mode is put back so that the refusals below have another cause than the
  // folder's permissions.
  fs::permissions(folder_, fs::perms::owner_all);

  // A path of 260 characters is refused as too long.
  EXPECT_FALSE(faxui::CreateFolderPath(std::string(260, 'a')));

  // Without the resource library there is no folder.
  fs::remove(drivers_ / "KVQFfxrc.so");
  // This part comes last because the library is not put back, and without it no later step could
  // find the folder.
  EXPECT_EQ(faxui::GetFaxDataFolder(), std::nullopt);
  EXPECT_FALSE(faxui::WriteSenderInfo({Fax(u"1")}));
}

TEST_F(RecipientFilesTest, PlantedLinksAreNeitherReadNorWrittenThrough) {
  ASSERT_TRUE(faxui::CreateFolderPath(folder_.string() + "/"));
  mfd::test::PlantedLink info(folder_ / "SenderInfo");
  RecipientList list;
  // The link is reported as unreadable, so the content of the file it points to never reaches the
  // list.
  EXPECT_EQ(faxui::ReadSenderInfo(&list), faxui::kListUnreadable);
  // Writing does not fail on the link: it puts a new private file in the link's place and leaves
  // the link's target as it was.
  ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"1")}));
  EXPECT_TRUE(info.VictimUntouched());
  EXPECT_TRUE(info.ReplacedByPrivateFile());
}

TEST_F(RecipientFilesTest, ApplicationListIsConsumedOnce) {
  RecipientList list;
  EXPECT_EQ(faxui::ReadSenderInfoAppl(&list), faxui::kListUnreadable) << "no file";
  EXPECT_EQ(faxui::ReadSenderInfo(&list), faxui::kListUnreadable);

  ASSERT_TRUE(faxui::WriteSenderInfoAppl({}));
  // The file holds just "*" here, which is told apart from the missing file above. It is removed
  // after reading even though it brought no recipients.
  EXPECT_EQ(faxui::ReadSenderInfoAppl(&list), faxui::kListEmpty);
  EXPECT_FALSE(fs::exists(folder_ / "SenderInfo_appl"));

  ASSERT_TRUE(faxui::WriteSenderInfoAppl({Fax(u"1"), Mail(u"m@x")}));
  EXPECT_EQ(faxui::ReadSenderInfoAppl(&list), faxui::kListRead);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_FALSE(fs::exists(folder_ / "SenderInfo_appl"));

  ASSERT_TRUE(faxui::WriteSenderInfo({}));
  // An empty SenderInfo has no bytes at all, yet it reads as an empty list, while a file that does
  // not exist is unreadable.
  EXPECT_EQ(faxui::ReadSenderInfo(&list), faxui::kListEmpty);
  ASSERT_TRUE(faxui::WriteSenderInfo({Mail(u"m@x")}));
  // The list may still hold the two entries read before, so it is cleared to make the count of 1
  // come from this read.
  list.clear();
  EXPECT_EQ(faxui::ReadSenderInfo(&list), faxui::kListRead);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(fs::exists(folder_ / "SenderInfo")) << "kept between jobs";
}

TEST_F(RecipientFilesTest, PrinterFolderProgramIsExplorer) {
  const struct {
    const char* path;
    bool printer_folder;
  } rows[] = {{"/usr/bin/explorer", true},       {"C:\\Windows\\EXPLORER.EXE", true},
              {"/opt/explorer.exe", true},       {"/usr/bin/wordpad", false},
              {"/home/explorer/bin/edit", false}, {"/usr/bin/explorer2", false}};
  for (const auto& row : rows) {
    // The rows show that only the last part of the path counts, after a slash or a backslash,
    // without regard to case and with or without ".exe". A folder called explorer or a longer name
    // such as explorer2 does not match.
    EXPECT_EQ(faxui::IsPrinterFolderProgram(row.path), row.printer_folder) << row.path;
  }
  EXPECT_TRUE(faxui::IsHostedByApplication());
}

}  // namespace recipient_files_test
