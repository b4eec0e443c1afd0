// The transfer: the page list, the lock, then the hand-over to the TWAIN
// data source or the save-as dialog and the download under the lock.

#include "boxclient/browser/download_session.h"

#include <memory>
#include <span>
#include <string>
#include <utility>

#include "boxclient/autodownload/file_names.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_feedback.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/save_file_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/selection.h"
#include "platform/ui/cursor.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

namespace {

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

}  // namespace

DownloadSession::DownloadSession(CDialog& window, CTreeCtrl& tree, const BrowserContext& context,
                                 DownloadHost& host)
    : window_(window), tree_(tree), context_(context), host_(host) {}

DownloadSession::~DownloadSession() { EndProgress(); }

void DownloadSession::EndProgress() { progress_.reset(); }

ItemData DownloadSession::SelectedTreeData() const {
  HTREEITEM item = tree_.GetSelectedItem();
  return item != nullptr ? tree_.GetItemData(item) : 0;
}

void DownloadSession::Transfer(SHLIB_TREE_ITEM* item, int first_row,
                               const ListSelectionMarks& marks) {
  // Yes also deletes the pages: Return keeps them.
  const int answer =
      context_.feedback.BrowserMessageBox(context_.feedback.Text(kTransferQuestion),
                                          context_.mode == 1 ? kTwainTransferCaption : kSaveCaption,
                                          MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer != IDYES && answer != IDNO) return;
  context_.state.transfer_answer = answer;
  CWaitCursor wait;
  context_.selection.whole_document = marks.page_selection ? 0 : 1;
  const bool listed = marks.page_selection ? host_.BuildSelectedPageList(first_row, nullptr)
                                     : BuildDocumentPageList(item, nullptr);
  if (!listed) return;
  if (context_.mode == 1) {
    HandOverToTwain(marks.page_selection ? RecordOf(SelectedTreeData()) : item);
  } else if (SaveSelection(item) == 1) {
    context_.feedback.SetStatusMessage(kStatusConnectedBitmap);
  }
}

bool DownloadSession::BuildDocumentPageList(SHLIB_TREE_ITEM* item, SHLIB_PAGE_NODE* tail) {
  page_choice_ = PageChoice{};
  if (!context_.feedback.HasLanguage() || !IsDocument(item)) return false;
  const int format_class = DocumentFormatClass(*item->record);
  page_choice_.format_class = format_class;
  const PageList* pages = DocumentPagesForTransfer(item);
  if (pages == nullptr) return false;
  const std::span<const BOX_PAGE_RECORD> records(pages->records.get(), pages->count);
  BoxSelection& selection = context_.back_end.selection();
  selection.folder = static_cast<DWORD>(item->folder);
  selection.document = static_cast<DWORD>(item->document);
  SHLIB_PAGE_NODE* head = nullptr;
  SHLIB_PAGE_NODE** next = &head;
  for (const BOX_PAGE_RECORD& record : records) {
    SHLIB_PAGE_NODE* node = NewPageNode(selection.folder, selection.document, record);
    if (node == nullptr) {
      FreePageList(head);
      page_choice_ = PageChoice{};
      context_.feedback.BrowserMessageBox(context_.feedback.Text(kOutOfMemoryText), kErrorCaption,
                                          MB_ICONERROR);
      return false;
    }
    FoldPageIntoChoice(record.colour_mode, record.attribute, &page_choice_);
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

// The document's page list: the one on show when the pages view shows
// this document (its rows point into it), else fetched afresh. NULL after
// the failure was reported.
const PageList* DownloadSession::DocumentPagesForTransfer(SHLIB_TREE_ITEM* item) {
  const bool shown = context_.state.browser_level == kLevelPages &&
                     RecordOf(SelectedTreeData()) == item && DocumentPages(item) != nullptr;
  if (shown) return DocumentPages(item);
  CSHLIBException error;
  PageList pages;
  if (!context_.back_end.GetPageList(static_cast<DWORD>(item->document),
                                     static_cast<DWORD>(item->folder),
                                     static_cast<DWORD>(item->box), &error, &pages)) {
    context_.feedback.ReportError(kTransferFailedText, &error);
    context_.feedback.UpdateMenus(false, kDocumentCommands, true);
    return nullptr;
  }
  // An empty document has nothing to list, and is still locked.
  SetDocumentPages(item, std::move(pages));
  return DocumentPages(item);
}

// TWAIN mode: the document locked for the data source, which reads the
// chosen pages once the browser has ended with the answer.
void DownloadSession::HandOverToTwain(SHLIB_TREE_ITEM* item) {
  context_.selection.page_total = page_choice_.chosen_pages;
  CSHLIBException error;
  if (LockForTransfer(item, &error)) {
    window_.EndDialog(context_.state.transfer_answer);
    return;
  }
  ShowLockFailure(item, &error);
}

bool DownloadSession::LockForTransfer(const SHLIB_TREE_ITEM* item, CSHLIBException* error) {
  if (!IsDocument(item)) return false;
  return context_.back_end.LockDocumentChecked(static_cast<DWORD>(item->folder), error,
                                               item->record) == 1 &&
         error->GetCode() == 0;
}

// The lock's failure told; a document changed on the device (20) has the
// shown level read again. 1 when that reload succeeded.
int DownloadSession::ShowLockFailure(const SHLIB_TREE_ITEM* item, CSHLIBException* error) {
  if (item == nullptr) return 0;
  context_.feedback.ReportError(kTransferFailedText, error);
  if (!error->IsCode(kDocumentChanged)) return 0;
  context_.feedback.SetStatusMessage(kStatusConnectedBitmap);
  return host_.ReloadShownLevel();
}

int DownloadSession::SaveSelection(SHLIB_TREE_ITEM* item) {
  if (tree_.GetSelectedItem() == nullptr) return 0;
  if (item == nullptr) item = RecordOf(SelectedTreeData());
  if (!IsDocument(item)) return 0;
  const std::string filter = BuildSaveFilter(context_.language, page_choice_.all_attribute_2);
  // The device names the document: proposed only as one name inside the
  // folder the user picks, as the automatic download names its files.
  const std::string name = DeviceFileName(item->record->name);
  CSaveFileDialog dialog(FALSE, nullptr, name.c_str(), OFN_HIDEREADONLY | OFN_CREATEPROMPT,
                         filter.c_str(), &window_, context_.language, page_choice_);
  const INT_PTR result = dialog.DoModal();
  page_choice_.format_class = 0;
  if (result != IDOK) return 0;
  context_.state.download_format_index = dialog.filter_index();
  context_.state.download_target_extension = dialog.GetTargetName();
  context_.state.download_target_path = dialog.GetPathName();
  context_.feedback.SetStatusPaneText(context_.feedback.Text(kPreparingDownloadText), 0);
  CSHLIBException error;
  // The save's shrink override is the download's to set back; without one
  // it would bend every later page fetch.
  if (!LockForTransfer(item, &error)) {
    context_.back_end.set_shrink_override(-1);
    return ShowLockFailure(item, &error);
  }
  if (StartDownload(item)) return 1;
  context_.back_end.set_shrink_override(-1);
  return 0;
}

// The download runs in the modeless progress window with the browser
// disabled; the window's end enables it again. A window that cannot be
// made gives the lock back.
bool DownloadSession::StartDownload(const SHLIB_TREE_ITEM* item) {
  window_.EnableWindow(FALSE);
  auto progress = std::make_unique<CSHLIBDownLoadInProgress>(
      &window_, context_.state, context_.back_end,
      DownloadJob::FromSelection(context_.state, context_.selection,
                                 context_.back_end.selection()));
  progress->SetTargetPath(context_.selection.folder_name);
  if (!progress->Create()) {
    window_.EnableWindow(TRUE);
    context_.back_end.UnlockDocument(static_cast<DWORD>(item->document),
                                     static_cast<DWORD>(item->folder), 0, nullptr);
    context_.feedback.BrowserMessageBox(context_.feedback.Text(kOutOfMemoryText), kErrorCaption,
                                        MB_ICONERROR);
    return false;
  }
  progress->ShowWindow(SW_SHOW);
  progress_ = std::move(progress);
  return true;
}
