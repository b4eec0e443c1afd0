// A row the list shows may be out of date: another window on the same book
// may have deleted its contact, changed it, or given its freed id to a new
// contact. A command on rows checks first that each still shows the contact
// it would act on, so that it never reaches a contact the person did not
// see.

#include <string>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/contactlist/book_walks.h"
#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "common/ansitext/ansi_text.h"
#include "common/bookapi/contactdb_binding.h"

namespace mfd::bookview {

bool CAddressViewerDlg::SelectedRowsAreCurrent(const std::string& contact_file) {
  const contactdb::ContactDbBinding db;
  const BookWalks walks(db);
  const UINT code_page = ansitext::ProcessCodePage();
  bool current = true;
  for (int row = list_.m_wndList.GetNextItem(-1, LVNI_SELECTED); row != -1 && current;
       row = list_.m_wndList.GetNextItem(row, LVNI_SELECTED)) {
    const auto* record = reinterpret_cast<const ContactListItem*>(list_.m_wndList.GetItemData(row));
    if (record == nullptr) continue;
    ContactEntry stored{};
    current = walks.Contact(contact_file, record->id, &stored) == kWalkOk && RowShowsContact(code_page, *record, stored);
  }
  if (current) return true;
  ShowLanguageWarning(this, kTextRowOutOfDate);
  tree_.RefreshNode(tree_.m_wndTree.GetSelectedItem());
  list_.m_wndList.SetFocus();
  UpdateMenuState();
  return false;
}

}  // namespace mfd::bookview
