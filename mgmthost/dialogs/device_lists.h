// What the local discovery dialog leaves for its callers when the user
// presses OK, by caller code (caller_codes.h): the whole device list and
// the selected device (box client, address-book manager and viewer), the
// selected device under the installer key (set-up programs), the address
// of a freshly installed printer in the printer-discovery cache (jobwatch),
// or a check of the selected device against the default printer. Cancel
// removes the installer's selection.
//
// Everything runs on the dialog's thread; the callers read the keys (below
// HKEY_CURRENT_USER) after the dialog has ended.
#pragma once

#include <string>

#include "mgmtshared/discoveryui/language_texts.h"
#include "platform/ui/controls/list_ctrl.h"

namespace mfd::mgmthost {

// "<root>\Installer": the third family's root when the language library is
// the third family's, else the second's.
std::string InstallerKeyPath();

// Deletes the installer key's five "Last Selected" values (nothing when the
// key is missing).
void DeleteInstallerSelection();

// The per-caller OK processing: true when the dialog may end with IDOK,
// false when it stays open (after telling the user why in a box owned by
// `owner`). `list` is the dialog's device list; `texts` its language
// library.
bool WriteForCaller(HWND owner, int caller_code, const CListCtrl& list,
                    const discoveryui::LanguageTexts& texts);

// Device kinds of the default-printer check; -1 for unknown.
inline constexpr int kKindUnknown = -1;

// The kind of device answering at `address`, by its sysObjectID (and, for
// a PC controller, its controller model against texts 458 and 459).
int DeviceKindOf(const std::string& address, const discoveryui::LanguageTexts& texts);

// The kind of a printer driver by its exact name among the language texts
// that name the drivers; -1 when none matches.
int ClassifyDriverName(const std::string& driver, const discoveryui::LanguageTexts& texts);

// The printer's driver name from its spooler record, or the printer name
// itself when it cannot be read or has none.
std::string GetPrinterDriverName(const std::string& printer);

// The default printer's name; false when there is none.
bool GetDefaultPrinterName(std::string* name);

}  // namespace mfd::mgmthost
