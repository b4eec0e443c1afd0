// printassist.so as drivers bind it: every export by name, the address
// exports, and the library's own string table.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/spooler/spooler.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "printassist/printassist.h"
#include "printassist/tests/library_fixture.h"
#include "printassist/tests/printers_fixture.h"
#include "tests/support/test_env.h"

namespace mfd::printassist {
namespace {

using test::InstallPrinters;

using ExportsTest = test::LibraryTest;

TEST_F(ExportsTest, EveryExportIsFoundByItsName) {
  // In the decorated names the number after the @ is the size of the arguments in bytes, as in the
  // 32-bit stdcall convention: 4 for a single pointer.
  const char* const names[] = {
      "AbvPrinterCheck", "CheckBoxPassword", "GetBoxInfo9x", "GetBoxInfo", "GetBoxStatus",
      "GetControllerAddress", "GetControllerAddressforFax9x", "GetIPAddressForAddrBk",
      "IsBlackFreeModeEnabled", "IsDeptCodeEnforced", "IsUserAccountenforced",
      "IsValidDeptCodeZel", "IsZelmarchPrinter", "_GetCurrentTimePJL@4", "_GetCurrentTimeS@4",
      "_GetInserterPaperSelected@12", "_GetShortPathNameFromDll@8", "_IsQuimbarellUser16@20",
      "_IsQuimbarellUser@20", "_ScheduleDateTime16@8", "_ScheduleDateTime@12", "_TabPrinting@28",
      "_ValidateDIN1@4", "_ValidateDIN@4", "_ValidateDepartmentCode@4"};
  for (const char* name : names) {
    EXPECT_NE(GetProcAddress(library_.get(), name), nullptr) << name;
  }
  EXPECT_EQ(GetProcAddress(library_.get(), "_ValidateDIN@4"),
            GetProcAddress(library_.get(), "ValidateDIN"))
      << "the decorated name finds the plain export";
}

TEST_F(ExportsTest, OwnStringTable) {
  // The strings are looked up in the library's own module, so a table of the test program cannot
  // answer for it. French and English texts stand side by side in it.
  EXPECT_EQ(win32::LoadStringText(library_.get(), 5023), "Echec connexion syst. multifonction");
  EXPECT_EQ(win32::LoadStringText(library_.get(), 5007), "Error");
  EXPECT_EQ(win32::LoadStringText(library_.get(), 12025), "Code de département invalide");
  EXPECT_EQ(win32::LoadStringText(library_.get(), 11051), "Use For");
}

TEST_F(ExportsTest, ControllerAddressByHandleAndByName) {
  InstallPrinters();
  auto by_handle = Get<PFN_GetControllerAddress>("GetControllerAddress");
  auto by_name = Get<PFN_GetControllerAddressforFax9x>("GetControllerAddressforFax9x");
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterA("Tcp Printer", &printer, nullptr));
  char address[PRINTASSIST_ADDRESS_SIZE] = {};
  EXPECT_EQ(by_handle(printer, 7, address), 1);
  EXPECT_STREQ(address, "10.1.2.3");
  ClosePrinter(printer);

  EXPECT_EQ(by_name(7, address, const_cast<char*>("Web Printer"), nullptr), 1);
  EXPECT_STREQ(address, "10.1.2.6");

  EXPECT_EQ(by_name(1, address, const_cast<char*>("Ipp Printer"), nullptr), 1);
  EXPECT_STREQ(address, "ipphost") << "not cached: the IPP URL's host";

  // One marker serves both failing calls below: neither may write to the buffer, and it is
  // compared once after them.
  std::strcpy(address, "untouched");
  EXPECT_EQ(by_name(7, address, const_cast<char*>("No Such Printer"), nullptr), 0);
  EXPECT_EQ(by_handle(nullptr, 7, address), 0) << "no handle, no name";
  EXPECT_STREQ(address, "untouched");
}

TEST_F(ExportsTest, AddressForTheAddressBookStaysInSixteenBytes) {
  InstallPrinters();
  auto addrbk = Get<PFN_GetIPAddressForAddrBk>("GetIPAddressForAddrBk");
  struct Row {
    const char* printer;
    int result;
    const char* address;
    const char* reason;
  };
  // The zeros address comes with result 1 for an unknown printer but with 0 for a host that does
  // not resolve, so the result has to be checked along with the text. At 15 characters and a NUL
  // it fills the field exactly.
  const Row rows[] = {
      {"No Such Printer", 1, "000.000.000.000", "not found: the zeros address"},
      {"Tcp Printer", 1, "10.1.2.3", "a numeric address"},
      {"127.0.0.1,", 1, "127.0.0.1", "an address given with a comma, resolved"},
      {"Host Printer", 0, "000.000.000.000", "a host name that does not resolve"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    char name[64] = {};
    std::strcpy(name, row.printer);
    char out[20];
    std::memset(out, 'P', sizeof out);  // no zero-filled buffer, and a sentinel after 16
    EXPECT_EQ(addrbk(name, out), row.result);
    EXPECT_STREQ(out, row.address);
    for (std::size_t i = std::strlen(row.address); i < PRINTASSIST_ADDRBK_SIZE; ++i) {
      EXPECT_EQ(out[i], '\0') << "byte " << i;
    }
    EXPECT_EQ(std::string(out + 16, 4), "PPPP") << "nothing written after 16 bytes";
  }
  // A missing name is treated like an unknown printer and still gives the zeros address; only a
  // missing output buffer makes the call fail.
  char out[PRINTASSIST_ADDRBK_SIZE];
  EXPECT_EQ(addrbk(nullptr, out), 1);
  EXPECT_STREQ(out, "000.000.000.000");
  EXPECT_EQ(addrbk(nullptr, nullptr), 0);
}

TEST_F(ExportsTest, IsZelmarchPrinterAsksTheDevice) {
  mfd::test::SnmpSimulator sim;
  // The simulator has to stay alive for all the rows. StartDevices also exports its port, so that
  // requests naming no port reach it.
  ASSERT_TRUE(test::StartDevices(sim)) << sim.Log();
  auto is_family = Get<PFN_IsZelmarchPrinter>("IsZelmarchPrinter");
  struct Row {
    const char* host;
    int result;
    const char* reason;
  };
  // The result has three values: 0 is a device that was asked and belongs to another maker, while
  // 2 means there was no device to ask.
  const Row rows[] = {
      {test::kCodesDevice, 1, "the .14 line"},
      {test::kKindBDevice, 1, "the .17 line"},
      {test::kArc18Device, 1, "the .18 line counts here"},
      {test::kForeignDevice, 0, "another maker"},
      {"no-such-host.invalid", 2, "does not resolve"},
      {nullptr, 2, "no host"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(is_family(const_cast<char*>(row.host)), row.result);
  }
}

TEST_F(ExportsTest, ShortPathIsThePathOfAnExistingFile) {
  auto short_path = Get<PFN_GetShortPathNameFromDll>("_GetShortPathNameFromDll@8");
  // The name has spaces and is longer than 8.3, so an export that built short aliases would change
  // it. Here the path must come back as it was given.
  const std::string file = (mfd::test::SandboxDir() / "long file name.txt").string();
  std::ofstream(file) << "x";
  char out[PRINTASSIST_ADDRESS_SIZE];
  // On success the result is the length without the NUL. On failure it is 0, the last error tells
  // why, and the buffer is left alone.
  EXPECT_EQ(short_path(file.c_str(), out), file.size());
  EXPECT_EQ(out, file);
  std::strcpy(out, "untouched");
  EXPECT_EQ(short_path((file + ".missing").c_str(), out), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(out, "untouched");
}

}  // namespace
}  // namespace mfd::printassist
