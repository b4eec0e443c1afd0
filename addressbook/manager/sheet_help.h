// Help of the manager's sheets: the help file (language text 238) of the
// system folder, opened at a context number; without it, message 341.
#pragma once

#include "platform/ui/ui_types.h"

namespace mfd::bookmgr {

void ShowSheetHelp(HWND owner, DWORD context);

}  // namespace mfd::bookmgr
