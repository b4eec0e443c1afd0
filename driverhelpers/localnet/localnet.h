// localnet.so: this computer's IPv4 address as text, for the job header the
// fax driver's user interface composes (LoadLibrary("localnet.dll") and
// GetProcAddress("GetIPAddress")).
#pragma once

#include "platform/base/export.h"

extern "C" {

// Size of the caller's buffer in bytes.
#define LOCALNET_ADDRESS_SIZE 260

// 1 with the address in `buffer` (its first LOCALNET_ADDRESS_SIZE bytes
// cleared, then the dotted decimal text), 0 when there is none (the buffer
// untouched). The address is the lowest, taken as a number, of the
// interfaces that are up, leaving loopback out unless it is all there is.
MFD_EXPORT int GetIPAddress(char* buffer);

typedef int (*PFN_GetIPAddress)(char*);

}  // extern "C"
