// The folder that holds the COM server files of a printer's driver.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace mfd::jobwatch {

// The runtime library the components need; a version-2 driver installs it
// under its underscored name ("libplatform_com_.so").
inline constexpr char kRuntimeLibrary[] = "libplatform_com.so";

// By the driver's version (a null handle counts as 0): 0 and 1 the system
// folder; 2 its "spool/drivers/w32x86/2/" (after copying the runtime
// library from its underscored name, never over an existing file); 3 the
// folder of the first driver file naming "discsvc.dll" (dependent files,
// then data, help and configuration file), empty when none does; higher
// its "spool/drivers/w32x86/3/". Ends with "/" unless empty.
std::string GetComServerFolder(HANDLE printer);

}  // namespace mfd::jobwatch
