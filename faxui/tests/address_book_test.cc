// The address book's answer file read back through the shared decoder and
// merged into the recipient list: a damaged file adds nobody, and the
// merge never goes past the free places.

#include "faxui/address_book.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/abfiles/destination_list_file.h"
#include "platform/win32/text.h"
#include "tests/support/test_env.h"

namespace address_book_test {

namespace fs = std::filesystem;
using namespace mfd::faxui;
using mfd::abfiles::DestinationList;
using mfd::abfiles::EmailDestination;
using mfd::abfiles::FaxDestination;

FaxDestination FaxTo(std::string number) {
  FaxDestination fax;
  fax.display_name = "Office " + number;
  fax.fax_number = std::move(number);
  fax.sub_address = "12";
  fax.sender_identification = "34";
  fax.sep = "56";
  fax.password = "secret";
  fax.group_name = "Group";
  fax.use_device_settings = 1;
  return fax;
}

EmailDestination MailTo(std::string address) {
  EmailDestination mail;
  mail.first_name = "Ann";
  mail.email_address = std::move(address);
  return mail;
}

fs::path WriteBytes(const std::string& bytes) {
  const fs::path path = mfd::test::SandboxDir() / kFaxDataFile;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

TEST(AddressBookTest, FaxDataRecordsBecomeRecipients) {
  DestinationList list;
  list.fax = {FaxTo("0301"), FaxTo("0302")};
  const auto read = ReadFaxDataFile(WriteBytes(mfd::abfiles::EncodeDestinationList(list)).string());
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_TRUE(read->mail.empty());
  ASSERT_EQ(read->fax.size(), 2u);
  const Recipient& first = read->fax[0];
  EXPECT_EQ(first.kind, RecipientKind::kFax);
  EXPECT_EQ(first.number, u"0301");
  EXPECT_EQ(first.display_name, u"Office 0301");
  EXPECT_EQ(first.sub_address, u"12");
  EXPECT_EQ(first.sender_id, u"34");
  EXPECT_EQ(first.use_device_settings, 1u);
  EXPECT_EQ(read->fax[1].number, u"0302");
}

// The counts at the head must fit the file's length: otherwise the file is
// damaged and adds nobody, not the records that happen to fit.
TEST(AddressBookTest, FileNotMatchingItsCountsIsRefusedWhole) {
  DestinationList list;
  list.email = {MailTo("a@example.org")};
  list.fax = {FaxTo("1"), FaxTo("2")};
  const std::string whole = mfd::abfiles::EncodeDestinationList(list);
  const struct {
    const char* why;
    std::string bytes;
  } rows[] = {
      {"one byte short", whole.substr(0, whole.size() - 1)},
      {"the last record missing", whole.substr(0, whole.size() - 1308)},
      {"one byte more", whole + '\0'},
      {"only the counts", whole.substr(0, 8)},
      {"shorter than the counts", whole.substr(0, 5)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const auto read = ReadFaxDataFile(WriteBytes(row.bytes).string());
    EXPECT_FALSE(read.ok());
  }
  EXPECT_FALSE(ReadFaxDataFile((mfd::test::SandboxDir() / "missing").string()).ok());
}

TEST(AddressBookTest, MergeTakesFaxThenMailUpToTheFreePlaces) {
  const auto result_of = [] {
    AddressBookResult result;
    for (const char16_t* number : {u"1", u"2", u"3"}) {
      Recipient fax;
      fax.number = number;
      result.fax.push_back(fax);
    }
    Recipient mail;
    mail.kind = RecipientKind::kMail;
    mail.number = u"m@example.org";
    result.mail = {mail, mail};
    return result;
  };
  const struct {
    std::size_t listed;
    std::size_t appended;
  } rows[] = {{0, 5}, {396, 4}, {398, 2}, {399, 1}, {400, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.listed);
    RecipientList list(row.listed);
    ASSERT_EQ(FreePlaces(list), 400 - row.listed);
    EXPECT_EQ(MergeAddressBookResult(result_of(), FreePlaces(list), &list), row.appended);
    EXPECT_EQ(list.size(), row.listed + row.appended);
    EXPECT_LE(list.size(), kRecipientLimit);
    if (row.appended > 0) {
      EXPECT_EQ(list[row.listed].number, u"1") << "fax records first";
    }
  }
}

}  // namespace address_book_test
