// Handlers of the main window whose concerns have no file of their own yet:
// each does nothing until its file takes it over (then its line here goes).

#include "addressbook/viewer/address_viewer_dlg.h"

namespace mfd::bookview {

// Tree.
void CAddressViewerDlg::BuildTree() {}
void CAddressViewerDlg::OnTreeSelChanged(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnTreeRClick(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnTreeKillFocus(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnTreeClick(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnTreeBeginDrag(NMHDR*, LRESULT*) {}

// List.
void CAddressViewerDlg::OnListGetDispInfo(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnListDblClk(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnListRClick(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnListClick(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnListKillFocus(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnListItemChanged(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnListBeginDrag(NMHDR*, LRESULT*) {}
void CAddressViewerDlg::OnListView(UINT) {}
void CAddressViewerDlg::OnSortName() {}
void CAddressViewerDlg::OnSortFurigana() {}
void CAddressViewerDlg::OnSortFax() {}
void CAddressViewerDlg::OnSortEmail() {}
void CAddressViewerDlg::OnSortAscending() {}
void CAddressViewerDlg::OnSortDescending() {}
void CAddressViewerDlg::OnUpdateSortCommand(CCmdUI*) {}
void CAddressViewerDlg::OnUpdateListView(CCmdUI*) {}

// Command availability.
void CAddressViewerDlg::UpdateMenuState() {}
void CAddressViewerDlg::OnSelectAll() {}

// Contacts and groups.
void CAddressViewerDlg::OnNewContact() {}
void CAddressViewerDlg::OnNewGroup() {}
void CAddressViewerDlg::OnProperties() {}
void CAddressViewerDlg::OnDelete() {}
void CAddressViewerDlg::OnCopy() {}
void CAddressViewerDlg::OnPaste() {}
// Exit ends the window until its own file saves the window's state first.
void CAddressViewerDlg::OnExit() { EndDialog(IDCANCEL); }

// Devices.
void CAddressViewerDlg::OnRefresh() {}

// Files.
void CAddressViewerDlg::OnImportCsv() {}
void CAddressViewerDlg::OnImportVCard() {}
void CAddressViewerDlg::OnExportCsv() {}
void CAddressViewerDlg::OnExportVCard() {}

// Find, settings and window layout.
void CAddressViewerDlg::OnFind() {}
void CAddressViewerDlg::OnViewToolBar() {}
void CAddressViewerDlg::OnViewStatusBar() {}
void CAddressViewerDlg::OnUpdateBarCommand(CCmdUI*) {}
void CAddressViewerDlg::OnLdapSetting() {}
void CAddressViewerDlg::OnDeviceSetting() {}
void CAddressViewerDlg::OnProtocolSetting() {}
void CAddressViewerDlg::OnConverting() {}

// Destinations.
void CAddressViewerDlg::OnSelectFax() {}
void CAddressViewerDlg::OnSelectMail() {}
void CAddressViewerDlg::OnSelection() {}

// Drag and drop, device choice, tool tips, start notices.
void CAddressViewerDlg::OnChooseDevice(UINT) {}
void CAddressViewerDlg::OnToolTipNeedText(NMHDR*, LRESULT*) {}
LRESULT CAddressViewerDlg::OnLButtonUp(WPARAM, LPARAM) { return 0; }
LRESULT CAddressViewerDlg::OnMouseMove(WPARAM, LPARAM) { return 0; }
void CAddressViewerDlg::ShowStartNotices() {}

}  // namespace mfd::bookview
