// The discovery dialogs' help: a topic of "KVDM.chm" in the program's
// folder.
#pragma once

#include "platform/ui/ui_types.h"

namespace mfd::discoveryui {

inline constexpr char kHelpFile[] = "KVDM.chm";

void ShowDiscoveryHelp(HWND owner, DWORD context);

}  // namespace mfd::discoveryui
