// CreateEngineAB of faxbooksnmp.so, loaded as the address-book manager
// loads it, against simulated devices.

#include "addressbook/sources/faxbooksnmp/faxbooksnmp.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "addressbook/sources/faxbooksnmp/tests/faxbook_fixture.h"
#include "tests/support/scoped_env.h"

namespace mfd::faxbooksnmp {
namespace {

using namespace testing_support;  // NOLINT: the fixture's helpers and names
using Clock = std::chrono::steady_clock;

// The book of records/fax_book as the files hold it in code page 932.
const char kBookContacts932[] =
    "MULLER/*/Jos\x81\xac/*/M\x81\xacller/*/Acme/*/Sales/*/0311112222/*//*/jose@example.com/*/"
    "VIP / / client/*//*//*/Jos\x81\xac M\x81\xacller/*/12/*/12/*/34/*//*/secret/*/1/*/2/*/0/*/"
    "1/*/0/*/1/*/0/*/2/*/1/*/0/*/2/*/3/*/140/*/Owner/*/pw2/*/0900/*/11/*/1/*/\n"
    "\x83\x84\x83}\x83_/*/\x91\xbe\x98Y/*/\x8eR\x93" "c/*/\x8a\x94\x8e\xae\x89\xef\x8e\xd0/*/"
    "\x89" "c\x8b\xc6/*/0333334444/*/0355556666/*/taro@example.jp/*/line1 line2/*//*//*/"
    "\x8eR\x93" "c \x91\xbe\x98Y/*/7/*//*//*/9/*//*/0/*/1/*/1/*/-1/*/1/*/0/*/1/*/0/*/2/*/0/*/"
    "1/*/1/*/30/*//*//*//*/12/*/1/*/\n"
    "/*//*//*//*//*/0377778888/*//*//*//*//*//*//*/0/*//*//*//*//*/0/*/0/*/0/*/0/*/0/*/0/*/0/*/"
    "0/*/0/*/0/*/0/*/0/*/0/*//*//*//*/13/*/1/*/\n";
const char kBookGroups932[] =
    "1/*/Team/*/0/*/team@example.com/*/0300/*/11/*/1/*/7/*/TEAM/*/\n"
    "1/*/Team/*/0/*/team@example.com/*/0300/*/12/*/2/*/7/*/TEAM/*/\n"
    "2/*/\x89" "c\x8b\xc6/*/1/*//*//*/13/*/1/*/8/*/\x83G\x83" "C\x83M\x83\x87\x83" "E/*/\n";

class FaxBookTest : public testing_support::FaxBookFixture {
 protected:
  void CancelWhileACellIsAwaited(const char* record, const char* awaited_oid, int rows_read,
                                 const std::function<bool(HWND)>& cancel);
};

TEST_F(FaxBookTest, KnownBookGivesBothFilesByteForByte) {
  StartDevice("fax_book");
  EXPECT_EQ(Call(kDevice), kBookRead);
  EXPECT_EQ(ContactFile(), kBookContacts932);
  EXPECT_EQ(GroupFile(), kBookGroups932);
  EXPECT_EQ(viewer_.GetDword("XJ3030"), 0u);
  for (const auto& path : {*abfiles::DeviceContactFilePath(kDevice),
                           *abfiles::DeviceGroupFilePath(kDevice)}) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600) << path;  // they carry passwords
  }
  EXPECT_EQ(Log().value_or(""), "");  // nothing failed
  EXPECT_FALSE(automation::FindWindow({std::nullopt, kProgressTemplateId}));
}

TEST_F(FaxBookTest, WesternCodePageKeepsAccentsAndDropsJapanese) {
  const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", "1252");  // before anything reads it
  StartDevice("fax_book");
  EXPECT_EQ(Call(kDevice), kBookRead);
  std::vector<std::string> lines = Lines(*ContactFile());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 32), "MULLER/*/Jos\xe9/*/M\xfcller/*/Acme/*/");
  EXPECT_NE(lines[0].find("/*/Jos\xe9 M\xfcller/*/12/*/"), std::string::npos);
  // The Western table has no Japanese: those texts are empty, the blank of
  // the display name stays.
  EXPECT_EQ(lines[1].substr(0, 28), "/*//*//*//*//*/0333334444/*/");
  EXPECT_NE(lines[1].find("/*//*/ /*/7/*/"), std::string::npos);
}

TEST_F(FaxBookTest, ResultsOfDevicesWithoutBothLists) {
  struct Case {
    const char* device;
    int result;
    bool contact_file;
    bool group_file;
  } cases[] = {
      {"fax_book_no_groups", kNoGroupList, true, false},
      {"fax_book_no_contacts", kNoContactList, false, true},
      {"fax_book_no_lists", kNoLists, false, false},
      {"other_line", kOtherLine, false, false},           // sysObjectID under ...2.3.15
      {"other_line_identity", kOtherLine, false, false},  // answers the identity object
      {"fax_book_arc_170", kNoLists, false, false},       // ...2.3.170 is not ...2.3.17
  };
  int device = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    std::string address = "127.0.14." + std::to_string(device++);
    // Files of an earlier call stay when their list is not read.
    std::string old_contacts = *abfiles::DeviceContactFilePath(address);
    std::string old_groups = *abfiles::DeviceGroupFilePath(address);
    std::ofstream(old_contacts) << "old\n";
    std::ofstream(old_groups) << "old\n";
    viewer_.SetDword("XJ3030", 1);
    StartDevice(c.device, address.c_str());
    EXPECT_EQ(Call(address.c_str()), c.result);
    simulator_.Stop();
    EXPECT_EQ(ContactFile(address.c_str()) == "old\n", !c.contact_file);
    EXPECT_EQ(GroupFile(address.c_str()) == "old\n", !c.group_file);
    EXPECT_EQ(viewer_.GetDword("XJ3030"), 0u);
  }
  EXPECT_EQ(Lines(*ContactFile("127.0.14.1")).size(), 3u);
  EXPECT_EQ(GroupFile("127.0.14.2"),
            std::string(kBookGroups932));
}

TEST_F(FaxBookTest, ForeignDeviceIsNotRead) {
  fs::path record = test::SnmpRecordFile("foreign_laser");
  ASSERT_TRUE(simulator_.Start({{kDevice, record}}));
  simulator_.ExportAgentPort();
  EXPECT_EQ(Call(kDevice), kNoLists);
  EXPECT_FALSE(ContactFile());
  EXPECT_FALSE(GroupFile());
  // The missing count is logged, the identification requests are not.
  std::vector<std::string> log = Lines(Log().value_or(""));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(" \tsnmp.get \t1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.2.1.1 \tError Code:2 \n"),
            std::string::npos)
      << log[0];
}

TEST_F(FaxBookTest, RefusedAddressesAndFailuresBeforeTheWalk) {
  StartDevice("fax_book");
  for (const char* address : {"127.0.13.1.127.0.13.1", "1234567890123456789012", "",
                              "127.0.13.x", "../../127.0.13.1", "0000000a-0000000001"}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(Call(address), kNoAddress);
  }
  EXPECT_EQ(Call(nullptr), kNoAddress);
  EXPECT_EQ(viewer_.GetDword("XJ3030"), 1u);  // no request was made

  // IPX has no transport here: the count request fails at once.
  EXPECT_EQ(Call("0000000a:00000000001b"), kSnmpFailed);
  EXPECT_NE(Log().value_or("").find("Error Code:-20 \n"), std::string::npos);

  // Without the viewer's key XJ3030 cannot be written.
  ASSERT_EQ(registry::Key::Open(HKEY_CURRENT_USER, "SOFTWARE\\Corvantis-vesk")
                .DeleteTree("Address Book Viewer Utility"),
            ERROR_SUCCESS);
  EXPECT_EQ(Call(kDevice), kOutOfResources);
  EXPECT_FALSE(ContactFile());
}

TEST_F(FaxBookTest, CountThatTimesOutIsBusy) {
  StartDevice("fax_book_count_stalls");
  // Counts are not retried: thirty retries would take some fifteen seconds.
  SetRequestSettings(20, 30, 100);
  auto start = Clock::now();
  EXPECT_EQ(Call(kDevice), kDeviceBusy);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
  EXPECT_FALSE(ContactFile());
  EXPECT_NE(Log().value_or("").find("Error Code:-5 \n"), std::string::npos);
}

TEST_F(FaxBookTest, ContactFileThatCannotBeCreatedStopsTheCall) {
  StartDevice("fax_book");
  fs::create_directory(*abfiles::DeviceContactFilePath(kDevice));
  EXPECT_EQ(Call(kDevice), kCannotCreateFile);
  EXPECT_FALSE(GroupFile());  // no group was read
}

TEST_F(FaxBookTest, MissingColumnEndsTheContactWalk) {
  StartDevice("fax_book_no_email_column");
  EXPECT_EQ(Call(kDevice), kBookRead);
  std::vector<std::string> lines = Lines(*ContactFile());
  ASSERT_EQ(lines.size(), 3u);
  // Row 1 keeps the eleven columns asked for before the e-mail column, its
  // row-read flag stays 0; the later rows were never asked for.
  EXPECT_EQ(lines[0],
            "MULLER/*/Jos\x81\xac/*/M\x81\xacller/*/Acme/*/Sales/*/0311112222/*//*//*//*//*//*/"
            "Jos\x81\xac M\x81\xacller/*//*/12/*/34/*//*//*/0/*/2/*/0/*/0/*/0/*/0/*/0/*/0/*/0/*/"
            "0/*/0/*/0/*/0/*//*//*//*/0/*/0/*/\n");
  EXPECT_EQ(lines[1], EmptyContactLine());
  EXPECT_EQ(lines[2], EmptyContactLine());
  EXPECT_EQ(GroupFile(), kBookGroups932);
  EXPECT_EQ(Log().value_or(""), "");  // a missing contact column is not logged
}

TEST_F(FaxBookTest, LoggingCanBeSwitchedOff) {
  viewer_.SetDword("EnableLog", 0);
  fs::path record = test::SnmpRecordFile("foreign_laser");
  ASSERT_TRUE(simulator_.Start({{kDevice, record}}));
  simulator_.ExportAgentPort();
  EXPECT_EQ(Call(kDevice), kNoLists);
  EXPECT_FALSE(Log());
}

// Cancels the walk through the progress dialog with `cancel` while a cell
// of `record` is awaited (the device takes 3 s for it): the request in
// flight is given up, so the call ends within a second, with the rows read
// before it and the interrupted row written as a row not read.
void FaxBookTest::CancelWhileACellIsAwaited(const char* record, const char* awaited_oid,
                                            int rows_read,
                                            const std::function<bool(HWND)>& cancel) {
  StartDevice(record);
  SetRequestSettings(1000, 1, 100);
  auto call = std::async(std::launch::async, [&] { return create_(kDevice); });
  auto dialog = automation::WaitForDialog(kProgressTemplateId);
  ASSERT_TRUE(dialog);
  auto caption = automation::GetWindowText(*dialog);
  auto button = automation::GetText(*dialog, IDCANCEL);
  ASSERT_TRUE(caption && button);
  EXPECT_EQ(caption.value(), "Downloading the Device Address Book");
  EXPECT_EQ(button.value(), "Cancel");
  ASSERT_TRUE(simulator_.WaitForRequest(awaited_oid));
  ASSERT_TRUE(cancel(*dialog));
  EXPECT_EQ(call.wait_for(std::chrono::seconds(1)), std::future_status::ready)
      << "the Cancel waited for the request in flight";
  ASSERT_EQ(call.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(call.get(), kBookRead);

  std::vector<std::string> contacts = Lines(*ContactFile());
  ASSERT_EQ(contacts.size(), 3u);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(contacts[row], row < rows_read ? Lines(kBookContacts932)[row] : EmptyContactLine());
  }
  EXPECT_EQ(GroupFile(), std::string(kEmptyGroupLine) + kEmptyGroupLine + kEmptyGroupLine);
}

// Row 1's last cell is awaited: none of row 1 is kept.
TEST_F(FaxBookTest, CancelWhileARowIsRead) {
  CancelWhileACellIsAwaited("fax_book_slow_row", "1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.37.1.1", 0,
                            [](HWND dialog) { return automation::Click(dialog, IDCANCEL).ok(); });
}

// Row 2's first cell is awaited: row 1, read whole, is kept.
TEST_F(FaxBookTest, CancelKeepsTheRowsReadBefore) {
  CancelWhileACellIsAwaited("fax_book_slow_second_row", "1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.3.1.2",
                            1, [](HWND dialog) { return automation::Click(dialog, IDCANCEL).ok(); });
}

// The dialog has no IDOK button; Return presses the focused Cancel button
// and so cancels the walk, rather than hiding the dialog.
TEST_F(FaxBookTest, ReturnOnTheProgressDialogCancelsTheWalk) {
  CancelWhileACellIsAwaited(
      "fax_book_slow_row", "1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.37.1.1", 0,
      [](HWND dialog) { return automation::PressKey(dialog, 0, VK_RETURN).ok(); });
}

TEST_F(FaxBookTest, DeviceThatStopsAnsweringMidWalkEndsInBoundedTime) {
  StartDevice("fax_book_stalls");  // stops answering at row 2
  SetRequestSettings(20, 2, 100);
  auto start = Clock::now();
  EXPECT_EQ(Call(kDevice), kBookRead);
  // One cell's budget: 3 requests of 0.2 s, each sent twice by the SNMP
  // library, and 2 pauses; not one such budget per remaining cell.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
  std::vector<std::string> contacts = Lines(*ContactFile());
  ASSERT_EQ(contacts.size(), 3u);
  EXPECT_EQ(contacts[0], Lines(kBookContacts932)[0]);
  EXPECT_EQ(contacts[1], EmptyContactLine());
  EXPECT_EQ(contacts[2], EmptyContactLine());
  EXPECT_EQ(GroupFile(), std::string(kEmptyGroupLine) + kEmptyGroupLine + kEmptyGroupLine);
  std::vector<std::string> log = Lines(Log().value_or(""));
  ASSERT_EQ(log.size(), 3u);  // the first request and its two retries
  for (const std::string& line : log) {
    EXPECT_NE(line.find("\tsnmp.get \t1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.3.1.2 \tError Code:-5 \n"),
              std::string::npos)
        << line;
  }
}

TEST_F(FaxBookTest, SecondCallWaitsForTheFirst) {
  StartDevice("fax_book_slow_row");  // about 3 s per call
  SetRequestSettings(1000, 1, 100);
  auto start = Clock::now();
  auto first = std::async(std::launch::async, [&] { return create_(kDevice); });
  auto second = std::async(std::launch::async, [&] { return create_(kDevice); });
  ASSERT_EQ(first.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(first.get(), kBookRead);
  EXPECT_EQ(second.get(), kBookRead);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(5800));  // one after the other
  std::string contacts = *ContactFile();
  EXPECT_EQ(Lines(contacts).size(), 3u);
  EXPECT_EQ(Lines(contacts)[2], Lines(kBookContacts932)[2]);
}

}  // namespace
}  // namespace mfd::faxbooksnmp
