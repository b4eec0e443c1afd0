/*
 * Runs the discovery dialog modally with the caller's filter and copies out the chosen address,
 * which stays empty unless the answer is IDOK.
 */
#include "mgmthost3/dialogs/network_discovery.h"

#include "mgmthost3/dialogs/network_discovery_dlg.h"

namespace mfd::mgmthost3 {

NetworkDiscoveryChoice RunNetworkDiscovery(int device_filter, CWnd* parent) {
  CMvxDiscoveryDlg dialog(parent);
  dialog.m_nDeviceFilter = device_filter;
  NetworkDiscoveryChoice choice;
  choice.result = dialog.DoModal();
  if (choice.result == IDOK) choice.address = dialog.m_SelectedAddress;
  return choice;
}

}  // namespace mfd::mgmthost3
