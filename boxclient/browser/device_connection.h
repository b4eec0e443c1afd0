// The rules of the browser's device commands that need no window: when a
// device discovery moves the browser to another device, and what a failed
// connection's message adds to the error's text.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace device_connection {

// Texts a connection's message adds.
inline constexpr UINT kServiceDisabledText = 311;
inline constexpr UINT kRefreshAdviceText = 354;

// What a device discovery left.
struct DiscoveryOutcome {
  bool key_changed = false;     // the discovery wrote the device list key
  std::string chosen_address;   // the device it chose
  std::string current_address;  // the device shown before
  bool has_root = false;        // the tree has its device root
};

// Only a discovery that wrote the device list moves the browser, and then
// only to a device other than the one shown, or when none is shown.
bool DiscoveryReconnects(const DiscoveryOutcome& outcome);

// The text a failed connection's message ends with (0: none): the
// disabled service's text for 1260; on a refresh also the advice to check
// the device, except for 2250 and 1605, which get nothing.
UINT ConnectionAdvice(DWORD code, bool refresh);

}  // namespace device_connection

// How the connect sequence ended.
enum class ConnectResult { kConnected, kFailed, kNoTree };
