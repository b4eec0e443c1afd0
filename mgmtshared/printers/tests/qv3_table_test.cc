// The printers table of mgmthost3 (TablePolicy::Mgmthost3): the driver
// test, the root chosen by the family test, Update, and the cache key made
// by the first write.

#include <gtest/gtest.h>

#include <string>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "mgmtshared/printers/printers_table.h"
#include "mgmtshared/printers/tests/printers_fixture.h"
#include "platform/registry/registry.h"

namespace mfd::mgmt {
namespace {


// QV-3 printers beside the common fixture's.
std::string Qv3Printers() {
  // Qv3 Contains has an address in its comment, its port name and its port settings, so if any
  // step treated its driver as supported, an address would show up.
  return mfd::test::PrintersRegText({
      mfd::test::TcpPrinter("Qv3 Lower", "10.1.3.1", "corvantis qv-3 ps"),
      {.name = "Qv3 Contains", .port = "IP_10.1.3.2", .driver = "Corvantis QV-3 PS Plus",
       .description = "10.1.3.20", .ip_address = "10.1.3.2"},
      {.name = "Qv3 Comment", .port = "LPT3:", .driver = "Corvantis QV-3 PCL5c",
       .description = "10.1.3.9"},
  });
}

// Built beside the test from tests/test_language_library.cc.
constexpr char kLibraryWithout931[] = "PrintersTestLang.dll";

// The order of the imports matters: the common fixture clears the printer keys before it fills
// them, so the QV-3 printers have to be added after it.
class Qv3TableTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mfd::test::ImportReg(test::PrintersReg()));
    ASSERT_TRUE(mfd::test::ImportReg(Qv3Printers()));
  }

  static registry::Key MakeCache(int family) {
    return registry::Key::Create(HKEY_CURRENT_USER,
                                 PrinterDiscoveryKeyPath(docmon::FamilyRootKey(family)));
  }

  static std::string AddressOf(CMvxPrintersTable& table, const char* printer) {
    PrinterEntry* entry = table.GetPrinterByName(printer);
    return entry != nullptr ? entry->szAddress : "(no entry)";
  }
};

// The driver name must equal one of the library's texts as a whole, ignoring case. Unsupported
// printers get no address at all: Office MFP stays empty although its port is set to 10.1.2.3.
TEST_F(Qv3TableTest, OnlyDriversNamedByTheLanguageLibraryAreSupported) {
  MakeCache(3);
  CMvxPrintersTable table(nullptr, true, true, 1, TablePolicy::Mgmthost3());
  struct Row {
    const char* printer;
    int supported;
    const char* address;
    const char* reason;
  };
  const Row rows[] = {
      {"Qv3 Lower", 1, "10.1.3.1", "text 965 in another case"},
      {"Qv3 Contains", 0, "", "only contains text 965: no address from any step"},
      {"Qv3 Comment", 1, "10.1.3.9", "text 966; the spooler step takes its comment"},
      {"Aipp Printer", 1, "aipp-host.invalid", "text 965"},
      {"\\\\srv\\prn", 1, "", "text 964, nothing known of its address"},
      {"Office MFP", 0, "", "a driver of the first family"},
      {"Lpr Printer", 0, "", "no driver: the LPR rule is not tried"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    PrinterEntry* entry = table.GetPrinterByName(row.printer);
    ASSERT_NE(entry, nullptr) << row.printer;
    EXPECT_EQ(entry->bSupported, row.supported);
    EXPECT_STREQ(entry->szAddress, row.address);
  }
  // With the flag set, the index counts supported printers, so the loop runs until the first null.
  // The four are Qv3 Lower, Qv3 Comment, Aipp Printer and the connection.
  int supported = 0;
  while (table.GetPrinterAt(supported, true) != nullptr) ++supported;
  EXPECT_EQ(supported, 4) << "GetPrinterAt with the flag counts supported printers only";

  // An address is put in by hand so that a missing address cannot be the reason the writer skips
  // this printer; only the support test is left to keep it out.
  table.GetPrinterByName("Qv3 Contains")->szAddress[0] = 'x';
  table.SetRegistryInformation();
  EXPECT_TRUE(table.IsInPrinterDiscovery("IP_10.1.3.1"));
  EXPECT_FALSE(table.IsInPrinterDiscovery("IP_10.1.3.2")) << "unsupported: never written";
}

TEST_F(Qv3TableTest, FamilyTestChoosesTheRootAndFamilyOneIsNeverRead) {
  ASSERT_EQ(MakeCache(1).SetString("IP_10.1.3.1", "10.9.9.1"), ERROR_SUCCESS);
  {
    CMvxPrintersTable table(nullptr, false, false, 1, TablePolicy::Mgmthost3());
    EXPECT_EQ(table.root(), docmon::FamilyRootKey(3)) << "KVdmlang has text 931";
    EXPECT_EQ(AddressOf(table, "Qv3 Lower"), "10.1.3.1")
        << "the family argument is ignored: the port's own address, not family 1's cache";
  }
  ASSERT_EQ(MakeCache(2).SetString("IP_10.1.3.1", "10.2.2.2"), ERROR_SUCCESS);
  CMvxPrintersTable table(nullptr, false, false, 1, TablePolicy::Mgmthost3(kLibraryWithout931));
  EXPECT_EQ(table.root(), docmon::FamilyRootKey(2)) << "no text 931: the Quelt root";
  EXPECT_EQ(AddressOf(table, "Qv3 Lower"), "10.2.2.2");
  EXPECT_EQ(table.GetPrinterByName("Qv3 Lower")->bSupported, 1)
      << "that library's driver texts decide";
}

// The three values stand for three cases: the printer that is updated, another printer whose value
// must survive, and a value that belongs to no printer in the table.
TEST_F(Qv3TableTest, UpdateDeletesOneValueOrRemakesTheKey) {
  registry::Key cache = MakeCache(3);
  ASSERT_EQ(cache.SetString("IP_10.1.3.1", "10.7.7.1"), ERROR_SUCCESS);
  ASSERT_EQ(cache.SetString("LPT3:", "10.7.7.9"), ERROR_SUCCESS);
  ASSERT_EQ(cache.SetString("Elsewhere", "10.7.7.7"), ERROR_SUCCESS);
  CMvxPrintersTable table(nullptr, false, false, 3, TablePolicy::Mgmthost3());
  EXPECT_EQ(AddressOf(table, "Qv3 Lower"), "10.7.7.1");

  table.Update("qv3 lower");
  EXPECT_FALSE(table.IsInPrinterDiscovery("IP_10.1.3.1")) << "its printable port name";
  EXPECT_TRUE(table.IsInPrinterDiscovery("LPT3:"));
  EXPECT_EQ(AddressOf(table, "Qv3 Lower"), "10.1.3.1") << "rebuilt: the port's IPAddress";
  EXPECT_EQ(AddressOf(table, "Qv3 Comment"), "10.7.7.9");

  table.Update("Elsewhere");
  EXPECT_FALSE(table.IsInPrinterDiscovery("Elsewhere")) << "an unknown name is the value name";

  // Without a name the whole cache goes. Qv3 Comment sits on LPT3:, which has no address of its
  // own, and the spooler step that would read its comment is off, so its address becomes empty.
  table.Update();
  EXPECT_FALSE(table.IsInPrinterDiscovery("LPT3:"));
  EXPECT_TRUE(registry::Key::Open(HKEY_CURRENT_USER,
                                  PrinterDiscoveryKeyPath(docmon::FamilyRootKey(3))))
      << "made again, empty";
  EXPECT_EQ(AddressOf(table, "Qv3 Comment"), "") << "rebuilt without the cache";
}

TEST_F(Qv3TableTest, FirstWriteMakesTheCacheKey) {
  const std::string path = PrinterDiscoveryKeyPath(docmon::FamilyRootKey(3));
  ASSERT_FALSE(registry::Key::Open(HKEY_CURRENT_USER, path));
  // The spooler step is on because this printer's address is found only in its comment.
  CMvxPrintersTable table("Qv3 Comment", false, true, 3, TablePolicy::Mgmthost3());
  ASSERT_EQ(AddressOf(table, "Qv3 Comment"), "10.1.3.9");
  table.SetRegistryInformation();
  registry::Key cache = registry::Key::Open(HKEY_CURRENT_USER, path);
  ASSERT_TRUE(cache) << "created by the write";
  EXPECT_EQ(cache.GetString("LPT3:"), "10.1.3.9") << "and the address stored with it";
  // Qv3 Lower is supported too and has an address from its port, so the filter is what keeps it
  // out of the new key.
  EXPECT_EQ(cache.ValueNames().size(), 1u) << "only the filtered printer";
}

}  // namespace
}  // namespace mfd::mgmt
