// The default printer kept as NT keeps it, with exact buffer sizes and
// untouched outputs on failure.

#include "platform/spooler/default_printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/error.h"
#include "tests/support/test_env.h"

namespace {

constexpr char kPrinters[] = R"(REGEDIT4

[-HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print]
[-HKEY_CURRENT_USER\Software\Microsoft]

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Office MFP]
"Port"="IP_10.1.2.3"
"Printer Driver"="Corvantis QV-3 C550 PCL6"
)";

class DefaultPrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_EQ(mfd::registry::ImportRegText(kPrinters, &error), ERROR_SUCCESS) << error;
  }
};

TEST_F(DefaultPrinterTest, NoneUntilSetThenNameDriverAndPort) {
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  DWORD size = sizeof buffer;
  EXPECT_FALSE(GetDefaultPrinter(buffer, &size));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(buffer[0], '#') << "untouched";
  EXPECT_EQ(GetProfileString("windows", "device", ",,,", buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, ",,,");

  EXPECT_FALSE(SetDefaultPrinter("No Such Printer"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  ASSERT_TRUE(SetDefaultPrinter("Office MFP"));
  EXPECT_EQ(GetProfileString("Windows", "Device", ",,,", buffer, sizeof buffer), 47u);
  EXPECT_STREQ(buffer, "Office MFP,Corvantis QV-3 C550 PCL6,IP_10.1.2.3");

  // Exact sizes: the name and its terminator.
  size = 10;
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_FALSE(GetDefaultPrinter(buffer, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_TRUE(GetDefaultPrinter(buffer, &size));
  EXPECT_STREQ(buffer, "Office MFP");
  EXPECT_EQ(buffer[11], '#') << "nothing written past the terminator";

  // Another section or key answers the default, cut to the buffer.
  EXPECT_EQ(GetProfileString("windows", "load", "abcdef", buffer, 4), 3u);
  EXPECT_STREQ(buffer, "abc");

  ASSERT_TRUE(SetDefaultPrinter(nullptr));
  size = sizeof buffer;
  EXPECT_FALSE(GetDefaultPrinter(buffer, &size));
}

// A default the registry refuses to keep is refused with the registry's
// code, never with a last error of 0.
TEST_F(DefaultPrinterTest, ARefusalSaysWhyInTheLastError) {
  const std::filesystem::path not_a_folder = mfd::test::SandboxDir() / "not-a-folder";
  std::ofstream(not_a_folder) << "a file where the registry's folder should be";
  ::setenv("REGISTRY_ROOT", not_a_folder.c_str(), 1);  // the sandbox puts it back
  SetLastError(0);
  EXPECT_FALSE(SetDefaultPrinter("Office MFP"));
  EXPECT_NE(GetLastError(), 0u);
}

}  // namespace
