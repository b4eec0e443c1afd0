// The device address of a printer for mgmthost's InitPrinter: the port
// rules of GetMfpAddress (mgmtshared/printers/address_rules.h); when they
// find none, a question to the user and, after Yes, the local discovery
// dialog, whose choice is cached under the port name.
//
// The caller's event is the only way to cancel: found signalled before the
// rules, by the rules (also while they probe a host), before the dialog or
// after it, it is reset and the result is E_FAIL; a cancel found by the
// rules ends the call without the question. Runs on the server's main thread; the question and the dialog pump
// its messages, so other clients' calls are served meanwhile.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "mgmtshared/printerconfig/conversions.h"
#include "platform/win32/types.h"

namespace mfd::mgmt {

// Runs the local discovery dialog modally for `caller_code` with the
// discover-device kind `device_kind`: the chosen address after OK, nullopt
// after anything else.
using LocalDiscovery =
    std::function<std::optional<std::string>(int caller_code, int device_kind)>;

struct AddressRequest {
  std::string port;    // the printer's port name
  std::string server;  // its server name
  int family = 0;      // the printer family code
  DWORD attributes = 0;
  HANDLE cancel = nullptr;  // the caller's event
};

// Discover-device kind of the dialog this runs (models 2860 and 3860).
inline constexpr int kDiscoverKoraltModels = 5;
// Longest address written to the cache (bytes).
inline constexpr std::size_t kMaxCachedAddress = 65;

// S_OK with `*address` set; E_FAIL when the user said No, cancelled the
// dialog, the event was signalled, or the cache value could not be written
// (`*address` may then be set all the same). `texts` are the language
// texts (55 caption, 36 question).
HRESULT ResolvePrinterAddress(const AddressRequest& request, const TextSource& texts,
                              const LocalDiscovery& discover,
                              std::optional<std::string>* address);

// True, after resetting it, when `event` is signalled.
bool TakeCancel(HANDLE event);

}  // namespace mfd::mgmt
