// DrvConvertDevMode of the fax driver: the spooler's conversion of a DEVMODE
// for the printer. The mode is not looked at; the output is always the
// driver's 4088-byte DEVMODE (an input that passes the validator and
// carries the private signature, else the printer's default).
#pragma once

#include "faxui/devmode.h"

namespace mfd::faxui {

// Sets the last error: 0, ERROR_INVALID_PARAMETER (no size),
// ERROR_INVALID_PRINTER_NAME (the printer cannot be opened) or
// ERROR_INSUFFICIENT_BUFFER (no output, or `*size` below 4088); `*size`
// becomes 4088 whenever it is given.
BOOL ConvertDevMode(const char16_t* printer_name, DEVMODEW* input, DEVMODEW* output,
                    LONG* size);

}  // namespace mfd::faxui
