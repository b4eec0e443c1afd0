// New Contact, New Group, Properties and Exit: the first three run the
// manager's contact and group sheets through bookmgr.so, which stores what
// the user confirms; the window then shows the new or changed entry.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "common/bookapi/bookmgr.h"
#include "common/bookapi/contactdb_binding.h"
#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/book_room.h"
#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "addressbook/viewer/manager_library.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "common/ansitext/ansi_text.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

// Room for 64 bytes of name and the terminator.
constexpr std::size_t kGroupNameSize = 65;

using GroupNameBuffer = std::array<char, kGroupNameSize>;

// The buffer starts zeroed and the copy is given its full size, so a long group name is fitted to
// the field that AddOrGetGroup is handed.
GroupNameBuffer NameBuffer(const std::string& utf8) {
  GroupNameBuffer name{};
  const std::string ansi = win32::ToAnsi(utf8);
  ansitext::CopyTextToField(ansitext::ProcessCodePage(), name.data(), name.size(), ansi.c_str());
  return name;
}

std::string ShownName(const GroupNameBuffer& name) {
  return win32::FromAnsi(ansitext::BoundedText(ansitext::ProcessCodePage(), name.data(), name.size()));
}

// Groups of other books are group nodes too; the folder they hang under tells them apart.
bool IsPrivateGroup(const ViewerNode& node) { return node.is_group() && node.groups_folder == kNodePrivateGroups; }

// The files of the book named `name` (ANSI bytes), or null.
const BookFiles* BookNamed(const ViewerBooks& books, const std::string& name) {
  // The first match wins, so if two books had the same name, the one earlier in this list would be
  // returned.
  for (const BookFiles* book : {&books.private_book, &books.device_book, &books.mapi_book, &books.wab_book,
                                &books.search_book, &books.import_book}) {
    if (book->name == name) return book;
  }
  return nullptr;
}

}  // namespace

void CAddressViewerDlg::OnExit() { SaveSortOrder(); }

// AddContact has many early returns; keeping it separate lets the menu state be updated after
// every one of them.
void CAddressViewerDlg::OnNewContact() {
  bars_.ClearHelp();
  AddContact();
  UpdateMenuState();
}

void CAddressViewerDlg::AddContact() {
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  const ViewerNode node = SelectedNode(tree_.m_wndTree);
  std::optional<int> count;
  {
    // The block ends the database binding before the manager library is loaded and its sheet
    // opens.
    const contactdb::ContactDbBinding db;
    if (!db.loaded()) {
      ShowLanguageError(this, kTextNoContactDb);
      return;
    }
    if (!db.HasOpenClose()) {
      ShowLanguageError(this, kTextContactNotStored);
      return;
    }
    // A contact added to a group is also a new contact of the book, so the book is checked first
    // and the group second. For a group the member count then replaces the book's count and is the
    // one shown later. No value from either check ends the command.
    count = ContactsBeforeAdding(this, db, tree_.m_books.private_book.contact_file);
    if (count.has_value() && IsPrivateGroup(node)) {
      count = MembersBeforeAdding(this, db, tree_.m_books.private_book.group_file, node.group_key);
    }
  }
  if (!count.has_value()) return;
  // The function pointer below is obtained from this library, so `manager` has to stay in scope
  // until the sheet has returned.
  const win32::Library manager = LoadManager(this);
  if (!manager) return;
  const auto add_or_get_contact = ManagerExport<AddOrGetContactFn>(this, manager, "AddOrGetContact", kTextContactNotStored);
  if (add_or_get_contact == nullptr) return;
  if (node.is_groups_folder()) {
    // The groups folder itself cannot take a contact. The redirect is given the whole command to
    // run again, which reads the selected node afresh, so this pass must stop here.
    tree_.RedirectToGroup([this] { OnNewContact(); }, ViewerTree::AfterRedirect::kStayOnGroup);
    return;
  }
  const bool into_book = node.kind == kNodePrivateBook || node.kind == kNodePrivateContacts;
  if (into_book || IsPrivateGroup(node)) {
    auto entry = std::make_unique<ContactEntry>();
    // Key 0 stores the contact in the book without a group; otherwise the selected group's key
    // makes it a member.
    const int key = into_book ? 0 : node.group_key;
    // Only a result of 1 adds a row and raises the count. The entry then holds what the sheet
    // stored, and the row is built from it.
    if (add_or_get_contact(entry.get(), tree_.m_books.private_book.name.c_str(), key, 0) == 1) {
      list_.InsertAddedContactRow(*entry);
      if (into_book) {
        // The count was taken before the sheet opened, so 12 contacts before the addition are
        // shown as 13.
        list_.ShowCount(kTextContactCount, *count + 1, kContactLimit);
      } else {
        list_.ShowCount(kTextMemberCount, *count + 1, kMemberLimit);
      }
    }
    list_.SortList();
  }
}

void CAddressViewerDlg::OnNewGroup() {
  bars_.ClearHelp();
  const ViewerNode node = SelectedNode(tree_.m_wndTree);
  // Other nodes are ignored without a message, and unlike AddContact there is no redirect.
  if (node.kind != kNodePrivateBook && node.kind != kNodePrivateGroups) return;
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  const win32::Library manager = LoadManager(this);
  if (!manager) return;
  const auto add_or_get_group = ManagerExport<AddOrGetGroupFn>(this, manager, "AddOrGetGroup", kTextGroupNotStored);
  if (add_or_get_group == nullptr) return;
  GroupNameBuffer name{};
  const int key = add_or_get_group(tree_.m_books.private_book.name.c_str(), name.data(), 0, 0);
  // A positive result is the key of the new group; anything else means there is none to insert.
  if (key <= 0) return;
  // The selection may be the book node, so the parent for the new item is looked up and not taken
  // from the selection.
  const HTREEITEM folder = tree_.PrivateGroupsFolder();
  tree_.InsertTreeItem(folder, static_cast<DWORD_PTR>(key), ShownName(name), 1);
  tree_.RefreshNode(folder);
}

void CAddressViewerDlg::OnProperties() {
  bars_.ClearHelp();
  ShowProperties();
  UpdateMenuState();
}

void CAddressViewerDlg::ShowProperties() {
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  const win32::Library manager = LoadManager(this);
  if (!manager) return;
  // The order of these tests matters. With one row selected, the focus decides between the contact
  // and the group; with several rows selected and the focus in the list, nothing opens.
  if (SelectedNode(tree_.m_wndTree).is_groups_folder()) {
    tree_.RedirectToGroup([this] { OnProperties(); }, ViewerTree::AfterRedirect::kReselectRow);
  } else if (list_.m_wndList.GetSelectedCount() == 1 && CWnd::GetFocus() == &list_.m_wndList) {
    ShowContactProperties(manager);
  } else if (list_.m_wndList.GetSelectedCount() == 0 || CWnd::GetFocus() == &tree_.m_wndTree) {
    ShowGroupProperties(manager);
  }
}

void CAddressViewerDlg::ShowContactProperties(const win32::Library& manager) {
  const int rows_before = list_.m_wndList.GetItemCount();
  // ShowProperties has made sure that exactly one row is selected, so the first selected row is
  // the only one.
  const int row = list_.m_wndList.GetNextItem(-1, LVNI_SELECTED);
  const auto* record = reinterpret_cast<const ContactListItem*>(list_.m_wndList.GetItemData(row));
  if (record == nullptr) return;
  LVITEM item;
  // Only the image is asked for, so the other members of `item` are left unset and must not be
  // read.
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  list_.m_wndList.GetItem(&item);
  const int picture = item.iImage;
  auto entry = std::make_unique<ContactEntry>();
  // The id tells the sheet which contact to open; the same record is read again after the call.
  entry->contact_id = record->id;
  const auto add_or_get_contact = ManagerExport<AddOrGetContactFn>(this, manager, "AddOrGetContact", kTextContactNotRead);
  if (add_or_get_contact == nullptr) return;
  // The book's name and the group key by the node the row was shown for.
  const HTREEITEM selected = tree_.m_wndTree.GetSelectedItem();
  const ViewerNode node = NodeOf(tree_.m_wndTree, selected);
  HTREEITEM book_node = nullptr;
  int key = 0;
  if (node.is_group()) {
    // A group lies two levels below its book, under the groups folder, hence the parent of the
    // parent.
    book_node = tree_.m_wndTree.GetParentItem(tree_.m_wndTree.GetParentItem(selected));
    key = node.group_key;
  } else if (node.is_book() && node.kind != kNodeRoot) {
    book_node = selected;
  } else if (node.kind >= kNodePrivateContacts && node.kind <= kNodeOneTouch) {
    book_node = tree_.m_wndTree.GetParentItem(selected);
  }
  if (book_node == nullptr) return;
  const std::string book = win32::ToAnsi(tree_.m_wndTree.GetItemText(book_node));
  // A row another window made stale opens no other contact's sheet.
  const BookFiles* files = BookNamed(tree_.m_books, book);
  // The check needs the book's contact file, so it is skipped when the label matches none of the
  // known books.
  if (files != nullptr && !SelectedRowsAreCurrent(files->contact_file)) return;
  add_or_get_contact(entry.get(), book.c_str(), key, 1);
  // The picks are compared with the entry as it stands after the sheet, while `picture` was read
  // before it. A fax number or address removed in the sheet can thus take its pick along.
  if (book == tree_.m_books.private_book.name && IsPickerMode()) {
    const UINT code_page = ansitext::ProcessCodePage();
    picks_.DropEmptiedSelection(std::string(ansitext::BoundedText(code_page, entry->fax_number, sizeof entry->fax_number)),
                         std::string(ansitext::BoundedText(code_page, entry->email_address,
                                                           sizeof entry->email_address)),
                         picture, entry->contact_id);
  }
  if (node.is_group() || node.kind == kNodePrivateBook || node.kind == kNodePrivateContacts) {
    tree_.RefreshNode(selected);
    list_.m_wndList.SetFocus();
    // The refresh may reorder or shorten the list, so the contact is found again by id and not by
    // its old row. With 10 rows before and 9 now, 9 are searched.
    const int rows = std::min(rows_before, list_.m_wndList.GetItemCount());
    for (int at = 0; at < rows; ++at) {
      const auto* shown = reinterpret_cast<const ContactListItem*>(list_.m_wndList.GetItemData(at));
      if (shown != nullptr && shown->id == entry->contact_id) {
        list_.m_wndList.SetItemState(at, LVIS_SELECTED, LVIS_SELECTED);
        break;
      }
    }
  } else if (node.is_book()) {
    EnableEditCommands(0, 0, 1, node.kind == kNodeSearchBook ? 1 : 0, 1, 0);
  } else {
    EnableEditCommands(0, 0, 0, 0, 0, 0);
  }
}

void CAddressViewerDlg::ShowGroupProperties(const win32::Library& manager) {
  const HTREEITEM selected = tree_.m_wndTree.GetSelectedItem();
  const ViewerNode node = NodeOf(tree_.m_wndTree, selected);
  if (!node.is_group()) return;
  const auto add_or_get_group = ManagerExport<AddOrGetGroupFn>(this, manager, "AddOrGetGroup", kTextGroupNotRead);
  if (add_or_get_group == nullptr) return;
  // Up past the groups folder to the book, whose label is the name the manager library expects.
  const HTREEITEM book_node = tree_.m_wndTree.GetParentItem(tree_.m_wndTree.GetParentItem(selected));
  const std::string book = win32::ToAnsi(tree_.m_wndTree.GetItemText(book_node));
  // The buffer carries the name both ways: the current label goes in, and the name read back below
  // is whatever the sheet left there.
  GroupNameBuffer name = NameBuffer(tree_.m_wndTree.GetItemText(selected));
  const int result = add_or_get_group(book.c_str(), name.data(), node.group_key, 1);
  // The sheet may have renamed a private group; other books' groups are shown only.
  if (IsPrivateGroup(node) && result > 0) tree_.m_wndTree.SetItemText(selected, ShownName(name));
}

}  // namespace mfd::bookview
