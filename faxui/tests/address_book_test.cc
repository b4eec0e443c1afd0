// The address book's answer file read back through the shared decoder and
// merged into the recipient list: a damaged file adds nobody, and the
// merge never goes past the free places.

#include "faxui/address_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "common/abfiles/destination_list_file.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/tests/document_sheet.h"
#include "platform/ui/automation.h"
#include "platform/ui/property_sheet.h"
#include "platform/win32/text.h"
#include "tests/support/test_books.h"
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

// The address book opened from the Send page: the real viewer, driven as a
// user picks a private contact's fax and confirms the destinations; its
// answer becomes a line of the list and a recipient of the file the sheet
// writes, and the answer file is gone.
class AddressBookSheetTest : public document_sheet::DocumentSheetTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DocumentSheetTest::SetUp());
    // A printer on a local port: the device is not asked what it allows.
    ASSERT_TRUE(UsePrinter(u"Fax Lpt"));
  }
};

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::copy(text.begin(), text.end(), field);
  field[text.size()] = '\0';
}

namespace automation = mfd::ui::automation;
namespace res = mfd::faxui::res;
using bookview_test::Text;
constexpr UINT kDestinationsDialog = 3033;
constexpr UINT kViewerExit = 32783;
constexpr int kIdTree = 3000, kIdList = 3001;
constexpr auto kViewerAnswers = std::chrono::seconds(30);

// Ann Lee's fax in the private book, so the viewer opens on a book with a
// contact (and shows no notice of empty books).
testing::AssertionResult StoreAnn() {
  mfd::test::Books books;
  ContactEntry ann{};
  Put(ann.first_name, "Ann");
  Put(ann.last_name, "Lee");
  Put(ann.display_name, "Ann Lee");
  Put(ann.fax_number, "0301234");
  Put(ann.sub_address, "12");
  if (books.Store(mfd::win32::ToAnsi(Text(148)), ann) <= 0) {
    return testing::AssertionFailure() << "Ann Lee is not stored";
  }
  return testing::AssertionSuccess();
}

// Picked from the book's own node as from its contacts folder: the row
// shows its pick, and the pick becomes the Send page's line.
TEST_F(AddressBookSheetTest, ViewerChoiceBecomesARecipient) {
  ASSERT_TRUE(StoreAnn());
  const struct {
    const char* why;
    std::vector<std::string> node;
  } rows[] = {
      {"the book's own node", {Text(58), Text(59)}},
      {"its contacts folder", {Text(58), Text(59), Text(65)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const LONG result = Open([&](HWND sheet) {
      ASSERT_OK(automation::Click(sheet, res::kAddressBookButton));
      const auto viewer = automation::WaitForDialog(bookview_test::kMainTemplate, kViewerAnswers);
      ASSERT_OK(viewer);
      ASSERT_OK(automation::SelectTreeItem(*viewer, kIdTree, row.node, kViewerAnswers));
      const auto names = bookview_test::ListNames(*viewer);
      const auto ann = std::find(names.begin(), names.end(), "Ann Lee");
      ASSERT_NE(ann, names.end());
      const auto at = static_cast<std::size_t>(ann - names.begin());
      const int unpicked = bookview_test::ReadListRows(*viewer).at(at).picture;
      ASSERT_OK(automation::Select(*viewer, kIdList, static_cast<int>(at), kViewerAnswers));
      ASSERT_OK(automation::ClickToolButton(*viewer, bookview_test::kIdToolBar,
                                            bookview_test::kSelectFax, kViewerAnswers));
      EXPECT_NE(bookview_test::ReadListRows(*viewer).at(at).picture, unpicked) << "the pick is marked";
      ASSERT_OK(automation::ClickToolButton(*viewer, bookview_test::kIdToolBar,
                                            bookview_test::kSelection, kViewerAnswers));
      const auto destinations = automation::WaitForDialog(kDestinationsDialog, kViewerAnswers);
      ASSERT_OK(destinations);
      ASSERT_OK(automation::Click(*destinations, IDOK));
      ASSERT_OK(automation::WaitForWindowGone(*viewer, kViewerAnswers));
      const auto lines = automation::GetItems(sheet, res::kRecipientList);
      ASSERT_OK(lines);
      EXPECT_EQ(*lines, std::vector<std::string>{"Ann Lee (0301234) (Sub-address: 12) "});
      ASSERT_OK(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(fs::exists(FaxFolder() / kFaxDataFile));
    RecipientList written;
    ASSERT_EQ(ReadSenderInfoAppl(&written), kListRead);  // taken, as the job takes it
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].number, u"0301234");
    EXPECT_EQ(written[0].sub_address, u"12");
    EXPECT_EQ(written[0].display_name, u"Ann Lee");
  }
}

// A FaxData left behind by an earlier viewer that never came back (a
// crash) is no answer of this one: the viewer left with Exit adds nobody.
TEST_F(AddressBookSheetTest, LeftoverFaxDataIsNotReadAfterTheViewerIsLeft) {
  ASSERT_TRUE(StoreAnn());
  ASSERT_TRUE(CreateFolderPath(FaxFolder().string()));
  DestinationList stale;
  stale.fax = {FaxTo("0309")};
  ASSERT_TRUE(mfd::abfiles::WriteDestinationListFile((FaxFolder() / kFaxDataFile).string(), stale).ok());
  const LONG result = Open([&](HWND sheet) {
    ASSERT_OK(automation::Click(sheet, res::kAddressBookButton));
    const auto viewer = automation::WaitForDialog(bookview_test::kMainTemplate, kViewerAnswers);
    ASSERT_OK(viewer);
    ASSERT_OK(automation::ClickMenuItem(*viewer, kViewerExit, kViewerAnswers));
    ASSERT_OK(automation::WaitForWindowGone(*viewer, kViewerAnswers));
    const auto lines = automation::GetItems(sheet, res::kRecipientList);
    ASSERT_OK(lines);
    EXPECT_TRUE(lines->empty()) << (*lines)[0];
    ASSERT_OK(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(fs::exists(FaxFolder() / kFaxDataFile));
}

}  // namespace address_book_test
