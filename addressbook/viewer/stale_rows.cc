// A row the list shows may be out of date: another window on the same book
// may have deleted its contact, changed it, or given its freed id to a new
// contact. A command on rows checks first that each still shows the contact
// it would act on, so that it never reaches a contact the person did not
// see.

#include <string>
#include <vector>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/contactlist/book_walks.h"
#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "common/ansitext/ansi_text.h"
#include "common/bookapi/contactdb_binding.h"

namespace mfd::bookview {

bool CAddressViewerDlg::SelectedRowsAreCurrent(const std::string& contact_file) {
  std::vector<const ContactListItem*> rows;
  std::vector<int> ids;
  for (int row = list_.m_wndList.GetNextItem(-1, LVNI_SELECTED); row != -1;
       row = list_.m_wndList.GetNextItem(row, LVNI_SELECTED)) {
    if (const auto* record = reinterpret_cast<const ContactListItem*>(list_.m_wndList.GetItemData(row))) {
      rows.push_back(record);
      ids.push_back(record->id);
    }
  }
  const contactdb::ContactDbBinding db;
  const UINT code_page = ansitext::ProcessCodePage();
  std::size_t at = 0;
  bool current = true;
  const int read = BookWalks(db).StoredContacts(contact_file, ids, [&](ContactEntry& stored) {
    current = current && RowShowsContact(code_page, *rows[at], stored);
    ++at;
  });
  // A book that cannot be read is the command's own failure to report.
  if (current || read != kWalkOk) return true;
  ShowLanguageWarning(this, kTextRowOutOfDate);
  tree_.RefreshNode(tree_.m_wndTree.GetSelectedItem());
  list_.m_wndList.SetFocus();
  UpdateMenuState();
  return false;
}

}  // namespace mfd::bookview
