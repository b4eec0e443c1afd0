// What the caller code of the local discovery dialog decides: the device
// family whose settings it uses, which devices a search identifies, a few
// visible details, and what OK leaves in the registry for the caller.
//
// The family of the LastDiscovered key and of the SNMP time-out is
// CallerFamilyRoot (broadcast_query.h): codes outside 0 to 23 have none.
#pragma once

#include <optional>
#include <string>

namespace mfd::mgmthost {

// Discover-device kinds.
inline constexpr int kDiscoverNone = 0;
inline constexpr int kDiscoverXj3040 = 4;
inline constexpr int kDiscoverKoraltModels = 5;

// The caller codes of the callers that read the dialog's results.
inline constexpr int kCallerViewer = 17;        // address-book manager and viewer
inline constexpr int kCallerDefaultCheck = 18;  // checks the default printer; ends on DocMon exit
inline constexpr int kCallerNewPrinter = 22;    // jobwatch, after a printer was installed

// Family (1, 2, 3) of the search settings and the required NetWare
// version: by the caller-code table, and for any other code the third
// family when the language library is the third family's, else the second.
int CallerSettingsFamily(int caller_code);

struct SearchKinds {
  int device_kind = kDiscoverKoraltModels;
  bool jyr = false;
  bool koralt = false;  // the broadcast's v-KORALT devices (entry 831) too
};
SearchKinds CallerSearchKinds(int caller_code);

bool CallerHidesHelp(int caller_code);
// Callers for which IPX counts as not installed.
bool CallerWithoutIpx(int caller_code);

// What OK writes for a caller code.
enum class OkWrite {
  kNothing,           // the caller reads the chosen address itself
  kDeviceList,        // the whole list and the selected device
  kInstaller,         // the selected device under the installer key
  kNewPrinter,        // the selected address in the printer-discovery cache
  kDefaultPrinterCheck,
};
OkWrite CallerOkWrite(int caller_code);

// The key (below HKEY_CURRENT_USER) a device-list code writes; nullopt for
// other codes.
std::optional<std::string> CallerListKey(int caller_code);

}  // namespace mfd::mgmthost
