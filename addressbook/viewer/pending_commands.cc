// Handlers of the main window whose concerns have no file of their own yet:
// each does nothing until its file takes it over (then its line here goes).

#include "addressbook/viewer/address_viewer_dlg.h"

namespace mfd::bookview {

// Contacts and groups.
void CAddressViewerDlg::OnNewContact() {}
void CAddressViewerDlg::OnNewGroup() {}
void CAddressViewerDlg::OnProperties() {}
void CAddressViewerDlg::OnDelete() {}
// Exit stores the sort state and ends the window until its own file does
// the rest of Exit first.
void CAddressViewerDlg::OnExit() { SaveSortOrder(); }

}  // namespace mfd::bookview
