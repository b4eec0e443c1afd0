// One printer of the printers table: the shell's names of it, the
// spooler's record, and the device address found for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/spooler/spooler.h"
#include "platform/win32/text.h"

namespace mfd::mgmt {

// Size of every text of an entry, terminator included (MAX_PATH).
inline constexpr std::size_t kPrinterTextSize = 260;

struct PrinterEntry {
  // The port's connection or the printer name names a controller share.
  std::int32_t bIsQpltPort = 0;
  // The spooler reported the printer and the table's policy supports its
  // driver.
  std::int32_t bSupported = 0;
  char szPrinterShellName[kPrinterTextSize] = {};  // Printers folder display name
  // Address-bar name; empty when it equals a display name that holds "\\".
  char szShellAddress[kPrinterTextSize] = {};
  // The spooler's record; its texts point into the table's spooler buffer,
  // or at "" when the spooler did not report the printer.
  PRINTER_INFO_2A printerInfo{};
  char szAddress[kPrinterTextSize] = {};  // device address, empty until found
  // The network connection the port is redirected to, else the port name.
  char szUnmappedport[kPrinterTextSize] = {};
};

// Copies `text` into a text of an entry (or any buffer of kPrinterTextSize
// bytes): at most 259 bytes, never ending inside a UTF-8 sequence, always
// terminated.
inline void CopyEntryText(char (&dest)[kPrinterTextSize], std::string_view text) {
  const std::size_t length = win32::CutUtf8(text, kPrinterTextSize - 1).copy(dest, kPrinterTextSize - 1);
  dest[length] = '\0';
}

}  // namespace mfd::mgmt
