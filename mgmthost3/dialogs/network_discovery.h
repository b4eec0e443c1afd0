// What mgmthost3's document monitor calls to let the user pick a device:
// the network discovery dialog (140) run modally. The calling thread must
// pump messages and have COM initialised (the dialog hosts the
// management-interface control).
#pragma once

#include <string>

#include "mgmthost3/dialogs/device_filter.h"
#include "platform/ui/wnd.h"

namespace mfd::mgmthost3 {

struct NetworkDiscoveryChoice {
  INT_PTR result = IDCANCEL;  // the dialog's answer: IDOK, IDCANCEL (or -1 when not shown)
  std::string address;        // the chosen device's address after IDOK
};

// Runs the dialog with `device_filter` (kFilterXj3040 for every caller of
// this server) over `parent` (null: no owner).
NetworkDiscoveryChoice RunNetworkDiscovery(int device_filter = kFilterXj3040,
                                           CWnd* parent = nullptr);

}  // namespace mfd::mgmthost3
