// The back end's hand-off of device discovery to the management server: its
// document-monitor object (class MvxDocMonJyr) runs the local discovery
// dialog for caller 16, and when the user confirms, the server rewrites the
// device list key that LoadDeviceList reads (device_list.h).
#pragma once

#include "platform/win32/types.h"

// The caller code under which the server writes the box client's list.
inline constexpr LONG kBoxClientDiscoveryCaller = 16;

// Returns when the server's dialog has closed, or at once when `language`
// (the back end's QXLang.dll) is missing ("Loading QXLang.dll is failed"),
// when a discovery dialog (a top-level window titled text 359 or 360, in
// any of the user's processes) is already open (text 361, caption 355), or
// when the server can be neither attached to nor created (text 149, caption
// 355). A failed call inside COM shows nothing and leaves the list as it
// was. Blocks the calling thread without pumping its messages.
void RunDeviceDiscovery(HMODULE language);
