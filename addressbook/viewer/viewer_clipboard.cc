// The internal clipboard's Copy and its two kinds of Paste.

#include "addressbook/viewer/viewer_clipboard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/bookapi/contactdb_binding.h"
#include "addressbook/viewer/book_room.h"
#include "addressbook/viewer/contactlist/book_walks.h"
#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_list.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "addressbook/viewer/viewer_tree.h"
#include "addressbook/viewer/window_bars.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

constexpr UINT kTextNoExports = kTextNoProfile;  // 102: Paste's missing export

// The book a copy comes from, by the node its rows were shown for.
int CopySourceOf(const ViewerNode& node) {
  // A group's own kind doesn't tell its book; the folder it hangs under does. A group under
  // kNodeDeviceGroups, for example, gives kNodeDeviceBook. The result 0 means there is no book to
  // copy from.
  if (node.is_group()) {
    switch (node.groups_folder) {
      case kNodePrivateGroups: return kNodePrivateBook;
      case kNodeDeviceGroups: return kNodeDeviceBook;
      case kNodeImportGroups: return kNodeImportBook;
      default: return 0;
    }
  }
  switch (node.kind) {
    case kNodePrivateBook:
    case kNodePrivateContacts: return kNodePrivateBook;
    case kNodeDeviceBook:
    case kNodeOneTouch: return kNodeDeviceBook;
    case kNodeMapiBook:
    case kNodeMapiContacts: return kNodeMapiBook;
    case kNodeWabBook:
    case kNodeWabContacts: return kNodeWabBook;
    case kNodeSearchBook:
    case kNodeSearchContacts: return kNodeSearchBook;
    case kNodeImportBook:
    case kNodeImportContacts: return kNodeImportBook;
    default: return 0;
  }
}

const BookFiles* SourceBook(const ViewerBooks& books, int source) {
  // Takes the values CopySourceOf returns. The 0 it gives for no book ends up as a null pointer,
  // which both kinds of paste check.
  switch (source) {
    case kNodePrivateBook: return &books.private_book;
    case kNodeDeviceBook: return &books.device_book;
    case kNodeMapiBook: return &books.mapi_book;
    case kNodeWabBook: return &books.wab_book;
    case kNodeSearchBook: return &books.search_book;
    case kNodeImportBook: return &books.import_book;
    default: return nullptr;
  }
}

// Books that do not carry the device's sub-address settings.
bool FromOutsideBook(int source) {
  return source == kNodeMapiBook || source == kNodeWabBook || source == kNodeSearchBook;
}

// The exports Paste uses.
struct PasteExports {
  // Looks up all the exports at once. Members are initialised in the order they are declared, so
  // complete has to stay the last one: it reads the pointers set before it.
  explicit PasteExports(const contactdb::ContactDbBinding& db)
      : get_contact(db.Get<GetContactFn>("GetContact")),
        add_contact(db.Get<AddNewContactFn>("AddNewContact")),
        new_group_key(db.Get<RetriveNewGroupKeyFn>("RetriveNewGroupKey")),
        add_group(db.Get<AddNewGroupFn>("AddNewGroup")),
        group_paste(db.Get<GroupPasteFn>("GroupPaste")),
        delete_group(db.Get<DeleteGroupFn>("DeleteGroup")),
        member_count(db.Get<GetFirstContactFn>("GetFirstContact")),
        contact_count(db.Get<GetContactCountFn>("GetContactCount")),
        complete(db.HasOpenClose() && get_contact && add_contact && new_group_key && add_group && group_paste &&
                 delete_group && member_count && contact_count) {}

  GetContactFn get_contact;
  AddNewContactFn add_contact;
  RetriveNewGroupKeyFn new_group_key;
  AddNewGroupFn add_group;
  GroupPasteFn group_paste;
  DeleteGroupFn delete_group;
  GetFirstContactFn member_count;
  GetContactCountFn contact_count;
  bool complete;
};

// True when GetContact found nothing: a free slot leaves the entry as it was.
bool NothingRead(const ContactEntry& entry) {
  // The entry is compared byte by byte with an empty one that has the same id. This works only if
  // the caller cleared the entry before setting the id and calling GetContact.
  ContactEntry empty{};
  empty.contact_id = entry.contact_id;
  return std::memcmp(&entry, &empty, sizeof(ContactEntry)) == 0;
}

}  // namespace

ViewerClipboard::ViewerClipboard(CWnd& window, ViewerTree& tree, ViewerList& list, WindowBars& bars,
                                 EditCommands& commands)
    : window_(window), tree_(tree), list_(list), bars_(bars), commands_(commands), m_itPaste(m_copiedIds.begin()) {}

void ViewerClipboard::OnCopy() { CopySelectionToClipboard(); }

void ViewerClipboard::OnPaste() { PasteClipboardInto(tree_.m_wndTree.GetSelectedItem()); }

void ViewerClipboard::EmptyClipboard() {
  // Clearing the list invalidates m_itPaste, so it is set again at once. The copied group's name
  // and key may stay, because nothing reads them while both flags are false.
  m_copiedIds.clear();
  m_itPaste = m_copiedIds.end();
  m_bContactsCopied = false;
  m_bGroupCopied = false;
  // Disabled without being greyed.
  if (CMenu* menu = window_.GetMenu()) menu->EnableMenuItem(kCmdPaste, MF_BYCOMMAND | MF_DISABLED);
  bars_.EnableToolButton(kButtonPaste, false);
}

void ViewerClipboard::CopySelectionToClipboard() {
  const HTREEITEM selected = tree_.m_wndTree.GetSelectedItem();
  const ViewerNode node = NodeOf(tree_.m_wndTree, selected);
  // A groups folder is no group itself. RedirectToGroup gets this same command as its callback,
  // and this call ends without touching the clipboard.
  if (node.is_groups_folder()) {
    tree_.RedirectToGroup([this] { OnCopy(); }, ViewerTree::AfterRedirect::kRefreshFolder);
    return;
  }
  // The group is meant when no row is selected or when the tree has the focus. With three rows
  // selected and the focus in the tree, the group is copied and not the three contacts.
  const bool copy_group = list_.m_wndList.GetSelectedCount() == 0 || CWnd::GetFocus() == &tree_.m_wndTree;
  if (copy_group) {
    if (!node.is_group()) return;
    m_strCopiedGroupName = win32::ToAnsi(tree_.m_wndTree.GetItemText(selected));
    // Only name, key and source book are kept. The members are read from the source's file at
    // paste time, so changes made to the group in between are pasted too.
    m_nCopiedGroupKey = node.group_key;
    m_nCopySourceBook = CopySourceOf(node);
    m_bContactsCopied = false;
    m_bGroupCopied = true;
    // A group is pasted on the private book or its groups folder only,
    // where the availability rules offer Paste again.
    commands_.EnableEditCommands(-1, -1, -1, -1, -1, 0);
    return;
  }
  const int source = CopySourceOf(node);
  if (source == 0) return;
  // Cleared only after the source is known, so a copy from a node without a book leaves the
  // earlier clipboard intact.
  m_copiedIds.clear();
  // Starting at -1 finds the first selected row; -1 comes back after the last. The ids are thus
  // kept in the order the rows are shown.
  for (int row = list_.m_wndList.GetNextItem(-1, LVNI_SELECTED); row != -1;
       row = list_.m_wndList.GetNextItem(row, LVNI_SELECTED)) {
    if (const auto* record = reinterpret_cast<const ContactListItem*>(list_.m_wndList.GetItemData(row))) {
      m_copiedIds.push_back(record->id);
    }
  }
  // Adding ids may have moved the list's storage, so the iterator is taken anew.
  m_itPaste = m_copiedIds.begin();
  m_nCopySourceBook = source;
  m_bContactsCopied = true;
  m_bGroupCopied = false;
  if (ClassOf(node) == NodeClass::kPrivate) commands_.EnableEditCommands(-1, -1, -1, -1, -1, 1);
}

void ViewerClipboard::PasteClipboardInto(HTREEITEM node) {
  if (!m_bGroupCopied && !m_bContactsCopied) return;
  // Both kinds of paste read their target from the tree's selection, so a node passed in has to
  // become the selected one first.
  if (node != nullptr && node != tree_.m_wndTree.GetSelectedItem()) tree_.m_wndTree.SelectItem(node);
  CWaitCursor wait;
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return;
  contactdb::ContactDbBinding db;
  if (!db.loaded()) {
    ShowLanguageError(&window_, kTextNoContactDb);
    return;
  }
  auto entry = std::make_unique<ContactEntry>();
  // Checked once for both kinds of paste, which build their own PasteExports and call its pointers
  // without testing them again.
  if (!PasteExports(db).complete) {
    ShowLanguageError(&window_, kTextNoExports);
    return;
  }
  if (m_bGroupCopied) {
    PasteGroup(db);
  } else {
    PasteContacts(db, *entry);
  }
}

void ViewerClipboard::PasteGroup(const contactdb::ContactDbBinding& db) {
  const ViewerNode node = SelectedNode(tree_.m_wndTree);
  if (node.kind != kNodePrivateBook && node.kind != kNodePrivateGroups) return;
  const BookFiles* source = SourceBook(tree_.m_books, m_nCopySourceBook);
  if (source == nullptr || source->group_file.empty()) return;
  const PasteExports db_exports(db);
  const std::string& contact_file = tree_.m_books.private_book.contact_file;
  // From here each file is closed before the next is opened, because the library has a single
  // stream. Every early return below has to leave it closed.
  const std::string& group_file = tree_.m_books.private_book.group_file;
  // The members join the private book as new contacts: they must fit.
  if (!db.OpenWithRetry(contact_file, 'r')) {
    ShowLanguageError(&window_, kTextBookNotOpened);
    return;
  }
  int contacts = db_exports.contact_count();
  db.Close();
  // An empty book is reported by a code of its own and counts as 0. This must come before the test
  // for negative counts, which treats those as failures.
  if (contacts == kContactDbEmpty) contacts = 0;
  if (!db.OpenWithRetry(source->group_file, 'r')) {
    ShowLanguageError(&window_, kTextBookNotOpened);
    return;
  }
  const int members = db_exports.member_count(m_nCopiedGroupKey);
  db.Close();
  if (contacts < 0 || members < 0) {
    ShowLanguageError(&window_, kTextBookNotOpened);
    return;
  }
  // The whole group must fit before anything is written; filling the book exactly to the limit is
  // allowed.
  if (contacts + members > kContactLimit) {
    ShowLanguageWarning(&window_, kTextBookFull);
    return;
  }
  if (!db.OpenWithRetry(group_file, 'r')) {
    ShowLanguageError(&window_, kTextBookNotOpened);
    return;
  }
  const int key = db_exports.new_group_key();
  if (key < 0) {
    db.Close();
    if (key == kContactDbGroupsFull) {
      ShowLanguageWarning(&window_, kTextGroupsFull);
    } else {
      ShowLanguageError(&window_, kTextGroupNotRead);
    }
    return;
  }
  const std::array<char, 65> furigana{};
  const std::array<char, 8> code{};
  const int added = db_exports.add_group(m_strCopiedGroupName.c_str(), key, group_file.c_str(), kAddGroupCreate,
                                         furigana.data(), code.data());
  db.Close();
  if (added < 0) {
    ShowLanguageError(&window_, kTextGroupNotStored);
    return;
  }
  // The target group must exist by now, since its members are copied under the new key. The
  // library opens the source by its path; no file is held open here.
  if (db_exports.group_paste(m_nCopiedGroupKey, source->group_file.c_str(), key) != kContactDbOk) {
    ShowLanguageError(&window_, kTextContactNotStored);
    // The empty group goes again; members copied so far stay in the book.
    if (db.OpenWithRetry(group_file, 'w')) {
      db_exports.delete_group(key);
      db.Close();
    }
    return;
  }
  // The new tree item carries the group's key as its data, and the folder is refreshed after the
  // item is in place.
  tree_.InsertTreeItem(tree_.PrivateGroupsFolder(), static_cast<DWORD_PTR>(key), win32::FromAnsi(m_strCopiedGroupName),
                       1);
  tree_.RefreshNode(tree_.PrivateGroupsFolder());
}

void ViewerClipboard::PasteContacts(const contactdb::ContactDbBinding& db, ContactEntry& entry) {
  const ViewerNode node = SelectedNode(tree_.m_wndTree);
  if (node.is_groups_folder()) {
    tree_.RedirectToGroup([this] { OnPaste(); }, ViewerTree::AfterRedirect::kStayOnGroup);
    return;
  }
  const BookFiles& book = tree_.m_books.private_book;
  const bool into_group = node.is_group() && node.groups_folder == kNodePrivateGroups;
  // The count is of the group's members or of the whole book, depending on the target; limit and
  // label below follow the same choice. No value ends the paste before any contact is read.
  const std::optional<int> counted = into_group ? MembersBeforeAdding(&window_, db, book.group_file, node.group_key)
                                                : ContactsBeforeAdding(&window_, db, book.contact_file);
  if (!counted.has_value()) return;
  int count = *counted;
  const int limit = into_group ? kMemberLimit : kContactLimit;
  const UINT label = into_group ? kTextMemberCount : kTextContactCount;
  const BookFiles* source = SourceBook(tree_.m_books, m_nCopySourceBook);
  bool stopped = false;
  const bool takes_contacts = into_group || node.kind == kNodePrivateBook || node.kind == kNodePrivateContacts;
  if (takes_contacts && source != nullptr) {
    const PasteExports db_exports(db);
    // The paths decide, not the kind of node. When they are equal, the contact is already stored
    // in the private book and only needs to join the group.
    const bool same_contacts = source->contact_file == book.contact_file;
    // A private contact already in the group is not added a second time.
    std::vector<int> members;
    if (into_group && same_contacts) BookWalks(db).MemberIds(book.group_file, node.group_key, &members);
    // Each paste starts at the first id again, so one copy can be pasted several times. With ids
    // 4, 7 and 9 copied from the private book and 7 already in the target group, 4 and 9 are added
    // and 7 is passed over.
    for (m_itPaste = m_copiedIds.begin(); m_itPaste != m_copiedIds.end(); ++m_itPaste) {
      if (count >= limit) {
        ShowLanguageWarning(&window_, kTextBookFull);
        stopped = true;
        break;
      }
      // The entry is shared by all rounds. Without clearing it, data from the previous contact
      // would make a free slot look like a contact that was read.
      entry = ContactEntry{};
      entry.contact_id = *m_itPaste;
      // Source and target are opened in turn for each contact, as both may be the same file and
      // the stream serves one at a time.
      if (!db.OpenWithRetry(source->contact_file, 'r')) {
        ShowLanguageError(&window_, kTextBookNotOpened);
        stopped = true;
        break;
      }
      db_exports.get_contact(&entry);
      db.Close();
      // A contact gone from its book since the copy is left out.
      if (NothingRead(entry)) continue;
      if (into_group && same_contacts && std::ranges::find(members, entry.contact_id) != members.end()) continue;
      entry.use_device_settings = 0;
      if (FromOutsideBook(m_nCopySourceBook)) entry.use_sub_add_sid = 1;
      if (!db.OpenWithRetry(book.contact_file, 'w')) {
        ShowLanguageError(&window_, kTextBookNotOpened);
        stopped = true;
        break;
      }
      int result = 0;
      // A contact of the same book keeps its id and is only added to the group. Any other is
      // stored as a new one, with its id set to 0 first because the old id belongs to the source
      // book. Outside a group the group key is 0.
      if (into_group && same_contacts) {
        result = db_exports.add_contact(&entry, node.group_key, kAddContactToGroup, book.contact_file.c_str());
      } else {
        entry.contact_id = 0;
        result = db_exports.add_contact(&entry, into_group ? node.group_key : 0, kAddContactStore,
                                        book.contact_file.c_str());
      }
      db.Close();
      // The two codes for a full book or group are tested before the general failure, so they
      // bring the warning and not the error.
      if (result == kContactDbContactsFull || result == kContactDbGroupFull) {
        ShowLanguageWarning(&window_, kTextBookFull);
        stopped = true;
        break;
      }
      if (result < 0) {
        ShowLanguageError(&window_, kTextContactNotStored);
        stopped = true;
        break;
      }
      // A result of 0 is no failure, but it adds neither a row nor to the count.
      if (result == 0) continue;
      // Remembering the id keeps a second copy of it in the list from being added to the group
      // again.
      if (into_group) members.push_back(entry.contact_id);
      list_.InsertAddedContactRow(entry);
      ++count;
      list_.ShowCount(label, count, limit);
      list_.m_wndList.RedrawItems(0, list_.m_wndList.GetItemCount() - 1);
    }
  }
  // Runs after an early stop as well, because contacts added before it stay in the book and in the
  // list.
  list_.SortList();
  if (!stopped) {
    if (CMenu* menu = window_.GetMenu()) menu->EnableMenuItem(kCmdSelectAll, MF_BYCOMMAND | MF_ENABLED);
    // The third command is enabled for exactly one selected row, while the last three also allow
    // several. With no row selected the states stay as they are.
    const UINT selected = list_.m_wndList.GetSelectedCount();
    if (selected == 1) commands_.EnableEditCommands(0, 0, 1, 1, 1, 1);
    if (selected >= 2) commands_.EnableEditCommands(0, 0, 0, 1, 1, 1);
  }
  list_.m_wndList.SetFocus();
}

}  // namespace mfd::bookview
