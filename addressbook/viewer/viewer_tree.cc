// The tree's nodes, what selecting a node shows in the list, the device
// book's fetch through the manager, and the tree's context menu.

#include "addressbook/viewer/viewer_tree.h"

#include <filesystem>
#include <string>

#include "common/bookapi/contactdb_binding.h"
#include "addressbook/viewer/contactlist/book_walks.h"
#include "addressbook/viewer/contactlist/list_fills.h"
#include "addressbook/viewer/device_menu.h"
#include "addressbook/viewer/manager_library.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_list.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "addressbook/viewer/viewer_registry.h"
#include "addressbook/viewer/window_busy.h"
#include "platform/registry/registry.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/pointer_position.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

using GetAddressBookFn = bool (*)(const char* book, int device);

// False for an empty name, for a directory and for a look-up that fails; the error_code form
// reports the failure without throwing.
bool FileInFolder(const std::string& folder, const std::string& name) {
  std::error_code error;
  return !name.empty() && std::filesystem::is_regular_file(std::filesystem::path(folder) / name, error);
}

// Deletes every child of `folder` (the group nodes of a groups folder).
void DeleteChildren(CTreeCtrl& tree, HTREEITEM folder) {
  // Asks for the first child anew each round, because the handle just deleted can no longer be
  // used to find its sibling.
  for (HTREEITEM child = tree.GetChildItem(folder); child != nullptr; child = tree.GetChildItem(folder)) {
    tree.DeleteItem(child);
  }
}

// The XJ3030 setting: the device's one-touch folder lists every contact.
bool OneTouchListsEveryContact() {
  // A missing key or value counts as 0, and only exactly 1 turns the setting on. It is read at
  // each call, so a change takes effect at the next selection.
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kViewerKey);
  return key && key.GetDword("XJ3030").value_or(0) == 1;
}

}  // namespace

// Keeps references, not copies, so all five arguments must outlive the tree. The work folder may
// still be empty here; its value at the time of use is what counts.
ViewerTree::ViewerTree(CWnd& window, const std::string& work_folder, ViewerList& list, const DeviceMenu& devices,
                       TreeHost& host)
    : window_(window), work_folder_(work_folder), list_(list), devices_(devices), host_(host) {}

bool ViewerTree::CreateImageList() {
  m_pTreeImages = std::make_unique<CImageList>();
  if (!m_pTreeImages->Create(16, 16, ILC_MASK, 10, 10)) return false;
  // The order of the icons fixes the image numbers given to InsertTreeItem: 0 for the root and the
  // books, 1 for groups folders and groups, 2 for the contact and one-touch nodes.
  for (UINT icon : {kBookIcon, kDeviceIcon, kFolderIcon}) {
    m_pTreeImages->Add(LoadIcon(nullptr, icon));
  }
  // A tree control does not own its image list, so the list stays with m_pTreeImages until
  // FreeImageList.
  m_wndTree.SetImageList(m_pTreeImages.get(), TVSIL_NORMAL);
  return true;
}

void ViewerTree::FreeImageList() { m_pTreeImages.reset(); }

void ViewerTree::BuildTree() { InitTree(); }

// Reads the books' names and files, then makes the fixed nodes, the group nodes and the first
// selection, in that order. If the language library cannot be loaded, the tree stays empty and the
// node handles stay null.
void ViewerTree::InitTree() {
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return;
  m_books = LoadViewerBooks(language.get());
  auto text = [&](UINT id) { return LanguageText(language.get(), static_cast<int>(id)); };
  m_hRootItem = InsertTreeItem(TVI_ROOT, kNodeRoot, text(kTextCaption), 0);
  m_hPrivateBookItem = InsertTreeItem(m_hRootItem, kNodePrivateBook, text(59), 0);
  m_hDeviceItem = InsertTreeItem(m_hRootItem, kNodeDeviceBook, text(60), 0);
  m_hMapiItem = InsertTreeItem(m_hRootItem, kNodeMapiBook, text(61), 0);
  m_hWabItem = InsertTreeItem(m_hRootItem, kNodeWabBook, text(62), 0);
  m_hSearchBookItem = InsertTreeItem(m_hRootItem, kNodeSearchBook, text(63), 0);
  m_hImportBookItem = InsertTreeItem(m_hRootItem, kNodeImportBook, text(66), 0);
  // Groups folders are inserted ahead of their siblings because InsertTreeItem appends, and other
  // methods find the groups folder as the book's first child. Putting contacts or one-touch first
  // would hang the group nodes under the wrong folder.
  InsertTreeItem(m_hPrivateBookItem, kNodePrivateGroups, text(kTextGroupsFolder), 1);
  InsertTreeItem(m_hDeviceItem, kNodeDeviceGroups, text(kTextGroupsFolder), 1);
  InsertTreeItem(m_hImportBookItem, kNodeImportGroups, text(kTextGroupsFolder), 1);
  InsertTreeItem(m_hPrivateBookItem, kNodePrivateContacts, text(65), 2);
  InsertTreeItem(m_hMapiItem, kNodeMapiContacts, text(65), 2);
  InsertTreeItem(m_hWabItem, kNodeWabContacts, text(65), 2);
  InsertTreeItem(m_hSearchBookItem, kNodeSearchContacts, text(65), 2);
  InsertTreeItem(m_hImportBookItem, kNodeImportContacts, text(65), 2);
  InsertTreeItem(m_hDeviceItem, kNodeOneTouch, text(64), 2);
  AddGroupNodes(m_books.private_book.group_file, m_hPrivateBookItem);
  m_wndTree.Expand(m_hRootItem, TVE_EXPAND);
  if (work_folder_.empty()) {
    ShowLanguageError(&window_, kTextNoProfile);
    return;
  }
  // The device and import books may have no file yet. Testing for it first leaves their groups
  // folders empty without an error box.
  if (FileInFolder(work_folder_, m_books.device_book.group_file)) {
    AddGroupNodes(m_books.device_book.group_file, m_hDeviceItem);
  }
  if (FileInFolder(work_folder_, m_books.import_book.group_file)) {
    AddGroupNodes(m_books.import_book.group_file, m_hImportBookItem);
  }
  // Comes last because the selection change runs OnTreeSelChanged, which needs m_books, the node
  // handles and the work folder.
  m_wndTree.SelectItem(m_hPrivateBookItem);
}

// The image serves for both the normal and the selected state. Returns null when the control
// refuses the item, and no data is set then.
HTREEITEM ViewerTree::InsertTreeItem(HTREEITEM parent, DWORD_PTR data, const std::string& text, int image) {
  HTREEITEM item = m_wndTree.InsertItem(text, image, image, parent, TVI_LAST);
  if (item != nullptr) m_wndTree.SetItemData(item, data);
  return item;
}

// Only adds nodes. A caller refreshing a folder that is already filled must call DeleteChildren
// first, as ShowDeviceNode does, or the groups appear twice. When the groups cannot be read, an
// error is shown and the tree is left as it is.
void ViewerTree::AddGroupNodes(const std::string& group_file, HTREEITEM book) {
  contactdb::ContactDbBinding db;
  if (!db.loaded()) {
    ShowLanguageError(&window_, kWalkNoLibrary);
    return;
  }
  std::vector<GroupName> groups;
  if (int error = BookWalks(db).Groups(group_file, &groups); error != kWalkOk) {
    ShowLanguageError(&window_, error);
    return;
  }
  HTREEITEM folder = m_wndTree.GetChildItem(book);
  if (folder == nullptr) return;
  for (const GroupName& group : groups) {
    // The group's key is stored as item data, in the same place where fixed nodes carry their
    // kNode value; NodeOf has to tell the two apart.
    InsertTreeItem(folder, static_cast<DWORD_PTR>(group.key), win32::FromAnsi(group.name), 1);
  }
}

// Loads the language, manager and contact database for this one selection and gives up before
// touching the list if one of them or the work folder is missing. After that the columns follow
// the node, the list is emptied, and ShowNode fills it.
void ViewerTree::OnTreeSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMTREEVIEW*>(header);
  CWaitCursor wait;
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return;
  const win32::Library manager = LoadManager(&window_);
  if (!manager) return;
  contactdb::ContactDbBinding db;
  if (!db.loaded()) {
    ShowLanguageError(&window_, kTextNoContactDb);
    return;
  }
  if (work_folder_.empty()) {
    ShowLanguageError(&window_, kTextNoProfile);
    return;
  }
  CMenu* menu = window_.GetMenu();
  const ViewerNode node = NodeOf(m_wndTree, change->itemNew.hItem);
  list_.ShowColumnsFor(node, language.get());
  host_.ShowNodeTools(node);
  if (!db.HasOpenClose()) {
    ShowLanguageError(&window_, kWalkNoExport);
    return;
  }
  // The list is left alone only when the root is selected with nothing selected before, as can
  // happen while the tree is being built.
  if (node.kind != kNodeRoot || change->itemOld.hItem != nullptr) list_.EmptyList();
  host_.ShowNodeCommands(node);
  // False means that a book could not be fetched; Select All then keeps its state. Otherwise it is
  // set from the row count, which is right only after the fill.
  if (!ShowNode(node, language.get(), manager, db)) return;
  if (menu != nullptr) {
    menu->EnableMenuItem(kCmdSelectAll, MF_BYCOMMAND | (list_.m_wndList.GetItemCount() > 0 ? MF_ENABLED : MF_GRAYED));
  }
}

bool ViewerTree::ShowNode(const ViewerNode& node, HMODULE language, const win32::Library& manager,
                          const contactdb::ContactDbBinding& db) {
  const ViewerBooks& books = m_books;
  // Group nodes are handled ahead of the switch, which knows only the fixed kinds. Their book
  // supplies both files: the group file for the members and the contact file for their entries.
  if (node.is_group()) {
    const BookFiles* book = BookOfNode(books, node);
    list_.FillListFromGroup(book->group_file, book->contact_file);
    return true;
  }
  switch (node.kind) {
    case kNodeRoot:
      list_.ShowRootCount();
      return true;
    case kNodePrivateBook:
      // The group file is opened only to see whether it can be. If not, the private book's group
      // nodes are removed; if so, it is closed again before the list is filled.
      if (!db.OpenWithRetry(books.private_book.group_file, 'r')) {
        DeleteChildren(m_wndTree, m_wndTree.GetChildItem(m_hPrivateBookItem));
      } else {
        db.Close();
      }
      list_.FillListFromBook(books.private_book.contact_file);
      return true;
    case kNodePrivateContacts:
      list_.FillListFromBook(books.private_book.contact_file);
      return true;
    case kNodePrivateGroups:
      list_.FillListWithGroups(books.private_book.group_file, books.private_book.name, books.private_book.contact_file);
      return true;
    case kNodeDeviceBook:
    case kNodeDeviceGroups:
    case kNodeOneTouch:
      return ShowDeviceNode(node, language, manager);
    case kNodeMapiBook:
    case kNodeMapiContacts:
      return ShowImportedBook(books.mapi_book, language, manager);
    case kNodeWabBook:
    case kNodeWabContacts:
      return ShowImportedBook(books.wab_book, language, manager);
    case kNodeSearchBook:
    case kNodeSearchContacts:
      // Opening the contact file tells whether there are search results. Without them the list
      // stays empty, as OnTreeSelChanged left it, and no error is shown.
      if (db.OpenWithRetry(books.search_book.contact_file, 'r')) {
        db.Close();
        list_.FillListFromBook(books.search_book.contact_file);
      }
      return true;
    case kNodeImportBook:
      if (FileInFolder(work_folder_, books.import_book.contact_file)) {
        list_.FillListFromBook(books.import_book.contact_file);
      }
      return true;
    case kNodeImportContacts:
      list_.FillListFromBook(books.import_book.contact_file);
      return true;
    case kNodeImportGroups:
      if (FileInFolder(work_folder_, books.import_book.group_file)) {
        list_.FillListWithGroups(books.import_book.group_file, books.import_book.name, books.import_book.contact_file);
      } else {
        list_.ShowCount(kTextGroupCount, 0, kGroupLimit);
      }
      return true;
    default:
      return true;
  }
}

// Picks one of three fills: groups for the groups folder, one-touch entries for the one-touch
// node, and all contacts for the device node. With XJ3030 at 1 the one-touch node takes the last
// way too.
void ViewerTree::ShowDeviceContents(const ViewerNode& node) {
  const BookFiles& device = m_books.device_book;
  if (node.kind == kNodeDeviceGroups) {
    list_.FillListWithGroups(device.group_file, device.name, device.contact_file);
  } else if (node.kind == kNodeOneTouch && !OneTouchListsEveryContact()) {
    list_.FillListOneTouch(device.contact_file);
  } else {
    list_.FillListFromBook(device.contact_file);
  }
}

bool ViewerTree::ShowDeviceNode(const ViewerNode& node, HMODULE, const win32::Library& manager) {
  const BookFiles& device = m_books.device_book;
  HTREEITEM groups_folder = m_wndTree.GetChildItem(m_hDeviceItem);
  // A copy in the work folder is shown without asking the manager. Only selecting the groups
  // folder rebuilds the group nodes, deleting the old ones first so that none is doubled.
  if (FileInFolder(work_folder_, device.contact_file)) {
    if (node.kind == kNodeDeviceGroups) {
      DeleteChildren(m_wndTree, groups_folder);
      AddGroupNodes(device.group_file, m_hDeviceItem);
    }
    ShowDeviceContents(node);
    return true;
  }
  // No copy yet: fetch the current device's book through the manager.
  DeleteChildren(m_wndTree, groups_folder);
  m_wndTree.Expand(m_hDeviceItem, TVE_COLLAPSE);
  // Shows a count of 0 for the duration of the fetch, in groups or contacts to suit the node. If
  // the fetch fails, this is what remains on view.
  if (node.kind == kNodeDeviceGroups) {
    list_.ShowCount(kTextGroupCount, 0, kGroupLimit);
  } else {
    list_.ShowCount(kTextContactCount, 0, kContactLimit);
  }
  WindowBusy busy(window_, true);
  auto get_address_book = manager.Get<GetAddressBookFn>("GetAddressBook");
  if (get_address_book == nullptr) {
    // Ended by hand so that the busy state does not last through the message box.
    busy.End();
    ShowLanguageError(&window_, kWalkNoExport);
    return false;
  }
  const bool fetched = get_address_book(device.name.c_str(), devices_.current_device());
  // The group nodes stay deleted after a failure. As long as no copy exists, the next selection of
  // a device node tries the fetch again.
  if (!fetched) return false;
  // The copy is new: the one-touch folder follows XJ3030 here as it does on
  // every later selection, so one node never shows two contents.
  ShowDeviceContents(node);
  AddGroupNodes(device.group_file, m_hDeviceItem);
  return true;
}

// The same scheme as ShowDeviceNode for books without group nodes: use the copy if there is one,
// otherwise fetch by the book's name and then fill the list. It passes 0 where the device book
// passes the current device.
bool ViewerTree::ShowImportedBook(const BookFiles& book, HMODULE, const win32::Library& manager) {
  if (FileInFolder(work_folder_, book.contact_file)) {
    list_.FillListFromBook(book.contact_file);
    return true;
  }
  list_.ShowCount(kTextContactCount, 0, kContactLimit);
  auto get_address_book = manager.Get<GetAddressBookFn>("GetAddressBook");
  if (get_address_book == nullptr) {
    ShowLanguageError(&window_, kWalkNoExport);
    return false;
  }
  bool fetched = false;
  {
    // The inner block ends the life of busy before the window is brought to the front and the list
    // is filled.
    WindowBusy busy(window_, false);
    fetched = get_address_book(book.name.c_str(), 0);
  }
  window_.SetForegroundWindow();
  if (!fetched) return false;
  list_.FillListFromBook(book.contact_file);
  return true;
}

void ViewerTree::OnTreeRClick(NMHDR*, LRESULT* result) {
  m_bContextFromTree = true;
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return;
  // The position belongs to the message, so it still fits if the pointer has moved since. The
  // macros keep the sign: an x of 0xFFF6, on a monitor left of the main one, is read as -10 and
  // not 65526.
  const DWORD position = GetMessagePos();
  POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  m_wndTree.ScreenToClient(&at);
  HTREEITEM hit = m_wndTree.HitTest(at);
  m_wndTree.SetFocus();
  CMenu menu;
  if (!menu.LoadMenu(kTreeContextMenu)) return;
  CMenu* popup = menu.GetSubMenu(0);
  // A right click on empty space shows no menu, and the result is left untouched.
  if (popup == nullptr || hit == nullptr) return;
  // Selecting the node first runs OnTreeSelChanged, so the list and the commands already belong to
  // it when the menu opens.
  m_wndTree.SelectItem(hit);
  // The result becomes 1 only once the menu has been handled here; a nonzero value keeps the
  // control from its own right-click processing.
  host_.TrackTreeContextMenu(*popup, language.get(), NodeOf(m_wndTree, hit));
  *result = 1;
}

void ViewerTree::OnTreeKillFocus(NMHDR*, LRESULT*) {
  // With rows selected, focus leaving the tree is sent to the list and the menu states are updated
  // for those rows. Without a selection the focus goes where it was going.
  if (list_.m_wndList.GetSelectedCount() == 0) return;
  list_.m_wndList.SetFocus();
  host_.UpdateMenuState();
}

// The mark stays set until ForgetTreeContext clears it.
void ViewerTree::OnTreeClick(NMHDR*, LRESULT*) { m_bContextFromTree = true; }

}  // namespace mfd::bookview
