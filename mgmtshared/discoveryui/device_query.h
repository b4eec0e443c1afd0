// SNMP reads of one listed device by the discovery dialogs: the target is
// built from a row's address text (up to 15 characters IP, 16 to 21 IPX,
// no address above), with the SNMP layer's default community and retries.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/snmp/snmp.h"

namespace mfd::discoveryui {

// Other makers' controllers, told apart by their sysObjectID.
inline constexpr char kPcControllerOid[] = "1.3.6.1.4.1.311.1.1.3.1.2";
inline constexpr char kLinuxControllerOid[] = "1.3.6.1.4.1.8072.3.2.10";

class DeviceQuery {
 public:
  // `timeout` in hundredths of a second; none: the layer's default.
  // `stop`, when given, is asked before each request and while it waits
  // (at least every 50 ms); once it holds, requests fail at once.
  explicit DeviceQuery(std::string_view address,
                       std::optional<unsigned long> timeout = std::nullopt,
                       std::function<bool()> stop = {});

  // The value of a GET (GET-NEXT) as text, at most 259 bytes (the dialogs'
  // 260-byte buffers; never a double-byte character cut in two); nullopt
  // when the row's address gives no target, the request fails, or the
  // device answers an error or an exception value. A GET-NEXT answer must
  // lie below `oid`.
  std::optional<std::string> Get(std::string_view oid) const;
  std::optional<std::string> GetNext(std::string_view oid) const;

 private:
  std::optional<std::string> Request(std::string_view oid, bool next) const;

  CTarget target_;
  std::function<bool()> stop_;
};

// True when the dotted OID `value` equals `prefix` or lies below it (whole
// arcs: "...2.3.150" is not below "...2.3.15").
bool OidAtOrBelow(std::string_view value, std::string_view prefix);
// "1.3.6.1.4.1.99473.2.3.<arc>".
std::string MakerLine(int arc);

// The SNMP time-out of a family root's DWORD "TimeOut" (HKEY_CURRENT_USER),
// kDefaultTimeOut when the key or value is missing; given to targets
// unchanged.
inline constexpr unsigned long kDefaultTimeOut = 3000;
unsigned long FamilyTimeOut(std::string_view family_root);

// How long the identification of one search's responders may take as a
// whole, for requests with `timeout` (hundredths of a second) and the
// layer's default retries: four devices that answered the broadcast and
// then stay silent, each asked in full (time-out x tries), and at least
// 10 s. Devices that answer are identified in milliseconds, so hundreds of
// them fit; a responder that stopped answering costs one full wait, and a
// longer run of them is cut off here.
std::chrono::milliseconds IdentificationLimit(unsigned long timeout);

}  // namespace mfd::discoveryui
