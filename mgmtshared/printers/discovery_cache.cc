// Reading the printer-discovery cache.

#include "mgmtshared/printers/discovery_cache.h"

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/printers/printer_entry.h"
#include "platform/registry/registry.h"

namespace mfd::mgmt {

// Looks up a device address stored earlier in the current user's registry. HasPortBeenDiscovered
// turns the family into its root key and asks CachedAddress, which reads one value under that root
// and treats a missing or overlong one as a miss.
std::string PrinterDiscoveryKeyPath(std::string_view root) {
  return std::string(root) + "\\QV-DocMon\\PrinterDiscovery";
}

std::optional<std::string> CachedAddress(std::string_view root, std::string_view name) {
  // Query access is enough, as nothing is written here; a key that does not open counts as a miss.
  registry::Key key =
      registry::Key::Open(HKEY_CURRENT_USER, PrinterDiscoveryKeyPath(root), KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  std::optional<std::string> address = key.GetString(name);
  // The readers' buffers hold 260 bytes with the terminator.
  if (!address || address->size() >= kPrinterTextSize) return std::nullopt;
  return address;
}

bool HasPortBeenDiscovered(std::string_view port, std::string* out, int family) {
  std::optional<std::string> address = CachedAddress(docmon::FamilyRootKey(family), port);
  if (!address) return false;
  *out = std::move(*address);
  return true;
}

}  // namespace mfd::mgmt
