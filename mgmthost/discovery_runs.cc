/*
 * Runs two modal dialogs as plain function calls: inputs go into the dialog object's members
 * before DoModal, and results come from the object or DoModal's return value afterwards.
 */
#include "mgmthost/discovery_runs.h"

#include "mgmthost/dialogs/local_discovery_dlg.h"
#include "mgmthost/dialogs/network_discovery_dlg.h"
#include "platform/win32/trace.h"

namespace mfd::mgmthost {

std::optional<std::string> RunLocalDiscovery(int caller_code, int device_kind) {
  CDiscoveryLocal dlg;
  dlg.m_nCaller = caller_code;
  dlg.m_nDiscoverDevice = device_kind;
  const INT_PTR answer = dlg.DoModal();
  // DoModal's failure values, 0 and -1, count as no choice too.
  if (answer != IDOK) {
    mfd::Trace("RunLocalDiscovery: caller %d ended with %d", caller_code, static_cast<int>(answer));
    return std::nullopt;
  }
  return dlg.m_strAddress;
}

int RunNetworkDiscovery(int family, int search_mode) {
  CMvxDiscoveryDlg dlg;
  dlg.m_nFamily = family;
  dlg.m_nSearchMode = search_mode;
  return static_cast<int>(dlg.DoModal());
}

}  // namespace mfd::mgmthost
