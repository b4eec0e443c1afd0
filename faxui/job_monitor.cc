/*
 * Finds and loads the helper libraries in the spooler's driver folder and uses their exports to
 * learn about a printer's device. Paths are built on GetDriverDirectory, and a library or export
 * that is absent leads to a fallback answer, not an error. Once a job has its header,
 * StartJobMonitorWhenKnown tests the port, asks for the device's name and hands it to
 * StartJobMonitor, which runs jobwatch in a rundll32 process. Separately, QueryDeviceFaxMail asks
 * the device for a short code, which PermissionFromCode turns into what is allowed.
 */
#include "faxui/job_monitor.h"

#include <cstring>

#include "faxui/helper_exports.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "platform/snmp/thread_stop.h"
#include "platform/spooler/printer_drivers.h"
#include "platform/spooler/printer_handle.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "platform/win32/process.h"
#include "platform/win32/resource.h"
#include "platform/win32/shell_execute.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::faxui {
namespace {

constexpr std::size_t kDriverDirectoryLimit = 260;  // characters with the NUL
constexpr std::size_t kUncNameLimit = 512;          // bytes

// A text of the driver's resource library, "" when it or the text is missing.
std::string ResourceText(UINT id) {
  const win32::Library resources = LoadDriverLibrary(kResourceLibrary);
  if (!resources) return {};
  return win32::LoadStringText(resources.get(), id).value_or("");
}

// The printer name and the monitor's job argument are handed over as OEM text; when the conversion
// fails, the UTF-8 bytes are used as they are.
std::string Oem(std::string_view utf8) {
  return win32::ToCodePage(CP_OEMCP, utf8).value_or(std::string(utf8));
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

FaxMailPermission AskDevice(HMODULE printassist, const std::u16string& printer_name,
                            HANDLE printer, const std::atomic<bool>* stop) {
  // Reads the flag anew at each call, so a stop set while an export or the message box was waiting
  // is seen by the next test.
  const auto stopped = [stop] { return stop != nullptr && stop->load(); };
  std::string name = Oem(win32::Utf16ToUtf8(printer_name.substr(0, kDriverDirectoryLimit)));
  const std::optional<PrinterInfo2> info = QueryPrinterInfo2(printer_name.c_str(), printer);
  if (info && ((*info)->Attributes & PRINTER_ATTRIBUTE_NETWORK) != 0) {
    auto address_for = reinterpret_cast<GetControllerAddressforFax9xFn>(
        GetProcAddress(printassist, "GetControllerAddressforFax9x"));
    if (address_for == nullptr) return {};
    // Only the call's result matters here: 0 means no address was found, and the address itself is
    // not used further.
    char address[kAddressSize] = {};
    // A stopped look-up finds no address: the person is not asked then.
    if (address_for(kDeviceFamily, address, name.data(), printer) == 0 && !stopped()) {
      const std::string text = ResourceText(1615);
      const std::string caption = ResourceText(res::kProductName);
      // The stop is tested once more after the box, since the person may take long to answer.
      // Answering No still goes on to the permission check below, as does a finished discovery.
      if (MessageBox(nullptr, text, caption.c_str(), MB_YESNO | MB_TOPMOST) == IDYES &&
          !stopped()) {
        const win32::Library jobwatch = LoadDriverLibrary(kJobWatchLibrary);
        const auto discover = jobwatch.Get<PnpPrinterDiscoveryFn>("PnpPrinterDiscovery");
        if (discover == nullptr) return {};
        discover(name.data(), printer);
      }
    }
  }
  auto check = reinterpret_cast<AbvPrinterCheckFn>(GetProcAddress(printassist, "AbvPrinterCheck"));
  if (check == nullptr || stopped()) return {};
  // Zeroed first, so an export that writes nothing leaves an empty code, which PermissionFromCode
  // reads as both allowed. The NUL put at index 14 bounds the text in any case.
  char code[16] = {};
  char family[] = {kDeviceFamilyText[0], '\0'};
  check(name.data(), family, code, printer);
  code[14] = '\0';
  return PermissionFromCode(code);
}

}  // namespace

std::optional<std::string> GetDriverDirectory() {
  char16_t folder[kDriverDirectoryLimit] = {};
  DWORD needed = 0;
  // The size passed counts bytes, not characters: 260 UTF-16 units are 520 bytes.
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder),
                                  sizeof folder, &needed)) {
    return std::nullopt;
  }
  return win32::Utf16ToUtf8(folder) + "/3/";
}

std::optional<std::string> BuildDriverFilePath(std::string_view file_name) {
  std::optional<std::string> folder = GetDriverDirectory();
  if (!folder) return std::nullopt;
  return *folder + std::string(file_name);
}

std::optional<std::string> GetPrintAssistPath() { return BuildDriverFilePath(kPrintAssistLibrary); }

win32::Library LoadDriverLibrary(std::string_view file_name) {
  const std::optional<std::string> path = BuildDriverFilePath(file_name);
  return path ? win32::Library(*path) : win32::Library();
}

std::optional<std::string> FindJobWatchLibrary() {
  const std::optional<std::string> path = BuildDriverFilePath(kJobWatchLibrary);
  if (path && LoadLibrary(path->c_str()) != nullptr) return path;  // stays loaded
  const std::string caption = ResourceText(res::kInputErrorCaption);
  MessageBox(nullptr, ResourceText(1511), caption.c_str(), MB_OK);
  return std::nullopt;
}

std::optional<PrinterInfo2> QueryPrinterInfo2(const char16_t* name, HANDLE printer) {
  if (printer != nullptr) return spooler::ReadPrinterInfo2W(printer);
  const spooler::PrinterHandle opened(name);
  return spooler::ReadPrinterInfo2W(opened.get());
}

bool IsNetworkPort(HANDLE printer) {
  const std::optional<PrinterInfo2> info = QueryPrinterInfo2(nullptr, printer);
  if (!info || (*info)->pPortName == nullptr) return false;
  const std::u16string_view port((*info)->pPortName);
  for (const char16_t* local : {u"LPT", u"COM", u"FILE:", u"USB"}) {
    if (StartsWith(port, local)) return false;
  }
  return true;
}

std::optional<std::string> GetDeviceUncName(HANDLE printer) {
  // There is one way out after this, so that a failure also reaches EndWaitCursor; an early return
  // would leave the wait cursor up.
  BeginWaitCursor();
  std::optional<std::string> unc_name;
  const win32::Library printassist = LoadDriverLibrary(kPrintAssistLibrary);
  const std::optional<PrinterInfo2> info = QueryPrinterInfo2(nullptr, printer);
  const auto address_of = printassist.Get<GetControllerAddressFn>("GetControllerAddress");
  char address[kAddressSize] = {};
  if (info && (*info)->pPrinterName != nullptr && address_of != nullptr &&
      address_of(printer, kDeviceFamily, address) == 1) {
    address[kAddressSize - 1] = '\0';
    // The address arrives in the ANSI page and the name in UTF-16. Both become UTF-8 here, which
    // is what JobMonitorCommandLine expects before it turns the job argument into OEM text.
    unc_name = std::string("\\\\") + win32::FromAnsi(address) + "\\" +
               win32::Utf16ToUtf8((*info)->pPrinterName);
  }
  EndWaitCursor();
  return unc_name;
}

std::optional<std::string> JobMonitorCommandLine(const std::string& jobwatch_path,
                                                 const std::string& unc_name,
                                                 const std::string& submission_id) {
  if (unc_name.find(',') != std::string::npos) return std::nullopt;
  const std::string target = jobwatch_path + "," + kJobMonitorEntry;
  const std::string job = unc_name + "," + submission_id + "," + kDeviceFamilyText;
  // The library's path stays UTF-8, as the file system names it.
  return "rundll32 " + win32::QuoteArgument(target) + " " + win32::QuoteArgument(Oem(job));
}

bool StartJobMonitor(const std::string& submission_id, const std::string& unc_name) {
  // The library is loaded here first, so that a missing one is reported to the user before
  // rundll32 is started with it.
  const std::optional<std::string> jobwatch = FindJobWatchLibrary();
  if (!jobwatch) return false;
  std::optional<std::string> line = JobMonitorCommandLine(*jobwatch, unc_name, submission_id);
  if (!line) {
    Trace("StartJobMonitor: no monitor for %s: its name holds a comma", unc_name.c_str());
    return false;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcess expects a writable command line, hence data() of a local string.
  if (!CreateProcess(nullptr, line->data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    Trace("StartJobMonitor: cannot start %s", line->c_str());
    return false;
  }
  // Closing the handles does not end the monitor; it runs on by itself. The comparison keeps one
  // shared handle from being closed twice.
  CloseHandle(process.hProcess);
  if (process.hThread != process.hProcess) CloseHandle(process.hThread);
  return true;
}

void StartJobMonitorWhenKnown(HANDLE printer, const std::string& submission_id) {
  if (!IsNetworkPort(printer)) return;
  const std::optional<std::string> unc_name = GetDeviceUncName(printer);
  // A name of exactly 512 bytes still passes. The placeholder address stands for a device that is
  // not known, so no monitor is started for it.
  if (!unc_name || unc_name->size() > kUncNameLimit ||
      unc_name->find(kUnknownDeviceAddress) != std::string::npos) {
    return;
  }
  StartJobMonitor(submission_id, *unc_name);
}

FaxMailPermission PermissionFromCode(std::string_view code) {
  // "ftmf" gives fax true and mail false. One answer letter that is neither t nor f discards the
  // whole code, so half an answer is not used.
  if (code.size() != 4 || code[0] != 'f' || code[2] != 'm') return {};
  const auto answer = [](char letter) -> std::optional<bool> {
    if (letter == 't') return true;
    if (letter == 'f') return false;
    return std::nullopt;
  };
  const std::optional<bool> fax = answer(code[1]);
  const std::optional<bool> mail = answer(code[3]);
  if (!fax || !mail) return {};
  return {*fax, *mail};
}

FaxMailPermission QueryDeviceFaxMail(const std::u16string& printer_name, HANDLE printer,
                                     const std::atomic<bool>* stop) {
  if (!IsNetworkPort(printer)) return {};
  // The library must outlive AskDevice, which uses only its raw module handle.
  const win32::Library printassist = LoadDriverLibrary(kPrintAssistLibrary);
  if (!printassist) return {};
  // printassist's exports take no stop; they ask the device on this thread.
  const snmp::ThreadStop device_waits(stop);
  return AskDevice(printassist.get(), printer_name, printer, stop);
}

}  // namespace mfd::faxui
