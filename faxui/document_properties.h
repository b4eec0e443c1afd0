// The document properties of the fax printer (DrvDocumentPropertySheets,
// DrvDocumentProperties): the size query, the output DEVMODE without a
// dialog, and the document sheet through the host's property-sheet service.
#pragma once

#include "faxui/devmode.h"
#include "platform/driverui/compstui.h"
#include "platform/win32/types.h"

namespace mfd::faxui {

// Bit of PROPSHEETUI_INFO::Flags cleared when the host asks for the header.
inline constexpr WORD kInfoHeaderFlagCleared = 0x0002;

// DrvDocumentPropertySheets: the header comes as `param`, or as the info's
// lParamInit when `info` is given. Mode bits 0 or no output DEVMODE: the
// header's cbOut becomes 4088 and so does the answer. Without `info`: the
// output without a dialog (1). Without DM_IN_PROMPT: 1. Otherwise by the
// info's reason (the sheet itself opens on PROPSHEETUI_REASON_INIT).
LONG DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM param);

// DrvDevicePropertySheets: the device sheet (About alone) over a DEVMODE of
// its own, read from the printer; 0 without `info` or when no context can
// be made.
LONG DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM param);

// DrvDocumentProperties: the header for the call without `info`; its
// output size is the input's dmSize with DM_IN_BUFFER and an input, else
// the 220 bytes of the standard part.
LONG DocumentProperties(HANDLE printer, LPWSTR device_name, DEVMODEW* output, DEVMODEW* input,
                        DWORD mode);

}  // namespace mfd::faxui
