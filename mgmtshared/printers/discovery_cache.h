// The printer-discovery cache: the key "QV-DocMon\PrinterDiscovery" under a
// family root (HKEY_CURRENT_USER), whose REG_SZ values, named by a printer,
// port or share name, hold a device address. The printers tables write it
// and read it back; the address rules read it for ports they cannot
// resolve. Every reader and writer uses the family's own root
// (docmon::FamilyRootKey), so what one writes the others find.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mfd::mgmt {

// "<root>\QV-DocMon\PrinterDiscovery".
std::string PrinterDiscoveryKeyPath(std::string_view root);

// The address cached under `name` below `root`; nullopt when the key or the
// value is missing, is not text, or does not fit 259 bytes.
std::optional<std::string> CachedAddress(std::string_view root, std::string_view name);

// The cache of `family` (1, 2, any other value the third family's root):
// true with the address in `*out` when `port` has a value there; `*out`
// untouched otherwise.
bool HasPortBeenDiscovered(std::string_view port, std::string* out, int family);

}  // namespace mfd::mgmt
