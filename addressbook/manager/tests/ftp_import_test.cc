// GetAddressBookFTP through bookmgr.so with the real contactdb.so: the
// device's export objects on a simulated device (snmpsim, writable where
// the device lets the manager start an export) and its CSV files on a
// pyftpdlib server.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "addressbook/manager/imports/ftp_csv.h"
#include "addressbook/manager/settings/protocol_settings.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/registry/registry.h"
#include "platform/snmp/single_request.h"
#include "platform/snmp/snmp.h"
#include "platform/win32/folders.h"
#include "tests/peers/ftp/ftp_peer.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_env.h"

namespace bookmgr_test {
namespace {

namespace fs = std::filesystem;
using mfd::bookmgr::FtpAccounts;
using mfd::registry::Key;

// Drives GetAddressBookFTP from the trigger on the device to the contacts and groups in the
// database. Each test starts a simulated SNMP device, which holds the trigger and ready objects,
// and an FTP server over the served_ folder, stores the accounts and then calls Import. Import
// runs the export while answering its message boxes, so a test can judge the return value, the
// text shown, the server's events and the stored books. SetUp has to write the served files and
// load the library before any of this.
constexpr char kDevice[] = "127.0.0.1";
constexpr char kDeviceListKey[] =
    "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";
constexpr char kClientKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client";
constexpr char kContactTrigger[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.38.1.1";
constexpr char kContactReady[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.39.1.1";
constexpr char kGroupTrigger[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.2.1.12.1.1";
constexpr char kGroupReady[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.2.1.13.1.1";

// The device's export objects: a trigger reads `trigger` and takes a SET
// only when `writable`; ready objects read `ready`.
struct ExportObjects {
  // 0 lets the manager start the export with a SET; 1 reads as an export that is already running,
  // and no SET is needed.
  int trigger = 0;
  bool writable = true;
  int contact_ready = 1;
};

// The texts go between quotes as they are, so a caller that wants a quote inside a field has to
// pass it doubled, as the "Anna" row in SetUp does. The one-touch id is the id after two zeros: 17
// gives "0017".
std::string ContactLine(int id, const std::string& kana, const std::string& last,
                        const std::string& first, const std::string& fax,
                        const std::string& notes = "") {
  // Numeric columns: Foreign 1, SendType 0, ECM 1, TxReport 1, OutGoingLevel 0,
  // ShortProtocol 1, LineMonitor 0, Resolution 2, Compression 3, PageWidth 4,
  // IFAXMode 1.
  return "1," + std::to_string(id) + ",\"" + kana + "\",\"" + last + "\",\"" + first + "\",\"" +
         fax + "\",\"\",\"12\",\"34\",\"\",\"\",1,0,1,0,1,0,0,1,\"a@example.com\",0,2,3,4,1,0,"
         "\"Firm\",\"Dept\",\"" + notes + "\",\"20260101\",\"t3\",\"owner\",\"pw\",0,\"00" +
         std::to_string(id) + "\"\r\n";
}

class FtpImportTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    library_ = mfd::win32::Library("bookmgr.dll");
    ASSERT_TRUE(library_);
    get_address_book_ftp_ = library_.Get<GetAddressBookFTPFn>("GetAddressBookFTP");
    ASSERT_NE(get_address_book_ftp_, nullptr);
    Key::Create(HKEY_CURRENT_USER, kClientKey).SetDword("TimeOut", 200);
    auto list = Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
    // Import passes 2, the number that ends these two value names; the first test expects this
    // address and name back as the last retrieved device.
    list.SetString("Address2", kDevice);
    list.SetString("Name2", "Front desk");
    served_ = mfd::test::SandboxDir() / "served";
    fs::create_directories(served_);
    // An older listing entry that must lose to adr2.csv; if it were fetched, "Stale" would turn up
    // in the book.
    WriteServed("adr1.csv", std::string(mfd::bookmgr::kFtpContactHeader) + "\r\n" +
                                ContactLine(99, "", "Stale", "Old", "000"));
    // Contact 17 gathers the hard cases: a 65-byte furigana, a comma and doubled quotes inside
    // quoted fields, and notes that span two lines. The last line has too few columns and must be
    // skipped without ending the import.
    WriteServed("adr2.csv",
                std::string(mfd::bookmgr::kFtpContactHeader) + "\r\n" +
                    ContactLine(17, std::string(65, 'k'), "Berg, Jr.", "Anna \"\"AB\"\"", "0311",
                                "line one\r\nline two") +
                    ContactLine(18, "kana", "Olsen", "Ole", "0322") + "broken line\r\n");
    WriteServed("grp5.csv", std::string(mfd::bookmgr::kFtpGroupHeader) +
                                "\r\n1,3,\"Team\",\"\",2,\"7\"\r\n2,4,\"Other\",\"\",1,\"8\"\r\n");
    // After the row number come the group id, the contact id and the kind of membership. Contact
    // 17 joins group 3 twice with different kinds, contact 18 joins group 4 twice with the same
    // kind, and group 9 is not in the group file.
    WriteServed("mem5.csv", std::string(mfd::bookmgr::kFtpMemberHeader) +
                                "\r\n1,3,17,1\r\n2,3,17,2\r\n3,4,18,1\r\n4,4,18,1\r\n5,9,17,1\r\n");
  }

  void WriteServed(const std::string& name, const std::string& bytes) {
    std::ofstream(served_ / name, std::ios::binary) << bytes;
  }

  testing::AssertionResult StartDevice(const ExportObjects& objects) {
    // In snmpsim's record format 2 is the integer type. The writecache variation lets a SET
    // replace the value, and later GETs return the new one; with the plain tag the object is
    // read-only.
    const std::string tag = objects.writable ? "2:writecache|value=" : "2|";
    const fs::path folder = mfd::test::SandboxDir() / "device";
    fs::create_directories(folder);
    std::ofstream record(folder / "public.snmprec");
    record << kContactTrigger << "|" << tag << objects.trigger << "\n"
           << kContactReady << "|2|" << objects.contact_ready << "\n"
           << kGroupTrigger << "|" << tag << objects.trigger << "\n"
           << kGroupReady << "|2|1\n";
    // Flushes the records to disk before the simulator reads them.
    record.close();
    if (!simulator_.Start({{kDevice, folder / "public.snmprec"}})) {
      return testing::AssertionFailure() << "the device does not start";
    }
    simulator_.ExportAgentPort();
    return testing::AssertionSuccess();
  }

  testing::AssertionResult StartServer(std::vector<mfd::test::FtpPeer::Account> accounts) {
    server_ = std::make_unique<mfd::test::FtpPeer>(served_, std::move(accounts));
    if (!server_->running()) return testing::AssertionFailure() << "the FTP server does not run";
    // Overwrites the port of an earlier server, so the next import connects to this one.
    setenv("FTP_SERVER_PORT", std::to_string(server_->port()).c_str(), 1);
    return testing::AssertionSuccess();
  }

  static testing::AssertionResult StoreAccounts(const FtpAccounts& accounts) {
    if (!mfd::bookmgr::WriteProtocolSettings(mfd::bookmgr::Protocol::kFtp, accounts)) {
      return testing::AssertionFailure() << "the FTP accounts are not stored";
    }
    return testing::AssertionSuccess();
  }

  // Runs the export; the text of the box it showed, if any.
  bool Import(std::string* shown = nullptr) {
    // Shared between the two callables below: the export sets it when it returns, and the
    // box-answering loop ends on it.
    std::atomic<bool> done{false};
    // The boxes have to be answered while the export is still inside the library, since a message
    // box holds up its caller until someone closes it.
    return RunExport<bool>(
        [&] {
          const bool imported = get_address_book_ftp_(2);
          done = true;
          return imported;
        },
        [&] {
          // Bounds the polling in case the export never returns.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (!done && std::chrono::steady_clock::now() < deadline) {
            // The short wait lets the loop notice done soon after an import that shows no box.
            auto box = automation::AnswerMessageBox(IDOK, std::chrono::milliseconds(100));
            // Written only when a box appears, so the caller's string keeps its old text
            // otherwise; with several boxes the last one remains.
            if (box.ok() && shown != nullptr) *shown = box->text;
          }
        });
  }

  // Asks the device directly over SNMP, apart from the library under test. A missing answer and a
  // value that is not a number both give nullopt.
  static std::optional<long> DeviceValue(const char* oid) {
    int status = 0;
    Snmp snmp(status);
    CTarget target;
    target.set_address(IpAddress(kDevice));
    target.set_timeout(200);
    const mfd::snmp::SingleAnswer answer =
        mfd::snmp::RequestOne(snmp, target, Oid(oid), mfd::snmp::RequestKind::kGet);
    long value = 0;
    if (!answer.value || answer.value->get_value(value) != SNMP_CLASS_SUCCESS) return std::nullopt;
    return value;
  }

  // Looks for the three local copies in the profile folder. The import has to remove them whether
  // it succeeds or fails, so most tests end with this check.
  static bool DownloadsLeft() {
    const fs::path profile = mfd::win32::ProfileFolder();
    for (const char* name : {"Adrftp.csv", "Grpftp.csv", "Memftp.csv"}) {
      if (fs::exists(profile / name)) return true;
    }
    return false;
  }

  mfd::win32::Library library_;
  GetAddressBookFTPFn get_address_book_ftp_ = nullptr;
  fs::path served_;
  mfd::test::SnmpSimulator simulator_;
  std::unique_ptr<mfd::test::FtpPeer> server_;
};

TEST_F(FtpImportTest, PrimaryAccountFetchesTheLastListedFilesIntoTheCopy) {
  // Listed last, but a control character makes it no plain name.
  WriteServed("adrz\x01.csv", "not a book");
  // The defaults describe an idle, writable device whose export is ready at once.
  ASSERT_TRUE(StartDevice({}));
  ASSERT_TRUE(StartServer({{"anna", "secret"}, {"bert", "word"}}));
  ASSERT_TRUE(StoreAccounts({"anna", "secret", "bert", "word"}));
  std::string shown;
  ASSERT_TRUE(Import(&shown)) << shown;
  EXPECT_EQ(shown, "");
  // The simulated object started at 0 and keeps what was SET, so reading 1 here proves that the
  // manager wrote it.
  EXPECT_EQ(DeviceValue(kContactTrigger), 1) << "the export was started";
  EXPECT_EQ(DeviceValue(kGroupTrigger), 1);
  const std::vector<std::string> events = server_->Events();
  // The secondary account is valid on this server too, so its absence shows that it is not tried
  // once the primary has logged in.
  EXPECT_EQ(std::count(events.begin(), events.end(), "login bert"), 0) << "no second account";
  EXPECT_TRUE(server_->WaitForEvent("sent adr2.csv"));
  EXPECT_EQ(std::count(events.begin(), events.end(), "sent adr1.csv"), 0);
  EXPECT_FALSE(DownloadsLeft());
  const Key settings = Key::Open(HKEY_CURRENT_USER, mfd::bookmgr::kViewerSettingsKey);
  EXPECT_EQ(settings.GetString("Last Retrieved"), kDevice);
  EXPECT_EQ(settings.GetString("Last RetName"), "Front desk");

  Books books;
  const ContactEntry anna = books.Read(AnsiText(150), 1);
  EXPECT_STREQ(anna.last_name, "Berg, Jr.") << "a quoted comma stays in its column";
  EXPECT_STREQ(anna.first_name, "Anna \"AB\"") << "doubled quotes read as one";
  EXPECT_STREQ(anna.furigana, "") << "65 bytes are too long";
  EXPECT_STREQ(anna.notes, "line one\r\nline two");
  EXPECT_STREQ(anna.fax_number, "0311");
  EXPECT_STREQ(anna.email_address, "a@example.com");
  EXPECT_STREQ(anna.company_name, "Firm");
  EXPECT_STREQ(anna.security_text1, "owner");
  EXPECT_STREQ(anna.security_text3, "t3");
  EXPECT_STREQ(anna.one_touch_id, "0017");
  EXPECT_EQ(anna.resolution, 2u) << "stored as sent";
  EXPECT_EQ(anna.fax_mode, 1);
  EXPECT_EQ(anna.page_width, 4u);
  EXPECT_EQ(anna.oversea_calls, 1);
  EXPECT_EQ(anna.use_device_settings, 1);
  // The member rows of kinds 1 and 2 for contact 17 merge into one value: kind 1 alone is stored
  // as 1, as for Ole below, and adding kind 2 makes it 5.
  EXPECT_EQ(anna.group_membership_kinds[0], 5) << "fax and e-mail member of Team";
  const ContactEntry ole = books.Read(AnsiText(150), 2);
  EXPECT_STREQ(ole.last_name, "Olsen");
  EXPECT_EQ(ole.group_membership_kinds[1], 1);
  EXPECT_STREQ(books.Read(AnsiText(150), 3).last_name, "") << "the broken line was skipped";
  const Books::Group team = books.ReadGroup(AnsiText(151), 1);
  EXPECT_EQ(team.name, "Team");
  EXPECT_EQ(team.code, "7");
  // Two member rows, but both name contact 17, so the group counts one member.
  EXPECT_EQ(team.count, 1);
  EXPECT_EQ(books.ReadGroup(AnsiText(151), 2).count, 1) << "the same pair twice is one member";
}

TEST_F(FtpImportTest, MembershipsFollowTheIdsTheDatabaseGave) {
  ASSERT_TRUE(StartDevice({}));
  ASSERT_TRUE(StartServer({{"anna", "secret"}}));
  ASSERT_TRUE(StoreAccounts({"anna", "secret", "", ""}));
  // contactdb is loaded afresh for the import (a stream left closed twice
  // fails the next open once, which the manager's readers retry).
  ASSERT_EQ(Books().Store(AnsiText(150), Contact("Kept", "Before", "555")), 1);
  ASSERT_TRUE(Import());
  // The kept contact already holds id 1, so file id 17 becomes 2 and file id 18 becomes 3. Members
  // must be translated through that mapping; using the file's ids or the row positions would put
  // "Kept" into the group.
  Books books;
  EXPECT_STREQ(books.Read(AnsiText(150), 1).first_name, "Kept");
  EXPECT_EQ(books.Read(AnsiText(150), 1).group_membership_kinds[0], 0) << "not a member";
  EXPECT_STREQ(books.Read(AnsiText(150), 2).last_name, "Berg, Jr.");
  EXPECT_EQ(books.Read(AnsiText(150), 2).group_membership_kinds[0], 5);
  EXPECT_EQ(books.Read(AnsiText(150), 3).group_membership_kinds[1], 1);
}

// Which account logs in, and what a refusal says.
TEST_F(FtpImportTest, AccountsAreTriedInOrder) {
  struct Case {
    const char* what;
    FtpAccounts stored;
    bool imported;
    // 0 means that no box may appear. A refused login gives 406, while having no account stored at
    // all gives 407.
    UINT message;
    const char* login;  // the account that fetched, if any
  };
  const Case cases[] = {
      {"primary refused, secondary used", {"anna", "wrong", "bert", "word"}, true, 0, "login bert"},
      {"secondary alone", {"", "", "bert", "word"}, true, 0, "login bert"},
      {"primary refused, no secondary", {"anna", "wrong", "", ""}, false, 406, nullptr},
      {"both refused", {"anna", "wrong", "bert", "wrong"}, false, 406, nullptr},
      {"no account at all", {"", "", "", ""}, false, 407, nullptr},
  };
  ASSERT_TRUE(StartDevice({}));
  ASSERT_TRUE(StartServer({{"anna", "secret"}, {"bert", "word"}}));
  // The device is started once for all rows, so its trigger can still read 1 from an earlier
  // import; that counts as an export already running and does not stop the later rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(StoreAccounts(c.stored));
    std::string shown;
    EXPECT_EQ(Import(&shown), c.imported);
    EXPECT_EQ(shown, c.message == 0 ? "" : Text(c.message));
    if (c.login != nullptr) {
      EXPECT_TRUE(server_->WaitForEvent(c.login));
    }
    EXPECT_FALSE(DownloadsLeft());
  }
}

TEST_F(FtpImportTest, UnreachableServerIsToldWithinSeconds) {
  ASSERT_TRUE(StartDevice({}));
  // Gives a port on which nothing listens, so the connection itself fails and the message is 409,
  // not the 406 of a refused login.
  const mfd::test::ClosedTcpPort closed;
  setenv("FTP_SERVER_PORT", std::to_string(closed.port()).c_str(), 1);
  ASSERT_TRUE(StoreAccounts({"anna", "secret", "bert", "word"}));
  const auto start = std::chrono::steady_clock::now();
  std::string shown;
  EXPECT_FALSE(Import(&shown));
  EXPECT_EQ(shown, Text(409));
  // Two accounts are stored, and the limit covers the whole import including the device's part, so
  // long connection retries would break it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// How the export objects steer the import.
TEST_F(FtpImportTest, ExportObjectsStartAndAwaitTheExport) {
  struct Case {
    const char* what;
    ExportObjects objects;
    bool imported;
    UINT message;
    // Lower bound on the duration of the import. For the device that is never ready it lies 100 ms
    // below the three one-second waits, which leaves room for small timing differences.
    std::chrono::milliseconds at_least;
  };
  const Case cases[] = {
      // A SET on this read-only object would fail with 404.
      {"export already running", {1, false, 1}, true, 0, std::chrono::milliseconds(0)},
      {"trigger refuses the SET", {0, false, 1}, false, 404, std::chrono::milliseconds(0)},
      // Three GETs with a second after each.
      {"never ready", {0, true, 0}, false, 405, std::chrono::milliseconds(2900)},
  };
  ASSERT_TRUE(StartServer({{"anna", "secret"}}));
  ASSERT_TRUE(StoreAccounts({"anna", "secret", "", ""}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a device that begins with its own values, so the running one is stopped
    // before StartDevice rewrites its record file.
    simulator_.Stop();
    ASSERT_TRUE(StartDevice(c.objects));
    const auto start = std::chrono::steady_clock::now();
    std::string shown;
    EXPECT_EQ(Import(&shown), c.imported);
    EXPECT_EQ(shown, c.message == 0 ? "" : Text(c.message));
    EXPECT_GE(std::chrono::steady_clock::now() - start, c.at_least);
    EXPECT_FALSE(DownloadsLeft());
  }
}

TEST_F(FtpImportTest, WrongHeaderAndSilentDeviceEndTheImport) {
  ASSERT_TRUE(StartServer({{"anna", "secret"}}));
  ASSERT_TRUE(StoreAccounts({"anna", "secret", "", ""}));
  // No device answers: the first GET fails.
  mfd::test::SetSnmpAgentPort(mfd::test::FreeUdpPort());
  std::string shown;
  EXPECT_FALSE(Import(&shown));
  EXPECT_EQ(shown, Text(226));

  ASSERT_TRUE(StartDevice({}));
  // Only the group file is wrong. The contact file passes and is downloaded first, so this also
  // checks the cleanup after a failure halfway.
  WriteServed("grp5.csv", "\"Something\",\"Else\"\r\n1,3\r\n");
  EXPECT_FALSE(Import(&shown));
  // shown still held the text of message 226 from the first import, so this also proves that a new
  // box appeared.
  EXPECT_EQ(shown, Text(408));
  EXPECT_FALSE(DownloadsLeft()) << "the contact file fetched before is gone too";
}

}  // namespace
}  // namespace bookmgr_test
