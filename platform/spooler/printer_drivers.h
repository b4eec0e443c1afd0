// Printer drivers of the spooler (winspool's GetPrinterDriver and
// GetPrinterDriverDirectory) as registry data, so that tests and
// installations describe drivers with a .reg file beside their printers.
//
// A driver is the key kDriversKey (below, under HKEY_LOCAL_MACHINE)
// "...\Drivers\Version-<n>\<driver name>" with the values "Version" (REG_DWORD;
// <n> when missing), "Driver", "Data File", "Configuration File",
// "Help File", "Monitor", "Datatype" (REG_SZ) and "Dependent Files"
// (REG_MULTI_SZ). A file given by its bare name lies in the driver folder's
// "<n>" subfolder (GetPrinterDriverDirectory, then "/<n>/"), as the spooler
// installs them; a path with a folder stays as it is. A printer's driver is
// its "Printer Driver" value (spooler.h); where a printer has no such key
// (a print queue of the system's print service names a make and model), the
// driver has its name and version 3 and no files.
//
// Differences from Windows: one environment ("Windows NT x86", whatever the
// caller names); levels 1 to 3 only (the W form: level 3 only); paths are
// UTF-8 (UTF-16 in the W forms) with "/" separators.
#pragma once

#include "platform/spooler/spooler.h"

struct DRIVER_INFO_1A {
  LPSTR pName;
};
struct DRIVER_INFO_2A {
  DWORD cVersion;
  LPSTR pName;
  LPSTR pEnvironment;
  LPSTR pDriverPath;
  LPSTR pDataFile;
  LPSTR pConfigFile;
};
struct DRIVER_INFO_3A {
  DWORD cVersion;
  LPSTR pName;
  LPSTR pEnvironment;
  LPSTR pDriverPath;
  LPSTR pDataFile;
  LPSTR pConfigFile;
  LPSTR pHelpFile;
  LPSTR pDependentFiles;  // names one after the other, each NUL-terminated, then a NUL
  LPSTR pMonitorName;
  LPSTR pDefaultDataType;
};
struct DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;  // as DRIVER_INFO_3A's
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
};
using DRIVER_INFO_1 = DRIVER_INFO_1A;
using DRIVER_INFO_2 = DRIVER_INFO_2A;
using DRIVER_INFO_3 = DRIVER_INFO_3A;

// The driver of an open printer at `level`, with the buffer rules of
// GetPrinter: the record at the front, its texts behind it; when `size` is
// too small, FALSE, ERROR_INSUFFICIENT_BUFFER and `*needed`.
// ERROR_INVALID_HANDLE for a handle OpenPrinter did not give,
// ERROR_UNKNOWN_PRINTER_DRIVER when the printer names no driver.
BOOL GetPrinterDriver(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer,
                      DWORD size, LPDWORD needed);
BOOL GetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer,
                       DWORD size, LPDWORD needed);
// Level 3 (DRIVER_INFO_3W) with the same texts in UTF-16 and the same rules;
// other levels fail with ERROR_INVALID_LEVEL.
BOOL GetPrinterDriverW(HANDLE printer, LPCWSTR environment, DWORD level, LPBYTE buffer,
                       DWORD size, LPDWORD needed);

// Level 1: the drivers' folder, the system folder's "spool/drivers/w32x86",
// as a terminated text; `*needed` counts its bytes with the terminator.
BOOL GetPrinterDriverDirectory(LPSTR name, LPSTR environment, DWORD level, LPBYTE buffer,
                               DWORD size, LPDWORD needed);
BOOL GetPrinterDriverDirectoryA(LPSTR name, LPSTR environment, DWORD level, LPBYTE buffer,
                                DWORD size, LPDWORD needed);
// The same folder in UTF-16; `*needed` counts bytes.
BOOL GetPrinterDriverDirectoryW(LPCWSTR name, LPCWSTR environment, DWORD level, LPBYTE buffer,
                                DWORD size, LPDWORD needed);

inline constexpr DWORD ERROR_UNKNOWN_PRINTER_DRIVER = 1797;

namespace mfd::spooler {

inline constexpr char kDriversKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers";
inline constexpr char kDriverEnvironment[] = "Windows NT x86";

}  // namespace mfd::spooler
