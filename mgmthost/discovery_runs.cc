#include "mgmthost/discovery_runs.h"

#include "platform/win32/trace.h"

namespace mfd::mgmthost {

std::optional<std::string> RunLocalDiscovery(int caller_code, int device_kind) {
  // The local discovery dialog is not part of this server yet: the caller
  // sees the dialog as cancelled.
  mfd::Trace("RunLocalDiscovery: no local discovery dialog (caller %d, kind %d)",
                    caller_code, device_kind);
  return std::nullopt;
}

}  // namespace mfd::mgmthost
