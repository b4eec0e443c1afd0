// The spooler's calls into a printer driver's user-interface library, in
// place of winspool's DocumentProperties and DeviceCapabilities. No print
// system on this platform calls a driver's UI library; this host stands in
// for the spooler's side of those calls.
//
// The library is the driver's configuration file (DRIVER_INFO_3W
// pConfigFile, a full path in the driver folder), loaded by that path for
// each call and freed after it.
//
// The property sheets (DM_IN_PROMPT, PrinterProperties) run modally on the
// calling thread through PropertySheetHost (property_sheet_host.h).
//
// Differences from Windows: DEVMODEs are raw bytes (compstui.h); the parent
// window is not used (the sheet is top-level).
#pragma once

#include <string>

#include "platform/driverui/compstui.h"
#include "platform/driverui/property_sheet_host.h"
#include "platform/ui/ui_types.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"


// DocumentPropertiesW: mode 0 answers the size of the driver's whole
// DEVMODE; otherwise the driver writes `output` from `input` (or the
// printer's own) by the mode bits and the answer is the driver's (1, or
// IDOK/IDCANCEL of a sheet). -1 with the last error when the printer's
// driver or its library cannot be had (ERROR_INVALID_HANDLE for a bad
// printer handle, ERROR_MOD_NOT_FOUND / ERROR_PROC_NOT_FOUND for the
// library and its entry point).
LONG DocumentPropertiesW(HWND parent, HANDLE printer, LPWSTR device_name, void* output,
                         void* input, DWORD mode);

// PrinterProperties: the driver's device sheet; TRUE when it was shown and
// closed with OK, else FALSE (the last error set when it could not be shown).
BOOL PrinterProperties(HWND parent, HANDLE printer);

// DeviceCapabilitiesW: the driver's answer for `capability` of printer
// `device` (`port` and `devmode` are handed on unused by this host); -1
// with the last error as above (ERROR_INVALID_PRINTER_NAME for an unknown
// printer).
DWORD DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, void* output,
                          const void* devmode);

// The spooler's conversion of a DEVMODE for printer `printer_name`: the
// driver's DrvConvertDevMode (`input` may be another driver's or version's;
// `*size` is the output's size in, the driver's need out). FALSE with the
// last error set when the printer, its library or the entry point cannot be
// had; else the driver's answer and last error.
BOOL ConvertDriverDevMode(LPCWSTR printer_name, const void* input, void* output, LONG* size,
                          DWORD mode);

// The spooler's printer events (PRINTER_EVENT_INITIALIZE when a printer is
// installed, PRINTER_EVENT_ADD_CONNECTION / _DELETE_CONNECTION for a
// connection): the driver's DrvPrinterEvent for printer `printer_name`.
// FALSE with the last error set when the printer, its library or the entry
// point cannot be had; else the driver's answer.
BOOL SendPrinterEvent(LPCWSTR printer_name, int event, DWORD flags);

namespace mfd::driverui {

// The driver's UI library of an open printer, loaded by its full path;
// empty (and the last error set) when it cannot be had.
win32::Library LoadDriverUiLibrary(HANDLE printer);
// The same for a printer by name, opened only to find the library.
win32::Library LoadDriverUiLibrary(LPCWSTR printer_name);

// DocumentPropertiesW and PrinterProperties with the caller's host, which
// keeps what the driver asked of it.
LONG DocumentProperties(PropertySheetHost* host, HANDLE printer, LPWSTR device_name,
                        void* output, void* input, DWORD mode);
LONG DeviceProperties(PropertySheetHost* host, HANDLE printer, LPWSTR printer_name);

}  // namespace mfd::driverui
