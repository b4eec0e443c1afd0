// The fax driver's helper files in the spooler's driver folder (the
// resource library, printassist, jobwatch, localnet), the device's UNC-style
// name, the job monitor started for a submitted job, and the device's fax
// and e-mail capability.
//
// Differences from the driver's own platform: the driver folder is always
// the current one ("<driver directory>/3/"); paths are UTF-8. The monitor
// is started with an argument vector (rundll32, "<jobwatch>,entry",
// "<UNC name>,<submission id>,7"), never through a command interpreter or a
// re-split line, and a printer name holding a comma (which would make the
// last argument more than three fields, so jobwatch would drop it) starts
// no monitor and is traced.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/printer_info.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

namespace mfd::faxui {

inline constexpr int kDeviceFamily = 7;
inline constexpr char kDeviceFamilyText[] = "7";
inline constexpr char kUnknownDeviceAddress[] = "000.000.000.000";
inline constexpr char kResourceLibrary[] = "KVQFfxrc.dll";
inline constexpr char kPrintAssistLibrary[] = "printassist.dll";
inline constexpr char kJobWatchLibrary[] = "jobwatch.dll";
inline constexpr char kLocalNetLibrary[] = "localnet.dll";
inline constexpr char kJobMonitorEntry[] = "_MvxMonitorJobA@16";

// The spooler's driver directory followed by "/3/"; nullopt when the
// spooler cannot say.
std::optional<std::string> GetDriverDirectory();
// The driver folder followed by `file_name`.
std::optional<std::string> BuildDriverFilePath(std::string_view file_name);
std::optional<std::string> GetPrintAssistPath();

// One of the helper libraries loaded from the driver folder (empty when it
// does not load).
win32::Library LoadDriverLibrary(std::string_view file_name);

// jobwatch's path once it loads from the driver folder. When it does not,
// shows message 1511 (caption 1505) and answers nullopt.
std::optional<std::string> FindJobWatchLibrary();

// PRINTER_INFO_2W of the printer (by handle when given, else by name) in a
// buffer of its own; nullopt when it cannot be read.
using PrinterInfo2 = spooler::PrinterInfo2W;
std::optional<PrinterInfo2> QueryPrinterInfo2(const char16_t* name, HANDLE printer);

// False when the printer's port begins with "LPT", "COM", "FILE:" or "USB"
// (as written) or its information cannot be read.
bool IsNetworkPort(HANDLE printer);

// "\\<device address>\<printer name>" from printassist's
// GetControllerAddress; nullopt when the address is not known or the
// printer or printassist cannot be read. The wait cursor shows meanwhile.
std::optional<std::string> GetDeviceUncName(HANDLE printer);

// The monitor's command line for CreateProcess (each argument quoted);
// nullopt when the UNC name holds a comma.
std::optional<std::string> JobMonitorCommandLine(const std::string& jobwatch_path,
                                                 const std::string& unc_name,
                                                 const std::string& submission_id);

// Starts jobwatch's monitor for the submission (after FindJobWatchLibrary);
// true when the process started.
bool StartJobMonitor(const std::string& submission_id, const std::string& unc_name);

// The monitor condition of a finished job start: a network port, a known
// UNC name of at most 512 bytes without the unknown address.
void StartJobMonitorWhenKnown(HANDLE printer, const std::string& submission_id);

struct FaxMailPermission {
  bool fax = true;
  bool mail = true;
  bool operator==(const FaxMailPermission&) const = default;
};
// "ftmt", "ftmf", "ffmt", "ffmf"; any other code allows both.
FaxMailPermission PermissionFromCode(std::string_view code);

// Asks the device through printassist (and, for a printer shared from
// another computer whose device is not known, offers jobwatch's discovery
// first); both allowed when the port is not a network port or a library
// or export is missing. `stop` (optional), once set from another thread,
// cuts the asking short: the device's waits give up, nothing more is asked
// of the device or the person, and both are allowed.
FaxMailPermission QueryDeviceFaxMail(const std::u16string& printer_name, HANDLE printer,
                                     const std::atomic<bool>* stop = nullptr);

}  // namespace mfd::faxui
