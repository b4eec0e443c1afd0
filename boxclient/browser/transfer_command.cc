// The transfer command: one question (transfer, and delete afterwards?),
// the chosen pages listed for whoever reads them, then in TWAIN mode the
// document locked and the browser ended with the answer, in stand-alone
// mode the save-as dialog and the download under the lock.

#include <memory>
#include <string>

#include "boxclient/autodownload/file_names.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/save_file_dialog.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/selection.h"
#include "platform/ui/cursor.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

namespace transfer_command {

constexpr UINT kTransferQuestion = 31;
constexpr UINT kTwainTransferCaption = 35;
constexpr UINT kSaveCaption = 6;
constexpr UINT kTransferFailedText = 425;
constexpr UINT kPreparingDownloadText = 349;
// The device's code for a document changed since it was listed.
constexpr DWORD kDocumentChanged = 20;
// Greyed when the document's pages cannot be read.
constexpr unsigned kDocumentCommands = menu_bits::kTransfer | menu_bits::kDelete |
                                       menu_bits::kProperties | menu_bits::kSelectAll;

// The save-as dialog's kind of document: 1 for attribute 2 (7 when it is
// also black and white or of colour mode 10), 2 for colour mode 2, else 0.
int DocumentFormatClass(const BOX_COLLECTION_ENTRY& document) {
  if (document.attribute == 2) {
    const DWORD mode = document.colour_mode;
    return mode == 0 || mode == 1 || mode == 10 ? 7 : 1;
  }
  return document.colour_mode == 2 ? 2 : 0;
}

bool IsDocument(const SHLIB_TREE_ITEM* item) {
  return item != nullptr && item->record != nullptr && !CSHLIBBackEndData::IsFolder(item->record);
}

}  // namespace transfer_command

using namespace transfer_command;  // NOLINT: this file's own rules

void CSHLIBSharedLibrary::OnTransfer() {
  if (!HasLanguage()) return;
  download_progress_.reset();
  ReplaceSelectedPages(nullptr);
  SHLIBBrowserState& state = TheBrowserState();
  const int first_row =
      state.list_selection_active ? m_wndList.GetNextItem(-1, LVNI_SELECTED) + 1 : 0;
  SHLIB_TREE_ITEM* item = nullptr;
  if (selection_marks_.page_selection) {
    if (first_row == 0) return;
  } else {
    item = RecordOf(first_row == 0 || selection_marks_.multi_page_selection
                        ? SelectedTreeData()
                        : m_wndList.GetItemData(first_row - 1));
  }
  // Yes also deletes the pages: Return keeps them.
  const int answer =
      BrowserMessageBox(Text(kTransferQuestion), s_mode == 1 ? kTwainTransferCaption : kSaveCaption,
                        MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer != IDYES && answer != IDNO) return;
  state.transfer_answer = answer;
  CWaitCursor wait;
  TheSelection().whole_document = selection_marks_.page_selection ? 0 : 1;
  const bool listed = selection_marks_.page_selection ? BuildSelectedPageList(first_row, nullptr)
                                                      : BuildDocumentPageList(item, nullptr);
  if (!listed) return;
  if (s_mode == 1) {
    HandOverToTwain(item);
  } else if (SaveSelection(item) == 1) {
    SetStatusMessage(kStatusConnectedBitmap);
  }
}

bool CSHLIBSharedLibrary::BuildDocumentPageList(SHLIB_TREE_ITEM* item, SHLIB_PAGE_NODE* tail) {
  page_choice_ = PageChoice{};
  if (!HasLanguage() || !IsDocument(item)) return false;
  const int format_class = DocumentFormatClass(*item->record);
  page_choice_.format_class = format_class;
  int count = 0;
  if (!DocumentPagesForTransfer(item, &count)) return false;
  const auto* records = static_cast<const BOX_PAGE_RECORD*>(item->contents);
  BoxSelection& selection = TheBackEnd().selection();
  selection.folder = static_cast<DWORD>(item->folder);
  selection.document = static_cast<DWORD>(item->document);
  SHLIB_PAGE_NODE* head = nullptr;
  SHLIB_PAGE_NODE** next = &head;
  for (int i = 0; i < count; ++i) {
    SHLIB_PAGE_NODE* node = NewPageNode(selection.folder, selection.document, records[i]);
    if (node == nullptr) {
      FreePageList(head);
      page_choice_ = PageChoice{};
      BrowserMessageBox(Text(kOutOfMemoryText), kErrorCaption, MB_ICONERROR);
      return false;
    }
    FoldPageIntoChoice(records[i].colour_mode, records[i].attribute, &page_choice_);
    ++page_choice_.chosen_pages;
    *next = node;
    next = &node->next;
  }
  // The pages' flags, but the class of the document as a whole.
  page_choice_.format_class = format_class;
  if (tail == nullptr) {
    ReplaceSelectedPages(head);
  } else {
    tail->next = head;
  }
  return true;
}

// The document's page records in `item->contents` and their count: the
// list on show when the pages view shows this document (its rows point
// into it), else fetched afresh. False after the failure was reported.
bool CSHLIBSharedLibrary::DocumentPagesForTransfer(SHLIB_TREE_ITEM* item, int* count) {
  const bool shown = TheBrowserState().browser_level == kLevelPages &&
                     RecordOf(SelectedTreeData()) == item && item->contents != nullptr;
  if (shown) {
    *count = TheBackEnd().page_count();
    return true;
  }
  CSHLIBException error;
  BoxBlock<BOX_PAGE_RECORD> pages;
  *count = TheBackEnd().GetPagePropertyList(static_cast<DWORD>(item->document),
                                            static_cast<DWORD>(item->folder),
                                            static_cast<DWORD>(item->box), &error, &pages);
  if (error.GetCode() != 0) {
    ReportError(kTransferFailedText, &error);
    UpdateMenus(false, kDocumentCommands, true);
    return false;
  }
  HGLOBAL old_pages = item->contents;
  CSHLIBBackEndData::FreeGlobalBlock(&old_pages);
  item->contents = pages.release();
  // An empty document has nothing to list, and is still locked.
  return *count == 0 || item->contents != nullptr;
}

// TWAIN mode: the document locked for the data source, which reads the
// chosen pages once the browser has ended with the answer.
void CSHLIBSharedLibrary::HandOverToTwain(SHLIB_TREE_ITEM* item) {
  if (selection_marks_.page_selection) item = RecordOf(SelectedTreeData());
  TheSelection().page_total = page_choice_.chosen_pages;
  CSHLIBException error;
  if (LockForTransfer(item, &error)) {
    EndDialog(TheBrowserState().transfer_answer);
    return;
  }
  ShowLockFailure(item, &error);
}

bool CSHLIBSharedLibrary::LockForTransfer(const SHLIB_TREE_ITEM* item, CSHLIBException* error) {
  if (!IsDocument(item)) return false;
  return TheBackEnd().LockDocumentChecked(static_cast<DWORD>(item->folder), error,
                                          item->record) == 1 &&
         error->GetCode() == 0;
}

// The lock's failure told; a document changed on the device (20) has the
// shown level read again. 1 when that reload succeeded.
int CSHLIBSharedLibrary::ShowLockFailure(const SHLIB_TREE_ITEM* item, CSHLIBException* error) {
  if (item == nullptr) return 0;
  ReportError(kTransferFailedText, error);
  if (!error->IsCode(kDocumentChanged)) return 0;
  SetStatusMessage(kStatusConnectedBitmap);
  StopLoader();
  DeleteBitmapFiles(TheBrowserState().temp_folder_path);
  m_wndList.DeleteAllItems();
  return ReloadShownLevel();
}

int CSHLIBSharedLibrary::ReloadShownLevel() {
  const ItemData data = SelectedTreeData();
  if (KindOf(data) == ItemKind::kBox) return LoadBoxContents(false);
  SHLIB_TREE_ITEM* record = RecordOf(data);
  if (record == nullptr || record->record == nullptr) return 0;
  if (CSHLIBBackEndData::IsFolder(record->record)) return LoadFolderContents(record, false);
  return LoadDocumentPages(record, false, false);
}

int CSHLIBSharedLibrary::SaveSelection(SHLIB_TREE_ITEM* item) {
  if (m_wndTree.GetSelectedItem() == nullptr) return 0;
  if (item == nullptr) item = RecordOf(SelectedTreeData());
  if (!IsDocument(item)) return 0;
  const std::string filter = BuildSaveFilter(m_hLangModule, page_choice_.all_attribute_2);
  // The device names the document: proposed only as one name inside the
  // folder the user picks, as the automatic download names its files.
  const std::string name = DeviceFileName(item->record->name);
  CSaveFileDialog dialog(FALSE, nullptr, name.c_str(), OFN_HIDEREADONLY | OFN_CREATEPROMPT,
                         filter.c_str(), this, m_hLangModule, page_choice_);
  const INT_PTR result = dialog.DoModal();
  page_choice_.format_class = 0;
  if (result != IDOK) return 0;
  SHLIBBrowserState& state = TheBrowserState();
  state.download_format_index = dialog.filter_index();
  state.download_target_extension = dialog.GetTargetName();
  state.download_target_path = dialog.GetPathName();
  SetStatusPaneText(Text(kPreparingDownloadText), 0);
  CSHLIBException error;
  // The save's shrink override is the download's to set back; without one
  // it would bend every later page fetch.
  if (!LockForTransfer(item, &error)) {
    TheBackEnd().set_shrink_override(-1);
    return ShowLockFailure(item, &error);
  }
  if (StartDownload(item)) return 1;
  TheBackEnd().set_shrink_override(-1);
  return 0;
}

// The download runs in the modeless progress window with the browser
// disabled; the window's end enables it again. A window that cannot be
// made gives the lock back.
bool CSHLIBSharedLibrary::StartDownload(const SHLIB_TREE_ITEM* item) {
  EnableWindow(FALSE);
  auto progress = std::make_unique<CSHLIBDownLoadInProgress>(this);
  progress->SetTargetPath(TheSelection().folder_name);
  if (!progress->Create()) {
    EnableWindow(TRUE);
    TheBackEnd().UnlockDocument(static_cast<DWORD>(item->document),
                                static_cast<DWORD>(item->folder), 0, nullptr);
    BrowserMessageBox(Text(kOutOfMemoryText), kErrorCaption, MB_ICONERROR);
    return false;
  }
  progress->ShowWindow(SW_SHOW);
  download_progress_ = std::move(progress);
  return true;
}
