// Printers and ports described in the registry (layout in spooler.h and
// ports.h).
#pragma once

#include <string>
#include <vector>

#include "platform/spooler/ports.h"
#include "platform/spooler/printer_record.h"

namespace mfd::spooler {

// Printer keys that describe a printer. A key without any value of a
// printer's settings that keeps printer data (a "PrinterDriverData" subkey
// or a DEVMODE) was made for a CUPS queue's data and describes nothing.
std::vector<Printer> RegistryLocalPrinters();
std::vector<Printer> RegistryConnections();

// Ports of every monitor, monitor by monitor, then the Internet Print
// Provider's.
std::vector<PortSettings> RegistryPorts();

// ",,server,name" -> server "\\server", printer "\\server\name"; false for
// a key name of another form.
bool SplitConnectionName(const std::string& key_name, std::string* server,
                         std::string* printer);
// "\\server\name" -> ",,server,name"; empty for a name of another form.
std::string ConnectionKeyName(const std::string& printer);

}  // namespace mfd::spooler
