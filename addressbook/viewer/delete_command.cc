// The Delete command: a private group (the tree has the focus) goes at once
// on the window's thread, its members staying in the book; the selected
// contacts go, after a question that names them, on the delete worker beside
// the Deleting box, with the main window disabled until the worker has ended.

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/ansitext/ansi_text.h"
#include "common/bookapi/contactdb_binding.h"
#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/bookfiles/book_file_messages.h"
#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "addressbook/viewer/contactlist/list_fills.h"
#include "addressbook/viewer/delete_worker.h"
#include "addressbook/viewer/deleting_dlg.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/win32/folders.h"

namespace mfd::bookview {
namespace {

constexpr UINT kAskType = MB_ICONQUESTION | MB_YESNOCANCEL;

bool HasDeleteExports(const contactdb::ContactDbBinding& db) {
  return db.HasOpenClose() && db.Get<DeleteGroupFn>("DeleteGroup") != nullptr &&
         db.Get<GetContactCountFn>("GetContactCount") != nullptr &&
         db.Get<GetFirstContactFn>("GetFirstContact") != nullptr;
}

// The book, mode and progress count of a contacts deletion on `node`;
// false for a node whose contacts are not deleted.
bool PlanDeletion(const ViewerBooks& books, const ViewerNode& node, DeleteJob& job, std::string& book,
                  std::string& count_file) {
  job.group_file = books.private_book.group_file;
  if (node.kind == kNodePrivateBook || node.kind == kNodePrivateContacts) {
    book = books.private_book.name;
    job.contact_file = count_file = books.private_book.contact_file;
    return true;
  }
  if (node.kind == kNodeSearchBook || node.kind == kNodeSearchContacts) {
    book = books.search_book.name;
    job.contact_file = count_file = books.search_book.contact_file;
    job.mode = kDeleteFromSearch;
    return true;
  }
  if (node.is_group() && node.groups_folder == kNodePrivateGroups) {
    book = books.private_book.name;
    job.contact_file = books.private_book.contact_file;
    count_file = books.private_book.group_file;
    job.group_key = node.group_key;
    return true;
  }
  return false;
}

// The question before contacts are deleted: one contact by its name, several
// by their count and first names (the rows' names as the list shows them).
int AskDeleteContacts(CWnd* owner, const std::vector<std::string>& names) {
  if (names.size() == 1 && !names.front().empty()) {
    return ShowLanguageMessage(owner, kTextAskDeleteContact, kTextDeleteCaption, kAskType, -1, names.front());
  }
  if (names.size() > 1) {
    return ShowLanguageMessage(owner, kTextAskDeleteNamedContacts, kTextDeleteCaption, kAskType,
                               static_cast<int>(names.size()), ListedNames(names));
  }
  return ShowLanguageMessage(owner, kTextAskDeleteContacts, kTextDeleteCaption, kAskType);
}

}  // namespace

void CAddressViewerDlg::OnDelete() {
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  contactdb::ContactDbBinding db;
  if (!db.loaded()) {
    ShowLanguageError(this, kTextNoContactDb);
    return;
  }
  if (!HasDeleteExports(db)) {
    ShowLanguageError(this, kTextNotDeleted);
    return;
  }
  if (win32::ProfileFolder().empty()) {
    ShowLanguageError(this, kTextNoProfile);
    return;
  }
  const bool tree_focused = CWnd::GetFocus() == &tree_.m_wndTree;
  if (SelectedNode(tree_.m_wndTree).is_groups_folder()) {
    tree_.RedirectToGroup([this] { OnDelete(); }, ViewerTree::AfterRedirect::kRefreshFolder);
  } else if (tree_focused) {
    DeleteSelectedGroup(db);
    return;
  } else if (list_.m_wndList.GetSelectedCount() > 0 && CWnd::GetFocus() == &list_.m_wndList) {
    DeleteSelectedContacts(db);
  }
  if (CMenu* menu = GetMenu()) menu->EnableMenuItem(kCmdSelectAll, MF_BYCOMMAND | MF_GRAYED);
}

void CAddressViewerDlg::DeleteSelectedGroup(const contactdb::ContactDbBinding& db) {
  const HTREEITEM selected = tree_.m_wndTree.GetSelectedItem();
  const ViewerNode node = NodeOf(tree_.m_wndTree, selected);
  const bool private_group = node.is_group() && node.groups_folder == kNodePrivateGroups;
  if (private_group && ShowLanguageMessage(this, kTextAskDeleteGroup, kTextDeleteCaption, kAskType) == IDYES) {
    if (!db.OpenWithRetry(tree_.m_books.private_book.group_file, 'w')) {
      ShowLanguageError(this, kTextBookNotOpened);
      UpdateMenuState();
      return;
    }
    const int deleted = db.Get<DeleteGroupFn>("DeleteGroup")(node.group_key);
    db.Close();
    // A group still in the book keeps its node, its picks and the clipboard.
    if (deleted != kContactDbOk) {
      ShowLanguageError(this, kTextNotDeleted);
      UpdateMenuState();
      return;
    }
    clipboard_.EmptyClipboard();
    picks_.WithSelectionFiles([&](abfiles::SelectionFile& picks, abfiles::SelectionFile& groups) {
      return picks_.Keeping().ForgetDeletedGroup(picks, groups, node.group_key);
    });
    tree_.m_wndTree.DeleteItem(selected);
    // The rows were the deleted group's members, and no node is selected now.
    list_.EmptyList();
  }
  UpdateMenuState();
}

void CAddressViewerDlg::DeleteSelectedContacts(const contactdb::ContactDbBinding& db) {
  const int selected_rows = static_cast<int>(list_.m_wndList.GetSelectedCount());
  auto job = std::make_unique<DeleteJob>();
  std::vector<std::string> names;
  const UINT code_page = ansitext::ProcessCodePage();
  for (int row = list_.m_wndList.GetNextItem(-1, LVNI_SELECTED); row != -1;
       row = list_.m_wndList.GetNextItem(row, LVNI_SELECTED)) {
    if (const auto* record = reinterpret_cast<const ContactListItem*>(list_.m_wndList.GetItemData(row))) {
      job->ids.push_back(record->id);
      names.push_back(ColumnText(code_page, *record, 0).value_or(std::string()));
    }
  }
  std::string book, count_file;
  if (!PlanDeletion(tree_.m_books, SelectedNode(tree_.m_wndTree), *job, book, count_file)) return;
  if (!SelectedRowsAreCurrent(job->contact_file)) return;
  if (AskDeleteContacts(this, names) != IDYES) {
    EnableEditCommands(0, 0, selected_rows == 1 ? 1 : 0, 1, 1, 0);
    return;
  }
  clipboard_.EmptyClipboard();
  auto* box = new CDeletingDlg(this);
  if (!box->Create(kDeletingTemplate, this)) {
    delete box;
    ShowLanguageError(this, kTextNoMemory);
    UpdateMenuState();
    return;
  }
  box->ShowWindow(SW_SHOW);
  box->UpdateWindow();
  if (!db.OpenWithRetry(count_file, 'r')) {
    box->DestroyWindow();
    delete box;
    ShowLanguageError(this, kTextBookNotOpened);
    UpdateMenuState();
    return;
  }
  box->m_nTotal = job->group_key != 0 ? db.Get<GetFirstContactFn>("GetFirstContact")(job->group_key)
                                      : db.Get<GetContactCountFn>("GetContactCount")();
  db.Close();
  box->m_nSelected = selected_rows;
  job->total = job->group_key != 0 ? box->m_nTotal : list_.m_wndList.GetItemCount();
  job->box = box;
  job->owner = this;
  picks_.WithSelectionFiles([&](abfiles::SelectionFile& picks, abfiles::SelectionFile& groups) {
    return picks_.Keeping().DropDeletedContacts(picks, groups, book, std::span<const std::int32_t>(job->ids));
  });
  // Enabled again by EndDeletion once the worker has ended.
  EnableWindow(FALSE);
  box->Start([job = std::shared_ptr<DeleteJob>(std::move(job))]() mutable {
               return DeleteEntriesThread(std::make_unique<DeleteJob>(std::move(*job)));
             },
             [this](const DeleteOutcome& outcome) { EndDeletion(outcome); });
}

void CAddressViewerDlg::EndDeletion(const DeleteOutcome& outcome) {
  EnableWindow(TRUE);
  // The Deleting box took the keyboard; it goes back to the list the
  // contacts were deleted from.
  list_.m_wndList.SetFocus();
  if (!outcome.libraries_missing) tree_.RefreshNode(tree_.m_wndTree.GetSelectedItem());
  if (outcome.error_text == kNoLanguageText) {
    ShowLanguageMissing(this);
  } else if (outcome.error_text != 0) {
    ShowLanguageError(this, outcome.error_text);
  }
  UpdateMenuState();
}

}  // namespace mfd::bookview
