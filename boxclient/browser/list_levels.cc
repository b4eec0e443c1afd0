// The levels the list controller hands the loader session (a box's top
// level, a folder, a document's pages) with the item limit, and the
// loader's messages on the browser's thread: its rows inserted, its
// progress and its end; the pages level's selected rows for a transfer.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/list_controller.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_box.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

// Named rather than anonymous: the library builds in unity units.
namespace list_levels {

constexpr int kItemLimit = 400;
// What a failed pages load takes away: the commands on pages.
constexpr unsigned kPageCommands =
    menu_bits::kTransfer | menu_bits::kDelete | menu_bits::kProperties | menu_bits::kSelectAll;
constexpr UINT kOpenFailedText = 334;
// The page progress: ten steps a page, a range of 100 for no pages.
constexpr int kStepsPerPage = 10;
constexpr int kEmptyProgressRange = 100;

}  // namespace list_levels

using namespace list_levels;  // NOLINT: the levels' limits and texts

int ListController::LoadBoxContents(bool reuse) {
  CWaitCursor wait;
  const int box = static_cast<int>(back_end_.selection().box);
  if (loader_.FindCollection(box, 0) == nullptr) return 0;
  return LoadLevel(1, box, 0, nullptr, reuse);
}

int ListController::LoadFolderContents(SHLIB_TREE_ITEM* folder, bool reuse) {
  if (folder == nullptr) {
    if (CSHLIBException::LastClassification() == 0) feedback_.SetStatusMessage(kStatusErrorBitmap);
    return 0;
  }
  if (folder->contents == nullptr) {
    folder->contents = loader_.FindCollection(folder->box, folder->folder);
  }
  if (folder->contents == nullptr) return 0;
  return LoadLevel(2, folder->box, folder->folder, folder, reuse);
}

// The item limit: past 400 items, thumbnails of size 3 give way (to the
// list style in thumbnails, to size 1 otherwise) until a level of at most
// 400 items brings the saved size back.
void ListController::ApplyItemLimit(int count) {
  CMenu* menu = window_.GetMenu();
  if (count > kItemLimit) {
    saved_thumbnail_size_ = thumbnail_size_;
    if (thumbnail_size_ != 3) return;
    state_.large_list_fallback = true;
    thumbnail_size_ = 1;
    if (view_style_ == kViewThumbnails) {
      list_.ModifyStyle(LVS_TYPEMASK, LVS_LIST);
      if (menu != nullptr) menu->CheckMenuItem(kCmdListView, MF_BYCOMMAND | MF_CHECKED);
    }
    return;
  }
  if (!state_.large_list_fallback) return;
  thumbnail_size_ = saved_thumbnail_size_;
  state_.large_list_fallback = false;
  if (view_style_ == kViewThumbnails) {
    if (menu != nullptr) menu->CheckMenuItem(kCmdListView, MF_BYCOMMAND | MF_UNCHECKED);
    list_.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
  }
}

int ListController::LoadLevel(int kind, int box, int parent, SHLIB_TREE_ITEM* folder, bool reuse) {
  // A load still running ends first: its rows and files go before the
  // list and the row array are made anew.
  loader_.Stop();
  tree_.UpdateWindow();
  auto fail = [&] {
    list_.SetImageList(nullptr, LVSIL_NORMAL);
    list_images_.reset();
    status_bar_.SetText(Text(kReadyText), 0);
    return 0;
  };
  if (SetupListColumns() != 1) return fail();
  status_bar_.SetText(Text(kLoadingText), 0);
  const int count = loader_.CollectionCount(box, parent);
  ApplyItemLimit(count);
  DeleteDummyBitmaps(true);
  list_.DeleteAllItems();
  // Each row's picture comes with the row.
  if (CreateListImageList(true) == nullptr) return fail();
  const bool fallback = state_.large_list_fallback;
  CheckThumbnailSizeItem();
  loader_.PrepareRows(count, reuse);
  state_.browser_level = kind;
  LoaderJob job;
  job.browser = window_.m_hWnd;
  job.kind = kind;
  job.box = box;
  job.parent = parent;
  job.count = count;
  job.collection = folder != nullptr ? static_cast<BOX_COLLECTION_ENTRY*>(folder->contents)
                                     : loader_.FindCollection(box, 0);
  job.password = back_end_.selection().password;
  job.thumbnails = view_style_ == kViewThumbnails && !fallback;
  job.thumbnail_size = thumbnail_size_;
  job.folder_picture = host_.FolderPicture();
  if (!loader_.Start(job)) return fail();
  return 1;
}

// In thumbnails without the item limit's fallback, the size's menu item.
void ListController::CheckThumbnailSizeItem() {
  if (view_style_ != kViewThumbnails || state_.large_list_fallback) return;
  if (CMenu* menu = window_.GetMenu()) {
    menu->CheckMenuItem(kCmdThumbnailSize1 + static_cast<UINT>(thumbnail_size_) - 1,
                        MF_BYCOMMAND | MF_CHECKED);
  }
}

int ListController::LoadDocumentPages(SHLIB_TREE_ITEM* document, bool reuse, bool refresh) {
  loader_.Stop();  // as for the other levels
  CWaitCursor wait;
  bool progress_shown = false;
  auto fail = [&] {
    list_.SetImageList(nullptr, LVSIL_NORMAL);
    list_images_.reset();
    feedback_.UpdateMenus(false, kPageCommands, true);
    if (progress_shown) StopPageProgress();
    status_bar_.SetText(Text(kReadyText), 0);
    return 0;
  };
  if (SetupListColumns() != 1) return fail();
  status_bar_.SetText(Text(kLoadingText), 0);
  if (document == nullptr || document->record == nullptr) return fail();
  loader_.RestoreBoxPassword(document->box, document->folder);
  DeleteDummyBitmaps(true);
  list_.DeleteAllItems();
  CSHLIBException error;
  if (!FetchDocumentPages(document, reuse, refresh, &error)) {
    feedback_.ReportError(kOpenFailedText, &error);
    list_.DeleteAllItems();
    return fail();
  }
  const PageList* pages = DocumentPages(document);
  const int count = pages != nullptr ? static_cast<int>(pages->count) : 0;
  ApplyItemLimit(count);
  feedback_.UpdateMenus(count <= kItemLimit, menu_bits::kThumbnailSize3, true);
  const bool ready = CSHLIBBackEndData::IsDocumentReady(document->record) != 0;
  host_.NoteDocumentReady(ready);
  if (!ready && CSHLIBException::LastClassification() == 0) {
    feedback_.SetStatusMessage(kStatusErrorBitmap);
  }
  if (CreateListImageList(true) == nullptr) return fail();
  CheckThumbnailSizeItem();
  BoxSelection& selection = back_end_.selection();
  selection.box = static_cast<DWORD>(document->box);
  selection.folder = static_cast<DWORD>(document->folder);
  selection.document = static_cast<DWORD>(document->document);
  StartPageProgress(count);
  progress_shown = true;
  state_.browser_level = kLevelPages;
  LoaderJob job;
  job.browser = window_.m_hWnd;
  job.kind = kLevelPages;
  job.box = document->box;
  job.parent = document->folder;
  job.count = count;
  job.pages = pages != nullptr ? pages->records.get() : nullptr;
  job.thumbnails = view_style_ == kViewThumbnails && !state_.large_list_fallback;
  job.thumbnail_size = thumbnail_size_;
  if (!loader_.Start(job)) return fail();
  return 1;
}

// The document's record fetched again (`refresh`) and its page list,
// unless the one fetched before is kept (`reuse`). The list's rows, which
// point into the old page list, are gone already. False with the error's
// code in `error`.
bool ListController::FetchDocumentPages(SHLIB_TREE_ITEM* document, bool reuse, bool refresh,
                                        CSHLIBException* error) {
  BoxSelection& selection = back_end_.selection();
  selection.box = static_cast<DWORD>(document->box);
  selection.folder = static_cast<DWORD>(document->folder);
  selection.document = static_cast<DWORD>(document->document);
  if (refresh) {
    BOX_COLLECTION_ENTRY fresh{};
    back_end_.GetDocumentProperty(error, &fresh);
    if (error->GetCode() != 0) return false;
    *document->record = fresh;
  }
  if (reuse && DocumentPages(document) != nullptr) return true;
  PageList pages;
  if (!back_end_.GetPageList(static_cast<DWORD>(document->document),
                             static_cast<DWORD>(document->folder),
                             static_cast<DWORD>(document->box), error, &pages)) {
    return false;
  }
  SetDocumentPages(document, std::move(pages));
  return true;
}

// The progress bar over pane 1 of the status bar, ten steps a page.
void ListController::StartPageProgress(int pages) {
  RECT bar{};
  RECT pane{};
  status_bar_.GetWindowRect(&bar);
  window_.ScreenToClient(&bar);
  status_bar_.GetRect(1, &pane);
  progress_bar_.MoveWindow(bar.left + pane.left, bar.top + pane.top, pane.right - pane.left,
                           pane.bottom - pane.top);
  progress_bar_.ShowWindow(SW_SHOW);
  CProgressCtrl* progress = progress_bar_.ShowPaneProgress(0, kIdProgressControl);
  if (progress == nullptr) return;
  progress->SetRange32(0, pages > 0 ? pages * kStepsPerPage : kEmptyProgressRange);
  progress->SetStep(1);
}

// On the browser's thread: a batch of `count` rows the loader prepared,
// each inserted with its thumbnail and its notices, until Escape or a stop
// cancels the load or a row fails; the icons arranged once. Answers how
// many went in.
LRESULT ListController::OnInsertLoadedRow(WPARAM count, LPARAM data) {
  const std::span rows(reinterpret_cast<const LoadedRow*>(data), static_cast<std::size_t>(count));
  LRESULT inserted = 0;
  for (const LoadedRow& row : rows) {
    if (loader_.cancelled() || !InsertLoadedRow(row)) break;
    ++inserted;
  }
  if (inserted > 0) list_.Arrange(LVA_DEFAULT);
  return inserted;
}

// One row with what it tells: its thumbnail fetched (1031 with wParam 0) or
// failed (its message; wParam 3 when the device should be checked), then
// the row in place (wParam 0, and 1 for a page).
bool ListController::InsertLoadedRow(const LoadedRow& row) {
  if (row.fetched) NotifyBrowser(kNoticeItemDone);
  if (row.check_device) NotifyBrowser(kNoticeThumbnailFailed);
  if (!row.error_text.empty()) {
    feedback_.BrowserMessageBox(row.error_text, kErrorCaption, MB_ICONERROR);
  }
  if (!row.picture.empty() && !ShowLoadedThumbnail(row)) return false;
  const int inserted = list_.InsertItem(row.index, row.text, row.image);
  if (inserted < 0) return false;
  const ItemData row_data =
      row.page != nullptr ? PageItemData(row.page) : RecordItemData(row.record);
  list_.SetItemData(inserted, row_data);
  NotifyBrowser(kNoticeItemDone);
  if (row.page != nullptr) NotifyBrowser(kNoticePageDone);
  return true;
}

// The row's picture as image `index`; the image list grows with the rows,
// so no picture is made for a row not yet there.
bool ListController::ShowLoadedThumbnail(const LoadedRow& row) {
  if (!row.thumbnail || list_images_ == nullptr) return false;
  const auto wanted = static_cast<UINT>(row.index) + 1;
  if (static_cast<UINT>(list_images_->GetImageCount()) < wanted &&
      !list_images_->SetImageCount(wanted)) {
    return false;
  }
  return list_images_->Replace(row.index, *row.thumbnail) != FALSE;
}

// Through the browser's window, as the loader's own notices come.
void ListController::NotifyBrowser(WPARAM notice) {
  ::SendMessage(window_.m_hWnd, WM_SHLIB_VIEW_NOTIFY, notice, 0);
}

LRESULT ListController::OnViewNotify(WPARAM notice, LPARAM kind) {
  switch (notice) {
    case kNoticeItemDone:
      feedback_.SetStatusMessage(kStatusConnectedBitmap);
      break;
    case kNoticePageDone:
      if (CProgressCtrl* progress = progress_bar_.GetPaneProgress()) progress->StepIt();
      break;
    case kNoticeThumbnailFailed:
      feedback_.SetStatusMessage(kStatusErrorBitmap);
      status_bar_.RefreshPanes(TRUE, TRUE);
      break;
    default:
      EndLoad(static_cast<int>(kind));
      break;
  }
  return 0;
}

// The rows are in: their details, or the pages' progress put away.
void ListController::EndLoad(int kind) {
  if (kind == 1) {
    FillLevelDetails(true);
  } else if (kind == 2) {
    FillLevelDetails(false);
  } else if (kind == 3 || state_.browser_level == kLevelPages) {
    StopPageProgress();
    if (kind == 3) FillPageDetails(RecordOf(host_.SelectedTreeData()));
  }
  if (kind >= 1 && kind <= 3) SortAgain(kind == 3);
  status_bar_.SetText(Text(kReadyText), 0);
  status_bar_.RefreshPanes(TRUE, TRUE);
  loader_.Ended();
}

void ListController::StopPageProgress() {
  progress_bar_.RemovePaneProgress();
  if (progress_bar_.GetSafeHwnd() != nullptr) progress_bar_.ShowWindow(SW_HIDE);
}

LRESULT ListController::OnStatusNotify(WPARAM count, LPARAM kind) {
  host_.UpdateSelectionStatus(static_cast<int>(count), static_cast<int>(kind));
  status_bar_.RefreshPanes(TRUE, TRUE);
  return 0;
}

void ListController::DeleteDummyBitmaps(bool keep_lists) {
  if (!keep_lists) loader_.FreeRowPageLists();
  for (int row = 0; row < list_.GetItemCount(); ++row) {
    std::error_code ignored;
    std::filesystem::remove(Placeholder(row + 1), ignored);
  }
}

// The chosen pages go in the document's page order, whatever the list's
// sort: a file whose pages came in the order of their dates or types would
// be out of order.
bool ListController::BuildSelectedPageList(int first, SHLIB_PAGE_NODE* tail, PageChoice& choice) {
  const int format_class = choice.format_class;
  choice = PageChoice{};
  if (first == 0) {
    choice.format_class = format_class;
    return true;
  }
  const ItemData tree_data = host_.SelectedTreeData();
  const SHLIB_TREE_ITEM* tree_record = RecordOf(tree_data);
  if (KindOf(tree_data) == ItemKind::kNone || (tree_record != nullptr && tree_record->record == nullptr)) {
    return false;
  }
  std::vector<const BOX_PAGE_RECORD*> pages;
  for (int row = first - 1; row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED)) {
    const BOX_PAGE_RECORD* page = PageOf(list_.GetItemData(row));
    if (page == nullptr) return false;
    pages.push_back(page);
  }
  std::stable_sort(pages.begin(), pages.end(),
                   [](const BOX_PAGE_RECORD* a, const BOX_PAGE_RECORD* b) { return a->number < b->number; });
  const BoxSelection& selection = back_end_.selection();
  for (const BOX_PAGE_RECORD* page : pages) {
    FoldPageIntoChoice(page->colour_mode, page->attribute, &choice);
    SHLIB_PAGE_NODE* node = NewPageNode(selection.folder, selection.document, *page);
    if (node == nullptr) {
      if (feedback_.HasLanguage()) {
        feedback_.BrowserMessageBox(Text(kOutOfMemoryText), kErrorCaption, MB_ICONERROR);
      }
      return false;
    }
    if (tail == nullptr) {
      ReplaceSelectedPages(node);
    } else {
      tail->next = node;
    }
    tail = node;
    ++choice.chosen_pages;
  }
  return true;
}
