// Help of the manager's sheets and dialogs: the help file (language text
// 238) of the system folder; without it, message 341.
#pragma once

#include "platform/ui/property_sheet.h"
#include "platform/ui/ui_types.h"

namespace mfd::bookmgr {

enum class HelpOutcome { kOpened, kFileMissing, kViewerFailed, kNoLanguage };

// Opens the help file with an HtmlHelp `command` and its `data`.
HelpOutcome ShowHelp(HWND owner, UINT command, DWORD_PTR data);
// The help file at a context number.
void ShowSheetHelp(HWND owner, DWORD context);

// The buttons of a contact or group sheet once it is made: a book other than
// the private one is read only (no OK, Cancel reads "Close"), and Help is
// enabled. False when the language library is missing (nothing changed).
bool SetUpSheetButtons(CPropertySheet& sheet, bool read_only);

// The window a sheet of an export belongs to: the top-level window of the
// calling thread's focus (the caller's window), or null. A sheet owned by it
// keeps it disabled and beneath, so that what a person types cannot reach it.
CWnd* CallerWindow();

}  // namespace mfd::bookmgr
