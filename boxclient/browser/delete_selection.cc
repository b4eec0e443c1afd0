// The delete command: the pages selected in the pages view, the documents
// selected in a box or folder, or the tree's document.

#include <algorithm>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

namespace delete_selection {

constexpr UINT kDeletePagesQuestion = 30;
constexpr UINT kDeleteDocumentQuestion = 85;
constexpr UINT kDeleteCaption = 86;
constexpr UINT kPagesFailedText = 341;
constexpr UINT kDocumentFailedText = 352;
constexpr UINT kListAgainFailedText = 53;
// A delete that went, when only reading what is shown again failed.
constexpr UINT kDeletedText = 526;
constexpr UINT kPagesAgainFailedText = 527;
constexpr UINT kInternalErrorText = 330;
// The device's code for a document changed since it was listed.
constexpr DWORD kDocumentChanged = 20;
// The most page numbers one delete call carries.
constexpr std::size_t kPagesPerCall = 1010;

struct PagesDeleted {
  bool ok = false;
  bool any = false;  // some call deleted pages
};

// Deletes pages `numbers` of the selection's document under one lock (taken
// here unless `lock_held`) in calls of at most kPagesPerCall, the highest
// numbers first: the device numbers the pages afresh after each call, and
// only the pages above a deleted one move. The lock goes with changed 1
// when any page went. The first failing call ends the deleting; `error`
// holds its code, or the unlock's when that failed.
PagesDeleted DeletePagesInCalls(std::vector<DWORD> numbers, const BOX_COLLECTION_ENTRY* entry,
                                bool lock_held, CSHLIBException* error) {
  CSHLIBBackEndData& back_end = TheBackEnd();
  const BoxSelection& where = back_end.selection();
  PagesDeleted outcome;
  if (!lock_held && back_end.LockDocumentChecked(where.folder, error, entry) != 1) return outcome;
  std::sort(numbers.begin(), numbers.end());
  bool deleted = true;
  for (std::size_t end = numbers.size(); end > 0 && deleted;) {
    const std::size_t begin = end > kPagesPerCall ? end - kPagesPerCall : 0;
    deleted = back_end.DeletePages(static_cast<DWORD>(end - begin), numbers.data() + begin,
                                   error) == 1;
    outcome.any = outcome.any || deleted;
    end = begin;
  }
  CSHLIBException unlock_error;
  const bool unlocked =
      back_end.UnlockDocument(where.document, where.folder, outcome.any ? 1 : 0, &unlock_error) == 1;
  if (!unlocked) *error = unlock_error;
  outcome.ok = deleted && unlocked;
  return outcome;
}

}  // namespace delete_selection

using namespace delete_selection;  // NOLINT: this file's own rules

struct CSHLIBSharedLibrary::DeleteTarget {
  bool after_transfer = false;
  HTREEITEM item = nullptr;           // the tree's selected item
  SHLIB_TREE_ITEM* record = nullptr;  // its record: a folder or document
  std::vector<int> rows;              // the selected rows in list order
  bool pages = false;                 // rows of the pages view
};

LRESULT CSHLIBSharedLibrary::OnDeleteAfterTransfer(WPARAM, LPARAM) {
  DeleteSelection(true);
  return 0;
}

void CSHLIBSharedLibrary::DeleteSelection(bool after_transfer) {
  CWaitCursor wait;
  if (!HasLanguage()) return;
  const SHLIBBrowserState& state = TheBrowserState();
  DeleteTarget target;
  target.after_transfer = after_transfer;
  for (int row = m_wndList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
       row = m_wndList.GetNextItem(row, LVNI_SELECTED)) {
    target.rows.push_back(row);
  }
  const bool rows_target = !target.rows.empty() && state.list_selection_active;
  target.pages = rows_target && state.browser_level == kLevelPages;
  target.item = m_wndTree.GetSelectedItem();
  if (target.item != nullptr) target.record = RecordOf(m_wndTree.GetItemData(target.item));
  const bool document_item = target.record != nullptr && target.record->record != nullptr &&
                             !CSHLIBBackEndData::IsFolder(target.record->record);
  // Boxes and folders are never deleted: nothing to ask about.
  if (rows_target ? state.browser_level == kLevelBoxes : !document_item) return;
  const UINT question = target.pages ? kDeletePagesQuestion : kDeleteDocumentQuestion;
  if (!after_transfer &&
      MessageBox(m_hWnd, Text(question), Text(kDeleteCaption).c_str(), MB_YESNO) != IDYES) {
    return;
  }
  if (target.item == nullptr || (target.record != nullptr && target.record->record == nullptr)) {
    ShowDeleteFailure(target.pages ? kPagesFailedText : kDocumentFailedText, nullptr);
    return;
  }
  const PageList* shown_pages = document_item ? DocumentPages(target.record) : nullptr;
  const bool whole_document =
      shown_pages != nullptr && target.rows.size() == shown_pages->count;
  if (rows_target && !(target.pages && whole_document)) {
    if (target.pages) {
      DeleteSelectedPages(target);
    } else {
      DeleteSelectedDocuments(target);
    }
  } else {
    if (rows_target) selection_marks_.page_selection = false;
    DeleteTreeDocument(target);
  }
  if (CSHLIBException::LastClassification() != 0) SetStatusMessage(kStatusConnectedBitmap);
}

// "%s\n%s" of the operation's text and the error's, or of the text 330 for
// a fault of the browser's own (`error` NULL).
void CSHLIBSharedLibrary::ShowDeleteFailure(UINT operation_text, CSHLIBException* error) {
  const std::string detail = error != nullptr ? error->GetErrorText() : Text(kInternalErrorText);
  MessageBox(m_hWnd, Text(operation_text) + "\n" + detail, Text(kErrorCaption).c_str(),
             MB_ICONERROR);
  if (error != nullptr && !error->IsNonFatal()) SetStatusMessage(kStatusErrorBitmap);
}

void CSHLIBSharedLibrary::DeleteSelectedPages(const DeleteTarget& target) {
  std::vector<DWORD> numbers;
  for (int row : target.rows) {
    if (const BOX_PAGE_RECORD* page = PageOf(m_wndList.GetItemData(row))) {
      numbers.push_back(page->number);
    }
  }
  SHLIB_TREE_ITEM* document = target.record;
  if (document == nullptr || numbers.empty()) {
    ShowDeleteFailure(kPagesFailedText, nullptr);
    return;
  }
  StopLoader();
  BoxSelection& selection = TheBackEnd().selection();
  selection.box = static_cast<DWORD>(document->box);
  selection.folder = static_cast<DWORD>(document->folder);
  selection.document = static_cast<DWORD>(document->document);
  CSHLIBException error;
  const PagesDeleted outcome =
      DeletePagesInCalls(std::move(numbers), document->record, target.after_transfer, &error);
  if (!outcome.ok) ShowDeleteFailure(kPagesFailedText, &error);
  const bool changed = !outcome.ok && error.IsCode(kDocumentChanged);
  // A list that no longer matches the device is never left on show: its
  // page numbers would name other pages now.
  if (!outcome.ok && !changed && !outcome.any) return;
  if (outcome.ok || changed) SetStatusMessage(kStatusConnectedBitmap);
  DeleteBitmapFiles(TheBrowserState().temp_folder_path);
  m_wndList.DeleteAllItems();
  if (LoadDocumentPages(document, false, !changed) != 1 && outcome.ok) {
    MessageBox(m_hWnd, Text(kDeletedText) + "\n" + Text(kPagesAgainFailedText),
               Text(kErrorCaption).c_str(), MB_ICONERROR);
  }
}

// Each selected document in list order (after a transfer only the one it
// took); the first failure is told and ends the command, the documents
// after it stay. The level is read again once when any went.
void CSHLIBSharedLibrary::DeleteSelectedDocuments(const DeleteTarget& target) {
  StopLoader();
  bool any = false;
  for (int row : target.rows) {
    const SHLIB_TREE_ITEM* record = RecordOf(m_wndList.GetItemData(row));
    if (record == nullptr || record->record == nullptr) {
      ShowDeleteFailure(kDocumentFailedText, nullptr);
      break;
    }
    if (CSHLIBBackEndData::IsFolder(record->record)) continue;
    TheBackEnd().selection().folder = static_cast<DWORD>(record->folder);
    CSHLIBException error;
    if (TheBackEnd().DeleteDocumentChecked(&error, record->record, target.after_transfer) != 1) {
      ShowDeleteFailure(kDocumentFailedText, &error);
      break;
    }
    any = true;
    if (target.after_transfer) break;
  }
  if (any) ReloadAfterDocumentDelete(target);
}

// The box's top level or the folder fetched again, its tree items and the
// list rebuilt.
void CSHLIBSharedLibrary::ReloadAfterDocumentDelete(const DeleteTarget& target) {
  const bool box_top = TheBrowserState().browser_level == kLevelBoxTop;
  const int box = box_top ? static_cast<int>(TheBackEnd().selection().box) : target.record->box;
  const int parent = static_cast<int>(TheBackEnd().selection().folder);
  // A load the deletes' messages let start is stopped before its rows go.
  StopLoader();
  DeleteTreeChildren(target.item);
  DeleteDummyBitmaps(false);
  m_wndList.DeleteAllItems();
  CSHLIBException error;
  const bool fetched = LoadCollection(box, parent, &error);
  if (box_top) {
    if (!fetched) {
      const std::string detail = error.GetErrorText();
      MessageBox(m_hWnd, Text(kDeletedText) + "\n" + Text(kListAgainFailedText) + "\n" + detail,
                 Text(kErrorCaption).c_str(), MB_ICONERROR);
      if (!error.IsNonFatal()) SetStatusMessage(kStatusErrorBitmap);
      return;
    }
    AddCollectionToTree(target.item);
    LoadBoxContents(false);
    UpdateSelectionStatus(0, 0);
    return;
  }
  if (!fetched) {
    if (!error.IsNonFatal()) SetStatusMessage(kStatusErrorBitmap);
  } else {
    AddDocumentsToTree(target.record, target.item);
    LoadFolderContents(target.record, false);
    UpdateSelectionStatus(0, 1);
  }
  m_wndList.Arrange(LVA_DEFAULT);
}

// The tree's document goes with its item; the tree then selects the next
// document, or the parent when it was the last, and the list shows it, so
// the list, the status and the commands name what Save and Delete act on.
void CSHLIBSharedLibrary::DeleteTreeDocument(const DeleteTarget& target) {
  SHLIB_TREE_ITEM* document = target.record;
  HTREEITEM next = m_wndTree.GetNextSiblingItem(target.item);
  HTREEITEM parent = m_wndTree.GetParentItem(target.item);
  StopLoader();
  BoxSelection& selection = TheBackEnd().selection();
  selection.folder = static_cast<DWORD>(document->folder);
  CSHLIBException error;
  if (TheBackEnd().DeleteDocumentChecked(&error, document->record, target.after_transfer) != 1) {
    ShowDeleteFailure(target.rows.empty() ? kDocumentFailedText : kPagesFailedText, &error);
    return;
  }
  DeleteBitmapFiles(TheBrowserState().temp_folder_path);
  m_wndList.DeleteAllItems();
  box_tree_.DeleteItemAndShow(target.item, next != nullptr ? next : parent);
}
