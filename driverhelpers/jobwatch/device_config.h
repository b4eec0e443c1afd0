// Device configuration retrieval: the installed options of the device
// behind a printer, read through the management server's
// MvxPrinterConfigZELMARCH on a worker thread beside a progress dialog.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/types.h"

extern "C" {

// The caller's record; every integer is signed 32-bit and every
// per-location array is in the location order 3, 4, 5, 8, 9, 13, 15.
struct DEVICECFGINFO {
  char szPrinterName[260];  // in
  std::int32_t nInstance;   // in
  std::int32_t nModel;
  std::int32_t nPedestal;
  std::int32_t nFinisherType;
  std::int32_t nPunchUnit;
  std::int32_t nMemorySize;
  std::int32_t nPaperSize[7];  // a 1 at location 13 is stored as 2
  std::int32_t nMediaType[7];
  std::int32_t nADUState;  // only when the server knows GetADUState
  std::int32_t nInputMediaKind[7];  // the entry of location 4 is not filled
  std::int32_t nInserterPresent;
  std::int32_t nPrinterFamily;  // in
  char szModel[64];
  char szPedestal[64];
  char szFinisherType[64];
  char szPunchUnit[64];
  std::int32_t bExternalLCF;
  std::int32_t bSNMPSuccess;
};

}  // extern "C"

static_assert(sizeof(DEVICECFGINFO) == 644, "the callers' record layout");

namespace mfd::jobwatch {

inline constexpr int kConfigRead = 1;
inline constexpr int kConfigNotRead = 0;
inline constexpr int kConfigCancelled = 2;

inline constexpr LONG kLocations[7] = {3, 4, 5, 8, 9, 13, 15};

// The cancel event's name: the printer name with every backslash turned
// into a hyphen.
std::string CancelEventName(const char* printer_name);

// Registers the printer's components, then reads the configuration while
// the progress dialog shows; 1 read, 0 not read, 2 cancelled by the user.
int RetrieveDeviceConfig(DEVICECFGINFO* info, HANDLE printer);

}  // namespace mfd::jobwatch
