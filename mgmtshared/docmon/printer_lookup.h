// Look-ups of the document-monitor classes around a printer name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mfd::docmon {

// True when the printer has an entry in the printers table of `family` (by
// display name, else by spooler name) but no address cached under its
// printable port name yet: finding it will take a while.
bool IsFirstDiscover(std::string_view printer, int family);

// The server's IPv4 address as dotted text, or nullopt when the name does
// not resolve. (The servers it replaces resolved only when a raw ICMP socket
// opened, which needs privileges; this resolves plainly.)
std::optional<std::string> ResolveServerAddress(std::string_view server);

}  // namespace mfd::docmon
