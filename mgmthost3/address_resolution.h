// How mgmthost3 finds the device address of a Windows printer, for its
// document monitor and its printer configuration: the printers table of
// the family test's root; while a printer whose port has no cached address
// is looked up, the wait window; for a printer without an address, a Yes/No
// question and, after Yes, the network discovery dialog. A found or chosen
// address is written to the printer-discovery cache.
//
// Runs on the server's main thread; the question and the dialog pump its
// messages, so other clients' calls are served meanwhile (each call builds
// its own tables).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/win32/types.h"

namespace mfd::mgmthost3 {

// The name under which the first look finds a port's cached address: the
// printable port name (GetPrinterAddress) or the port's connection name
// (the resolution for the printer configuration).
enum class CachedPortName { kPrintable, kConnection };

// Runs the discovery dialog; the chosen address after OK.
using Discovery = std::function<std::optional<std::string>()>;

// S_OK with `*address` set; E_FAIL when the language library is missing,
// the printer is unknown, the user said No or cancelled the dialog.
HRESULT ResolveAddress(const std::string& printer, CachedPortName naming,
                       const Discovery& discover, std::string* address);

// Runs the network discovery dialog as the document monitor does: modally,
// without owner, listing XJ controllers only. The chosen address after OK.
std::optional<std::string> RunDocMonDiscovery();

// ResolveAddress with that dialog.
HRESULT ResolveAddress(const std::string& printer, CachedPortName naming,
                       std::string* address);

}  // namespace mfd::mgmthost3
