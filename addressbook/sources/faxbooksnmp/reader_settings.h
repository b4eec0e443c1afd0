// Registry settings of the device fax address-book reader.
//
// Under HKEY_CURRENT_USER "SOFTWARE\Corvantis-vesk\Address Book Viewer
// Utility": `EnableLog` (logging is on unless the value exists and is not 1)
// and `XJ3030`, which every walk that identified the device sets to 0.
// Under "SOFTWARE\Corvantis-vesk\Corvantis-vesk Client": `TimeOut`, `Retry`
// and `RetryInterval`, created with their defaults when missing.
#pragma once

#include "platform/win32/types.h"

namespace mfd::faxbooksnmp {

struct RequestSettings {
  // Time-out of every request in hundredths of a second, the unit in which
  // every other reader of this shared value takes it.
  DWORD timeout = 10000;
  // How many times a cell that timed out is asked again, and the pause in
  // milliseconds before each of those requests.
  DWORD retry = 5;
  DWORD retry_interval_ms = 5000;
};

bool LogEnabled();

// Reads the three values; a missing one is written back with its default
// (the key is created when missing; when that fails the defaults are used).
RequestSettings ReadRequestSettings();

// Sets `XJ3030` to 0 in the existing settings key; false when the key cannot
// be opened or the value not written.
bool ClearXj3030();

}  // namespace mfd::faxbooksnmp
