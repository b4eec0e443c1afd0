// Printer drivers installed as registry data and read back through
// GetPrinterDriver and GetPrinterDriverDirectory.

#include "platform/spooler/printer_drivers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/win32/error.h"

namespace {

constexpr char kInstalled[] = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Office MFP]
"Printer Driver"="Vandrix PCL6"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Queue Only]
"Printer Driver"="Make and Model 1.0"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\No Driver]

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Environments\Windows NT x86\Drivers\Version-2\Vandrix PCL6]
"Version"=dword:00000002
"Driver"="vxdrv.dll"
"Data File"="/opt/drivers/vx.ppd"
"Configuration File"="vxui.dll"
"Help File"="vx.hlp"
"Monitor"="Vandrix Monitor"
"Datatype"="RAW"
)";

class PrinterDriversTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SYSTEM_FOLDER", "/sys folder", 1);
    std::string error;
    ASSERT_EQ(mfd::registry::ImportRegText(kInstalled, &error), ERROR_SUCCESS) << error;
    const auto key = mfd::registry::Key::Open(
        HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kDriversKey) + "\\Version-2\\Vandrix PCL6",
        KEY_ALL_ACCESS);
    ASSERT_EQ(key.SetMultiString("Dependent Files", {"vxres.dll", "/elsewhere/discsvc.dll"}),
              ERROR_SUCCESS);
  }
  void TearDown() override { unsetenv("SYSTEM_FOLDER"); }

  // GetPrinterDriver of `printer` at `level` into a buffer of the size asked.
  static std::vector<BYTE> Driver(const char* printer, DWORD level, DWORD* error = nullptr) {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinter(printer, &handle, nullptr));
    DWORD needed = 0;
    std::vector<BYTE> buffer;
    if (!GetPrinterDriver(handle, nullptr, level, nullptr, 0, &needed) &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      buffer.resize(needed);
      DWORD used = 0;
      EXPECT_TRUE(GetPrinterDriver(handle, nullptr, level, buffer.data(), needed, &used));
      EXPECT_EQ(used, needed);
    } else if (error != nullptr) {
      *error = GetLastError();
    }
    ClosePrinter(handle);
    return buffer;
  }
};

TEST_F(PrinterDriversTest, LevelsTwoAndThreeGiveTheFilesWithTheirFolders) {
  const std::vector<BYTE> three = Driver("Office MFP", 3);
  ASSERT_FALSE(three.empty());
  const auto* info = reinterpret_cast<const DRIVER_INFO_3A*>(three.data());
  EXPECT_EQ(info->cVersion, 2u);
  EXPECT_STREQ(info->pName, "Vandrix PCL6");
  EXPECT_STREQ(info->pEnvironment, "Windows NT x86");
  EXPECT_STREQ(info->pDriverPath, "/sys folder/spool/drivers/w32x86/2/vxdrv.dll");
  EXPECT_STREQ(info->pDataFile, "/opt/drivers/vx.ppd") << "a path stays as it is";
  EXPECT_STREQ(info->pConfigFile, "/sys folder/spool/drivers/w32x86/2/vxui.dll");
  EXPECT_STREQ(info->pHelpFile, "/sys folder/spool/drivers/w32x86/2/vx.hlp");
  EXPECT_STREQ(info->pMonitorName, "Vandrix Monitor");
  EXPECT_STREQ(info->pDefaultDataType, "RAW");
  const char* files = info->pDependentFiles;
  EXPECT_STREQ(files, "/sys folder/spool/drivers/w32x86/2/vxres.dll");
  files += std::strlen(files) + 1;
  EXPECT_STREQ(files, "/elsewhere/discsvc.dll");
  files += std::strlen(files) + 1;
  EXPECT_EQ(*files, '\0') << "the list ends with an empty name";
  // Every text lies inside the buffer.
  EXPECT_LT(files, reinterpret_cast<const char*>(three.data() + three.size()));

  const std::vector<BYTE> two = Driver("Office MFP", 2);
  ASSERT_FALSE(two.empty());
  const auto* info2 = reinterpret_cast<const DRIVER_INFO_2A*>(two.data());
  EXPECT_EQ(info2->cVersion, 2u);
  EXPECT_STREQ(info2->pConfigFile, "/sys folder/spool/drivers/w32x86/2/vxui.dll");
  EXPECT_LT(two.size(), three.size());
}

TEST_F(PrinterDriversTest, MissingDriversAndBadCalls) {
  // A driver named by the printer but not described: its name, no files.
  const std::vector<BYTE> queue = Driver("Queue Only", 3);
  ASSERT_FALSE(queue.empty());
  const auto* info = reinterpret_cast<const DRIVER_INFO_3A*>(queue.data());
  EXPECT_STREQ(info->pName, "Make and Model 1.0");
  EXPECT_STREQ(info->pDriverPath, "");
  EXPECT_EQ(*info->pDependentFiles, '\0');

  DWORD error = 0;
  EXPECT_TRUE(Driver("No Driver", 2, &error).empty());
  EXPECT_EQ(error, ERROR_UNKNOWN_PRINTER_DRIVER);

  DWORD needed = 7;
  BYTE buffer[512];
  EXPECT_FALSE(GetPrinterDriver(reinterpret_cast<HANDLE>(0x1234), nullptr, 2, buffer,
                                sizeof buffer, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HANDLE handle = nullptr;
  ASSERT_TRUE(OpenPrinter("Office MFP", &handle, nullptr));
  EXPECT_FALSE(GetPrinterDriver(handle, nullptr, 4, buffer, sizeof buffer, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  EXPECT_FALSE(GetPrinterDriver(handle, nullptr, 3, buffer, 16, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_GT(needed, 16u);
  ClosePrinter(handle);
}

TEST_F(PrinterDriversTest, DriverDirectoryIsBelowTheSystemFolder) {
  char folder[256];
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectory(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder),
                                        sizeof folder, &needed));
  EXPECT_STREQ(folder, "/sys folder/spool/drivers/w32x86");
  EXPECT_EQ(needed, std::strlen(folder) + 1);
  EXPECT_FALSE(GetPrinterDriverDirectory(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder),
                                         4, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
