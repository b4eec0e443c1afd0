/*
 * Fills the caller's DEVICECFGINFO with a device's options as an automation server reports them.
 * ReadConfiguration takes port, server and attributes from the spooler, opens the session with
 * InitPrinter and asks for the options only when IsSNMPSuccess answers 1. Each answer arrives in a
 * VARIANT, which small helpers turn into an integer or a 64-byte text. An AutomationError from a
 * getter passes through to the caller, while a guard object still ends the session.
 */
#include "driverhelpers/jobwatch/config_reading.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/spooler/printer_info.h"
#include "platform/win32/trace.h"

namespace mfd::jobwatch {
namespace {

using mfd::com::Variant;

// The integer a getter answered: VT_I4, or a 16-bit VT_I2 / VT_BOOL
// sign-extended.
std::int32_t IntegerOf(const VARIANT& value) {
  // Any other type reads as 0, an empty variant included, so a 0 in the record does not prove that
  // the device answered. VARIANT_TRUE comes out as -1, not 1.
  switch (value.vt) {
    case VT_I4: return value.lVal;
    case VT_I2: return value.iVal;
    case VT_BOOL: return value.boolVal;
    default: return 0;
  }
}

// The variant is new for each call, so an answer from an earlier getter cannot be mistaken for
// this one.
template <typename Getter>
std::int32_t Read(const PrinterConfigDriver& config, Getter getter) {
  Variant value;
  (config.*getter)(&value);
  return IntegerOf(value);
}

template <typename Getter>
std::int32_t ReadAt(const PrinterConfigDriver& config, Getter getter, LONG location) {
  Variant value;
  (config.*getter)(location, &value);
  return IntegerOf(value);
}

template <typename Getter>
void ReadText(const PrinterConfigDriver& config, Getter getter, char (&field)[64]) {
  Variant value;
  (config.*getter)(&value);
  CopyAnsiText(value, field);
}

// Only DISP_E_UNKNOWNNAME counts as absent; after any other failure the getter is still tried. The
// pointer is used directly here, so the driver must be bound. An unbound one never gets this far,
// because its IsSNMPSuccess reads as 0.
bool ServerKnowsAduState(const PrinterConfigDriver& config) {
  char16_t name[] = u"GetADUState";
  LPOLESTR names[] = {name};
  DISPID id = DISPID_UNKNOWN;
  return config.get()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id) !=
         DISP_E_UNKNOWNNAME;
}

// Ends what InitPrinter took, whatever way the reading leaves.
class ExitOnLeave {
 public:
  explicit ExitOnLeave(const PrinterConfigDriver& config) : config_(config) {}
  ~ExitOnLeave() {
    // Destructors are noexcept by default, so an AutomationError leaving this one would terminate
    // the process.
    try {
      config_.ExitPrinter();
    } catch (const AutomationError& error) {
      Trace("jobwatch: ExitPrinter failed: %s", error.what());
    }
  }
  ExitOnLeave(const ExitOnLeave&) = delete;
  ExitOnLeave& operator=(const ExitOnLeave&) = delete;

 private:
  const PrinterConfigDriver& config_;
};

void ReadOptions(const PrinterConfigDriver& config, DEVICECFGINFO* info) {
  using C = PrinterConfigDriver;
  info->nModel = Read(config, &C::GetModel);
  info->nFinisherType = Read(config, &C::GetFinisherType);
  info->nPunchUnit = Read(config, &C::GetPunchUnit);
  info->nPedestal = Read(config, &C::GetPedestal);
  if (ServerKnowsAduState(config)) info->nADUState = Read(config, &C::GetADUState);
  info->nMemorySize = Read(config, &C::GetMemorySize);
  info->bExternalLCF = Read(config, &C::IsExternalLCF);
  info->nInserterPresent = Read(config, &C::IsInserterPresent);
  for (int i = 0; i < 7; ++i) info->nPaperSize[i] = ReadAt(config, &C::GetPaperSize, kLocations[i]);
  if (info->nPaperSize[5] == 1) info->nPaperSize[5] = 2;  // location 13
  // Slot 0 is read ahead of the input media kinds; the loop from 1 further down completes the
  // array.
  info->nMediaType[0] = ReadAt(config, &C::GetMediaType, kLocations[0]);
  for (int i = 0; i < 7; ++i) {
    if (kLocations[i] == 4) continue;  // its slot is left as the caller set it
    info->nInputMediaKind[i] = ReadAt(config, &C::GetInputMediaKind, kLocations[i]);
  }
  for (int i = 1; i < 7; ++i) info->nMediaType[i] = ReadAt(config, &C::GetMediaType, kLocations[i]);
  ReadText(config, &C::GetModelS, info->szModel);
  ReadText(config, &C::GetPedestalS, info->szPedestal);
  ReadText(config, &C::GetPunchUnitS, info->szPunchUnit);
  ReadText(config, &C::GetFinisherTypeS, info->szFinisherType);
}

}  // namespace

void CopyAnsiText(const VARIANT& value, char (&field)[64]) {
  // Clearing the whole field first leaves an empty text when the value is no BSTR, and supplies
  // the terminator for the copy below.
  std::memset(field, 0, sizeof field);
  if (value.vt != VT_BSTR || value.bstrVal == nullptr) return;
  const char* bytes = reinterpret_cast<const char*>(value.bstrVal);
  // The byte length bounds the search for a NUL. A text of 70 bytes is cut to 63, and field[63]
  // stays 0.
  const std::size_t length = strnlen(bytes, SysStringByteLen(value.bstrVal));
  std::memcpy(field, bytes, std::min<std::size_t>(length, sizeof field - 1));
}

bool ReadConfiguration(const PrinterConfigDriver& config, HANDLE printer,
                       const std::string& event_name, DEVICECFGINFO* info) {
  // An exception from InitPrinter leaves this 1 standing; the field holds the server's answer only
  // once IsSNMPSuccess has returned.
  info->bSNMPSuccess = 1;
  // Must live until InitPrinter returns, since the port and server pointers point into this
  // record.
  const std::optional<spooler::PrinterInfo2A> record = spooler::ReadPrinterInfo2A(printer);
  const PRINTER_INFO_2A* printer_info = record ? &record->get() : nullptr;
  const char* server = printer_info != nullptr && printer_info->pServerName != nullptr &&
                               *printer_info->pServerName != '\0'
                           ? printer_info->pServerName
                           : nullptr;  // absent for a local printer
  // The bounded length allows for a name that fills all 260 bytes without a NUL.
  const std::string name(info->szPrinterName, strnlen(info->szPrinterName, sizeof info->szPrinterName));
  // Built before InitPrinter is called, so ExitPrinter also runs when InitPrinter itself throws.
  ExitOnLeave exit(config);
  config.InitPrinter(name.c_str(), info->nInstance, info->nPrinterFamily, event_name.c_str(),
                     printer_info != nullptr ? printer_info->pPortName : "", server,
                     printer_info != nullptr ? static_cast<LONG>(printer_info->Attributes) : 0);
  info->bSNMPSuccess = Read(config, &PrinterConfigDriver::IsSNMPSuccess);
  // Anything but 1 stops before the options are read: 0 gives false, another value such as -1
  // gives true with the option fields untouched.
  if (info->bSNMPSuccess != 1) return info->bSNMPSuccess != 0;
  ReadOptions(config, info);
  return true;
}

}  // namespace mfd::jobwatch
