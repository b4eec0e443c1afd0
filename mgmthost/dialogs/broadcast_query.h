// Identification of the responders of a broadcast search (BroadCastQuery):
// a few SNMP GETs decide whether a responder is listed and read its row.
// Both run on the dialog's thread; the SNMP time-out is the family root's
// "TimeOut" (default 3000 hundredths). `stop` goes to every request
// (DeviceQuery): the dialog's messages are dispatched while they wait, and
// once it holds the responder is given up (nullopt).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "mgmtshared/discoveryui/device_rows.h"

namespace mfd::mgmthost {

// Search modes of the network discovery dialog.
inline constexpr int kSearchOff = 0;
inline constexpr int kSearchAll = 1;
inline constexpr int kSearchMaker = 17;  // DISCOVER_VANDRIX

// The network discovery dialog's identification: the maker's devices (by
// sysObjectID, whole arcs) in mode 17, every responder in other modes; the
// name from the controller-name OID (PC and Linux controllers, lines .7 to
// .12), the same with ".1" (lines .14.1, .14.2 and below .15, .16, .17), or
// sysName; model by GET-NEXT of hrDeviceDescr; location from the private
// MIB. Nullopt when the responder is not listed (no sysObjectID answer, or
// another maker's device in mode 17).
std::optional<discoveryui::DeviceRow> IdentifyNetworkResponder(
    const std::string& address, int mode_at_start, int family,
    const std::function<bool()>& stop = {});

// The family root of a local-dialog caller code for "TimeOut": codes 0-5
// the first family, 6-14 and 21 the second, 15-20, 22 and 23 the third;
// nullopt for any other code (the default time-out applies).
std::optional<std::string> CallerFamilyRoot(int caller_code);
// The "TimeOut" of that family root; the default one without a root.
unsigned long CallerTimeOut(int caller_code);

struct LocalChoices {
  int caller_code = 0;
  bool xj3040 = false;  // XJ-3040 controllers are wanted
  bool jyr = false;     // Jyr devices are wanted
  bool koralt = false;  // v-KORALT devices are wanted
  bool qv3 = false;     // QV-3 devices are wanted
  bool others = false;  // every responder that is none of the maker's devices
};

// The local discovery dialog's identification, by the choices: XJ-3040
// controllers (PC or Linux controller whose model is "XJ-3040" and not
// language text 458 or 459) named from the controller-name OID; QV-3
// controllers (model text 458 or 459) the same; Jyr devices (below line
// .17, vendor "Corvantis") and QV-3 devices (below line .16) and v-KORALT
// devices (lines .14.1, .14.2, below .15) named from the ".1" OID; any other
// maker's responder named by sysName. For caller code 17 a device that is
// not Jyr must have a fax (value other than 4). A responder no choice
// wants, and a controller when the language library is missing, gives
// nullopt.
std::optional<discoveryui::DeviceRow> IdentifyLocalResponder(
    const std::string& address, const LocalChoices& choices,
    const std::function<bool()>& stop = {});

}  // namespace mfd::mgmthost
