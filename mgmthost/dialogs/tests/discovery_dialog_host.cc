// Shows a discovery dialog in a process of its own, for the tests of what
// ends that process: "network FAMILY" runs the network discovery dialog,
// "local CALLER" the local discovery dialog.
// Exit code 3 when the dialog ended by itself, 2 on a set-up failure.

#include <cstdlib>
#include <cstring>

#include "mgmthost/dialogs/local_discovery_dlg.h"
#include "mgmthost/dialogs/network_discovery_dlg.h"
#include "platform/com/activation.h"
#include "tests/support/server_registration.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (!mfd::test::RegisterHostedServers()) return 2;
  CoInitialize(nullptr);
  int result = 2;
  if (std::strcmp(argv[1], "network") == 0) {
    CMvxDiscoveryDlg dlg;
    dlg.m_nFamily = std::atoi(argv[2]);
    dlg.DoModal();
    result = 3;
  } else if (std::strcmp(argv[1], "local") == 0) {
    CDiscoveryLocal dlg;
    dlg.m_nCaller = std::atoi(argv[2]);
    dlg.DoModal();
    result = 3;
  }
  CoUninitialize();
  return result;
}
