// The export of faxbooksnmp.so, bound by name by the address-book manager.
#pragma once

#include "platform/base/export.h"

// Reads the fax address book of the device at `device_address` into the two
// exchange files and answers a result of book_reader.h (100 read, 102 a
// device of another line, -102 to -109 failures). Shows a progress dialog
// and dispatches the calling thread's messages until the walk has ended.
// One call runs at a time in a process: a call from another thread waits
// (dispatching its own messages) until the running one has returned.
extern "C" MFD_EXPORT int CreateEngineAB(const char* device_address);
