// whenbox.so: the scheduled-time picker and the XML value reader that
// driver user interfaces bind by name (LoadLibrary("whenbox.dll") and
// GetProcAddress), with their pointer types. All are extern "C" and run on
// the caller's thread; the picker's dialog is modal and runs its own
// message loop. Texts are WCHAR (UTF-16, char16_t), as the fax user
// interface passes them.
//
// A stdcall-decorated name "_Name@N" is exported as "Name"; GetProcAddress
// finds it under either form (platform/win32/module.h).
#pragma once

#include "platform/base/export.h"
#include "platform/win32/types.h"

extern "C" {

// Sizes of the caller's buffers in WCHARs, terminator included: the display
// buffer's 256 bytes, and the machine text "YYYYMMDD HHMM".
#define WHENBOX_DISPLAY_SIZE 128
#define WHENBOX_MACHINE_SIZE 14

// _whenboxPrinter@8 and _whenboxFax@8: the scheduled-time dialog (printer:
// dates up to the same day in 2037; fax: up to the same day next month).
// 1 (IDOK): the display text (the user's short date, a blank, the time
// without seconds) appended to what `display` holds, within its
// WHENBOX_DISPLAY_SIZE units and terminated, and the machine text written
// into `machine`. 2 (IDCANCEL), or -1 when the dialog cannot be shown:
// `display` cleared (WHENBOX_DISPLAY_SIZE units), `machine` untouched.
MFD_EXPORT int whenboxPrinter(WCHAR* display, WCHAR* machine);
MFD_EXPORT int whenboxFax(WCHAR* display, WCHAR* machine);

// _GetCurrTime@8: the current local time in both forms, each written from
// the buffer's start (`display` cleared first); always 1.
MFD_EXPORT int GetCurrTime(WCHAR* display, WCHAR* machine);

// Remembers `path` (cut to 259 units and terminated) for fnGetXmlVal; 1
// when the file loads as XML, else 0.
MFD_EXPORT int fnOpenXmlFile(const WCHAR* path);

// Loads the remembered file again and answers the leading decimal integer
// of the text of the last element named `name` (exactly; elements inside
// a match are not searched), 0 when there is none or the file does not
// load. `parent` is not used.
MFD_EXPORT int fnGetXmlVal(const WCHAR* parent, const WCHAR* name);

typedef int (*PFN_whenboxPick)(WCHAR*, WCHAR*);
typedef int (*PFN_GetCurrTime)(WCHAR*, WCHAR*);
typedef int (*PFN_fnOpenXmlFile)(const WCHAR*);
typedef int (*PFN_fnGetXmlVal)(const WCHAR*, const WCHAR*);

}  // extern "C"
