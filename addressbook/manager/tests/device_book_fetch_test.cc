// GetAddressBook for the device book through bookmgr.so, the real
// faxbooksnmp.so and contactdb.so, against a simulated device.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "addressbook/manager/tests/manager_fixture.h"
#include "common/abfiles/device_book_files.h"
#include "platform/registry/registry.h"
#include "platform/win32/folders.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_env.h"

namespace bookmgr_test {
namespace {

namespace fs = std::filesystem;

// Fetches a device's address book through the export for text 60 and checks the contact and group
// copies, texts 150 and 151, along with the settings written on the way. The number given to the
// export is the suffix of the Address and Name values, so ListDevice must have stored the device
// under that number first. One test runs a full fetch against the simulator; the other uses an
// address that is refused, and shows which settings are written even so.
constexpr char kDeviceListKey[] =
    "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";
constexpr char kClientKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client";
constexpr char kSettingsKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
constexpr char kContactTimeOid[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.1.2.3.1.1";
constexpr char kGroupTimeOid[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.2.2.3.1.1";

// The reader's fax_book device with both book change times added.
fs::path DeviceRecord(const fs::path& folder) {
  // The added rows have the snmprec form of OID, type tag and value. Tag 4 is an octet string, so
  // the times travel as text and are expected unchanged in the settings.
  return mfd::test::SortedRecordCopy(
      mfd::test::SourceDir() / "addressbook/sources/faxbooksnmp/tests/records/fax_book/public.snmprec", folder,
      {std::string(kContactTimeOid) + "|4|2026-12-14 10:15:00", std::string(kGroupTimeOid) + "|4|2026-12-13 09:00:00"});
}

class DeviceBookFetchTest : public GetAddressBookTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GetAddressBookTest::SetUp());
    auto client = mfd::registry::Key::Create(HKEY_CURRENT_USER, kClientKey);
    // These values bound the waiting and retrying when a device does not answer.
    client.SetDword("TimeOut", 100);
    client.SetDword("Retry", 1);
    client.SetDword("RetryInterval", 100);
  }

  void ListDevice(int number, const std::string& address) {
    auto list = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
    list.SetString("Address" + std::to_string(number), address);
    list.SetString("Name" + std::to_string(number), "Front desk");
  }

  // The fallback text tells a value that is absent from one written as an empty string; the
  // refused-address test relies on that difference.
  std::string Setting(const char* name) {
    auto settings = mfd::registry::Key::Open(HKEY_CURRENT_USER, kSettingsKey);
    return settings.GetString(name).value_or("<missing>");
  }

  static bool BookFileExists(UINT text) {
    return fs::exists(fs::path(mfd::win32::ProfileFolder()) / "bookview" / AnsiText(text));
  }

  mfd::test::SnmpSimulator simulator_;
};

TEST_F(DeviceBookFetchTest, DeviceBookIsCopiedWithItsTimes) {
  const std::string device = "127.0.46.1";
  ASSERT_TRUE(simulator_.Start({{device, DeviceRecord(mfd::test::SandboxDir() / "device46")}}));
  simulator_.ExportAgentPort();
  ListDevice(3, device);
  const std::string book = AnsiText(60);
  // The 3 matches ListDevice above. The empty driver answers no message box, as a complete fetch
  // is expected to show none.
  const bool fetched = RunExport<bool>([&] { return get_address_book_(book.c_str(), 3); }, [] {});
  EXPECT_TRUE(fetched);
  EXPECT_EQ(Setting("Last Retrieved"), device);
  EXPECT_EQ(Setting("Last RetName"), "Front desk");
  EXPECT_EQ(Setting("ContFile Time"), "2026-12-14 10:15:00");
  EXPECT_EQ(Setting("GrpFile Time"), "2026-12-13 09:00:00");
  // The exchange files are a step between device and copy, and must be gone once the fetch has
  // ended.
  EXPECT_FALSE(fs::exists(*mfd::abfiles::DeviceContactFilePath(device)));
  EXPECT_FALSE(fs::exists(*mfd::abfiles::DeviceGroupFilePath(device)));
  // Under code page 1252 only the first contact keeps a name; the group
  // "Team" (code 7) holds it as a fax member.
  Books books;
  const ContactEntry first = books.Read(AnsiText(150), 1);
  EXPECT_STREQ(first.first_name, "Jos\xe9");
  EXPECT_STREQ(first.last_name, "M\xfcller");
  EXPECT_STREQ(first.fax_number, "0311112222");
  // Index 0 stands for the group at position 1, which is "Team" below; the 1 marks a fax member.
  EXPECT_EQ(first.group_membership_kinds[0], 1);
  EXPECT_EQ(first.page_width, 1u);  // 140, translated
  // The nameless rows (0333334444, 0377778888) were skipped.
  EXPECT_STREQ(books.Read(AnsiText(150), 2).fax_number, "");
  const Books::Group team = books.ReadGroup(AnsiText(151), 1);
  EXPECT_EQ(team.name, "Team");
  EXPECT_EQ(team.code, "7");
  EXPECT_EQ(team.count, 1);
}

TEST_F(DeviceBookFetchTest, AddressTooLongForATargetLeavesNoCopy) {
  // 22 characters: no SNMP target, so the times are written empty; the
  // reader refuses the address too, and the fetch ends without a copy.
  const std::string device = "0000000a:0000000000011";
  // Eight characters, a colon and thirteen more. The case depends on this length, so an edit of
  // the literal that changes it stops the test here.
  ASSERT_EQ(device.size(), 22u);
  ListDevice(1, device);
  const std::string book = AnsiText(60);
  std::string shown;
  const bool fetched = RunExport<bool>([&] { return get_address_book_(book.c_str(), 1); },
                                       [&] { shown = AnswerBox(); });
  EXPECT_FALSE(fetched);
  EXPECT_EQ(shown, Text(225));
  // The address is recorded even though the fetch fails, so this setting does not prove that a
  // copy exists.
  EXPECT_EQ(Setting("Last Retrieved"), device);
  // Empty, not "<missing>": the value was written without a time.
  EXPECT_EQ(Setting("ContFile Time"), "");
  EXPECT_EQ(Setting("GrpFile Time"), "");
  EXPECT_FALSE(BookFileExists(150));
  EXPECT_FALSE(BookFileExists(151));
}

}  // namespace
}  // namespace bookmgr_test
